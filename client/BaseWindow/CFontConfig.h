#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class FontInfo;

// The font table: the named text styles of the interface, read from
// ":/Qml/fontconfig.xml", with pixel sizes scaled by the window's zoom. QML
// looks a style up by key ("NewUi_7e482520") through getFontInfo.
//
// The FontInfo records are children of the table: they stay alive until the
// table goes, also after a reload dropped them from the map, and a parent
// keeps the QML engine from taking them over and deleting them.
// GUI thread only.
class CFontConfig : public QObject
{
    Q_OBJECT
public:
    explicit CFontConfig(double zoom);

    // Reloads the styles for zoom; nothing changes when zoom equals the
    // current one. False when the file is malformed (the map is then empty).
    bool setZoom(double zoom);

    // The styles by key, for inspection.
    const QMap<QString, FontInfo *> &styles() const { return m_styles; }

    // Reloads from another file (a test's); the shipped one by default.
    bool loadFile(const QString &path, double zoom);

public slots:
    // The style for name, or null. A name is cut at its last "#" first (QML
    // writes keys such as "NewUi_7e482520#").
    FontInfo *getFontInfo(QString name);

private:
    bool load(const QString &path);

    QMap<QString, FontInfo *> m_styles;
    double m_zoom = 0.0;
};

#pragma once

#include "VdGlobal.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

class FontInfo;
class QQuickItem;

using UINT = unsigned int;

// Utility operations that QML cannot do by itself: coordinate mapping, font
// records, masked skin image ids, text metrics, keyboard state, switching the
// input method off below an item and the hot-key helpers (key names are
// Windows virtual-key codes, as the hot-key edit field stores them). Stateless:
// any number of instances may exist. GUI thread only.
class VDGUI_EXPORT VdApi : public QObject
{
    Q_OBJECT
public:
    explicit VdApi(QObject *parent = nullptr);
    ~VdApi() override;

    Q_INVOKABLE static QPoint mapToScene(QQuickItem *item, QPoint pt);
    Q_INVOKABLE static QPoint mapToScene(QQuickItem *item);
    Q_INVOKABLE static QPoint mapToGlobal(QQuickItem *item, QPoint pt);
    Q_INVOKABLE static QPoint mapToGlobal(QQuickItem *item);
    Q_INVOKABLE static QPoint getPosition(QQuickItem *item);

    Q_INVOKABLE static FontInfo *VdFont(QString family, QString color, int pixelSize, bool bold);
    Q_INVOKABLE static FontInfo *VdFont(QString family, QString color, int pixelSize);
    Q_INVOKABLE static FontInfo *VdFont(QString family, QString color);
    Q_INVOKABLE static FontInfo *VdFont(QString family);
    Q_INVOKABLE static FontInfo *VdFont();

    // "image://tileimage/&mask:<mask>&<source>"
    Q_INVOKABLE static QString makeMaskImageRequestURL(QString sourceImage, QString maskImage);
    // (advance width of text, line height); fontSize is a point size.
    Q_INVOKABLE QSize getTextMetrics(QString fontName, int fontSize, QString text);

    Q_INVOKABLE static bool getCapsLockStatus();
    Q_INVOKABLE static bool controlKeyPressed();
    Q_INVOKABLE static bool shiftKeyPressed();
    Q_INVOKABLE static void disableInputMethod(QQuickItem *item, bool disable);

    // Whether the combination could be taken as a system-wide hot key now.
    Q_INVOKABLE static bool hotkeyRegisterTest(QString keySequenceString);
    Q_INVOKABLE static bool isKeyCombination(QString keySequenceString);
    Q_INVOKABLE static UINT keyNameToUint(QString key);
    // Writes the modifier codes into the first elements of funcKeys (which
    // must have room for four) and the one other key into normalKey.
    static void keySequenceToUints(QString keySequence, std::vector<UINT> &funcKeys, UINT &normalKey);
    Q_INVOKABLE static bool isTooManyHotkeys(QString key, int maxNum);
    Q_INVOKABLE static QString uintToKeyName(UINT key);
    // funKey packs two modifier codes, high 16 bits first.
    Q_INVOKABLE static QString keyUintsToSequence(UINT &funKey, UINT &normalKey);

    // The path when the file exists, else the same path in the default skin
    // (".../resp/<skin>/..." -> ".../resp/default/..."), else empty.
    static QString getAvailableImagePath(const QString &path);
    // Strips "image://tileimage/" and then "qrc" or "file://" so that the rest
    // names a Qt resource (":/...") or a file ("/home/...").
    static QString qmlResToNativePath(const QString &url);
    static QString qmlResourcePathToGuiPath(const QString &url);
    // The image, converted to ARGB32 when it has no alpha; null when unreadable.
    static QImage loadImage(QString path);
    // Machine and process memory figures to Qt's debug output.
    static void printMemoryInfo();
};

// The memory report of VdApi::printMemoryInfo as a free function, for code
// that reports without the class.
VDGUI_EXPORT void vdPrintMemoryInfo();

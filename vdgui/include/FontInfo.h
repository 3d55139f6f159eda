#pragma once

#include "VdGlobal.h"

#include <QObject>
#include <QString>

// One font style that QML binds to: family, colour with opacity, sizes,
// weight, decorations and spacing. Every setter emits its notify signal, also
// when the value does not change, so that a restyle always reaches the texts.
class VDGUI_EXPORT FontInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString family READ family WRITE setFamily NOTIFY familyChanged)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY boldChanged)
    Q_PROPERTY(bool italic READ italic WRITE setItalic NOTIFY italicChanged)
    Q_PROPERTY(bool underline READ underline WRITE setUnderline NOTIFY underlineChanged)
    Q_PROPERTY(int pointSize READ pointSize WRITE setPointsize NOTIFY pointSizeChanged)
    Q_PROPERTY(double pixelSize READ pixelSize WRITE setPixelsize NOTIFY pixelSizeChanged)
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY weightChanged)
    Q_PROPERTY(bool overline READ overline WRITE setOverline NOTIFY overlineChanged)
    Q_PROPERTY(bool strikeout READ strikeout WRITE setStrikeout NOTIFY strikeoutChanged)
    Q_PROPERTY(int capitalization READ capitalization WRITE setCapitalization NOTIFY capitalizationChanged)
    Q_PROPERTY(double letterSpacing READ letterSpacing WRITE setLetterspacing NOTIFY letterSpacingChanged)
    Q_PROPERTY(double wordSpacing READ wordSpacing WRITE setWordspacing NOTIFY wordSpacingChanged)
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha NOTIFY alphaChanged)

public:
    FontInfo();
    // The weight stays 50 even when bold is true; the colour is stored as given.
    FontInfo(const QString &family, const QString &color, int pixelSize, bool bold);
    ~FontInfo() override;

    // A new record without a parent; the caller (or the QML engine) owns it.
    static FontInfo *createFontInfo(const QString &family, const QString &color, int pixelSize, bool bold);

    QString family() const { return m_family; }
    QString color() const { return m_color; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    bool underline() const { return m_underline; }
    int pointSize() const { return m_pointSize; }
    double pixelSize() const { return m_pixelSize; }
    int weight() const { return m_weight; }
    bool overline() const { return m_overline; }
    bool strikeout() const { return m_strikeout; }
    int capitalization() const { return m_capitalization; }
    double letterSpacing() const { return m_letterSpacing; }
    double wordSpacing() const { return m_wordSpacing; }
    double alpha() const { return m_alpha; }

    void setFamily(const QString &family);
    // "#AARRGGBB" sets alpha from AA and stores "#RRGGBB"; other "#..." texts
    // are stored as given; a text not starting with '#' is ignored.
    void setColor(const QString &color);
    // True also sets the weight to 75; false leaves the weight alone.
    void setBold(const bool &bold);
    void setItalic(const bool &italic);
    void setUnderline(const bool &underline);
    void setPointsize(const int &pointSize);
    void setPixelsize(const double &pixelSize);
    // While bold, the weight is 75 whatever the argument.
    void setWeight(const int &weight);
    void setOverline(const bool &overline);
    void setStrikeout(const bool &strikeout);
    void setCapitalization(const int &capitalization);
    void setLetterspacing(const double &letterSpacing);
    void setWordspacing(const double &wordSpacing);
    void setAlpha(double alpha);

signals:
    void familyChanged();
    void colorChanged();
    void boldChanged();
    void italicChanged();
    void underlineChanged();
    void pointSizeChanged();
    void pixelSizeChanged();
    void weightChanged();
    void overlineChanged();
    void strikeoutChanged();
    void capitalizationChanged();
    void letterSpacingChanged();
    void wordSpacingChanged();
    void alphaChanged();

private:
    QString m_family;
    QString m_color;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    int m_pointSize = 9;
    double m_pixelSize = 12.0;
    int m_weight = 50;
    bool m_overline = false;
    bool m_strikeout = false;
    int m_capitalization = 0;
    double m_letterSpacing = 0.0;
    double m_wordSpacing = 0.0;
    double m_alpha = 1.0;
};

/*
 * Holds one font description whose values are changed by setters that announce each change by
 * signal. The setters store and emit without comparing, so setting the same value again still
 * notifies. Colour and opacity are kept apart, and bold and weight are tied together, so those
 * setters touch more than their own field.
 */
#include "FontInfo.h"

FontInfo::FontInfo()
    : m_family(QStringLiteral("宋体"))
    , m_color(QStringLiteral("#aeaeae"))
{
}

FontInfo::FontInfo(const QString &family, const QString &color, int pixelSize, bool bold)
    : m_family(family)
    , m_color(color)
    , m_bold(bold)
    , m_pixelSize(pixelSize)
{
}

FontInfo::~FontInfo() = default;

FontInfo *FontInfo::createFontInfo(const QString &family, const QString &color, int pixelSize, bool bold)
{
    // The object gets no parent, so its lifetime is up to whoever receives the pointer.
    return new FontInfo(family, color, pixelSize, bold);
}

void FontInfo::setFamily(const QString &family)
{
    m_family = family;
    emit familyChanged();
}

void FontInfo::setColor(const QString &color)
{
    // Only "#" notations are taken; a name such as "red" is dropped without a signal.
    if (!color.startsWith(QLatin1Char('#')))
        return;
    // Nine characters mean #AARRGGBB, which is split: "#80ff0000" gives alpha 128 / 255, about
    // 0.5, and the colour "#ff0000". Alpha digits that are not hexadecimal count as 0. Shorter
    // forms leave the alpha alone.
    if (color.size() == 9) {
        bool ok = false;
        const int a = color.mid(1, 2).toInt(&ok, 16);
        m_alpha = (ok ? a : 0) / 255.0;
        emit alphaChanged();
        m_color = QLatin1Char('#') + color.right(6);
    } else {
        m_color = color;
    }
    emit colorChanged();
}

void FontInfo::setBold(const bool &bold)
{
    m_bold = bold;
    emit boldChanged();
    if (bold) {
        // 75 is QFont::Bold on Qt 5's weight scale. Clearing bold keeps the weight until
        // setWeight() is called.
        m_weight = 75;
        emit weightChanged();
    }
}

void FontInfo::setItalic(const bool &italic)
{
    m_italic = italic;
    emit italicChanged();
}

void FontInfo::setUnderline(const bool &underline)
{
    m_underline = underline;
    emit underlineChanged();
}

void FontInfo::setPointsize(const int &pointSize)
{
    m_pointSize = pointSize;
    emit pointSizeChanged();
}

void FontInfo::setPixelsize(const double &pixelSize)
{
    m_pixelSize = pixelSize;
    emit pixelSizeChanged();
}

void FontInfo::setWeight(const int &weight)
{
    m_weight = m_bold ? 75 : weight;
    emit weightChanged();
}

void FontInfo::setOverline(const bool &overline)
{
    m_overline = overline;
    emit overlineChanged();
}

void FontInfo::setStrikeout(const bool &strikeout)
{
    m_strikeout = strikeout;
    emit strikeoutChanged();
}

void FontInfo::setCapitalization(const int &capitalization)
{
    m_capitalization = capitalization;
    emit capitalizationChanged();
}

void FontInfo::setLetterspacing(const double &letterSpacing)
{
    m_letterSpacing = letterSpacing;
    emit letterSpacingChanged();
}

void FontInfo::setWordspacing(const double &wordSpacing)
{
    m_wordSpacing = wordSpacing;
    emit wordSpacingChanged();
}

void FontInfo::setAlpha(double alpha)
{
    m_alpha = alpha;
    emit alphaChanged();
}

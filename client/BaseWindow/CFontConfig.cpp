/*
 * Fills a map of text styles from an XML file and rebuilds it when the zoom changes. setZoom and
 * loadFile both end in load, which clears the map, parses the file and runs applyAttributes on a
 * new FontInfo for each named item. getFontInfo only looks into the map, so a pointer handed out
 * before a zoom change keeps its old pixel size and the style has to be fetched again.
 */
#include "BaseWindow/CFontConfig.h"
#include "BaseWindow/WindowUrls.h"

#include "FontInfo.h"

#include <QFile>

#include <tinyxml.h>

namespace {

// The attribute's value, or an empty text when it is missing.
QString attribute(const TiXmlElement *element, const char *name)
{
    const char *value = element->Attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

// A missing attribute or an unparsable number leaves the record's own default in place. Only
// pixelSize is multiplied by zoom.
void applyAttributes(FontInfo *info, const TiXmlElement *item, double zoom)
{
    bool ok = false;
    const QString family = attribute(item, "family");
    if (!family.isEmpty())
        info->setFamily(family);
    const QString color = attribute(item, "color");
    if (!color.isEmpty())
        info->setColor(color);
    // Bold, italic and underline can only be switched on here; overline and strikeout below are
    // also switched off by any other non-empty text.
    if (attribute(item, "bold") == QLatin1String("true"))
        info->setBold(true); // also sets the weight to 75
    if (attribute(item, "italic") == QLatin1String("true"))
        info->setItalic(true);
    if (attribute(item, "underline") == QLatin1String("true"))
        info->setUnderline(true);
    const QString pointSize = attribute(item, "pointSize");
    if (!pointSize.isEmpty()) {
        const double value = pointSize.toDouble(&ok);
        // The fraction is cut off: "10.5" becomes 10.
        if (ok)
            info->setPointsize(static_cast<int>(value));
    }
    const QString pixelSize = attribute(item, "pixelSize");
    if (!pixelSize.isEmpty()) {
        const int value = pixelSize.toInt(&ok);
        // Scaled, then truncated: 15 at zoom 1.25 is 18.75 and becomes 18.
        if (ok)
            info->setPixelsize(static_cast<int>(value * zoom));
    }
    const QString weight = attribute(item, "weight");
    if (!weight.isEmpty()) {
        const int value = weight.toInt(&ok);
        if (ok)
            info->setWeight(value); // stays 75 while bold
    }
    const QString overline = attribute(item, "overline");
    if (!overline.isEmpty())
        info->setOverline(overline == QLatin1String("true"));
    const QString strikeout = attribute(item, "strikeout");
    if (!strikeout.isEmpty())
        info->setStrikeout(strikeout == QLatin1String("true"));
    const QString capitalization = attribute(item, "capitalization");
    if (!capitalization.isEmpty()) {
        const int value = capitalization.toInt(&ok);
        if (ok)
            info->setCapitalization(value);
    }
    const QString letterSpacing = attribute(item, "letterSpacing");
    if (!letterSpacing.isEmpty()) {
        const double value = letterSpacing.toDouble(&ok);
        if (ok)
            info->setLetterspacing(value);
    }
    const QString wordSpacing = attribute(item, "wordSpacing");
    if (!wordSpacing.isEmpty()) {
        const double value = wordSpacing.toDouble(&ok);
        if (ok)
            info->setWordspacing(value);
    }
}

} // namespace

CFontConfig::CFontConfig(double zoom)
    : QObject(nullptr)
{
    // m_zoom starts at 0.0, so a first zoom such as 1.0 differs from it and triggers the load.
    setZoom(zoom);
}

bool CFontConfig::setZoom(double zoom)
{
    if (qFuzzyCompare(zoom, m_zoom))
        return true;
    m_zoom = zoom;
    return load(getFontConfigPath());
}

bool CFontConfig::loadFile(const QString &path, double zoom)
{
    // There is no comparison as in setZoom, so the file is read even when the zoom is unchanged.
    m_zoom = zoom;
    return load(path);
}

bool CFontConfig::load(const QString &path)
{
    // Cleared before anything can fail, so every early return leaves an empty map.
    m_styles.clear();
    QFile file(path);
    // A missing file counts as success with no styles, while one that cannot be opened gives
    // false.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();

    TiXmlDocument document;
    document.Parse(content.constData(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
        return false;
    const TiXmlElement *root = document.FirstChildElement("Root");
    if (!root)
        return false;

    for (const TiXmlElement *group = root->FirstChildElement("Group"); group;
         group = group->NextSiblingElement()) {
        const QString path = attribute(group, "path");
        for (const TiXmlElement *item = group->FirstChildElement(); item; item = item->NextSiblingElement()) {
            const QString name = attribute(item, "name");
            if (name.isEmpty())
                continue;
            auto *info = new FontInfo();
            info->setParent(this);
            applyAttributes(info, item, m_zoom);
            // Group path "NewUi" and item name "7e482520" give the key "NewUi_7e482520". A
            // repeated key replaces the earlier entry, so the last such item in the file wins.
            m_styles.insert(path + QLatin1Char('_') + name, info);
        }
    }
    return true;
}

FontInfo *CFontConfig::getFontInfo(QString name)
{
    const int hash = name.lastIndexOf(QLatin1Char('#'));
    if (hash >= 0)
        name.truncate(hash);
    return m_styles.value(name, nullptr);
}

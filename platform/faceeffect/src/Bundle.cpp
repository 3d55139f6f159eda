/*
 * Turns a bundle's JSON into a checked smoothing strength and a decoded image, and blends that
 * image into the Y, U and V planes of a frame. Parsing fills the fields that drawing reads, so it
 * comes first. Drawing keeps a scaled copy between frames and remakes it when the target size
 * changes. The strength is only stored here; the renderer applies it.
 */
#include "Bundle.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

bool inUnit(double v)
{
    return std::isfinite(v) && v >= 0 && v <= 1;
}

// BT.601 limited range, as the camera's I420 frames are.
inline int lumaOf(QRgb c)
{
    // White gives (220 * 255 + 128) / 256 + 16 = 235 and black gives 16, the ends of the luma
    // range.
    return (66 * qRed(c) + 129 * qGreen(c) + 25 * qBlue(c) + 128) / 256 + 16;
}
inline int cbOf(QRgb c)
{
    // The three weights sum to zero, so any grey lands on 128, the neutral chroma.
    return (-38 * qRed(c) - 74 * qGreen(c) + 112 * qBlue(c) + 128) / 256 + 128;
}
inline int crOf(QRgb c)
{
    return (112 * qRed(c) - 94 * qGreen(c) - 18 * qBlue(c) + 128) / 256 + 128;
}
inline uint8_t blend(uint8_t under, int over, int alpha)
{
    // Adding 127 rounds to the nearest value: 16 under 235 at alpha 128 gives 32239 / 255 = 126.
    return uint8_t((under * (255 - alpha) + over * alpha + 127) / 255);
}

} // namespace

// Fields are set before they are checked, so after a false answer the object may be half filled
// and must be dropped.
bool Bundle::parse(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    bool any = false;
    if (o.contains("smoothing")) {
        // The -1 default makes a value that is not a number fail the range check.
        smoothing = o.value("smoothing").toDouble(-1);
        if (!inUnit(smoothing))
            return false;
        any = true;
    }
    if (o.contains("sticker")) {
        const QJsonObject s = o.value("sticker").toObject();
        const QByteArray png = QByteArray::fromBase64(s.value("png").toString().toLatin1());
        sticker = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
        x = s.value("x").toDouble(-1);
        y = s.value("y").toDouble(-1);
        width = s.value("width").toDouble(-1);
        if (sticker.isNull() || !inUnit(x) || !inUnit(y) || !inUnit(width) || width <= 0)
            return false;
        any = true;
    }
    return any;
}

void Bundle::drawSticker(uint8_t *yPlane, uint8_t *uPlane, uint8_t *vPlane, int w, int h)
{
    if (sticker.isNull())
        return;
    const int sw = std::max(1, int(std::lround(width * w)));
    const int sh = std::max(1, int(std::lround(double(sw) * sticker.height() / sticker.width())));
    // An unused m_scaled has width 0, so the first draw scales.
    if (m_scaled.width() != sw || m_scaled.height() != sh)
        m_scaled = sticker.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int x0 = int(std::lround(x * w)), y0 = int(std::lround(y * h));
    const int cw = (w + 1) / 2;
    // x and y are never negative, so only the bottom and right edges need clipping.
    for (int r = 0; r < sh && y0 + r < h; ++r) {
        const QRgb *line = reinterpret_cast<const QRgb *>(m_scaled.constScanLine(r));
        const int fy = y0 + r;
        for (int c = 0; c < sw && x0 + c < w; ++c) {
            const QRgb p = line[c];
            const int a = qAlpha(p);
            if (a == 0)
                continue;
            const int fx = x0 + c;
            yPlane[fy * w + fx] = blend(yPlane[fy * w + fx], lumaOf(p), a);
            // Chroma once per 2x2 block, from its top-left pixel.
            if ((fx % 2) == 0 && (fy % 2) == 0) {
                // Rows of chroma are cw wide, rounded up: with w = 5, cw is 3 and pixel (4, 2)
                // maps to 1 * 3 + 2 = 5.
                const int at = (fy / 2) * cw + fx / 2;
                uPlane[at] = blend(uPlane[at], cbOf(p), a);
                vPlane[at] = blend(vPlane[at], crOf(p), a);
            }
        }
    }
}

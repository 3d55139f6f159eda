/*
 * Makes synthetic I420 test pictures and turns planar YUV back into RGB. patternFrame() sizes the
 * planes through allocate(), then fills them column by column with colours from fromRgb().
 * toImage() is independent of I420Frame: it takes bare plane pointers and strides, so padded rows
 * work too. Both directions use matching integer video-range arithmetic, where white is luma 235
 * and neutral chroma is 128.
 */
#include "Frame.h"

#include <algorithm>

namespace rtcsim {

void I420Frame::allocate(int w, int h)
{
    width = w;
    height = h;
    y.assign(static_cast<size_t>(w) * h, 0);
    // Chroma sizes round up so an odd last column or row still has a sample: 5x3 gives 3x2, 6
    // bytes per plane.
    const size_t chroma = static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2);
    u.assign(chroma, 128);
    v.assign(chroma, 128);
}

namespace {

struct Yuv
{
    uint8_t y, u, v;
};

// Red (255, 0, 0) gives y 82, u 91, v 240. The division truncates toward zero, so a right shift
// would change negative chroma terms: u would become 90.
Yuv fromRgb(int r, int g, int b)
{
    const int y = (66 * r + 129 * g + 25 * b + 128) / 256 + 16;
    const int u = (-38 * r - 74 * g + 112 * b + 128) / 256 + 128;
    const int v = (112 * r - 94 * g - 18 * b + 128) / 256 + 128;
    return { static_cast<uint8_t>(std::clamp(y, 0, 255)), static_cast<uint8_t>(std::clamp(u, 0, 255)),
             static_cast<uint8_t>(std::clamp(v, 0, 255)) };
}

} // namespace

I420Frame patternFrame(const std::string &pattern, int width, int height)
{
    static const int bars[8][3] = { { 255, 255, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 0, 255, 0 },
                                    { 255, 0, 255 },   { 255, 0, 0 },   { 0, 0, 255 },   { 0, 0, 0 } };
    I420Frame f;
    f.allocate(width, height);
    auto colourAt = [&](int x) -> Yuv {
        if (pattern == "red")
            return fromRgb(255, 0, 0);
        if (pattern == "green")
            return fromRgb(0, 255, 0);
        if (pattern == "blue")
            return fromRgb(0, 0, 255);
        if (pattern == "white")
            return fromRgb(255, 255, 255);
        if (pattern == "black")
            return fromRgb(0, 0, 0);
        // At width 640 each bar is 80 pixels: x 79 gives bar 0, x 80 gives bar 1.
        const int *c = bars[std::min(7, x * 8 / std::max(1, width))];
        return fromRgb(c[0], c[1], c[2]);
    };
    for (int x = 0; x < width; ++x) {
        const Yuv c = colourAt(x);
        for (int row = 0; row < height; ++row)
            f.y[static_cast<size_t>(row) * width + x] = c.y;
        // Each chroma sample takes the colour of the even column of its pair, without averaging.
        if ((x & 1) == 0) {
            for (int row = 0; row < (height + 1) / 2; ++row) {
                f.u[static_cast<size_t>(row) * f.uStride() + x / 2] = c.u;
                f.v[static_cast<size_t>(row) * f.vStride() + x / 2] = c.v;
            }
        }
    }
    return f;
}

QImage toImage(int width, int height, const uint8_t *y, int yStride, const uint8_t *u, int uStride,
               const uint8_t *v, int vStride)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(row));
        const uint8_t *yr = y + static_cast<size_t>(row) * yStride;
        const uint8_t *ur = u + static_cast<size_t>(row / 2) * uStride;
        const uint8_t *vr = v + static_cast<size_t>(row / 2) * vStride;
        for (int x = 0; x < width; ++x) {
            const int c = yr[x] - 16, d = ur[x / 2] - 128, e = vr[x / 2] - 128;
            const int r = (298 * c + 409 * e + 128) >> 8;
            const int g = (298 * c - 100 * d - 208 * e + 128) >> 8;
            const int b = (298 * c + 516 * d + 128) >> 8;
            // Clamping is needed because luma below 16 goes negative: y 0 with neutral chroma
            // gives -19, shown as 0.
            out[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

} // namespace rtcsim

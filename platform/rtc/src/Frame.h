#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace rtcsim {

// An I420 picture with its own planes; strides are the plane widths.
struct I420Frame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v;
    int yStride() const { return width; }
    int uStride() const { return (width + 1) / 2; }
    int vStride() const { return (width + 1) / 2; }
    void allocate(int w, int h);
};

// A test picture by name: "bars" (eight vertical colour bars), "red",
// "green", "blue", "white", "black"; anything else is bars.
I420Frame patternFrame(const std::string &pattern, int width, int height);
// RGB picture of a frame given by planes and strides.
QImage toImage(int width, int height, const uint8_t *y, int yStride, const uint8_t *u, int uStride,
               const uint8_t *v, int vStride);

} // namespace rtcsim

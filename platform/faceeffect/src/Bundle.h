#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>

// One bundle of the kit, parsed from its JSON: a smoothing strength and/or
// a sticker with its place, as fractions of the frame.
struct Bundle
{
    double smoothing = 0; // 0 .. 1; 0 is none
    QImage sticker; // ARGB32, null when none
    double x = 0, y = 0, width = 0;

    // False when the text is no bundle of this kit (nothing in it, or a
    // sticker that is no PNG).
    bool parse(const QByteArray &json);
    // Draws the sticker over the I420 planes (tightly packed).
    void drawSticker(uint8_t *yPlane, uint8_t *uPlane, uint8_t *vPlane, int w, int h);

private:
    QImage m_scaled; // the sticker at the size of the last frame
};

#!/usr/bin/env python3
"""Draws the small pictures that the demo data names (intensive stage icons,
teacher portraits, QR pictures) as PNG files of our own, with nothing but the
standard library: shapes on a transparent canvas, written by a minimal PNG
encoder. The output is reproducible.

Run after changing a drawing:  python3 make-images.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def put(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = rgba

    def ellipse(self, cx, cy, rx, ry, rgba):
        for y in range(max(0, int(cy - ry)), min(self.h, int(cy + ry) + 1)):
            for x in range(max(0, int(cx - rx)), min(self.w, int(cx + rx) + 1)):
                if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0:
                    self.put(x, y, rgba)

    def rect(self, x0, y0, x1, y1, rgba):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.put(x, y, rgba)

    def triangle(self, a, b, c, rgba):
        xs = [a[0], b[0], c[0]]
        ys = [a[1], b[1], c[1]]

        def side(p, q, r):
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            for x in range(max(0, int(min(xs))), min(self.w, int(max(xs)) + 1)):
                p = (x + 0.5, y + 0.5)
                s1, s2, s3 = side(a, b, p), side(b, c, p), side(c, a, p)
                if (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0):
                    self.put(x, y, rgba)

    def reduced(self, factor):
        """The canvas shrunk by a whole factor, each pixel the average of its
        block (alpha-weighted), so that edges drawn large come out smooth."""
        out = Canvas(self.w // factor, self.h // factor)
        n = factor * factor
        for y in range(out.h):
            rows = self.px[y * factor:(y + 1) * factor]
            for x in range(out.w):
                r = g = b = a = 0
                for row in rows:
                    for (pr, pg, pb, pa) in row[x * factor:(x + 1) * factor]:
                        r += pr * pa
                        g += pg * pa
                        b += pb * pa
                        a += pa
                if a:
                    out.px[y][x] = (round(r / a), round(g / a), round(b / a), round(a / n))
        return out

    def save(self, path):
        raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

        png = b'\x89PNG\r\n\x1a\n'
        png += chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9))
        png += chunk(b'IEND', b'')
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(png)


def island(path, sea, land, accent):
    """An island stage icon: sand, a hill and a tree on a transparent canvas,
    at the 520x433 the intensive map shows it at, drawn three times as large
    and reduced so that its edges are smooth."""
    k = 3 * 13 / 6  # the 240x200 drawing's units at three times 520x433
    c = Canvas(520 * 3, 433 * 3)
    c.ellipse(120 * k, 150 * k, 110 * k, 40 * k, sea)
    c.ellipse(120 * k, 140 * k, 90 * k, 30 * k, (246, 214, 140, 255))
    c.ellipse(110 * k, 115 * k, 60 * k, 40 * k, land)
    c.rect(int(150 * k), int(70 * k), int(158 * k), int(130 * k), (126, 84, 48, 255))
    c.ellipse(154 * k, 66 * k, 26 * k, 16 * k, accent)
    c.ellipse(90 * k, 100 * k, 16 * k, 16 * k, (255, 255, 255, 255))
    c.reduced(3).save(path)


def portrait(path, skin, hair, shirt):
    """A teacher portrait: head, hair and shoulders on a round backdrop."""
    c = Canvas(160, 160)
    c.ellipse(80, 80, 80, 80, (226, 240, 252, 255))
    c.ellipse(80, 150, 56, 36, shirt)
    c.ellipse(80, 64, 34, 36, hair)
    c.ellipse(80, 72, 28, 30, skin)
    c.ellipse(70, 70, 3, 4, (40, 40, 60, 255))
    c.ellipse(90, 70, 3, 4, (40, 40, 60, 255))
    c.ellipse(80, 86, 8, 3, (214, 96, 96, 255))
    c.save(path)


def qr_picture(path, seed):
    """A QR-like picture: three finder squares and a deterministic pattern."""
    modules, size = 25, 8
    c = Canvas(modules * size + 32, modules * size + 32)
    c.rect(0, 0, c.w, c.h, (255, 255, 255, 255))
    dark = (30, 30, 30, 255)
    state = seed
    for my in range(modules):
        for mx in range(modules):
            state = (state * 1103515245 + 12345) & 0x7fffffff
            if (state >> 16) & 1:
                c.rect(16 + mx * size, 16 + my * size, 16 + (mx + 1) * size, 16 + (my + 1) * size, dark)
    for fx, fy in ((0, 0), (modules - 7, 0), (0, modules - 7)):
        x0, y0 = 16 + fx * size, 16 + fy * size
        c.rect(x0 - size, y0 - size, x0 + 8 * size, y0 + 8 * size, (255, 255, 255, 255))
        c.rect(x0, y0, x0 + 7 * size, y0 + 7 * size, dark)
        c.rect(x0 + size, y0 + size, x0 + 6 * size, y0 + 6 * size, (255, 255, 255, 255))
        c.rect(x0 + 2 * size, y0 + 2 * size, x0 + 5 * size, y0 + 5 * size, dark)
    c.save(path)


if __name__ == '__main__':
    images = os.path.join(HERE, 'files', 'images')
    island(os.path.join(images, 'phonics.png'), (92, 184, 232, 255), (112, 196, 92, 255), (64, 160, 72, 255))
    island(os.path.join(images, 'blends.png'), (120, 160, 240, 255), (236, 150, 80, 255), (220, 90, 120, 255))
    portrait(os.path.join(images, 'ava.png'), (250, 214, 186, 255), (120, 72, 40, 255), (80, 140, 220, 255))
    portrait(os.path.join(images, 'leo.png'), (232, 190, 150, 255), (40, 36, 32, 255), (90, 180, 110, 255))
    qr_picture(os.path.join(images, 'qrcode.png'), 7)
    qr_picture(os.path.join(HERE, 'static', 'images', 'booking_qr.png'), 11)

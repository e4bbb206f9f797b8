#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <algorithm>
#include <initializer_list>
#include <vector>

// A palette picture for BMP fixtures: written uncompressed (BI_RGB) or run-length coded (BI_RLE8, BI_RLE4) by an
// encoder of our own that uses every part of the coding: runs, literal runs of odd and even length with their
// padding, jumps right and up over index-0 pixels, ends of line and an early end of picture.
struct PaletteBmp {
    int width = 0;
    int height = 0;
    int bpp = 8; // 4 or 8
    QList<QRgb> palette;
    std::vector<uchar> indexes; // top-down, width * height

    uchar at(int x, int y) const { return indexes[size_t(y) * size_t(width) + size_t(x)]; }

    // The picture as the decoder should give it.
    QImage image() const {
        QImage img(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) img.setPixel(x, y, palette[at(x, y)] | 0xFF000000u);
        return img;
    }

    QByteArray uncompressed() const {
        QByteArray rows;
        const int stride = (width * bpp + 31) / 32 * 4;
        for (int y = height - 1; y >= 0; --y) {
            QByteArray row(stride, '\0');
            for (int x = 0; x < width; ++x) {
                if (bpp == 8)
                    row[x] = char(at(x, y));
                else
                    row[x / 2] = char(uchar(row[x / 2]) | (x & 1 ? at(x, y) : at(x, y) << 4));
            }
            rows += row;
        }
        return file(0, rows);
    }

    QByteArray runLength() const { return file(bpp == 8 ? 1 : 2, stream()); }

    // A BMP file around any pixel bytes: file header, BITMAPINFOHEADER, palette, then `pixels`.
    QByteArray file(quint32 compression, const QByteArray& pixels) const {
        QByteArray pal;
        for (QRgb c : palette) pal += bytes({qBlue(c), qGreen(c), qRed(c), 0});
        const int offset = 14 + 40 + int(pal.size());
        QByteArray out = "BM" + le32(quint32(offset + pixels.size())) + le32(0) + le32(quint32(offset));
        out += le32(40) + le32(quint32(width)) + le32(quint32(height)) + bytes({1, 0, bpp, 0}) + le32(compression);
        out += le32(quint32(pixels.size())) + le32(2835) + le32(2835) + le32(quint32(palette.size())) + le32(0);
        return out + pal + pixels;
    }

    // The run-length stream, bottom row first.
    QByteArray stream() const {
        QByteArray s;
        int row = 0, x = 0;
        while (row < height) {
            const int y = height - 1 - row;
            if (restIsZero(x, row)) return s + bytes({0, 1}); // nothing more to draw: end of picture
            if (runOfZeros(x, y) == width - x) {
                // Jump up when the row above starts with index 0 up to here, else end the line.
                if (x > 0 && runOfZeros(0, y - 1) >= x) {
                    s += bytes({0, 2, 0, 1});
                } else {
                    s += bytes({0, 0});
                    x = 0;
                }
                ++row;
                continue;
            }
            if (const int zeros = runOfZeros(x, y); zeros >= 2) {
                const int step = std::min(zeros, 255);
                s += bytes({0, 2, step, 0});
                x += step;
                continue;
            }
            const int run = runAt(x, y), literal = literalAt(x, y);
            if (run >= 3 || literal < 3) {
                const int hi = at(x, y), lo = run > 1 ? at(x + 1, y) : hi;
                s += bytes({run, bpp == 8 ? hi : (hi << 4) | lo});
                x += run;
                continue;
            }
            QByteArray packed;
            for (int k = 0; k < literal; ++k) {
                if (bpp == 8)
                    packed += char(at(x + k, y));
                else if (k % 2 == 0)
                    packed += char(at(x + k, y) << 4);
                else
                    packed[k / 2] = char(uchar(packed[k / 2]) | at(x + k, y));
            }
            if (packed.size() % 2) packed += '\0';
            s += bytes({0, literal}) + packed;
            x += literal;
        }
        return s;
    }

private:
    static QByteArray bytes(std::initializer_list<int> v) {
        QByteArray out;
        for (int b : v) out += char(b);
        return out;
    }
    static QByteArray le32(quint32 v) {
        return bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)});
    }

    bool restIsZero(int x, int row) const {
        for (; row < height; ++row, x = 0)
            if (runOfZeros(x, height - 1 - row) < width - x) return false;
        return true;
    }
    int runOfZeros(int x, int y) const {
        int n = 0;
        while (x + n < width && at(x + n, y) == 0) ++n;
        return n;
    }
    // How many pixels from x one encoded run can give: one index, or in four bits two alternating ones.
    int runAt(int x, int y) const {
        int n = 1;
        while (x + n < width && n < 255 && at(x + n, y) == at(x + (bpp == 8 ? 0 : n % 2), y)) ++n;
        return n;
    }
    // How many pixels a literal run from x takes: up to a run of three, two index-0 pixels or the end of the row.
    int literalAt(int x, int y) const {
        int n = 0;
        while (x + n < width && n < 255 && runAt(x + n, y) < 3 && runOfZeros(x + n, y) < 2) ++n;
        return n;
    }
};

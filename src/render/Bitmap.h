#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

enum class DrawMode { Opaque, Blend };
enum class Filter { Nearest, Linear };

// A 32-bit picture: pixels are 0xAARRGGBB (straight alpha) unless made premultiplied for a frame buffer,
// with the settings that govern how it is drawn: draw mode, master alpha, resampling filter, font.
class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(QImage::Format format) : m_format(format) {}

    // A size beyond the readers' pixel limit gives an empty bitmap.
    void setSize(int width, int height);
    // The same, leaving the pixels of a new picture unset, for one about to be painted all over.
    void setSizeUnset(int width, int height);
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    bool isEmpty() const { return m_image.isNull() || m_image.width() == 0 || m_image.height() == 0; }
    QRect rect() const { return QRect(0, 0, width(), height()); }

    quint32* scanLine(int y) { return reinterpret_cast<quint32*>(m_image.scanLine(y)); }
    const quint32* scanLine(int y) const { return reinterpret_cast<const quint32*>(m_image.constScanLine(y)); }
    quint32 pixel(int x, int y) const { return scanLine(y)[x]; }
    void setPixel(int x, int y, quint32 argb) { scanLine(y)[x] = argb; }

    void clear(quint32 argb);
    // Fills the rectangle (right and bottom exclusive), clipped to the bitmap, without blending.
    void fillRect(int left, int top, int right, int bottom, quint32 argb);
    // Copies `src` at (x, y), clipped, without blending.
    void draw(int x, int y, const Bitmap& src);
    void assign(const QImage& image); // takes a copy in this bitmap's format

    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }

    DrawMode drawMode = DrawMode::Opaque;
    quint8 masterAlpha = 255;
    Filter filter = Filter::Nearest;
    QFont font;
    quint32 fontColor = 0xff000000;

private:
    QImage::Format m_format = QImage::Format_ARGB32;
    QImage m_image;
};

#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

#include <functional>

#include "Types.h"

enum class TDrawMode { dmOpaque, dmBlend };
enum class TResamplerFilter { Nearest, Linear };

// A 32-bit picture: pixels are 0xAARRGGBB (straight alpha) unless made premultiplied for a frame buffer,
// with the settings that govern how it is drawn: draw mode, master alpha, resampling filter, font.
class TBitmap32 {
public:
    TBitmap32() = default;
    explicit TBitmap32(QImage::Format format) : m_format(format) {}

    // Pixels beyond this count are refused (an empty bitmap results): no picture of ours is near it.
    static constexpr qint64 MaxPixels = 64ll * 1024 * 1024;

    void SetSize(int width, int height);
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull() || m_image.width() == 0 || m_image.height() == 0; }
    QRect BoundsRect() const { return QRect(0, 0, Width(), Height()); }

    quint32* ScanLine(int y) { return reinterpret_cast<quint32*>(m_image.scanLine(y)); }
    const quint32* ScanLine(int y) const { return reinterpret_cast<const quint32*>(m_image.constScanLine(y)); }
    quint32 Pixel(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixel(int x, int y, quint32 argb) { ScanLine(y)[x] = argb; }

    void Clear(quint32 argb);
    // Fills the rectangle (right and bottom exclusive), clipped to the bitmap, without blending.
    void FillRect(int left, int top, int right, int bottom, quint32 argb);
    // Copies `src` at (x, y), clipped, without blending.
    void Draw(int x, int y, const TBitmap32& src);
    void Assign(const QImage& image); // takes a copy in this bitmap's format

    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }

    TDrawMode DrawMode = TDrawMode::dmOpaque;
    quint8 MasterAlpha = 255;
    TResamplerFilter ResamplerFilter = TResamplerFilter::Nearest;
    QFont Font;
    quint32 FontColor = 0xff000000;

    // Called after the size or the pixels changed through this class.
    std::function<void()> OnChange;
    void Changed() {
        if (OnChange) OnChange();
    }

private:
    QImage::Format m_format = QImage::Format_ARGB32;
    QImage m_image;
};

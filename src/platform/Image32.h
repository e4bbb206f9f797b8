#pragma once

#include <QRect>
#include <QSize>

#include <utility>

#include "Bitmap32.h"
#include "CustomLayer.h"

// The compositor: layers painted bottom first over a background colour into a frame buffer. The image
// has the size of the window, but the buffer only covers what the layers can touch (the paint area), so
// a frame costs what the instrument covers, not what the desktop measures.
class TImage32 {
public:
    TImage32();

    TLayerCollection Layers;
    quint32 Color = 0xff000000; // background, ARGB (premultiplied; 0 paints over nothing)
    QSize Size;                 // the whole image, window pixels

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Paints every visible layer now.
    void Repaint();
    // Marks the picture out of date; it repaints with the next Repaint() or when the buffer is asked for.
    void Changed() { m_dirty = true; }
    bool NeedsRepaint() const { return m_dirty; }
    // The buffer was brought up to date by hand (a step painted over it after Repaint()).
    void MarkPainted() { m_dirty = false; }

    // The frame buffer and the image rectangle it covers (premultiplied ARGB).
    const TBitmap32& Buffer() const { return m_buffer; }
    TBitmap32& Buffer() { return m_buffer; }
    QRect BufferRect() const { return m_bufferRect; }

    // Trades the buffer's pixels for `other` (a picture of any size); the buffer is out of date afterwards.
    void SwapBuffer(QImage& other) {
        std::swap(m_buffer.Image(), other);
        m_dirty = true;
    }

    // The union of the paint bounds of the visible layers that decide the paint area.
    QRect LayerBounds() const;

private:
    TBitmap32 m_buffer{QImage::Format_ARGB32_Premultiplied};
    QRect m_bufferRect;
    int m_updateCount = 0;
    bool m_dirty = true;
};

#pragma once

#include <QRect>
#include <QSize>

#include <utility>

#include "Bitmap.h"
#include "LayerStack.h"

// Layers painted bottom first over a background colour into a frame buffer. The image has the size of the
// window, but the buffer only covers what the layers can touch (the paint area), so a frame costs what the
// instrument covers, not what the desktop measures.
class Compositor {
public:
    LayerStack& layers() { return m_layers; }
    const LayerStack& layers() const { return m_layers; }

    // Background, premultiplied ARGB; 0 paints over nothing, so each pixel's alpha is its coverage.
    quint32 background() const { return m_background; }
    void setBackground(quint32 argb) { m_background = argb; }
    // The whole image, window pixels.
    QSize size() const { return m_size; }
    void setSize(QSize s) { m_size = s; }

    // Paints every visible layer now.
    void repaint();
    // Paints the visible layers but `skip` over nothing into a picture of `area` alone (premultiplied).
    Bitmap paintArea(const QRect& area, const Layer* skip = nullptr) const;
    // The picture was brought up to date by hand (a step painted over it after repaint()).
    void markPainted() { m_layers.markClean(); }

    // The frame buffer and the image rectangle it covers (premultiplied ARGB).
    const Bitmap& buffer() const { return m_buffer; }
    Bitmap& buffer() { return m_buffer; }
    QRect bufferRect() const { return m_bufferRect; }

    // Trades the buffer's pixels for `other` (a picture of any size), for the next repaint() to paint over.
    void swapBuffer(QImage& other) { std::swap(m_buffer.image(), other); }

    // The union of the paint bounds of the visible layers that decide the paint area.
    QRect layerBounds() const;

private:
    LayerStack m_layers;
    quint32 m_background = 0xff000000;
    QSize m_size;
    Bitmap m_buffer{QImage::Format_ARGB32_Premultiplied};
    QRect m_bufferRect;
};

#include "Compositor.h"

#include <QPainter>

QRect Compositor::layerBounds() const {
    QRect r;
    for (const auto& l : m_layers)
        if (l->isVisible() && !l->coversPaintArea()) r = r.united(l->paintBounds());
    return r;
}

void Compositor::repaint() {
    for (const auto& l : m_layers) l->prepareToPaint();
    m_bufferRect = layerBounds().intersected(QRect(QPoint(0, 0), m_size));
    m_buffer.setSize(m_bufferRect.width(), m_bufferRect.height());
    if (!m_buffer.isEmpty()) {
        m_buffer.clear(m_background);
        // One painter for all layers: opening one per layer costs more than most layers' pixels.
        QPainter painter(&m_buffer.image());
        for (const auto& l : m_layers)
            if (l->isVisible()) l->paint(painter, m_bufferRect.topLeft());
    }
    m_layers.markClean();
}

Bitmap Compositor::paintArea(const QRect& area, const Layer* skip) const {
    Bitmap out(QImage::Format_ARGB32_Premultiplied);
    out.setSize(area.width(), area.height());
    if (out.isEmpty()) return out;
    out.clear(0);
    QPainter painter(&out.image());
    for (const auto& l : m_layers)
        if (l->isVisible() && l.get() != skip) l->paint(painter, area.topLeft());
    return out;
}

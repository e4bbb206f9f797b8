#include "Image32.h"

#include <QPainter>

TImage32::TImage32() : Layers(this) {}

void TImage32::EndUpdate() {
    if (m_updateCount > 0) --m_updateCount;
}

QRect TImage32::LayerBounds() const {
    QRect r;
    for (int i = 0; i < Layers.Count(); ++i) {
        const TCustomLayer* l = Layers.Items(i);
        if (l->Visible() && !l->CoversPaintArea) r = r.united(l->PaintBounds());
    }
    return r;
}

void TImage32::Repaint() {
    for (int i = 0; i < Layers.Count(); ++i) Layers.Items(i)->PrepareToPaint();
    m_bufferRect = LayerBounds().intersected(QRect(QPoint(0, 0), Size));
    m_buffer.SetSize(m_bufferRect.width(), m_bufferRect.height());
    if (!m_buffer.Empty()) {
        m_buffer.Clear(Color); // premultiplied: a transparent background leaves each pixel's coverage in alpha
        // One painter for all layers: opening one per layer costs more than most layers' pixels.
        QPainter painter(&m_buffer.Image());
        for (int i = 0; i < Layers.Count(); ++i) {
            TCustomLayer* l = Layers.Items(i);
            if (l->Visible()) l->Paint(painter, m_bufferRect.topLeft());
        }
    }
    m_dirty = false;
}

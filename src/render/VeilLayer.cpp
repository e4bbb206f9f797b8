#include "VeilLayer.h"

#include <QPainter>

QRect VeilLayer::paintBounds() const {
    return QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);
}

quint32 VeilLayer::fillColor() const {
    return qPremultiply(QColor::fromRgba(m_color).rgba64()).toArgb32();
}

void VeilLayer::paint(QPainter& p, QPoint) {
    p.resetTransform();
    p.setOpacity(1);
    // Only over what is painted: a picture laid over nothing keeps its clear pixels clear.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), QColor::fromRgba(m_color));
}

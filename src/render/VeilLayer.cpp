#include "VeilLayer.h"

#include <QPainter>

QRect VeilLayer::paintBounds() const {
    return QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);
}

void VeilLayer::paint(QPainter& p, QPoint) {
    p.resetTransform();
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), QColor::fromRgba(m_color));
}

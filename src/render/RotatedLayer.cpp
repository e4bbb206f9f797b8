/*
 * Rebuilds the layer's transform from pivot, angle and position, entering the rotation before the
 * move; each setter stores its value, then calls changed().
 */
#include "RotatedLayer.h"

void RotatedLayer::buildTransformation() {
    m_transform.clear();
    m_transform.rotate(m_pivot.x(), m_pivot.y(), m_angle);
    m_transform.translate(m_position.x(), m_position.y());
}

void RotatedLayer::setAngle(float degrees) {
    m_angle = degrees;
    changed();
}

void RotatedLayer::setPosition(QPointF p) {
    m_position = p;
    changed();
}

void RotatedLayer::setPivot(QPointF p) {
    m_pivot = p;
    changed();
}

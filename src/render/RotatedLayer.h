#pragma once

#include <QPointF>

#include "AffineLayer.h"

// Turned by angle() degrees (counter-clockwise on screen) about pivot(), a point of the bitmap, then moved
// so that the bitmap's corner lies at position().
class RotatedLayer : public AffineLayer {
public:
    void buildTransformation() override;

    QPointF position() const { return m_position; }
    void setPosition(QPointF p);
    QPointF pivot() const { return m_pivot; }
    void setPivot(QPointF p);
    float angle() const { return m_angle; }
    void setAngle(float degrees);

private:
    QPointF m_position{0, 0};
    QPointF m_pivot{0, 0};
    float m_angle = 0;
};

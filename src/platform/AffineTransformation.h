#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include "Types.h"

// An affine map from bitmap coordinates to image coordinates, built step by step: each step applies to
// the result of the steps before it. Coordinates are pixel positions: pixel (i, j) is the point (i, j).
class TAffineTransformation {
public:
    void Clear(); // identity
    void Translate(double dx, double dy);
    // Rotates by `angle` degrees about (cx, cy); positive turns counter-clockwise on a y-down screen.
    void Rotate(double cx, double cy, double angle);

    QPointF Transform(QPointF p) const;
    // The inverse map in fixed point with 12 fractional bits, rounded to whole pixels.
    TPoint ReverseTransform(int x, int y) const;
    // The same map for QPainter, whose pixel (i, j) covers [i, i + 1) x [j, j + 1).
    QTransform PainterTransform() const;

    QRectF SrcRect;

    // x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

private:
    void append(double a11, double a12, double a21, double a22, double adx, double ady);
};

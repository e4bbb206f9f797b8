#pragma once

#include <QPoint>
#include <QPointF>
#include <QTransform>

// An affine map from bitmap coordinates to image coordinates, built step by step: each step applies to
// the result of the steps before it. Coordinates are pixel positions: pixel (i, j) is the point (i, j).
class AffineMap {
public:
    void clear(); // identity
    void translate(double dx, double dy);
    // Rotates by `angle` degrees about (cx, cy); positive turns counter-clockwise on a y-down screen.
    void rotate(double cx, double cy, double angle);

    QPointF map(QPointF p) const;
    // The inverse map in fixed point with 12 fractional bits, rounded to whole pixels; a map that cannot be
    // inverted sends every point to the lowest 32-bit corner.
    QPoint inverseMapFixed(int x, int y) const;
    // The same map for QPainter, whose pixel (i, j) covers [i, i + 1) x [j, j + 1).
    QTransform painterTransform() const;

    bool operator==(const AffineMap&) const = default;

private:
    void append(double a11, double a12, double a21, double a22, double adx, double ady);
    // x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy
    double m_11 = 1, m_12 = 0, m_21 = 0, m_22 = 1, m_dx = 0, m_dy = 0;
};

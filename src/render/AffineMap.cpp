#include "AffineMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

void AffineMap::clear() {
    m_11 = m_22 = 1;
    m_12 = m_21 = m_dx = m_dy = 0;
}

void AffineMap::append(double a11, double a12, double a21, double a22, double adx, double ady) {
    // New map = A after the current one.
    const double n11 = a11 * m_11 + a21 * m_12, n12 = a12 * m_11 + a22 * m_12;
    const double n21 = a11 * m_21 + a21 * m_22, n22 = a12 * m_21 + a22 * m_22;
    const double ndx = a11 * m_dx + a21 * m_dy + adx, ndy = a12 * m_dx + a22 * m_dy + ady;
    m_11 = n11;
    m_12 = n12;
    m_21 = n21;
    m_22 = n22;
    m_dx = ndx;
    m_dy = ndy;
}

void AffineMap::translate(double tx, double ty) {
    append(1, 0, 0, 1, tx, ty);
}

void AffineMap::rotate(double cx, double cy, double angle) {
    const double a = angle * std::numbers::pi / 180.0;
    const double s = std::sin(a), c = std::cos(a);
    translate(-cx, -cy);
    // (x, y) -> (c x + s y, -s x + c y): counter-clockwise when y points down.
    append(c, -s, s, c, 0, 0);
    translate(cx, cy);
}

QPointF AffineMap::map(QPointF p) const {
    return QPointF(m_11 * p.x() + m_21 * p.y() + m_dx, m_12 * p.x() + m_22 * p.y() + m_dy);
}

QPoint AffineMap::inverseMapFixed(int x, int y) const {
    const double det = m_11 * m_22 - m_12 * m_21;
    if (det == 0) return QPoint(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::min());
    const double i11 = m_22 / det, i12 = -m_12 / det, i21 = -m_21 / det, i22 = m_11 / det;
    const double idx = -(i11 * m_dx + i21 * m_dy), idy = -(i12 * m_dx + i22 * m_dy);
    constexpr double One = 4096.0;
    const auto f = [](double v) { return qint64(std::llround(v * One)); };
    const qint64 u = qint64(x) * f(i11) + qint64(y) * f(i21) + f(idx);
    const qint64 v = qint64(x) * f(i12) + qint64(y) * f(i22) + f(idy);
    // Round to nearest: add a half, then floor (an arithmetic shift floors negative values too).
    const qint64 ru = (u + 2048) >> 12, rv = (v + 2048) >> 12;
    auto clamp32 = [](qint64 w) {
        return qint32(std::clamp<qint64>(w, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    };
    return QPoint(clamp32(ru), clamp32(rv));
}

QTransform AffineMap::painterTransform() const {
    // Pixel centres sit at +0.5 for QPainter: shift into the point convention, map, shift back.
    const QTransform m(m_11, m_12, m_21, m_22, m_dx, m_dy);
    return QTransform::fromTranslate(-0.5, -0.5) * m * QTransform::fromTranslate(0.5, 0.5);
}

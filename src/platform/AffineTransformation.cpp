#include "AffineTransformation.h"

#include <cmath>
#include <numbers>

void TAffineTransformation::Clear() {
    m11 = m22 = 1;
    m12 = m21 = dx = dy = 0;
}

void TAffineTransformation::append(double a11, double a12, double a21, double a22, double adx, double ady) {
    // New map = A after the current one.
    const double n11 = a11 * m11 + a21 * m12, n12 = a12 * m11 + a22 * m12;
    const double n21 = a11 * m21 + a21 * m22, n22 = a12 * m21 + a22 * m22;
    const double ndx = a11 * dx + a21 * dy + adx, ndy = a12 * dx + a22 * dy + ady;
    m11 = n11;
    m12 = n12;
    m21 = n21;
    m22 = n22;
    dx = ndx;
    dy = ndy;
}

void TAffineTransformation::Translate(double tx, double ty) { append(1, 0, 0, 1, tx, ty); }

void TAffineTransformation::Rotate(double cx, double cy, double angle) {
    const double a = angle * std::numbers::pi / 180.0;
    const double s = std::sin(a), c = std::cos(a);
    Translate(-cx, -cy);
    // (x, y) -> (c x + s y, -s x + c y): counter-clockwise when y points down.
    append(c, -s, s, c, 0, 0);
    Translate(cx, cy);
}

QPointF TAffineTransformation::Transform(QPointF p) const {
    return QPointF(m11 * p.x() + m21 * p.y() + dx, m12 * p.x() + m22 * p.y() + dy);
}

TPoint TAffineTransformation::ReverseTransform(int x, int y) const {
    const double det = m11 * m22 - m12 * m21;
    if (det == 0) return TPoint{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::min()};
    const double i11 = m22 / det, i12 = -m12 / det, i21 = -m21 / det, i22 = m11 / det;
    const double idx = -(i11 * dx + i21 * dy), idy = -(i12 * dx + i22 * dy);
    constexpr double One = 4096.0;
    const auto f = [](double v) { return qint64(std::llround(v * One)); };
    const qint64 u = qint64(x) * f(i11) + qint64(y) * f(i21) + f(idx);
    const qint64 v = qint64(x) * f(i12) + qint64(y) * f(i22) + f(idy);
    // Round to nearest: add a half, then floor (an arithmetic shift floors negative values too).
    const qint64 ru = (u + 2048) >> 12, rv = (v + 2048) >> 12;
    auto clamp32 = [](qint64 w) {
        return qint32(std::clamp<qint64>(w, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    };
    return TPoint{clamp32(ru), clamp32(rv)};
}

QTransform TAffineTransformation::PainterTransform() const {
    // Pixel centres sit at +0.5 for QPainter: shift into the point convention, map, shift back.
    const QTransform m(m11, m12, m21, m22, dx, dy);
    return QTransform::fromTranslate(-0.5, -0.5) * m * QTransform::fromTranslate(0.5, 0.5);
}

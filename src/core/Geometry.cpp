#include "Geometry.h"

#include <cmath>
#include <numbers>

namespace {
// Slides reach this far past the desktop's diagonal, so that a pivot near one corner still spans the screen.
constexpr qint32 SlideLengthMargin = 200;
} // namespace

float normalizeAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    // Stepping by 360 never ends for magnitudes where a float cannot hold the step; reduce those first.
    if (std::fabs(degrees) > 368640.0f) degrees = float(std::fmod(double(degrees), 360.0));
    while (degrees < 0) degrees += 360.0f;
    while (degrees >= 360.0f) degrees -= 360.0f;
    return degrees;
}

float clampUnit(float value) {
    if (value < -1) return -1;
    if (value > 1) return 1;
    return value;
}

float pivotAngle(float x, float y, QPointF pivot) {
    const long double dx = (long double)x - (long double)pivot.x();
    const long double dy = (long double)y - (long double)pivot.y();
    constexpr long double Pi = std::numbers::pi_v<long double>;
    const long double a = dx == 0 ? (long double)1.5707964f : std::atan(dy / dx);
    if (dx < 0) return float(a + Pi);
    if (dx > 0) return float(a);
    return dy > 0 ? float(a) : float(a + Pi);
}

qint32 maxSlideLength(qint32 maxLengthOption, int w, int h) {
    const double diagonal = std::sqrt(double(w) * w + double(h) * h);
    const auto fromDesktop = qint32(std::nearbyint(diagonal)) + SlideLengthMargin;
    return std::max(maxLengthOption, fromDesktop);
}

QPointF slidePoint(QPointF pivot, float length, float degrees) {
    const double a = double(degrees) * std::numbers::pi / 180;
    return pivot + QPointF(std::cos(a) * double(length), std::sin(a) * double(length));
}

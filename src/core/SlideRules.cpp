#include "SlideRules.h"

#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Real = long double;
constexpr Real Pi = std::numbers::pi_v<long double>;
constexpr Real Degrees = 180 / Pi;

// A pointer moving outward by this much starts a slide that has shrunk onto the pivot.
constexpr float GrowThreshold = 0.1f;
// With the angle locked, a pointer swung further than this from the slide collapses it onto the pivot.
constexpr float LockedSwingLimit = 10;
// Slides shorter than this snap to multiples of 90 with a wider catch.
constexpr float ShortSlide = 40;

float distance(Real x0, Real y0, Real x1, Real y1) {
    const Real dx = x1 - x0, dy = y1 - y0;
    return float(std::sqrt(std::fabs(dx * dx + dy * dy)));
}

struct Result {
    Real angle, length;
};

// The slide has shrunk onto the pivot: it grows once the pointer moves outward, and turns with it.
Result dragFromPivot(Real ang, Real theta, Real theta0, float r, float r0, DragLocks locks) {
    Real len = 0;
    if (!locks.length && r - r0 >= GrowThreshold)
        len = (!locks.angle || directionsWithin(float(ang), float(theta * Degrees), 90)) ? 1 : 0;
    if (!locks.angle) ang += (theta - theta0) * Degrees;
    return {ang, len};
}

// The triangle pivot O, slide point S and pointer P0 keeps its shape as the pointer moves to P: solved for the
// slide's new direction and length. `e` is the pointer's distance from S, negative when the pointer lay
// counter-clockwise of the slide.
Result dragByTriangle(Real ang, Real len, Real theta, float e, float r, float r0, DragLocks locks) {
    const float beta = std::acos(clampUnit(float((len * len - Real(r0) * r0 + Real(e) * e) / (2 * len * e))));
    const float gamma = r == 0 ? 0.0f : std::asin(clampUnit(float(e * std::sin(Real(beta)) / r)));
    const Real direction = (theta - gamma) * Degrees;
    if (!locks.length) {
        const float delta = float(Pi - gamma - beta);
        const float reach = float(std::sqrt(Real(r) * r + Real(e) * e - 2 * Real(r) * e * std::cos(Real(delta))));
        if (!locks.angle)
            len = reach;
        else
            len = directionsWithin(float(ang), float(direction), LockedSwingLimit) ? reach : 0;
    }
    if (!locks.angle) ang = direction;
    return {ang, len};
}

float tolerance(float length) {
    const auto under = [length](Real pixels) { return float(std::atan(pixels / length) * Degrees); };
    if (length > 300) return under(4);
    if (length > 170) return under(3);
    if (length > 100) return under(2);
    if (length > 59) return under(1);
    if (length > 32) return under(0.5L);
    if (length > 20) return 0.5f;
    return 5;
}

} // namespace

bool directionsWithin(float a, float b, float limit) {
    const float d = std::fabs(normalizeAngle(a) - normalizeAngle(b));
    return std::min(d, 360 - d) < limit;
}

void dragSlide(InstrumentState& s, QPointF pivot, Slide slide, QPoint from, QPoint to, DragLocks locks,
               bool linkAngles) {
    const Real ang = s.angle(slide), len = s.length(slide);
    const Real ox = pivot.x(), oy = pivot.y();
    const float sx = float(ox + len * std::cos(ang / Degrees)), sy = float(oy + len * std::sin(ang / Degrees));
    const Real theta = pivotAngle(float(to.x()), float(to.y()), pivot);
    const Real theta0 = pivotAngle(float(from.x()), float(from.y()), pivot);
    float e = distance(sx, sy, from.x(), from.y());
    // Negative when the pointer lay counter-clockwise of the slide. The two directions are compared around the
    // circle: a slide stored as 315 has the pointer beside it at -43 just as one stored as -45 does.
    if (std::remainder(theta0 * Degrees - ang, Real(360)) < 0) e = -e;
    const float r0 = distance(ox, oy, from.x(), from.y()), r = distance(ox, oy, to.x(), to.y());

    Result next{ang, len};
    if (len == 0) {
        next = dragFromPivot(ang, theta, theta0, r, r0, locks);
    } else if (e == 0) {
        if (!locks.length) next.length = r;
        if (!locks.angle) next.angle = ang + (theta - theta0) * Degrees;
    } else {
        next = dragByTriangle(ang, len, theta, e, r, r0, locks);
    }

    const float newAngle = float(next.angle);
    if (linkAngles) {
        const Slide other = slide == Slide::A ? Slide::B : Slide::A;
        s.angle(other) = newAngle - s.angle(slide) + s.angle(other);
    }
    s.angle(slide) = newAngle;
    s.length(slide) = float(next.length);
    s.needsFrame = true;
}

float stickyAngle(float angle, float length, float pointerDirection) {
    float t = tolerance(length);
    int step = 45;
    if (length < ShortSlide) {
        Real d = std::fabs(Real(pointerDirection) - angle);
        while (d > 90) d -= 90;
        t *= float(std::max<Real>(std::trunc(d / 10) + 1, 5));
        step = 90;
    }
    // Compared in [0, 360), so every multiple catches from both sides, 0 from 360 too; the stored angle keeps
    // its turn.
    const float a = normalizeAngle(angle);
    const float turns = std::round((angle - a) / 360) * 360;
    for (int c = 0; c <= 360; c += step)
        if (c - t < a && a < c + t) return float(c) + turns;
    return angle;
}

void applyStickyAngles(InstrumentState& s, float pointerDirection) {
    s.angleA = stickyAngle(s.angleA, s.lengthA, pointerDirection);
    s.angleB = stickyAngle(s.angleB, s.lengthB, pointerDirection);
}

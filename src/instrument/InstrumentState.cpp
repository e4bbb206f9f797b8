/*
 * Converts between the angles stored for the two slides and the reading between them, and moves
 * position, angles and lengths to and from the options. Centring, swapping and entering a value
 * also raise RedrawPending; LoadFrom leaves it alone, so its caller must request the frame.
 */
#include "InstrumentState.h"

#include "settings/TarvelOptions.h"

#include <cmath>
#include <numbers>
#include <utility>

float NormalizeAngle(float Degrees) {
    // Infinity would turn into NaN in fmod, and NaN would pass both loops unchanged.
    if (!std::isfinite(Degrees)) return 0;
    // Stepping by 360 never ends for magnitudes where a float cannot hold the step; reduce those first.
    if (std::fabs(Degrees) > 368640.0f) Degrees = float(std::fmod(double(Degrees), 360.0));
    while (Degrees < 0) Degrees += 360.0f;
    while (Degrees >= 360.0f) Degrees -= 360.0f;
    // A tiny negative such as -1e-9 rounds to 360 in the first loop; the second brings it to 0.
    return Degrees;
}

float ClampUnit(float Value) {
    if (Value < -1) return -1;
    if (Value > 1) return 1;
    return Value;
}

float PivotAngle(float X, float Y, QPointF pivot) {
    const long double dx = (long double)X - (long double)pivot.x();
    const long double dy = (long double)Y - (long double)pivot.y();
    constexpr long double pi = std::numbers::pi_v<long double>;
    const long double a = dx == 0 ? (long double)1.5707964f : std::atan(dy / dx);
    if (dx < 0) return float(a + pi);
    if (dx > 0) return float(a);
    // Straight above the pivot gives 3pi/2, and so does the pivot itself.
    return dy > 0 ? float(a) : float(a + pi);
}

qint32 ComputeMaxSlideLength(qint32 maxLengthOption, int w, int h) {
    // Squared as doubles, so large sizes cannot overflow int; 1920 x 1080 gives 2203 + 200 = 2403.
    const double diag = std::sqrt(double(w) * w + double(h) * h);
    const auto fromDesktop = qint32(std::nearbyint(diag)) + 200;
    return std::max(maxLengthOption, fromDesktop);
}

void InstrumentState::LoadFrom(const TTarvelOptions& o) {
    BaseX = o.X;
    BaseY = o.Y;
    AngleA = o.AngleA;
    AngleB = o.AngleB;
    MeasurementA = o.MeasurementA;
    MeasurementB = o.MeasurementB;
    ZeroAngle = 0;
}

void InstrumentState::StoreTo(TTarvelOptions& o) const {
    o.X = BaseX;
    o.Y = BaseY;
    o.AngleA = AngleA;
    o.AngleB = AngleB;
    o.MeasurementA = MeasurementA;
    o.MeasurementB = MeasurementB;
}

float InstrumentState::MeasuredAngle() const {
    // With A at 350, B at 10 and no zero point, -340 wraps to 20.
    return NormalizeAngle(NormalizeAngle(AngleB) - NormalizeAngle(AngleA) - ZeroAngle);
}

float InstrumentState::RawAngle() const { return NormalizeAngle(NormalizeAngle(AngleB) - NormalizeAngle(AngleA)); }

void InstrumentState::CenterOnScreen(int primaryWidth, int primaryHeight) {
    AngleA = 0;
    AngleB = 10;
    MeasurementA = 200;
    MeasurementB = 200;
    ZeroAngle = 0;
    BaseX = primaryWidth / 2 - 150;
    BaseY = primaryHeight / 2 - 150;
    RedrawPending = true;
}

void InstrumentState::SwapAngles() {
    std::swap(AngleA, AngleB);
    RedrawPending = true;
}

void InstrumentState::EnterValue(float value) {
    AngleB = NormalizeAngle(value + AngleA + ZeroAngle);
    RedrawPending = true;
}

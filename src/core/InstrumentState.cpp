/*
 * Holds the instrument's position, slide angles and lengths between the options and the drawn
 * frame. loadFrom fills the state and storeTo hands it back; in between, the editing methods
 * change values and raise needsFrame, leaving lengths out of range and long fractions for
 * clampLengths and roundAngles to settle. An angle escapes rounding for as long as it equals its
 * exact copy.
 */
#include "InstrumentState.h"

#include "Geometry.h"
#include "Options.h"
#include "formats/NumberFormat.h"

#include <cmath>
#include <utility>

namespace {
// Computes in double so that the scaling adds no float error: 12.34567 becomes 12.346.
float roundThousandths(float a) {
    return float(std::nearbyint(double(a) * 1000.0) / 1000.0);
}
} // namespace

void InstrumentState::loadFrom(const Options& o) {
    baseX = o.x;
    baseY = o.y;
    angleA = o.angleA;
    angleB = o.angleB;
    lengthA = o.lengthA;
    lengthB = o.lengthB;
    zeroAngle = 0;
    // So that a typed value reads the same after a restart.
    exactAngleA = angleA;
    exactAngleB = angleB;
}

bool InstrumentState::storeTo(Options& o) const {
    // Compared before the copies below, which would make both sides equal.
    const bool changed = o.x != baseX || o.y != baseY || o.angleA != angleA || o.angleB != angleB ||
                         o.lengthA != lengthA || o.lengthB != lengthB;
    o.x = baseX;
    o.y = baseY;
    o.angleA = angleA;
    o.angleB = angleB;
    o.lengthA = lengthA;
    o.lengthB = lengthB;
    return changed;
}

float InstrumentState::measuredAngle() const {
    // With A at 350, B at 10 and no zero point, -340 wraps to 20.
    return normalizeAngle(normalizeAngle(angleB) - normalizeAngle(angleA) - zeroAngle);
}

float InstrumentState::rawAngle() const {
    return normalizeAngle(normalizeAngle(angleB) - normalizeAngle(angleA));
}

// Needs maxSlideLength set beforehand: at its initial 0 every positive length would become 0.
void InstrumentState::clampLengths() {
    for (float* m : {&lengthA, &lengthB}) {
        if (*m < 1) *m = 0;
        if (*m > float(maxSlideLength)) *m = float(maxSlideLength);
        *m = float(roundHalfEven(*m));
    }
}

void InstrumentState::roundAngles() {
    // An empty optional differs from any float, so an angle without an exact copy is rounded.
    if (exactAngleA != angleA) angleA = roundThousandths(angleA);
    if (exactAngleB != angleB) angleB = roundThousandths(angleB);
}

void InstrumentState::centerOnScreen(int primaryWidth, int primaryHeight) {
    const InstrumentState defaults;
    angleA = defaults.angleA;
    angleB = defaults.angleB;
    lengthA = defaults.lengthA;
    lengthB = defaults.lengthB;
    zeroAngle = 0;
    baseX = primaryWidth / 2 - 150;
    baseY = primaryHeight / 2 - 150;
    needsFrame = true;
}

void InstrumentState::swapAngles() {
    std::swap(angleA, angleB);
    // The exact copies move along, or roundAngles would round typed angles after a swap.
    std::swap(exactAngleA, exactAngleB);
    needsFrame = true;
}

void InstrumentState::endValueEntry() {
    if (!valueEntryActive) return;
    valueEntryActive = false;
    needsFrame = true;
}

void InstrumentState::changeLength(Slide slide, float delta) {
    length(slide) += delta;
    valueEntryActive = false;
    needsFrame = true;
}

void InstrumentState::enterValue(float value) {
    // With A at 350 and zero at 5, entering 30 gives 385, so B lies at 25.
    angleB = normalizeAngle(value + angleA + zeroAngle);
    needsFrame = true;
}

void InstrumentState::setTypedAngleB(double degrees) {
    // fmod keeps the sign: -450 leaves -90, which the next line turns into 270.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    // Just below a whole turn rounds up to it, in a double or a float; the largest float below 360 shows the
    // reading as typed ("360" to the unit's decimals, where 0 would show "0").
    const auto nearest = float(turn);
    angleB = nearest < 360.0f ? nearest : std::nextafter(360.0f, 0.0f);
    exactAngleB = angleB;
    needsFrame = true;
}

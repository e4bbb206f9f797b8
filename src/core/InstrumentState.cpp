#include "InstrumentState.h"

#include "Geometry.h"
#include "Options.h"
#include "formats/NumberFormat.h"

#include <cmath>
#include <utility>

namespace {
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
}

void InstrumentState::storeTo(Options& o) const {
    o.x = baseX;
    o.y = baseY;
    o.angleA = angleA;
    o.angleB = angleB;
    o.lengthA = lengthA;
    o.lengthB = lengthB;
}

float InstrumentState::measuredAngle() const {
    return normalizeAngle(normalizeAngle(angleB) - normalizeAngle(angleA) - zeroAngle);
}

float InstrumentState::rawAngle() const {
    return normalizeAngle(normalizeAngle(angleB) - normalizeAngle(angleA));
}

void InstrumentState::clampLengths() {
    for (float* m : {&lengthA, &lengthB}) {
        if (*m < 1) *m = 0;
        if (*m > float(maxSlideLength)) *m = float(maxSlideLength);
        *m = float(roundHalfEven(*m));
    }
}

void InstrumentState::roundAngles() {
    angleA = roundThousandths(angleA);
    angleB = roundThousandths(angleB);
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
    needsFrame = true;
}

void InstrumentState::changeLength(Slide slide, float delta) {
    length(slide) += delta;
    valueEntryActive = false;
    needsFrame = true;
}

void InstrumentState::enterValue(float value) {
    angleB = normalizeAngle(value + angleA + zeroAngle);
    needsFrame = true;
}

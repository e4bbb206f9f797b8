/*
 * Checks the angle arithmetic and the instrument state on plain numbers, without a window. Most
 * tests run a small table through one function. The state tests set the fields directly, call one
 * method and look at what moved and what stayed. Exact comparison is used where a value should
 * pass through untouched, a tolerance where the result is computed in floats.
 */
#include "core/Geometry.h"
#include "core/InstrumentState.h"
#include "core/Options.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

TEST(Geometry, PivotAngleByQuadrant) {
    const QPointF pivot(100, 50);
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        // Offsets from the pivot with y growing downwards, so angles run clockwise on screen.
        // Results span -pi/2 to 3*pi/2: up and to the right is -pi/4, not 7*pi/4, and the pivot
        // itself reads like straight up.
        float dx, dy, radians;
    } cases[] = {{10, 0, 0},         {0, 10, pi / 2},    {-10, 0, pi},    {0, -10, 3 * pi / 2}, {-10, -10, 5 * pi / 4},
                 {10, -10, -pi / 4}, {0, 0, 3 * pi / 2}, {10, 10, pi / 4}};
    for (const Case& c : cases)
        EXPECT_NEAR(pivotAngle(float(pivot.x()) + c.dx, float(pivot.y()) + c.dy, pivot), c.radians, 1e-6)
            << c.dx << "," << c.dy;
    EXPECT_EQ(pivotAngle(100, 60, pivot), 1.5707964f);
}

TEST(Geometry, NormalizeAngleAndClampUnit) {
    struct Case {
        float in, out;
    } cases[] = {{-30, 330}, {360, 0}, {725, 5}, {-720, 0}, {0, 0}, {359.5f, 359.5f}, {-0.25f, 359.75f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(normalizeAngle(c.in), c.out) << c.in;
    // Magnitudes where a step of 360 is lost in the float must still end, inside the range.
    for (float v : {1e30f, -1e30f, 3.0e8f, INFINITY, -INFINITY, NAN}) {
        // NaN fails both comparisons below, so it too must come back as an ordinary number.
        const float r = normalizeAngle(v);
        EXPECT_TRUE(r >= 0 && r < 360) << v;
    }
    EXPECT_EQ(clampUnit(-1.5f), -1);
    EXPECT_EQ(clampUnit(1.0000001f), 1);
    EXPECT_EQ(clampUnit(0.25f), 0.25f);
}

TEST(Geometry, MeasuredAngleRawAngleAndEnteredValues) {
    InstrumentState s;
    struct Case {
        // The reading is b - a - zero, wrapped: 10 - 350 - 30 = -370, which becomes 350.
        float a, b, zero, measured;
    } cases[] = {{350, 10, 0, 20}, {10, 350, 0, 340}, {350, 10, 30, 350}, {-10, 370, 0, 20}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        s.angleA = c.a;
        s.angleB = c.b;
        s.zeroAngle = c.zero;
        EXPECT_FLOAT_EQ(s.measuredAngle(), c.measured) << c.a << " " << c.b << " " << c.zero;
    }
    s.angleA = 350;
    s.angleB = 20;
    s.zeroAngle = s.rawAngle(); // "Set Zero Angle"
    EXPECT_FLOAT_EQ(s.zeroAngle, 30);
    EXPECT_FLOAT_EQ(s.measuredAngle(), 0);
    s.enterValue(45);
    EXPECT_FLOAT_EQ(s.measuredAngle(), 45);
    EXPECT_FLOAT_EQ(s.angleA, 350);
    s.centerOnScreen(1920, 1080);
    EXPECT_EQ(s.zeroAngle, 0);
}

TEST(Geometry, CenterOnScreenUsesThePrimaryScreen) {
    InstrumentState s;
    s.baseX = -4000;
    s.angleA = 77;
    s.lengthB = 5;
    s.zeroAngle = 12;
    s.centerOnScreen(1920, 1080);
    EXPECT_EQ(s.baseX, 810);
    EXPECT_EQ(s.baseY, 390);
    EXPECT_EQ(s.angleA, 0);
    EXPECT_EQ(s.angleB, 10);
    EXPECT_EQ(s.lengthA, 200);
    EXPECT_EQ(s.lengthB, 200);
    EXPECT_TRUE(s.needsFrame);
    // Half the screen less 150: 1025 / 2 = 512 gives 362, and 767 / 2 = 383 gives 233.
    s.centerOnScreen(1025, 767); // div truncates
    EXPECT_EQ(s.baseX, 362);
    EXPECT_EQ(s.baseY, 233);
}

TEST(Geometry, SwapAnglesTwiceRestoresAndLengthsStay) {
    InstrumentState s;
    // Both angles lie outside 0 to 360 on purpose: a swap must not normalize them.
    s.angleA = -12.5f;
    s.angleB = 400.25f;
    s.lengthA = 30;
    s.lengthB = 70;
    s.swapAngles();
    EXPECT_EQ(s.angleA, 400.25f);
    EXPECT_EQ(s.angleB, -12.5f);
    EXPECT_EQ(s.lengthA, 30);
    s.swapAngles();
    EXPECT_EQ(s.angleA, -12.5f);
    EXPECT_EQ(s.lengthB, 70);
}

TEST(Geometry, MaxSlideLength) {
    // Matches the screen diagonal plus 200, rounded: 2202.9 + 200 gives 2403. A longer current
    // length wins, as 5000 does below.
    EXPECT_EQ(maxSlideLength(0, 1920, 1080), 2403);
    EXPECT_EQ(maxSlideLength(5000, 1920, 1080), 5000);
    EXPECT_EQ(maxSlideLength(0, 7680, 4320), 9012);
}

TEST(Geometry, StateTravelsToAndFromTheOptions) {
    Options o{QString()};
    o.x = 7;
    o.y = -3;
    o.angleA = 1.5f;
    o.angleB = 2.5f;
    o.lengthA = 11;
    o.lengthB = 12;
    InstrumentState s;
    s.zeroAngle = 9;
    s.loadFrom(o);
    EXPECT_EQ(s.baseX, 7);
    EXPECT_EQ(s.baseY, -3);
    // Loading clears the zero point, which would otherwise shift the reading of the loaded angles.
    EXPECT_EQ(s.zeroAngle, 0);
    s.angleB = 99;
    s.storeTo(o);
    EXPECT_EQ(o.angleB, 99);
    EXPECT_EQ(o.lengthB, 12);
}

#include "instrument/InstrumentState.h"
#include "settings/TarvelOptions.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

TEST(Geometry, PivotAngleByQuadrant) {
    const QPointF pivot(100, 50);
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        float dx, dy, radians;
    } cases[] = {{10, 0, 0},          {0, 10, pi / 2},   {-10, 0, pi},  {0, -10, 3 * pi / 2},
                 {-10, -10, 5 * pi / 4}, {10, -10, -pi / 4}, {0, 0, 3 * pi / 2}, {10, 10, pi / 4}};
    for (const Case& c : cases)
        EXPECT_NEAR(PivotAngle(float(pivot.x()) + c.dx, float(pivot.y()) + c.dy, pivot), c.radians, 1e-6)
            << c.dx << "," << c.dy;
    EXPECT_EQ(PivotAngle(100, 60, pivot), 1.5707964f);
}

TEST(Geometry, NormalizeAngleAndClampUnit) {
    struct Case {
        float in, out;
    } cases[] = {{-30, 330}, {360, 0}, {725, 5}, {-720, 0}, {0, 0}, {359.5f, 359.5f}, {-0.25f, 359.75f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(NormalizeAngle(c.in), c.out) << c.in;
    // Magnitudes where a step of 360 is lost in the float must still end, inside the range.
    for (float v : {1e30f, -1e30f, 3.0e8f, INFINITY, -INFINITY, NAN}) {
        const float r = NormalizeAngle(v);
        EXPECT_TRUE(r >= 0 && r < 360) << v;
    }
    EXPECT_EQ(ClampUnit(-1.5f), -1);
    EXPECT_EQ(ClampUnit(1.0000001f), 1);
    EXPECT_EQ(ClampUnit(0.25f), 0.25f);
}

TEST(Geometry, MeasuredAngleRawAngleAndEnteredValues) {
    InstrumentState s;
    struct Case {
        float a, b, zero, measured;
    } cases[] = {{350, 10, 0, 20}, {10, 350, 0, 340}, {350, 10, 30, 350}, {-10, 370, 0, 20}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        s.AngleA = c.a;
        s.AngleB = c.b;
        s.ZeroAngle = c.zero;
        EXPECT_FLOAT_EQ(s.MeasuredAngle(), c.measured) << c.a << " " << c.b << " " << c.zero;
    }
    s.AngleA = 350;
    s.AngleB = 20;
    s.ZeroAngle = s.RawAngle(); // "Set Zero Angle"
    EXPECT_FLOAT_EQ(s.ZeroAngle, 30);
    EXPECT_FLOAT_EQ(s.MeasuredAngle(), 0);
    s.EnterValue(45);
    EXPECT_FLOAT_EQ(s.MeasuredAngle(), 45);
    EXPECT_FLOAT_EQ(s.AngleA, 350);
    s.CenterOnScreen(1920, 1080);
    EXPECT_EQ(s.ZeroAngle, 0);
}

TEST(Geometry, CenterOnScreenUsesThePrimaryScreen) {
    InstrumentState s;
    s.BaseX = -4000;
    s.AngleA = 77;
    s.MeasurementB = 5;
    s.ZeroAngle = 12;
    s.CenterOnScreen(1920, 1080);
    EXPECT_EQ(s.BaseX, 810);
    EXPECT_EQ(s.BaseY, 390);
    EXPECT_EQ(s.AngleA, 0);
    EXPECT_EQ(s.AngleB, 10);
    EXPECT_EQ(s.MeasurementA, 200);
    EXPECT_EQ(s.MeasurementB, 200);
    EXPECT_TRUE(s.RedrawPending);
    s.CenterOnScreen(1025, 767); // div truncates
    EXPECT_EQ(s.BaseX, 362);
    EXPECT_EQ(s.BaseY, 233);
}

TEST(Geometry, SwapAnglesTwiceRestoresAndLengthsStay) {
    InstrumentState s;
    s.AngleA = -12.5f;
    s.AngleB = 400.25f;
    s.MeasurementA = 30;
    s.MeasurementB = 70;
    s.SwapAngles();
    EXPECT_EQ(s.AngleA, 400.25f);
    EXPECT_EQ(s.AngleB, -12.5f);
    EXPECT_EQ(s.MeasurementA, 30);
    s.SwapAngles();
    EXPECT_EQ(s.AngleA, -12.5f);
    EXPECT_EQ(s.MeasurementB, 70);
}

TEST(Geometry, MaxSlideLength) {
    EXPECT_EQ(ComputeMaxSlideLength(0, 1920, 1080), 2403);
    EXPECT_EQ(ComputeMaxSlideLength(5000, 1920, 1080), 5000);
    EXPECT_EQ(ComputeMaxSlideLength(0, 7680, 4320), 9012);
}

TEST(Geometry, StateTravelsToAndFromTheOptions) {
    TTarvelOptions o{QString()};
    o.X = 7;
    o.Y = -3;
    o.AngleA = 1.5f;
    o.AngleB = 2.5f;
    o.MeasurementA = 11;
    o.MeasurementB = 12;
    InstrumentState s;
    s.ZeroAngle = 9;
    s.LoadFrom(o);
    EXPECT_EQ(s.BaseX, 7);
    EXPECT_EQ(s.BaseY, -3);
    EXPECT_EQ(s.ZeroAngle, 0);
    s.AngleB = 99;
    s.StoreTo(o);
    EXPECT_EQ(o.AngleB, 99);
    EXPECT_EQ(o.MeasurementB, 12);
}

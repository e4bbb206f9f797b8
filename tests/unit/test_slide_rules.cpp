#include "core/Geometry.h"
#include "core/SlideRules.h"

#include <gtest/gtest.h>

namespace {

// The pivot of these cases, in window pixels; positions below are given relative to it.
const QPointF Pivot(500, 400);
QPoint at(int dx, int dy) {
    return QPoint(500 + dx, 400 + dy);
}

InstrumentState slideAt(float angleA, float lengthA) {
    InstrumentState s;
    s.angleA = angleA;
    s.lengthA = lengthA;
    s.angleB = 40;
    s.lengthB = 150;
    return s;
}

} // namespace

TEST(DragSlide, TheGrabbedPointStaysUnderThePointer) {
    struct Case {
        const char* what;
        QPoint from, to;
        DragLocks locks;
        float angle, length;
    } cases[] = {
        {"below the slide", at(100, 10), at(100, 20), {}, 5.6826f, 101.489f},
        {"mirrored above it", at(100, -10), at(100, -20), {}, -5.6826f, 101.489f},
        {"length locked", at(100, 10), at(100, 20), {false, true}, 5.6826f, 100},
        {"angle locked", at(100, 10), at(100, 20), {true, false}, 0, 101.489f},
        {"pulled straight out", at(140, 5), at(150, 5), {}, 0, 110},
    };
    for (const Case& c : cases) {
        InstrumentState s = slideAt(0, 100);
        dragSlide(s, Pivot, Slide::A, c.from, c.to, c.locks, false);
        EXPECT_NEAR(s.angleA, c.angle, 2e-3) << c.what;
        EXPECT_NEAR(s.lengthA, c.length, 2e-3) << c.what;
        EXPECT_EQ(s.angleB, 40) << c.what;
        EXPECT_EQ(s.lengthB, 150) << c.what;
        EXPECT_TRUE(s.needsFrame) << c.what;
    }
}

TEST(DragSlide, LinkedSlidesTurnTogetherAndKeepTheirAngle) {
    InstrumentState s = slideAt(10, 100);
    s.angleB = 40;
    // A pointer on slide A's point turns it by the pointer's turn about the pivot: 15 degrees.
    const QPoint from = at(98, 17); // 10 degrees, length ~99.5
    dragSlide(s, Pivot, Slide::A, from, at(91, 42), {}, true);
    const float turned = s.angleA - 10;
    EXPECT_NEAR(turned, 14.8, 0.5);
    EXPECT_FLOAT_EQ(s.angleB, 40 + turned);
    EXPECT_NEAR(s.measuredAngle(), 30, 1e-4);
}

TEST(DragSlide, WithTheAngleLockedTheSlideGrowsAlongItselfOrCollapses) {
    // Slide at 315, the pointer moving outward along it (pointer direction -45).
    InstrumentState along = slideAt(315, 100);
    dragSlide(along, Pivot, Slide::A, at(71, -71), at(85, -85), {true, false}, false);
    EXPECT_EQ(along.angleA, 315);
    EXPECT_NEAR(along.lengthA, 120, 0.5);

    // Swung 15 degrees away from the slide's direction, the slide collapses onto the pivot.
    InstrumentState swung = slideAt(0, 100);
    dragSlide(swung, Pivot, Slide::A, at(100, 3), at(96, 28), {true, false}, false);
    EXPECT_EQ(swung.angleA, 0);
    EXPECT_EQ(swung.lengthA, 0);
}

TEST(DragSlide, AnAngleStoredInAnotherTurnFollowsThePointerAlike) {
    // A flip leaves 315 where a drag leaves -45: the pointer beside either must turn it alike.
    const QPoint from = at(80, -75), to = at(84, -71); // 43 and 40 degrees above the right
    InstrumentState flipped = slideAt(315, 100), dragged = slideAt(-45, 100);
    dragSlide(flipped, Pivot, Slide::A, from, to, {}, false);
    dragSlide(dragged, Pivot, Slide::A, from, to, {}, false);
    EXPECT_NEAR(normalizeAngle(flipped.angleA), normalizeAngle(dragged.angleA), 1e-3);
    EXPECT_NEAR(flipped.lengthA, dragged.lengthA, 1e-3);
    EXPECT_NEAR(dragged.angleA, -42.05, 0.1);
}

TEST(DragSlide, ASlideOnThePivotGrowsOnlyWhenThePointerMovesOutward) {
    struct Case {
        QPoint from, to;
        DragLocks locks;
        float length;
    } cases[] = {
        {at(20, 0), at(20, 0) + QPoint(1, 0), {}, 1},
        {at(20, 0), at(19, 0), {}, 0},
        {at(20, 0), at(21, 0), {false, true}, 0},
        {at(20, 0), at(21, 0), {true, false}, 1},   // the pointer's direction agrees with the slide's
        {at(-20, 0), at(-21, 0), {true, false}, 0}, // it points the other way
    };
    for (const Case& c : cases) {
        InstrumentState s = slideAt(0, 0);
        dragSlide(s, Pivot, Slide::A, c.from, c.to, c.locks, false);
        EXPECT_EQ(s.lengthA, c.length) << c.from.x() << "->" << c.to.x();
    }
    // Without the angle lock it turns with the pointer about the pivot.
    InstrumentState s = slideAt(0, 0);
    dragSlide(s, Pivot, Slide::A, at(20, 0), at(0, 20), {}, false);
    EXPECT_NEAR(s.angleA, 90, 1e-3);
}

TEST(StickyAngles, SnapWithinAFewPixelsAtTheSlidePoint) {
    struct Case {
        float angle, length, pointer, result;
    } cases[] = {
        {44.5f, 250, 44, 45}, // tolerance arctan(3 / 250): 0.6875
        {44.2f, 250, 44, 44.2f}, {0.2f, 250, 0, 0},
        {-0.3f, 250, 0, 0},      {359.8f, 250, 0, 360}, // snaps from the other side too, in its own turn
        {719.7f, 250, 0, 720},   {89.8f, 400, 89, 90},  // arctan(4 / 400): 0.57
        {89.3f, 400, 89, 89.3f}, {88, 30, 100, 90},     // short: 0.5 x 5 around multiples of 90
        {46, 30, 100, 46},       {92, 15, 180, 90},     // very short: 5 x 10
        {84, 15, 180, 90},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(stickyAngle(c.angle, c.length, c.pointer), c.result) << c.angle << " at " << c.length;

    InstrumentState s = slideAt(44.6f, 250);
    s.angleB = 0.3f;
    s.lengthB = 250;
    applyStickyAngles(s, 10);
    EXPECT_EQ(s.angleA, 45);
    EXPECT_EQ(s.angleB, 0);
}

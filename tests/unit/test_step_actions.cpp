/*
 * The tests run StepActions against a fake port that records the pointer's position and the armed
 * interval, and RepeatTimer by itself with clock values handed in. A step changes the
 * InstrumentState at once; a held one also arms the repeat through the port and may take the
 * pointer along. No timer runs, so the tests call repeatStep themselves where a hold would.
 */
#include "FakeMotionPort.h"
#include "core/RepeatTimer.h"
#include "core/StepActions.h"

#include <cmath>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// An instrument whose pivot lies at (500, 400): the base's corner at (450, 350), the pivot 50 pixels in.
struct Rig {
    InstrumentState state;
    FakeMotionPort port;
    // Works on the two members above, which therefore have to be declared first. Tests change the
    // state directly and the next step sees it.
    StepActions steps{state, port};
    Rig() {
        state.baseX = 450;
        state.baseY = 350;
        state.angleA = 0;
        state.lengthA = 200;
        state.angleB = 90;
        state.lengthB = 100;
        steps.setPivotOffset(QPointF(50, 50));
    }
};

} // namespace

// An angle outside the turn is brought into it first: 400 becomes 40 and then 45, and -30 becomes
// 330, then 360, which is 0. An angle already on a multiple moves on by a full 45.
TEST(StepActions, FlipsGoToTheNextOrPreviousMultipleOf45InsideOneTurn) {
    struct Case {
        float from;
        bool forward;
        float to;
    } cases[] = {{30, true, 45}, {45, true, 90}, {340, true, 0},  {0, false, 315},   {45, false, 0},
                 {30, false, 0}, {-30, true, 0}, {400, true, 45}, {359.5f, true, 0}, {0.5f, false, 0}};
    for (const Case& c : cases) {
        Rig r;
        r.state.angleA = c.from;
        r.steps.flipSlide(Slide::A, c.forward, StepMode::Once);
        EXPECT_EQ(r.state.angleA, c.to) << c.from << (c.forward ? " forward" : " back");
        // The fake's value while nothing is armed: a single step leaves both the timer and the
        // pointer alone.
        EXPECT_EQ(r.port.armedInterval, -1);
        EXPECT_TRUE(r.port.placed.isEmpty());
    }
}

// The upper end belongs to the range and the lower does not: 269 + 2 = 271 becomes -89, and -89 -
// 1 = -90 becomes 270. Larger angles lose their extra turn as well: 500 + 1 = 501 becomes 141.
TEST(StepActions, TurnsStayInsideMinus90To270) {
    struct Case {
        float from, by, to;
    } cases[] = {{269, 2, -89}, {-89, -1, 270}, {0, -10, -10}, {100, 10, 110}, {500, 1, 141}, {-400, -1, -41}};
    for (const Case& c : cases) {
        EXPECT_EQ(turnedAngle(c.from, c.by), c.to) << c.from << " by " << c.by;
        Rig r;
        r.state.angleB = c.from;
        r.steps.stepSlideAngle(Slide::B, int(c.by), StepMode::Once);
        EXPECT_EQ(r.state.angleB, c.to);
        EXPECT_TRUE(r.state.needsFrame);
    }
}

TEST(StepActions, AHeldFlipCirclesThePointerWithTheButton) {
    Rig r;
    r.state.angleA = 30;
    r.port.at = QPoint(700, 400); // on slide A's button, 200 pixels right of the pivot
    r.steps.flipSlide(Slide::A, true, StepMode::Held);
    EXPECT_EQ(r.state.angleA, 45);
    EXPECT_EQ(r.port.armedInterval, RepeatTimer::FlipIntervalMs);
    // 200 cos 15 = 193.2 and 200 sin 15 = 51.8, rounded to whole pixels. Positive angles turn
    // downward, as y grows downward.
    EXPECT_EQ(r.port.at, QPoint(500 + 193, 400 + 52)); // turned by the 15-degree jump, at the same radius
    r.steps.repeatStep();
    EXPECT_EQ(r.state.angleA, 90);
    r.steps.repeatStep();
    EXPECT_EQ(r.state.angleA, 135);
    const QPoint p = r.port.at - QPoint(500, 400);
    // A tolerance is needed because the pointer lands on whole pixels; at radius 200 half a pixel
    // is about 0.14 degrees.
    EXPECT_NEAR(std::atan2(p.y(), p.x()) * 180 / M_PI, 105, 0.5); // 15 + 45 + 45 from where it started
    EXPECT_NEAR(std::hypot(p.x(), p.y()), 200, 1);
}

TEST(StepActions, HeldMovesAndLengthsTakeThePointerAlong) {
    {
        Rig r; // move right: one pixel at the press and at every repeat
        r.port.at = QPoint(480, 420);
        r.steps.stepInstrument(1, true, StepMode::Held);
        EXPECT_EQ(r.state.baseX, 451);
        EXPECT_EQ(r.port.at, QPoint(481, 420));
        EXPECT_EQ(r.port.armedInterval, RepeatTimer::StepIntervalMs);
        r.steps.repeatStep();
        r.steps.repeatStep();
        EXPECT_EQ(r.state.baseX, 453);
        EXPECT_EQ(r.port.at, QPoint(483, 420));
    }
    {
        Rig r; // along slide B (pointing down) from the press's start, however slide B turns meanwhile
        r.port.at = QPoint(500, 480);
        r.steps.stepAlongSlide(Slide::B, 10, StepMode::Held);
        EXPECT_EQ(QPoint(r.state.baseX, r.state.baseY), QPoint(450, 360));
        r.state.angleB = 0; // the keyboard turns it
        // The way is not added up step by step: both steps, 20 pixels in all, are laid from the
        // start (450, 350) in the direction slide B has now. The 10 pixels down from the first
        // step are gone, and the pointer goes from its own start in the same way.
        r.steps.repeatStep();
        EXPECT_EQ(QPoint(r.state.baseX, r.state.baseY), QPoint(470, 350));
        EXPECT_EQ(r.port.at, QPoint(520, 480));
    }
    struct Case {
        bool outOnBase;
        int step;
        float length;
        bool follows;
    } cases[] = {{false, 1, 200, true}, {true, 1, 200, false}, {false, -1, 0, false}};
    for (const Case& c : cases) {
        Rig r;
        r.state.lengthA = c.length;
        r.steps.setLengthButtonsOnBase(Slide::A, c.outOnBase, c.outOnBase);
        r.port.at = QPoint(690, 405);
        r.steps.stepSlideLength(Slide::A, c.step, StepMode::Held);
        r.steps.repeatStep();
        // In the last case the length reaches -2, as no frame clamps it here, and the pointer
        // stays put because there is no slide left to follow.
        EXPECT_EQ(r.state.lengthA, c.length + 2 * c.step);
        EXPECT_EQ(r.port.at, c.follows ? QPoint(692, 405) : QPoint(690, 405)) << c.outOnBase << " " << c.step;
    }
}

TEST(StepActions, ShorteningToNothingStopsThePointerButNotTheRepeat) {
    Rig r;
    r.steps.setLengthButtonsOnBase(Slide::A, false, false);
    r.state.lengthA = 2;
    r.port.at = QPoint(510, 400);
    r.steps.stepSlideLength(Slide::A, -1, StepMode::Held);
    // The press took the length from 2 to 1 and the pointer to 509. The first repeat reaches 0,
    // and the later ones go to -1 and are clamped back.
    for (int i = 0; i < 3; ++i) {
        r.steps.repeatStep();
        r.state.clampLengths(); // as each frame does
    }
    EXPECT_EQ(r.state.lengthA, 0);
    EXPECT_EQ(r.port.at, QPoint(509, 400)); // followed the press, then stayed once the length was gone
    EXPECT_EQ(r.port.armedInterval, RepeatTimer::StepIntervalMs);
}

TEST(StepActions, AKeyStepWhileAButtonRepeatsChangesWhatTheRepeatUses) {
    Rig r;
    r.state.angleA = 30;
    r.steps.stepSlideAngle(Slide::A, 1, StepMode::Held);
    r.steps.flipSlide(Slide::A, true, StepMode::Once); // 31 to 45: a jump of 14
    // The repeat is still a turn of slide A but uses the latest amount, the flip's 14 instead of
    // the 1 it began with: 45 + 14 = 59.
    r.steps.repeatStep();
    EXPECT_EQ(r.state.angleA, 59);
    EXPECT_EQ(r.port.armedInterval, RepeatTimer::StepIntervalMs); // a key neither starts nor stops a repeat
}

TEST(RepeatTimer, AHoldStepsAtThePressThenAfter400MsThenEvery17Ms) {
    // The last start lies 256 ms before the wrap, so the clock passes 0 during the first wait, and
    // elapsed time has to be taken as an unsigned difference.
    for (quint32 start : {0u, 1000u, 0xffffff00u}) { // the clock may wrap during the hold
        RepeatTimer t;
        t.arm(RepeatTimer::StepIntervalMs, start);
        QList<int> steps;
        for (int ms = 0; ms <= 1000; ++ms)
            if (t.takeStep(start + quint32(ms))) steps.append(ms);
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.first(), 400) << start;
        for (int i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 17) << start;
        // 400 + 35 x 17 = 995, and the next step would fall at 1012, after the loop's end.
        EXPECT_EQ(steps.size(), 36) << start; // 400, 417, ... 995
        t.stop();
        EXPECT_FALSE(t.takeStep(start + 2000));
    }
    RepeatTimer flips;
    flips.arm(RepeatTimer::FlipIntervalMs, 0);
    EXPECT_EQ(flips.msUntilNextStep(0), 400);
    EXPECT_TRUE(flips.takeStep(400));
    EXPECT_EQ(flips.msUntilNextStep(400), 301);
    // Asking too early takes no step and does not shift the next one, still due at 400 + 301 =
    // 701.
    EXPECT_FALSE(flips.takeStep(700));
    EXPECT_TRUE(flips.takeStep(701));
}

TEST(StepActions, EachStepTellsWhetherItMovedASlideOrTheWholeInstrument) {
    using Act = std::function<void(StepActions&, StepMode)>;
    // An empty value means that the whole instrument moved.
    const std::optional<Slide> all;
    struct Case {
        const char* what;
        Act act;
        std::optional<Slide> moved;
    } cases[] = {
        {"flip", [](StepActions& s, StepMode m) { s.flipSlide(Slide::B, true, m); }, Slide::B},
        {"turn", [](StepActions& s, StepMode m) { s.stepSlideAngle(Slide::A, 1, m); }, Slide::A},
        {"length", [](StepActions& s, StepMode m) { s.stepSlideLength(Slide::B, 1, m); }, Slide::B},
        {"along a slide", [](StepActions& s, StepMode m) { s.stepAlongSlide(Slide::A, 1, m); }, all},
        {"the instrument", [](StepActions& s, StepMode m) { s.stepInstrument(1, false, m); }, all},
    };
    for (const Case& c : cases) {
        Rig r;
        // Steps the other slide, or slide A where the whole instrument is expected, so that the
        // expected answer is not already there before the step under test.
        r.steps.flipSlide(c.moved == Slide::A ? Slide::B : Slide::A, true, StepMode::Once); // something else first
        const quint32 before = r.steps.stepsTaken();
        c.act(r.steps, StepMode::Held);
        EXPECT_EQ(r.steps.stepsTaken(), before + 1) << c.what;
        EXPECT_EQ(r.steps.lastSteppedSlide(), c.moved) << c.what;
        r.steps.stepInstrument(1, true, StepMode::Once); // a key step between repeats moves the instrument
        r.steps.repeatStep();
        // The held step, the key step and the repeat each count once.
        EXPECT_EQ(r.steps.stepsTaken(), before + 3) << c.what;
        EXPECT_EQ(r.steps.lastSteppedSlide(), c.moved) << c.what << ", repeated";
    }
}

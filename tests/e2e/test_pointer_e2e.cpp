#include "E2eRig.h"
#include "formats/AniCursor.h"

#include <QFile>
#include <QPainter>
#include <QThread>

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr int Px = RunningTarvel::PivotX, Py = RunningTarvel::PivotY;
// The test skin's close button on the base, and slide A's out button near its slide point (200 pixels out).
const QByteArray Buttons = "CloseRect=5, 5, 10, 10\r\nOutARect=60, 45, 8, 8, 1\r\n";
const QPoint OnClose(309, 209), OnOutA(Px + 214, Py - 1), OnBase(310, 290);

QPoint around(double degrees, double radius) {
    const double a = degrees * M_PI / 180;
    return QPoint(int(std::lround(Px + radius * std::cos(a))), int(std::lround(Py + radius * std::sin(a))));
}

// Drags with the left button along an arc about the pivot, from `from` to `degrees` at `radius`.
void dragAround(RunningTarvel& r, double degrees, double radius, const QStringList& modifiers = {}, double from = 0) {
    for (const QString& m : modifiers) r.x.run("xdotool", {"keydown", m});
    r.move(around(from, radius));
    QThread::msleep(50);
    r.x.run("xdotool", {"mousedown", "1"});
    for (int i = 1; i <= 15; ++i) {
        r.move(around(from + (degrees - from) * i / 15, radius));
        QThread::msleep(25);
    }
    QThread::msleep(100);
    r.x.run("xdotool", {"mouseup", "1"});
    for (const QString& m : modifiers) r.x.run("xdotool", {"keyup", m});
}

double option(RunningTarvel& r, const char* key) {
    return optionValue(r.app->readIni(), key).toDouble();
}

// Whether the cursor on screen is the first picture of the program's cursor file: same hot spot, same shape.
bool showsCursor(RunningTarvel& r, const QString& name) {
    const auto want = readAniCursorFile(r.app->appDir() + "img/" + name + ".ani");
    if (!want) return false;
    return waitUntil(
        [&] {
            const ScreenCursor c = r.x.cursor();
            const CursorFrame& f = want->frames.first();
            if (c.image.size() != f.image.size() || c.hotSpot != f.hotSpot) return false;
            int differ = 0;
            for (int y = 0; y < c.image.height(); ++y)
                for (int x = 0; x < c.image.width(); ++x)
                    differ += (qAlpha(c.image.pixel(x, y)) > 127) != (qAlpha(f.image.pixel(x, y)) > 127);
            return differ <= c.image.width() * c.image.height() / 50;
        },
        3000);
}

} // namespace

TEST(PointerE2e, ASlideDraggedBeyondItsPointKeepsThatPointUnderThePointer) {
    RunningTarvel r;
    ASSERT_TRUE(r.start("StickyAngle=0\r\n", Buttons));
    // Held 25 pixels beyond the slide point, turned about the pivot to 30 degrees.
    dragAround(r, 30, 225);
    ASSERT_TRUE(r.close());
    EXPECT_NEAR(option(r, "AngleA"), 30, 1);
    EXPECT_NEAR(option(r, "MeasurementA"), 200, 2);
    EXPECT_EQ(option(r, "AngleB"), 90); // the other slide stays
}

TEST(PointerE2e, AltTurnsASlideWithoutChangingItsLength) {
    RunningTarvel r;
    ASSERT_TRUE(r.start("StickyAngle=0\r\n", Buttons));
    dragAround(r, -40, 200, {"alt"}); // pulled outward at the end, which Alt ignores
    ASSERT_TRUE(r.close());
    EXPECT_NEAR(option(r, "AngleA"), -40, 1);
    EXPECT_EQ(option(r, "MeasurementA"), 200);
}

TEST(PointerE2e, TheBaseMovesWithThePointerOrAlongItsLinesWithShift) {
    {
        RunningTarvel r;
        ASSERT_TRUE(r.start({}, Buttons));
        r.drag(OnBase, OnBase + QPoint(123, 45));
        ASSERT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(300 + 123 + 5, 200 + 45 + 30) == TestSkin::Base; }));
        ASSERT_TRUE(r.close());
        EXPECT_EQ(option(r, "X"), 423);
        EXPECT_EQ(option(r, "Y"), 245);
    }
    RunningTarvel r;
    ASSERT_TRUE(r.start({}, Buttons));
    r.drag(OnBase, OnBase + QPoint(100, 10), 10, {"shift"});
    ASSERT_TRUE(r.close());
    EXPECT_EQ(option(r, "X"), 400);
    EXPECT_EQ(option(r, "Y"), 200);
}

TEST(PointerE2e, HoldingTheOutButtonExtendsTheSlideWithThePointerUntilRelease) {
    RunningTarvel r;
    ASSERT_TRUE(r.start({}, Buttons));
    r.move(OnOutA);
    QThread::msleep(100);
    r.x.run("xdotool", {"mousedown", "1"});
    QThread::msleep(1000);
    r.x.run("xdotool", {"mouseup", "1"});
    QThread::msleep(100);
    const QPoint held = r.pointer();
    QThread::msleep(300);
    EXPECT_EQ(r.pointer(), held); // nothing moves after the release
    ASSERT_TRUE(r.close());
    const int grown = int(option(r, "MeasurementA")) - 200;
    EXPECT_GE(grown, 15); // one at the press, then one every 17 ms from 400 ms on
    EXPECT_LE(grown, 40);
    EXPECT_EQ(held, OnOutA + QPoint(grown, 0)); // the pointer stayed on the button at the slide's end
}

TEST(PointerE2e, EveryClickOnAStepButtonStepsAlsoAfterAHold) {
    RunningTarvel r;
    // A move-right button on the base.
    ASSERT_TRUE(r.start({}, "MoveRightRect=40, 85, 10, 10\r\n"));
    const QPoint onMoveRight(345, 290);
    r.move(onMoveRight);
    QThread::msleep(100);
    r.x.run("xdotool", {"click", "--repeat", "4", "--delay", "150", "1"});
    QThread::msleep(300);
    // The pointer moves with the button it steps.
    EXPECT_EQ(r.pointer(), onMoveRight + QPoint(4, 0));
    r.x.run("xdotool", {"mousedown", "1"});
    QThread::msleep(700);
    r.x.run("xdotool", {"mouseup", "1"});
    QThread::msleep(200);
    const QPoint held = r.pointer();
    EXPECT_GT(held.x(), onMoveRight.x() + 5); // the hold repeated
    r.x.run("xdotool", {"click", "1"});
    QThread::msleep(300);
    EXPECT_EQ(r.pointer(), held + QPoint(1, 0));
    ASSERT_TRUE(r.close());
    EXPECT_EQ(optionValue(r.app->readIni(), "X").toInt(), 300 + held.x() - onMoveRight.x() + 1);
}

TEST(PointerE2e, TheCursorTellsWhatAPressWouldDo) {
    RunningTarvel r;
    ASSERT_TRUE(r.start({}, Buttons));
    r.move(OnBase);
    EXPECT_TRUE(showsCursor(r, "hand"));
    r.move(OnClose);
    EXPECT_TRUE(showsCursor(r, "pointer"));
    r.move(QPoint(Px + 190, Py));
    r.x.run("xdotool", {"mousedown", "1"});
    EXPECT_TRUE(showsCursor(r, "grab"));
    r.x.run("xdotool", {"mouseup", "1"});
    EXPECT_TRUE(showsCursor(r, "hand"));
}

TEST(PointerE2e, TheCloseButtonEndsTheProgramWithoutATray) {
    RunningTarvel r;
    ASSERT_TRUE(r.start("X=301\r\n", Buttons));
    r.move(OnClose + QPoint(1, 0));
    QThread::msleep(100);
    r.x.run("xdotool", {"click", "1"});
    ASSERT_TRUE(r.app->waitForExit());
    EXPECT_EQ(option(r, "X"), 301); // saved on the way out
}

TEST(PointerE2e, ASlideDraggedWithSuperNearALineOnTheDesktopEndsOnIt) {
    RunningTarvel r;
    // Slide B along the screen's horizontal, slide A well above it: the reading is the angle from A down to B.
    ASSERT_TRUE(r.start("StickyAngle=0\r\nAngleA=-60\r\nAngleB=0\r\n"));
    // On the desktop below the instrument, a line from the pivot 30 degrees above the horizontal.
    QImage desktop(1920, 1080, QImage::Format_RGB32);
    desktop.fill(X11Session::RootColor);
    {
        QPainter p(&desktop);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        // QPainter has a pixel's middle half a pixel in from its corner.
        const QPointF pivot(Px + 0.5, Py + 0.5);
        p.drawLine(pivot, pivot + 700 * QPointF(std::cos(M_PI / 6), -std::sin(M_PI / 6)));
    }
    const QString picture = r.app->appDir() + "desktop.png";
    ASSERT_TRUE(desktop.save(picture));
    r.x.run("display", {"-window", "root", picture}); // it says 1 even when the root shows the picture
    ASSERT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(around(-30, 300)) != X11Session::RootColor; }));

    // Held by its bar at the slide point, with Super down, slide A turns to 27 degrees above the horizontal.
    dragAround(r, -27, 200, {"super"}, -60);
    EXPECT_TRUE(waitUntil([&] { return r.title() == "Tarvel 30 Degrees"; }, 3000)) << r.title().toStdString();
    keepShot(r.x.screenshot(), "super-drag-onto-a-line");
    ASSERT_TRUE(r.close());
    EXPECT_NEAR(option(r, "AngleA"), -30, 0.01);
    EXPECT_EQ(option(r, "MeasurementA"), 200);
}

TEST(PointerE2e, AnAnimatedCursorRestsOnceThePointerLeavesTheInstrument) {
    RunningTarvel r;
    ASSERT_TRUE(r.start(""));
    // The main thread's wake-ups: an animated cursor changes its picture every few hundred milliseconds.
    const auto wakeUps = [&] {
        QFile f(QStringLiteral("/proc/%1/status").arg(r.app->pid()));
        f.open(QIODevice::ReadOnly);
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLongLong();
        return -1LL;
    };
    const auto over = [&](QPoint p) {
        r.move(p - QPoint(5, 0)); // a move onto it, as a mouse makes, not a jump
        r.move(p);
        QThread::msleep(700);
        const qint64 before = wakeUps();
        QThread::msleep(2000);
        return wakeUps() - before;
    };
    const QPoint onBarA(Px + 120, Py);
    ASSERT_EQ(r.x.screenshot().pixel(onBarA), TestSkin::BarA);
    EXPECT_GE(over(onBarA), 4) << "no animated cursor over the colour bar";
    EXPECT_TRUE(showsCursor(r, "handRotate"));
    EXPECT_LE(over(QPoint(1500, 900)), 2);
    EXPECT_GE(over(onBarA), 4) << "the animation did not come back";
}

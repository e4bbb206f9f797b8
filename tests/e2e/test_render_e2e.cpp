#include "E2eRig.h"
#include "FakeInput.h"
#include "X11Client.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cmath>

#include <gtest/gtest.h>

TEST(RenderE2e, InstrumentShowsWithItsOutlineAndTheDesktopAroundIt) {
    RunningTarvel r;
    ASSERT_TRUE(r.start(""));
    EXPECT_EQ(r.title(), "Tarvel 90 Degrees");
    const QImage shot = r.x.screenshot();
    keepShot(shot, "normal");
    const int px = 300 + TestSkin::PivotX, py = 200 + TestSkin::PivotY;
    EXPECT_EQ(shot.pixel(300 + 5, 200 + 5), TestSkin::Base);
    // Slide A at 0 degrees, length 200: its centre point lies 200 px right of the pivot.
    EXPECT_EQ(shot.pixel(px + 200, py), TestSkin::Slide);
    EXPECT_EQ(shot.pixel(px + 200 + 31, py), X11Session::RootColor); // just past the slide's end
    // Its colour bar runs along the axis from the base edge to the slide.
    EXPECT_EQ(shot.pixel(px + 120, py), TestSkin::BarA);
    EXPECT_EQ(shot.pixel(px + 120, py - 1), X11Session::RootColor); // a thin bar is one row
    // Slide B at 90 degrees points down; its bar is yellow.
    EXPECT_EQ(shot.pixel(px, py + 150), TestSkin::Slide);
    EXPECT_EQ(shot.pixel(px, py + 110), TestSkin::BarB);
    // Between the slides and around the instrument the desktop shows.
    EXPECT_EQ(shot.pixel(px + 100, py + 100), X11Session::RootColor);
    EXPECT_EQ(shot.pixel(10, 10), X11Session::RootColor);
    // The read-out box holds dark text pixels.
    int dark = 0;
    for (int y = 200 + 62; y < 200 + 80; ++y)
        for (int x = 300 + 15; x < 300 + 85; ++x)
            if (qGray(shot.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 15);

    // The shape is the outline: clicks outside it reach the desktop.
    const QString shape = r.app->shapeInfo();
    EXPECT_TRUE(shape.contains(QRegularExpression("Window shape extents:\\s+\\d+x\\d+\\+300\\+200")))
        << qPrintable(shape);
}

TEST(RenderE2e, WithoutSharedMemoryPicturesGoThroughTheSocket) {
    // As on a remote display: the server offers no MIT-SHM.
    RunningTarvel r({QStringLiteral("-extension"), QStringLiteral("MIT-SHM")});
    ASSERT_TRUE(r.start(""));
    const QImage shot = r.x.screenshot();
    const int px = 300 + TestSkin::PivotX, py = 200 + TestSkin::PivotY;
    EXPECT_EQ(shot.pixel(300 + 5, 200 + 5), TestSkin::Base);
    EXPECT_EQ(shot.pixel(px + 200, py), TestSkin::Slide);
    EXPECT_EQ(shot.pixel(px, py + 150), TestSkin::Slide);
    EXPECT_EQ(shot.pixel(px + 100, py + 100), X11Session::RootColor);
}

TEST(RenderE2e, TitleFollowsUnitAndDecimals) {
    struct Case {
        QByteArray units;
        QString title;
    } cases[] = {
        {"SelectedUnit=1\r\n", "Tarvel 1.5708 Radians"},
        {"SelectedUnit=3\r\n", "Tarvel 100 Grads"},
        {"SelectedUnit=4\r\n", "Tarvel 1600 Mils"},
        {"AngleB=12.345\r\n", "Tarvel 12.35 Degrees"},
        {"AngleB=12.345\r\nSelectedUnit=9\r\n[Units10]\r\nName=Tenths\r\nPixelNum=1\r\nUnitNum=10\r\nDecimalNum=0\r\n",
         "Tarvel 123 Tenths"},
    };
    for (const Case& c : cases) {
        RunningTarvel r;
        ASSERT_TRUE(r.start(c.units));
        EXPECT_EQ(r.title(), c.title);
    }
}

namespace {

// A pixel that leans toward the key colour magenta: red and blue both well above green.
bool keyTinted(QRgb p) {
    return qRed(p) > qGreen(p) + 40 && qBlue(p) > qGreen(p) + 40;
}

int keyTintedPixels(const QImage& shot) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (keyTinted(shot.pixel(x, y))) ++n;
    return n;
}

} // namespace

TEST(RenderE2e, NoQualityShowsTheKeyColour) {
    for (const char* quality : {"0", "1", "2", "3"}) {
        RunningTarvel r;
        ASSERT_TRUE(r.start(QByteArray("Quality=") + quality + "\r\nAngleA=20\r\nAngleB=75\r\n"));
        // The soft column right of the base shows blended with the bleed colour, or in the top quality with the
        // desktop, which it looks at a moment after a frame.
        const QPoint softAt(300 + TestSkin::BaseSize - 1, 200 + 5);
        const QRgb expected = QByteArray(quality) == "3" ? qRgb(0x19, 0x73, 0x4c)  // (00 80 00 + 33 66 99) / 2
                                                         : qRgb(0x20, 0x60, 0x20); // (00 80 00 + 40 40 40) / 2
        EXPECT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(softAt) == expected; }))
            << "quality " << quality << ": " << std::hex << r.x.screenshot().pixel(softAt);
        const QImage shot = r.x.screenshot();
        keepShot(shot, QString("quality%1").arg(quality));
        EXPECT_EQ(keyTintedPixels(shot), 0) << "quality " << quality;
        EXPECT_EQ(r.title(), "Tarvel 55 Degrees");
    }
}

TEST(RenderE2e, VeilWhileAnotherWindowIsActiveAndAClickBringsItBack) {
    RunningTarvel r;
    ASSERT_TRUE(r.start(""));
    const QPoint onBase(300 + 10, 200 + 10);
    ASSERT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase) == TestSkin::Base; }));

    // Another program's window over part of the desktop: it takes the focus.
    QProcess other;
    other.setProcessEnvironment(r.x.environment());
    other.start("xmessage", {"-geometry", "300x120+900+500", "-name", "other", "another window"});
    ASSERT_TRUE(other.waitForStarted());
    const QRgb veiled = qRgb(40, 128, 40); // grey 128 at alpha 80 over the green base
    EXPECT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase) == veiled; }))
        << std::hex << r.x.screenshot().pixel(onBase);
    keepShot(r.x.screenshot(), "veiled");

    // A click on the instrument makes it the active window again.
    r.x.run("xdotool", {"mousemove", QString::number(onBase.x()), QString::number(onBase.y()), "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase) == TestSkin::Base; }));

    // A click outside the outline, inside the window's rectangle, reaches the window below.
    r.x.run("xdotool", {"mousemove", "1000", "560", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase) == veiled; }));
    other.kill();
    other.waitForFinished();
}

TEST(RenderE2e, WithoutStayOnTopAnotherWindowCoversTheInstrument) {
    for (const bool onTop : {false, true}) {
        RunningTarvel r;
        ASSERT_TRUE(r.start(onTop ? "StayOnTop=1\r\n" : "StayOnTop=0\r\n"));
        const QPoint onBase(320, 220);
        ASSERT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase) == TestSkin::Base; }));
        // Another program's window over the base takes the focus.
        QProcess other;
        other.setProcessEnvironment(r.x.environment());
        other.start("xmessage", {"-geometry", "200x100+310+210", "-name", "other", "over the base"});
        ASSERT_TRUE(other.waitForStarted());
        const QRgb veiled = qRgb(40, 128, 40);
        if (onTop)
            EXPECT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase) == veiled; }));
        else
            EXPECT_TRUE(waitUntil([&] {
                const QRgb p = r.x.screenshot().pixel(onBase);
                return p != veiled && p != TestSkin::Base;
            })) << std::hex
                << r.x.screenshot().pixel(onBase);
        // A click on a part of the instrument still in sight brings it up again.
        r.x.run("xdotool", {"mousemove", "305", "295", "click", "1"});
        EXPECT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase) == TestSkin::Base; })) << onTop;
        other.kill();
        other.waitForFinished();
    }
}

namespace {

// Pixels inside the window's outline that show the bare desktop: a frame whose outline reached the screen
// before its picture.
int desktopInsideOutline(const QList<QRect>& shape, const QImage& pixels, const QRect& area) {
    int n = 0;
    for (const QRect& r : shape) {
        const QRect part = r.intersected(area);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y - area.top()));
            for (int x = part.left(); x <= part.right(); ++x)
                if (row[x - area.left()] == X11Session::RootColor) ++n;
        }
    }
    return n;
}

} // namespace

TEST(RenderE2e, EveryDragStepReachesTheScreenWhole) {
    // Slide A dragged round the pivot, the screen read over and over while each step goes out, with the server
    // held for each reading so that the outline and the pixels read belong together.
    struct Case {
        QString screen;
        int length;
    } cases[] = {{"1920x1080", 1400}, {"7680x4320", 7000}};
    for (const Case& c : cases) {
        RunningTarvel r(c.screen);
        ASSERT_TRUE(r.start("Quality=1\r\nMeasurementA=" + QByteArray::number(c.length) + "\r\n"))
            << qPrintable(c.screen);
        X11Client x11(r.x.display());
        FakeInput input(x11);
        const xcb_window_t win = r.win.toUInt(nullptr, 0);
        const QPoint pivot(RunningTarvel::PivotX, RunningTarvel::PivotY);
        // The outer part of what slide A sweeps from 0 to 8 degrees, small enough to read many times a step.
        const int reach = std::min(c.length, 1200);
        const QRect area = QRect(pivot.x() + c.length - reach, pivot.y() - 20, reach + 40, int(c.length * 0.15) + 40)
                               .intersected(QRect(QPoint(0, 0), x11.screenSize()));
        input.moveTo(pivot + QPoint(c.length, 0));
        input.flush();
        QThread::msleep(100);
        input.button(1, true);
        input.flush();
        int shots = 0, partial = 0, worst = 0;
        QImage pixels;
        for (int step = 1; step <= 16; ++step) {
            const double a = step * 0.5 * M_PI / 180;
            input.moveTo(pivot +
                         QPoint(int(std::lround(c.length * std::cos(a))), int(std::lround(c.length * std::sin(a)))));
            input.flush();
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 60) {
                const QList<QRect> shape = x11.heldShot(win, area, &pixels);
                ASSERT_FALSE(pixels.isNull());
                ++shots;
                const int n = desktopInsideOutline(shape, pixels, area);
                if (n > 0) ++partial;
                worst = std::max(worst, n);
            }
        }
        input.button(1, false);
        input.flush();
        EXPECT_EQ(partial, 0) << qPrintable(c.screen) << ": " << partial << " of " << shots
                              << " readings showed the desktop inside the outline, at most " << worst << " pixels";
        // The drag went through: slide A turned by about 8 degrees, so 82 from it to slide B.
        EXPECT_TRUE(waitUntil([&] { return std::abs(r.title().section(' ', 1, 1).toDouble() - 82) < 0.2; }, 3000))
            << qPrintable(c.screen) << ": " << qPrintable(r.title());
        EXPECT_GT(shots, 16) << qPrintable(c.screen);
    }
}

TEST(RenderE2e, LongSlantedSlidesShowAfterADragExactlyAsAfterAFreshStart) {
    // Long slides make the outline change through a coarser one. Whatever the window loses on the way comes
    // back, the still slide B as well; a window the X server keeps pictures of (through Composite) loses nothing.
    for (const QStringList& server : {QStringList(), QStringList{"-extension", "Composite"}}) {
        SCOPED_TRACE(qPrintable(server.join(' ')));
        RunningTarvel r(server);
        ASSERT_TRUE(r.start("AngleA=20\r\nAngleB=40\r\nMeasurementA=1400\r\nMeasurementB=1200\r\n"));
        const QPoint pivot(RunningTarvel::PivotX, RunningTarvel::PivotY);
        const auto onSlideA = [&](double degrees) {
            const double a = degrees * M_PI / 180;
            return pivot + QPoint(int(std::lround(1400 * std::cos(a))), int(std::lround(1400 * std::sin(a))));
        };
        ASSERT_EQ(r.x.screenshot().pixel(onSlideA(20)), TestSkin::Slide);
        r.drag(onSlideA(20), onSlideA(26), 12);
        r.move(QPoint(1900, 20)); // no hint over the instrument
        QImage dragged;
        ASSERT_TRUE(waitUntil([&] {
            const QImage a = r.x.screenshot();
            QThread::msleep(300);
            dragged = r.x.screenshot();
            return a == dragged;
        }));
        const QString title = r.title();
        ASSERT_TRUE(r.close());

        // The same settings, read back by a fresh start.
        TarvelApp again(r.x, r.app->readIni());
        TestSkin::write(again.appDir() + "default", {}, "default");
        ASSERT_TRUE(again.start());
        ASSERT_TRUE(waitUntil([&] {
            return r.x.run("xdotool", {"getwindowname", again.window()}).trimmed() == title;
        }));
        QImage fresh;
        const bool same = waitUntil([&] {
            fresh = r.x.screenshot();
            return fresh == dragged;
        });
        keepShot(dragged, "long-slides-dragged");
        keepShot(fresh, "long-slides-fresh");
        EXPECT_TRUE(same) << "the screen after the drag differs from a fresh start";
    }
}

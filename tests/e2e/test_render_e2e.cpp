#include "E2eRig.h"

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

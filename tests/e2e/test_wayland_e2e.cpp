#include "E2eRig.h"
#include "WaylandSession.h"

#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <csignal>
#include <iostream>

namespace {

// The test skin's base as RunningTarvel's settings place it: its top-left corner, and from there a point on it
// where a click changes nothing.
const QPoint BaseCorner(300, 200);
const QPoint OnBase(10, 90);
// Over the terminal under the instrument: inside the rectangle of the instrument's window (280 x 230 here), but
// outside its outline.
const QPoint BesideTheBase(450, 350);
// Over the same terminal, far from the instrument's window.
const QPoint FarFromTheInstrument(150, 650);
// The base under the grey veil Tarvel lays over its instrument while another window has the keyboard
// (0x50808080 over 0xff008000).
constexpr QRgb VeiledBase = 0xff288028;
// The loupe's frame, and what it shows where the screen cannot be read.
constexpr QRgb LoupeFrame = 0xff303030, UnreadGrey = 0xff808080;
constexpr int FirstFrameMs = 20000; // Xwayland starts with its first client
constexpr int ArrivalMs = 2000;     // for input that may not come at all

bool isBase(QRgb pixel) {
    return pixel == TestSkin::Base || pixel == VeiledBase;
}

bool showsBaseAt(WaylandSession& s, QPoint corner, int timeoutMs) {
    return waitUntil([&] { return isBase(s.screenshot().pixel(corner + QPoint(2, 2))); }, timeoutMs);
}

QString veiled(QRgb pixel) {
    return pixel == VeiledBase ? QStringLiteral("veiled") : QStringLiteral("not veiled");
}

// Tarvel ends as at a log-out; it saves its settings first.
bool endCleanly(TarvelApp& app) {
    ::kill(pid_t(app.pid()), SIGTERM);
    return app.waitForExit();
}

// "below" fills the left half, under the instrument; "aside", the right half, has the keyboard. Without Tarvel a
// click beside the base reaches "below": its recorder sees clicks.
bool openBelowAndAside(WaylandSession& s) {
    return s.openTerminal("below") && s.openTerminal("aside") &&
           waitUntil(
               [&] {
                   s.click(BesideTheBase);
                   return !s.terminalInput("below").isEmpty();
               },
               5000) &&
           s.focus("aside");
}

// A fact about today's behaviour, for the test log.
void report(const char* what, const QString& fact) {
    std::cout << "[ measured ] " << what << ": " << qPrintable(fact) << std::endl;
}

QString yesNo(bool b) {
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

// A compositor the tests run on, and what it is known to do differently with the instrument's window.
struct Desk {
    Compositor compositor;
    const char* name;
    // Whether a click on the instrument brings it the keys typed next, through Xwayland.
    bool clickBringsKeys;
    // Whether the compositor lets the overlay read the screen (wlr-screencopy).
    bool screenReadable;
};

// kwin 5.27 never gives the Wayland keyboard to an override-redirect X window: after a press on the instrument
// its active window stays the terminal that had the keys (_NET_ACTIVE_WINDOW None), though the X input focus is
// the instrument's window, so the keys typed next reach that terminal and none comes to Xwayland. Logged there,
// not asserted.
const Desk Desks[] = {
    {Compositor::Sway, "Sway", true, true},
    {Compositor::KWin, "KWin", false, false},
};

class WaylandE2e : public ::testing::TestWithParam<Desk> {};

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandE2e, ::testing::ValuesIn(Desks),
                         [](const ::testing::TestParamInfo<Desk>& tested) { return std::string(tested.param.name); });

TEST_P(WaylandE2e, TarvelShowsItsInstrumentThroughXwayland) {
    const Desk& desk = GetParam();
    WaylandSession s(desk.compositor);
    if (!s.started()) GTEST_SKIP() << desk.name << " cannot start here: " << qPrintable(s.problem());
    ASSERT_TRUE(s.ok()) << qPrintable(s.problem());
    const QImage empty = s.screenshot();
    ASSERT_EQ(empty.size(), QSize(1280, 800));

    // The session says Wayland and xcb is asked for by name (without, the compositor's overlay is chosen).
    TarvelApp app(s, {});
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    RunningTarvel::writeSettings(app, {});
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(showsBaseAt(s, BaseCorner, FirstFrameMs)) << qPrintable(app.errorOutput());
    const QImage shot = s.screenshot();
    keepShot(shot, QStringLiteral("wayland-%1-instrument").arg(desk.name));
    // The base where the settings put it, plain or veiled, and the desktop right beside it: the outline shows,
    // not a covering window.
    const QPoint pivot = BaseCorner + QPoint(TestSkin::PivotX, TestSkin::PivotY);
    for (const QPoint p : {BaseCorner, pivot - QPoint(0, 30), BaseCorner + QPoint(TestSkin::BaseSize - 3, 0),
                           BaseCorner + QPoint(0, TestSkin::BaseSize - 1)})
        EXPECT_TRUE(isBase(shot.pixel(p))) << p.x() << "," << p.y() << ": " << std::hex << shot.pixel(p);
    for (const QPoint p : {BaseCorner - QPoint(1, 0), BaseCorner - QPoint(0, 1), BaseCorner + QPoint(0, 130)})
        EXPECT_EQ(shot.pixel(p), empty.pixel(p)) << p.x() << "," << p.y();
    report("the instrument after its start", veiled(shot.pixel(BaseCorner)));
    // An X window of its own on the Xwayland display, as Tarvel tells.
    EXPECT_FALSE(app.window().isEmpty());
    EXPECT_TRUE(app.errorOutput().contains("the instrument shows through Xwayland (DISPLAY=" + s.xDisplay() + ")"))
        << qPrintable(app.errorOutput());

    ASSERT_TRUE(endCleanly(app));
    EXPECT_EQ(app.exitCode(), 0);
    const QByteArray ini = app.readIni();
    EXPECT_EQ(optionValue(ini, "X"), "300");
    EXPECT_EQ(optionValue(ini, "Y"), "200");
}

// Under Xwayland the window is the instrument's box: a click outside it reaches the window below, a drag of the
// base moves the instrument, a click on it takes the keys, and what was done is saved. Xwayland 22 passes no input
// shape on, so a click beside the outline but inside the box stays the instrument's (logged, not asserted).
TEST_P(WaylandE2e, ThroughXwaylandClicksPassBesideTheBoxAndDragsAndKeysWork) {
    const Desk& desk = GetParam();
    WaylandSession s(desk.compositor);
    if (!s.started()) GTEST_SKIP() << desk.name << " cannot start here: " << qPrintable(s.problem());
    ASSERT_TRUE(s.ok()) << qPrintable(s.problem());
    ASSERT_TRUE(openBelowAndAside(s));
    ASSERT_EQ(s.focusedWindow(), "aside");

    const QImage desktop = s.screenshot();
    TarvelApp app(s, {});
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    RunningTarvel::writeSettings(app, {});
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(showsBaseAt(s, BaseCorner, FirstFrameMs)) << qPrintable(app.errorOutput());
    const QString window = app.window();
    ASSERT_FALSE(window.isEmpty());
    const auto title = [&] { return QString::fromUtf8(s.run("xdotool", {"getwindowname", window})).trimmed(); };
    // The base and the two slides' box, not the screen.
    const QRect box = app.geometry();
    EXPECT_EQ(box.topLeft(), BaseCorner);
    EXPECT_LT(box.width(), 640);
    EXPECT_LT(box.height(), 400);

    const QByteArray belowBefore = s.terminalInput("below");
    s.click(BesideTheBase);
    report("a click beside the base, inside the window's box, reaches the window below",
           yesNo(waitUntil([&] { return s.terminalInput("below") != belowBefore; }, ArrivalMs)));
    const QByteArray belowBeforeFar = s.terminalInput("below");
    s.click(FarFromTheInstrument);
    EXPECT_TRUE(waitUntil([&] { return s.terminalInput("below") != belowBeforeFar; }, ArrivalMs));
    ASSERT_TRUE(s.focus("aside"));

    // The drag moves the instrument by the pointer's motion, and the window with it.
    const QPoint moved = BaseCorner + QPoint(100, 50);
    s.drag(BaseCorner + QPoint(20, 20), moved + QPoint(20, 20));
    EXPECT_TRUE(showsBaseAt(s, moved, ArrivalMs));
    EXPECT_TRUE(waitUntil([&] { return app.geometry().topLeft() == moved; }, ArrivalMs));
    // Where the base was, the terminal shows again: no copy of the old picture stays.
    const QImage afterDrag = s.screenshot();
    keepShot(afterDrag, QStringLiteral("wayland-%1-after-drag").arg(desk.name));
    for (const QPoint p : {BaseCorner + QPoint(5, 5), BaseCorner + QPoint(60, 10)})
        EXPECT_EQ(afterDrag.pixel(p), desktop.pixel(p)) << p.x() << "," << p.y();

    // A click on the base takes the keyboard from the terminal that had it: a typed value sets the reading.
    s.click(moved + OnBase);
    // Unveiled once it holds the keys.
    EXPECT_TRUE(waitUntil([&] { return s.screenshot().pixel(moved + QPoint(2, 2)) == TestSkin::Base; }, ArrivalMs));
    const QByteArray asideTyped = s.terminalInput("aside");
    s.typeKeys({KEY_4, KEY_5, KEY_ENTER});
    const bool valueSet = waitUntil([&] { return title() == "Tarvel 45 Degrees"; }, ArrivalMs);
    if (desk.clickBringsKeys) {
        EXPECT_TRUE(valueSet) << qPrintable(title());
        EXPECT_EQ(s.terminalInput("aside"), asideTyped);
    } else {
        report("a value typed after a click on the base sets the reading", yesNo(valueSet));
        report("the keys reach the terminal that had the keyboard", yesNo(s.terminalInput("aside") != asideTyped));
    }

    ASSERT_TRUE(endCleanly(app));
    const QByteArray ini = app.readIni();
    EXPECT_EQ(optionValue(ini, "X"), "400");
    EXPECT_EQ(optionValue(ini, "Y"), "250");
    if (desk.clickBringsKeys)
        EXPECT_EQ(optionValue(ini, "AngleB"), "45");
    else
        report("the saved reading of slide B", optionValue(ini, "AngleB"));
}

// Started with nothing asked for, on a compositor with a layer shell the instrument is its overlay: it shows at its
// saved place and only there, a click beside its outline (inside its box too) reaches the window below, a drag of
// the base moves it, a click on it takes the keys, and what was done is saved.
TEST_P(WaylandE2e, AsTheCompositorsOverlayOnlyTheOutlineTakesClicksAndDragsAndKeysWork) {
    const Desk& desk = GetParam();
    WaylandSession s(desk.compositor);
    if (!s.started()) GTEST_SKIP() << desk.name << " cannot start here: " << qPrintable(s.problem());
    ASSERT_TRUE(s.ok()) << qPrintable(s.problem());
    ASSERT_TRUE(openBelowAndAside(s));

    const QImage desktop = s.screenshot();
    TarvelApp app(s, {});
    RunningTarvel::writeSettings(app, {});
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(showsBaseAt(s, BaseCorner, FirstFrameMs)) << qPrintable(app.errorOutput());
    EXPECT_TRUE(app.errorOutput().contains("the instrument shows as the compositor's overlay"))
        << qPrintable(app.errorOutput());
    // The lock's shortcut: kwin's session has the desktop portal, which binds it (tried below); sway's has no
    // session bus, and the user hears how to bind the lock instead.
    const auto toldToBind = [&] { return app.errorOutput().contains("bind \"tarvel --toggle-lock\""); };
    if (desk.compositor == Compositor::Sway) {
        EXPECT_TRUE(waitUntil(toldToBind, 3000)) << qPrintable(app.errorOutput());
    }
    const QImage shot = s.screenshot();
    keepShot(shot, QStringLiteral("wayland-%1-overlay").arg(desk.name));
    const QPoint pivot = BaseCorner + QPoint(TestSkin::PivotX, TestSkin::PivotY);
    for (const QPoint p : {BaseCorner, pivot - QPoint(0, 30), BaseCorner + QPoint(TestSkin::BaseSize - 3, 0)})
        EXPECT_TRUE(isBase(shot.pixel(p))) << p.x() << "," << p.y() << ": " << std::hex << shot.pixel(p);
    for (const QPoint p : {BaseCorner - QPoint(1, 0), BaseCorner - QPoint(0, 1), BesideTheBase, FarFromTheInstrument})
        EXPECT_EQ(shot.pixel(p), desktop.pixel(p)) << p.x() << "," << p.y();

    // The outline alone takes clicks: beside it, even within the slides' box, they reach the window below.
    for (const QPoint p : {BesideTheBase, FarFromTheInstrument}) {
        const QByteArray before = s.terminalInput("below");
        s.click(p);
        EXPECT_TRUE(waitUntil([&] { return s.terminalInput("below") != before; }, ArrivalMs)) << p.x() << "," << p.y();
    }
    ASSERT_TRUE(s.focus("aside"));

    const QPoint moved = BaseCorner + QPoint(100, 50);
    s.drag(BaseCorner + QPoint(20, 20), moved + QPoint(20, 20));
    EXPECT_TRUE(showsBaseAt(s, moved, ArrivalMs)) << qPrintable(app.errorOutput());
    const QImage afterDrag = s.screenshot();
    keepShot(afterDrag, QStringLiteral("wayland-%1-overlay-after-drag").arg(desk.name));
    for (const QPoint p : {BaseCorner + QPoint(5, 5), BaseCorner + QPoint(60, 10)})
        EXPECT_EQ(afterDrag.pixel(p), desktop.pixel(p)) << p.x() << "," << p.y();

    // Slide A held beyond its point and pulled out a little: the loupe beside the point shows the desktop
    // magnified where the compositor lets the program read the screen (sway's screencopy), an even grey where
    // not (kwin).
    const QPoint onSlideA = moved + QPoint(265, 50);
    s.press(onSlideA);
    s.moveTo(onSlideA + QPoint(10, 0));
    const auto loupeColours = [&](const QImage& picture) {
        // The loupe's frame, found by its colour, and the colours within.
        QRect frame;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                if (picture.pixel(x, y) == LoupeFrame) frame |= QRect(x, y, 1, 1);
        QSet<QRgb> inside;
        if (frame.width() > 40 && frame.height() > 40)
            for (int y = frame.top() + 8; y < frame.bottom() - 8; y += 3)
                for (int x = frame.left() + 8; x < frame.right() - 8; x += 3) inside.insert(picture.pixel(x, y));
        return inside;
    };
    QSet<QRgb> inLoupe;
    EXPECT_TRUE(waitUntil(
        [&] {
            inLoupe = loupeColours(s.screenshot());
            return inLoupe.contains(TestSkin::Slide);
        },
        ArrivalMs))
        << "no loupe with the slide in it";
    keepShot(s.screenshot(), QStringLiteral("wayland-%1-overlay-loupe").arg(desk.name));
    s.release();
    if (desk.screenReadable)
        EXPECT_TRUE(inLoupe.contains(desktop.pixel(onSlideA + QPoint(10, 30))) && !inLoupe.contains(UnreadGrey));
    else
        EXPECT_TRUE(inLoupe.contains(UnreadGrey));

    // A click on the base gives it the keyboard (unveiled), and a typed value sets the reading.
    s.click(moved + OnBase);
    EXPECT_TRUE(waitUntil([&] { return s.screenshot().pixel(moved + QPoint(2, 2)) == TestSkin::Base; }, ArrivalMs));
    const QByteArray asideTyped = s.terminalInput("aside");
    s.typeKeys({KEY_4, KEY_5, KEY_ENTER});
    QThread::msleep(500);
    EXPECT_EQ(s.terminalInput("aside"), asideTyped);

    // The menu shows over the instrument, through Xwayland, though the overlay lies above every window; the keys
    // go to it, and a click beside it closes it.
    // The menu opens down and right of the click, over the base and the desktop beside it (clear of the cursor,
    // which sway's pictures hold).
    const QPoint onMenu = moved + OnBase + QPoint(60, 40);
    const QRgb withoutMenu = s.screenshot().pixel(onMenu);
    const auto menuShows = [&] { return s.screenshot().pixel(onMenu) != withoutMenu; };
    s.rightClick(moved + OnBase);
    EXPECT_TRUE(waitUntil(menuShows, ArrivalMs));
    keepShot(s.screenshot(), QStringLiteral("wayland-%1-overlay-menu").arg(desk.name));
    s.typeKeys({KEY_ESC});
    EXPECT_TRUE(waitUntil([&] { return !menuShows(); }, ArrivalMs));
    s.rightClick(moved + OnBase);
    EXPECT_TRUE(waitUntil(menuShows, ArrivalMs));
    s.click(FarFromTheInstrument);
    EXPECT_TRUE(waitUntil([&] { return !menuShows(); }, ArrivalMs));

    // Locked (`tarvel --toggle-lock`, over kwin's session bus; the sway session has none), the overlay takes no
    // click: one on the base reaches the terminal below; unlocked, the base takes it again. The same with the
    // lock's shortcut pressed while a Wayland window has the keyboard, which only the desktop portal hears.
    if (desk.compositor == Compositor::KWin) {
        const auto toggle = [&] {
            TarvelApp command(s, {}, {"--toggle-lock"});
            return command.start() && command.waitForExit(10000) && command.exitCode() == 0;
        };
        const auto clickReachesBelow = [&] {
            const QByteArray before = s.terminalInput("below");
            s.click(moved + OnBase);
            return waitUntil([&] { return s.terminalInput("below") != before; }, ArrivalMs);
        };
        ASSERT_TRUE(toggle());
        EXPECT_TRUE(clickReachesBelow());
        ASSERT_TRUE(toggle());
        EXPECT_FALSE(clickReachesBelow());
        EXPECT_FALSE(toldToBind()) << qPrintable(app.errorOutput());
        ASSERT_TRUE(s.focus(QStringLiteral("aside")));
        const std::vector<quint32> lockKeys{KEY_LEFTCTRL, KEY_LEFTALT, KEY_LEFTSHIFT, KEY_U};
        s.pressChord(lockKeys);
        EXPECT_TRUE(clickReachesBelow());
        s.pressChord(lockKeys);
        EXPECT_FALSE(clickReachesBelow());
    }

    ASSERT_TRUE(endCleanly(app));
    EXPECT_EQ(app.exitCode(), 0);
    const QByteArray ini = app.readIni();
    EXPECT_EQ(optionValue(ini, "X"), "400") << qPrintable(app.errorOutput());
    EXPECT_EQ(optionValue(ini, "Y"), "250");
    EXPECT_EQ(optionValue(ini, "AngleB"), "45");
}

// Two monitors side by side: the overlay has a surface on each, each at its place in the layout, so the
// instrument shows once, whole across the seam, and follows a drag from one monitor to the other.
TEST(WaylandSwayE2e, OnTwoMonitorsTheOverlayShowsTheInstrumentOnceAndWholeAcrossTheSeam) {
    WaylandSession s(Compositor::Sway, QSize(1280, 800), 2);
    if (!s.started()) GTEST_SKIP() << "sway cannot start here: " << qPrintable(s.problem());
    ASSERT_TRUE(s.ok()) << qPrintable(s.problem());
    const QImage empty = s.screenshot();
    ASSERT_EQ(empty.size(), QSize(2560, 800));
    // Slide A lies 220..279 pixels right of the base's corner: across the seam at x = 1280.
    const QPoint corner(1030, 200);
    TarvelApp app(s, {});
    RunningTarvel::writeSettings(app, "X=1030\r\nY=200\r\n");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(showsBaseAt(s, corner, FirstFrameMs)) << qPrintable(app.errorOutput());
    const QImage shot = s.screenshot();
    keepShot(shot, QStringLiteral("wayland-two-monitors"));
    for (const QPoint p : {QPoint(1270, 250), QPoint(1290, 250)})
        EXPECT_EQ(shot.pixel(p), TestSkin::Slide) << p.x() << "," << p.y();
    // Nothing where the other monitor would repeat it.
    EXPECT_EQ(shot.pixel(corner + QPoint(1280 + 2, 2)), empty.pixel(corner + QPoint(1280 + 2, 2)));

    const QPoint moved = corner + QPoint(400, 0);
    s.drag(corner + QPoint(20, 20), moved + QPoint(20, 20));
    EXPECT_TRUE(showsBaseAt(s, moved, ArrivalMs));
    EXPECT_EQ(s.screenshot().pixel(corner + QPoint(5, 5)), empty.pixel(corner + QPoint(5, 5)));
    ASSERT_TRUE(endCleanly(app));
    EXPECT_EQ(optionValue(app.readIni(), "X"), "1430");
}

#include "FakePlatform.h"
#include "platform/TrayClickRule.h"
#include "platform/WindowPlacement.h"
#include "ui/InstrumentWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPaintEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(WindowPlacement, TranslatesBetweenDesktopScreenAndWindow) {
    struct Case {
        QPoint desktop, window; // corners on the screen
        QPoint program;         // a position in desktop coordinates
        QPoint screen, local;
    } cases[] = {
        {{0, 0}, {0, 0}, {200, 150}, {200, 150}, {200, 150}},
        // A window manager moved the window under a top panel: the picture moves up inside it.
        {{0, 0}, {0, 27}, {200, 150}, {200, 150}, {200, 123}},
        // A monitor left of the primary one: the desktop starts at negative screen coordinates.
        {{-1280, 0}, {-1280, 0}, {200, 150}, {-1080, 150}, {200, 150}},
        // A window that follows the instrument's box.
        {{-1280, -200}, {300, 100}, {1600, 320}, {320, 120}, {20, 20}},
    };
    for (const Case& c : cases) {
        const WindowPlacement p(c.desktop, c.window);
        EXPECT_EQ(p.toScreen(c.program), c.screen);
        EXPECT_EQ(p.fromScreen(c.screen), c.program);
        EXPECT_EQ(p.toWindow(c.program), c.local);
        EXPECT_EQ(p.fromWindow(c.local), c.program);
        EXPECT_EQ(p.toScreen(QRect(c.program, QSize(5, 4))), QRect(c.screen, QSize(5, 4)));
        // A pixel of the window is the same pixel of the screen.
        EXPECT_EQ(p.toWindow(c.program) + c.window, c.screen);
        const Region outline =
            Region::fromRects({QRect(c.program, QSize(10, 3)), QRect(c.program + QPoint(2, 3), QSize(4, 4))});
        Region expected = outline;
        expected.translate(c.local.x() - c.program.x(), c.local.y() - c.program.y());
        EXPECT_EQ(p.toWindow(outline), expected);
    }
}

TEST(WindowPlacement, TheWindowSendsAndTakesDesktopCoordinatesWhereverItLies) {
    ScopedFakePlatform fake;
    InstrumentWindow w;
    const QRect desktop(0, 0, 800, 600);
    // The window really lies 27 pixels lower than asked, as under a panel that reserves the top strip.
    fake->windowOrigins[&w] = QPoint(0, 27);
    w.showOverDesktop(desktop);
    ASSERT_EQ(w.placement().windowOrigin(), QPoint(0, 27));

    const Region outline = Region::fromRect(QRect(200, 150, 100, 100));
    w.setShape(outline);
    EXPECT_EQ(fake->shapes[&w], Region::fromRect(QRect(200, 123, 100, 100)));

    QSignalSpy menu(&w, &InstrumentWindow::contextMenuRequested);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(210, 133), QPoint(210, 160));
    QApplication::sendEvent(&w, &event);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.first().first().toPoint(), QPoint(210, 160));

    // The frame lands where the outline does.
    FramePicture picture;
    picture.add(QRect(200, 150, 100, 60)).pixels.clear(0xff00ff00);
    picture.add(QRect(200, 210, 100, 40)).pixels.clear(0xff00ff00);
    fake->putAreas.clear();
    w.showFrame(picture);
    EXPECT_EQ(fake->putAreas, (QList<QRect>{QRect(200, 123, 100, 60), QRect(200, 183, 100, 40)}));
    // A part of the window uncovered again is put again from the picture, and only that part.
    fake->putAreas.clear();
    QPaintEvent exposed(QRegion(QRect(250, 170, 10, 30)));
    QApplication::sendEvent(&w, &exposed);
    EXPECT_EQ(fake->putAreas, (QList<QRect>{QRect(250, 170, 10, 13), QRect(250, 183, 10, 17)}));
}

namespace {

using Outcome = TrayClickRule::Outcome;

// What a run of tray reports makes: 'c' a click, 'd' the host's double click, a number the time passed (ms).
struct Report {
    char kind; // 'c' click, 'd' host double click, 'p' poll
    quint32 at;
};

std::vector<Outcome> replay(quint32 start, const std::vector<Report>& reports) {
    TrayClickRule rule(400);
    std::vector<Outcome> out;
    for (const Report& r : reports) {
        const quint32 now = start + r.at;
        const Outcome o = r.kind == 'c' ? rule.click(now) : r.kind == 'd' ? rule.doubleClick(now) : rule.poll(now);
        if (o != Outcome::None) out.push_back(o);
    }
    return out;
}

} // namespace

TEST(TrayClickRule, ASingleClickWaitsOutTheIntervalAndADoubleClickNeverOpensTheMenu) {
    struct Case {
        const char* what;
        std::vector<Report> reports;
        std::vector<Outcome> expected;
    } cases[] = {
        {"single click", {{'c', 0}, {'p', 399}, {'p', 400}, {'p', 900}}, {Outcome::Pending, Outcome::Single}},
        // An embedded icon: press, press, then the host's own double click.
        {"embedded double click", {{'c', 0}, {'c', 180}, {'d', 181}, {'p', 700}}, {Outcome::Pending, Outcome::Double}},
        // A status-notifier host: one activation per click.
        {"activation per click", {{'c', 0}, {'c', 250}, {'p', 800}}, {Outcome::Pending, Outcome::Double}},
        // A host that reports only the double click.
        {"host double click only", {{'d', 0}, {'p', 500}}, {Outcome::Double}},
        {"two slow clicks",
         {{'c', 0}, {'p', 400}, {'c', 900}, {'p', 1300}},
         {Outcome::Pending, Outcome::Single, Outcome::Pending, Outcome::Single}},
        // A host double click long after a double click of clicks is a new one.
        {"late host double click",
         {{'c', 0}, {'c', 100}, {'d', 2000}},
         {Outcome::Pending, Outcome::Double, Outcome::Double}},
        {"triple click",
         {{'c', 0}, {'c', 100}, {'c', 200}, {'p', 600}},
         {Outcome::Pending, Outcome::Double, Outcome::Pending, Outcome::Single}},
    };
    for (const Case& c : cases)
        for (quint32 start : {0u, 0xffffff00u}) // also across the clock's wrap
            EXPECT_EQ(replay(start, c.reports), c.expected) << c.what << " from " << start;
}

TEST(TrayClickRule, TellsHowLongAClickStillWaits) {
    TrayClickRule rule(400);
    EXPECT_EQ(rule.msUntilDue(10), -1);
    rule.click(0xfffffff0u);
    EXPECT_EQ(rule.msUntilDue(0xfffffff0u), 400);
    EXPECT_EQ(rule.msUntilDue(0x00000010u), 368);
    EXPECT_EQ(rule.msUntilDue(1000), 0);
    EXPECT_EQ(rule.poll(1000), Outcome::Single);
    EXPECT_EQ(rule.msUntilDue(1000), -1);
}

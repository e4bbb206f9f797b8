#include "FakePlatform.h"
#include "Scratch.h"
#include "formats/Dib.h"
#include "input/PointerController.h"
#include "platform/CursorTable.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"
#include "ui/PopupMenu.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// The skin: a 100 x 100 base with its pivot in the middle; slides 200 x 20 whose slide point is 10 pixels into
// the picture, so a slide lies from its point outward; colour bars from 60 pixels out. Buttons are 10 x 10 and
// take their looks from their own place, each look a colour of its own.
const QByteArray SkinIni = "[General]\r\nTarvelVersion=1\r\n[Main]\r\nSlideAColors=00ff00\r\nSlideBColors=0000ff\r\n"
                           "[Horizontal]\r\nImage=skin.bmp\r\nBaseRect=0, 0, 100, 100\r\nBaseCenter=50, 50\r\n"
                           "SlideRect=0, 120, 200, 20\r\nSlideCenter=10, 130\r\nBaseEdge=60\r\n"
                           "CloseRect=5, 5, 10, 10\r\nColorSlideARect=5, 5, 10, 10\r\nMenuRect=20, 5, 10, 10\r\n"
                           "MoveRightRect=70, 5, 10, 10\r\nMoveUpRect=75, 45, 10, 10\r\n"
                           "OutARect=60, 45, 10, 10, 1\r\nInARect=150, 45, 10, 10, 1\r\n"
                           "[HorizontalControls]\r\nCloseRect=300, 0, 10, 10\r\nColorSlideARect=300, 0, 10, 10\r\n"
                           "MenuRect=300, 0, 10, 10\r\nMoveRightRect=300, 0, 10, 10\r\nMoveUpRect=300, 0, 10, 10\r\n"
                           "OutARect=300, 0, 10, 10\r\nInARect=300, 0, 10, 10\r\n"
                           "[HorizontalControlsOver]\r\nMenuRect=320, 0, 10, 10\r\n";

QImage skinPicture() {
    QImage img(400, 200, QImage::Format_ARGB32);
    img.fill(0xffff00ffu);
    QPainter p(&img);
    p.fillRect(0, 0, 100, 100, QColor(0x30, 0x60, 0xa0));
    p.fillRect(0, 120, 200, 20, QColor(0xa0, 0x60, 0x30));
    p.fillRect(300, 0, 10, 10, QColor(0x11, 0x11, 0x11));
    p.fillRect(320, 0, 10, 10, QColor(0x22, 0xcc, 0x22));
    return img;
}

// The pivot lies at (300, 300).
struct Rig {
    ScopedFakePlatform fake;
    Scratch dir;
    std::unique_ptr<AppController> app;

    explicit Rig(const QByteArray& options = {}) {
        // The test's own lines first: a key's first occurrence counts.
        dir.write("Tarvel.ini", "[Options]\r\n" + options +
                                    "FirstTime=0\r\nX=250\r\nY=250\r\nAngleA=0\r\nMeasurementA=200\r\n"
                                    "AngleB=90\r\nMeasurementB=200\r\nStickyAngle=0\r\n");
        dir.write("default/default.ini", SkinIni);
        dir.write("default/skin.bmp", writeBmp(skinPicture(), false));
        app = std::make_unique<AppController>(dir.folder(), dir.path("Tarvel.ini"), false);
        app->start();
        frame();
    }
    void frame() {
        app->state().needsFrame = true;
        app->onIdle();
    }
    PointerController& pointer() { return app->pointer(); }
    InstrumentState& state() { return app->state(); }
    InstrumentScene& scene() { return app->scene(); }
    bool shows(CursorShape c) { return app->cursors().shows(c); }
    bool looks(ButtonId b, Look look) { return scene().button(b, look)->isVisible(); }
    // Window position from the pivot.
    static QPoint at(int dx, int dy) { return QPoint(300 + dx, 300 + dy); }
};

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

} // namespace

TEST(Pointer, APressGoesToTheFirstButtonOrTheTopmostPartUnderIt) {
    struct Case {
        const char* what;
        QPoint pos;
        Qt::KeyboardModifiers mods;
        DragTarget target;
        CursorShape cursor;
    } cases[] = {
        {"move button", Rig::at(25, -40), None, DragTarget::Button, CursorShape::Down},
        {"move button, Shift", Rig::at(25, -40), Qt::ShiftModifier, DragTarget::Button, CursorShape::DownPlus},
        {"close button, Ctrl", Rig::at(-40, -40), Qt::ControlModifier, DragTarget::Button, CursorShape::Down},
        {"slide A", Rig::at(250, 0), None, DragTarget::SlideA, CursorShape::Grab},
        {"slide A, Alt", Rig::at(250, 0), Qt::AltModifier, DragTarget::SlideA, CursorShape::GrabRotate},
        {"slide A, Shift", Rig::at(250, 0), Qt::ShiftModifier, DragTarget::SlideA, CursorShape::GrabExtend},
        {"colour bar A", Rig::at(100, 0), None, DragTarget::ColorBarA, CursorShape::GrabRotate},
        {"slide B", Rig::at(0, 250), None, DragTarget::SlideB, CursorShape::Grab},
        {"base", Rig::at(-20, 20), None, DragTarget::Base, CursorShape::Grab},
        {"base, Alt", Rig::at(-20, 20), Qt::AltModifier, DragTarget::Base, CursorShape::GrabRelative},
        {"base, Shift", Rig::at(-20, 20), Qt::ShiftModifier, DragTarget::Base, CursorShape::GrabMove},
    };
    for (const Case& c : cases) {
        Rig r;
        r.pointer().press(c.pos, Qt::LeftButton, c.mods);
        EXPECT_EQ(r.pointer().target(), c.target) << c.what;
        EXPECT_EQ(r.pointer().isDragging(), c.target != DragTarget::Button) << c.what;
        EXPECT_TRUE(r.shows(c.cursor)) << c.what << ": cursor " << r.app->cursors().appCursor();
    }

    Rig r; // a step button steps at once, by 10 with a modifier
    r.pointer().press(Rig::at(25, -40), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(r.state().baseX, 260);
    EXPECT_TRUE(r.looks(ButtonId::MoveRight, Look::Down));
    EXPECT_TRUE(r.state().needsBlit);
    r.pointer().release(Rig::at(25, -40), Qt::AltModifier);
    EXPECT_TRUE(r.shows(CursorShape::PointerPlus));

    Rig nothing; // a press where nothing lies drags nothing and keeps the cursor
    const int before = nothing.app->cursors().appCursor();
    nothing.pointer().press(Rig::at(-200, -200), Qt::LeftButton, None);
    EXPECT_EQ(nothing.pointer().target(), DragTarget::None);
    EXPECT_TRUE(nothing.pointer().isDragging());
    EXPECT_EQ(nothing.app->cursors().appCursor(), before);
}

TEST(Pointer, ButtonsUnderASlideAreOutOfReach) {
    Rig r("MeasurementA=30\r\n"); // slide A now starts 20 pixels out, over the base's MoveUp button
    const QPoint onMoveUp = Rig::at(30, 0);
    r.pointer().move(onMoveUp, None);
    EXPECT_FALSE(r.looks(ButtonId::MoveUp, Look::Over));
    r.pointer().press(onMoveUp, Qt::LeftButton, None);
    EXPECT_EQ(r.pointer().target(), DragTarget::SlideA);
    EXPECT_EQ(r.state().baseY, 250);

    Rig b("AngleB=0\r\n"); // slide B over slide A: A's out button is hidden
    const QPoint onOutA = Rig::at(215, 0);
    b.pointer().press(onOutA, Qt::LeftButton, None);
    EXPECT_EQ(b.pointer().target(), DragTarget::SlideB);
    EXPECT_EQ(b.state().lengthA, 200);
}

TEST(Pointer, BaseDragsFollowThePointerOrKeepToTheirLines) {
    struct Case {
        const char* what;
        Qt::KeyboardModifiers mods;
        QPoint by;
        float angleA;
        QPoint base;
    } cases[] = {
        {"free", None, {37, -12}, 0, {287, 238}},
        {"Shift: the nearest compass line", Qt::ShiftModifier, {100, 10}, 0, {350, 250}},
        {"Alt: slide A's lines", Qt::AltModifier, {100, -18}, 30, {250 + 98, 250 - 26}},
        {"Alt across 0", Qt::AltModifier, {100, -18}, 5, {250 + 101, 250 + 9}},
        {"Ctrl: slide B's lines (90)", Qt::ControlModifier, {3, 80}, 30, {250, 330}},
    };
    for (const Case& c : cases) {
        Rig r("AngleA=" + QByteArray::number(c.angleA) + "\r\n");
        const QPoint start = Rig::at(-20, 20);
        r.pointer().press(start, Qt::LeftButton, c.mods);
        r.pointer().move(start + c.by / 2, c.mods);
        r.pointer().move(start + c.by, c.mods);
        EXPECT_EQ(QPoint(r.state().baseX, r.state().baseY), c.base) << c.what;
        EXPECT_TRUE(r.state().needsFrame) << c.what;
    }
}

TEST(Pointer, SlideDragsKeepLengthWithAltAndColourBarsOnlyTurn) {
    struct Case {
        const char* what;
        QPoint press;
        Qt::KeyboardModifiers mods;
        bool lengthKept, angleKept;
    } cases[] = {
        {"slide", Rig::at(200, 0), None, false, false},
        {"slide, Alt", Rig::at(200, 0), Qt::AltModifier, true, false},
        {"slide, Alt and Shift: Alt wins", Rig::at(200, 0), Qt::AltModifier | Qt::ShiftModifier, true, false},
        {"slide, Shift", Rig::at(200, 0), Qt::ShiftModifier, false, true},
        {"bar, Shift", Rig::at(100, 0), Qt::ShiftModifier, true, false},
    };
    for (const Case& c : cases) {
        Rig r;
        r.pointer().press(c.press, Qt::LeftButton, c.mods);
        r.pointer().move(c.press + QPoint(30, 40), c.mods);
        EXPECT_EQ(r.state().lengthA == 200, c.lengthKept) << c.what << " " << r.state().lengthA;
        EXPECT_EQ(r.state().angleA == 0, c.angleKept) << c.what << " " << r.state().angleA;
    }
}

TEST(Pointer, HoverShowsOneLookAndTheHintOfTheFirstButtonThere) {
    for (bool tooltips : {true, false}) {
        Rig r(tooltips ? QByteArray() : "Tooltips=0\r\n");
        QSignalSpy hints(&r.pointer(), &PointerController::hintChanged);
        // Close and the first colour button share a place: Close comes first.
        r.pointer().move(Rig::at(-40, -40), None);
        EXPECT_TRUE(r.looks(ButtonId::Close, Look::Over));
        EXPECT_FALSE(r.looks(ButtonId::ColorSlideA, Look::Over));
        EXPECT_TRUE(r.shows(CursorShape::Pointer));
        EXPECT_TRUE(r.state().needsBlit);
        // The hint is that of the last button answering there; without a tray the close button ends the program.
        EXPECT_EQ(r.pointer().hint(), tooltips ? "Change 1st Color Bar (C)" : "") << tooltips;
        r.pointer().move(Rig::at(-39, -40), None);  // within the button: nothing changes
        EXPECT_EQ(hints.count(), tooltips ? 2 : 0); // set by each button there, once

        r.pointer().move(Rig::at(-20, 20), None); // off it, onto the base
        EXPECT_FALSE(r.looks(ButtonId::Close, Look::Over));
        EXPECT_EQ(r.pointer().hint(), "");
        EXPECT_TRUE(r.shows(CursorShape::Hand));
        r.pointer().move(Rig::at(-20, 20), Qt::ShiftModifier);
        EXPECT_TRUE(r.shows(CursorShape::HandMove));
        r.pointer().move(Rig::at(250, 0), Qt::AltModifier);
        EXPECT_TRUE(r.shows(CursorShape::HandRotate));
    }
    Rig r; // the close button ends the program without a tray to hide in
    EXPECT_EQ(r.pointer().hintOf(ButtonId::Close), "Exit Tarvel (Q)");
    r.fake->systemTray = true;
    EXPECT_EQ(r.pointer().hintOf(ButtonId::Close), "Hide Tarvel in System Tray (H)");
    EXPECT_EQ(r.pointer().hintOf(ButtonId::FlipA), "Rotate to next 45 degrees (F)");
    EXPECT_EQ(r.pointer().hintOf(ButtonId::AngleMinusB), "Rotate counter-clockwise (Alt + <)");
}

TEST(Pointer, ReleaseActionsFireWhereThePressedLookShows) {
    struct Case {
        const char* what;
        QPoint press, over;
        bool closes;
    } cases[] = {
        {"press and release on Close", Rig::at(-40, -40), Rig::at(-40, -40), true},
        {"press on Close, release elsewhere", Rig::at(-40, -40), Rig::at(-20, 20), false},
        {"press on MoveRight, release on Close", Rig::at(25, -40), Rig::at(-40, -40), true},
    };
    for (const Case& c : cases) {
        Rig r;
        QSignalSpy quitting(r.app.get(), &AppController::quitting);
        r.pointer().press(c.press, Qt::LeftButton, None);
        r.pointer().move(c.over, None);
        r.pointer().release(c.over, None);
        EXPECT_EQ(quitting.count(), c.closes ? 1 : 0) << c.what;
    }

    Rig menu;
    QSignalSpy clicked(&menu.pointer(), &PointerController::menuClicked);
    menu.pointer().press(Rig::at(-25, -40), Qt::LeftButton, None);
    menu.pointer().release(Rig::at(-25, -40), None);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toPoint(), Rig::at(-25, -40));
}

TEST(Pointer, EveryClickOnAStepButtonStepsWhateverCameBefore) {
    const QPoint onMoveRight = Rig::at(25, -40);
    struct Case {
        const char* what;
        int repeatsBefore; // steps a hold made before its release, -1 for no hold
        int clicks;
    } cases[] = {{"clicks without a move", -1, 4}, {"a click after a hold", 3, 1}, {"clicks after a hold", 5, 3}};
    for (const Case& c : cases) {
        Rig r;
        r.fake->pointer = onMoveRight; // the pointer moves with the button it holds
        int expected = r.state().baseX;
        if (c.repeatsBefore >= 0) {
            r.pointer().press(r.fake->pointer, Qt::LeftButton, None);
            for (int i = 0; i < c.repeatsBefore; ++i) r.app->steps().repeatStep();
            r.app->onIdle();
            r.pointer().release(r.fake->pointer, None);
            expected += 1 + c.repeatsBefore;
        }
        for (int i = 0; i < c.clicks; ++i) {
            r.app->onIdle(); // the look of the last click reached the screen, or not yet: either way
            r.pointer().press(r.fake->pointer, Qt::LeftButton, None);
            EXPECT_EQ(r.pointer().target(), DragTarget::Button) << c.what << ", click " << i;
            EXPECT_TRUE(r.looks(ButtonId::MoveRight, Look::Down)) << c.what;
            r.pointer().release(r.fake->pointer, None);
            // Released: the pressed look goes, the hover look shows while the pointer stays.
            EXPECT_FALSE(r.looks(ButtonId::MoveRight, Look::Down)) << c.what;
            EXPECT_TRUE(r.looks(ButtonId::MoveRight, Look::Over)) << c.what;
        }
        EXPECT_EQ(r.state().baseX, expected + c.clicks) << c.what;
        r.pointer().move(Rig::at(-20, 20), None); // the pointer leaves: so does the hover look
        EXPECT_FALSE(r.looks(ButtonId::MoveRight, Look::Over)) << c.what;
    }

    Rig pending; // a press on a picture not yet on screen is dropped
    pending.state().needsBlit = true;
    pending.pointer().press(Rig::at(-20, 20), Qt::LeftButton, None);
    EXPECT_FALSE(pending.pointer().isDragging());
}

TEST(Pointer, TheMenuEndsADragOrAHoldAsAReleaseWould) {
    for (const QPoint at : {Rig::at(-20, 20), Rig::at(25, -40)}) { // the base; the move-right button
        Rig r;
        r.pointer().press(at, Qt::LeftButton, None);
        r.pointer().move(at + QPoint(5, 0), None);
        // A right press while the left button is down opens the menu, which takes the left release.
        emit r.app->window().contextMenuRequested(at + QPoint(5, 0));
        EXPECT_FALSE(r.pointer().isDragging());
        EXPECT_FALSE(r.pointer().isHeld());
        EXPECT_FALSE(r.app->repeatDriver().isRepeating());
        EXPECT_FALSE(r.looks(ButtonId::MoveRight, Look::Down));
        r.app->menu().hide();
        const int x = r.state().baseX;
        r.pointer().move(at + QPoint(40, 0), None); // no button held: nothing follows the pointer
        EXPECT_EQ(r.state().baseX, x);
    }
}

TEST(Pointer, ReleasesEndDragsAndHoldsWhateverTheButton) {
    Rig r;
    r.pointer().press(Rig::at(-20, 20), Qt::LeftButton, None);
    r.pointer().move(Rig::at(-10, 20), None);
    r.pointer().press(Rig::at(-10, 20), Qt::RightButton, None); // ignored
    EXPECT_TRUE(r.pointer().isDragging());
    r.pointer().release(Rig::at(-10, 20), None);
    EXPECT_FALSE(r.pointer().isDragging());
    EXPECT_TRUE(r.shows(CursorShape::Hand)); // grab becomes hand at once

    Rig turn;
    turn.pointer().press(Rig::at(200, 0), Qt::LeftButton, Qt::AltModifier);
    turn.pointer().release(Rig::at(200, 0), Qt::AltModifier);
    EXPECT_TRUE(turn.shows(CursorShape::GrabRotate)); // until the pointer moves

    Rig held; // a hold ends with the window's loss of the pointer too
    held.pointer().press(Rig::at(25, -40), Qt::LeftButton, None);
    EXPECT_TRUE(held.app->repeatDriver().isRepeating());
    held.pointer().cancel();
    EXPECT_FALSE(held.app->repeatDriver().isRepeating());
    EXPECT_FALSE(held.pointer().isHeld());
}

TEST(Pointer, StickyAnglesSnapBothSlidesWhileDragging) {
    Rig r("StickyAngle=1\r\nAngleA=0.2\r\nMeasurementA=250\r\nAngleB=89.6\r\n");
    r.pointer().press(Rig::at(-20, 20), Qt::LeftButton, None);
    r.pointer().move(Rig::at(-19, 20), None);
    r.frame();
    EXPECT_EQ(r.state().angleA, 0);
    EXPECT_EQ(r.state().angleB, 90);

    Rig ctrl("StickyAngle=1\r\nAngleA=0.2\r\nMeasurementA=250\r\n");
    ctrl.fake->modifiers = Qt::ControlModifier;
    ctrl.pointer().press(Rig::at(-20, 20), Qt::LeftButton, None);
    ctrl.frame();
    EXPECT_FLOAT_EQ(ctrl.state().angleA, 0.2f);

    Rig idle("StickyAngle=1\r\nAngleA=0.2\r\nMeasurementA=250\r\n");
    idle.frame();
    EXPECT_FLOAT_EQ(idle.state().angleA, 0.2f);
}

TEST(Pointer, AHoverLookReachesTheScreenWithoutANewFrame) {
    Rig r;
    const InstrumentWindow& w = r.app->window();
    const QRect shownRect = w.frameRect();
    const QImage before = w.frame().toImage(shownRect);
    const int shapes = r.fake->shapesSent, frames = r.app->framesRendered();
    const auto shown = [&](QPoint p) { return w.frame().pixel(p.x(), p.y()) | 0xff000000u; };

    r.pointer().move(Rig::at(-25, -40), None);
    r.app->onIdle();
    EXPECT_EQ(shown(Rig::at(-25, -40)), 0xff22cc22u); // the hover look
    EXPECT_EQ(r.app->framesRendered(), frames);
    EXPECT_EQ(r.fake->shapesSent, shapes);
    EXPECT_EQ(w.frameRect(), shownRect);
    // Everything beyond the button is as it was.
    for (int y = 0; y < before.height(); y += 3)
        for (int x = 0; x < before.width(); x += 3) {
            const QPoint p = shownRect.topLeft() + QPoint(x, y);
            if (QRect(Rig::at(-30, -45), QSize(10, 10)).adjusted(-1, -1, 1, 1).contains(p)) continue;
            ASSERT_EQ(shown(p), before.pixel(x, y) | 0xff000000u) << p.x() << "," << p.y();
        }

    r.pointer().move(Rig::at(-20, 20), None);
    r.app->onIdle();
    EXPECT_EQ(shown(Rig::at(-25, -40)), 0xff111111u); // back to the resting look
}

namespace {

// Where the pointer holds slide A: 50 pixels beyond its slide point, turned about the pivot to `degrees`.
QPoint onArc(double degrees, double radius = 250) {
    const double a = degrees * M_PI / 180;
    return QPoint(300 + int(std::lround(radius * std::cos(a))), 300 + int(std::lround(radius * std::sin(a))));
}

// A light desktop with a dark line at `degrees` from the pivot (or none), from `from` to `to` pixels out.
QImage desktopWithLine(std::optional<double> degrees, double from = 0, double to = 450) {
    QImage img(1920, 1080, QImage::Format_ARGB32);
    img.fill(qRgb(225, 225, 225));
    if (degrees) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(30, 30, 30), 2));
        const double a = *degrees * M_PI / 180;
        const QPointF pivot(300.5, 300.5), way(std::cos(a), std::sin(a));
        p.drawLine(pivot + from * way, pivot + to * way);
    }
    return img;
}

// Drags slide A around the pivot through `angles`, a frame after each move; the frame reads the keys held from
// the keyboard.
void dragSlideA(Rig& r, std::initializer_list<double> angles, Qt::KeyboardModifiers held, bool press = true) {
    r.fake->modifiers = held;
    if (press) r.pointer().press(onArc(0), Qt::LeftButton, held);
    for (double a : angles) {
        r.pointer().move(onArc(a), held);
        r.frame();
    }
}

} // namespace

TEST(Pointer, ASlideDraggedWithSuperLiesDownOnTheEdgeNearIt) {
    struct Case {
        const char* what;
        QByteArray options;
        Qt::KeyboardModifiers held;
        std::optional<double> line;
        double pointer, expected;
    } cases[] = {
        {"Super", "", Qt::MetaModifier, 30, 27, 30},
        {"Super, from the other side", "", Qt::MetaModifier, 30, 34, 30},
        {"no Super", "", None, 30, 27, 27},
        {"snapping off", "SnapToEdges=0\r\n", Qt::MetaModifier, 30, 27, 27},
        {"the edge too far", "", Qt::MetaModifier, 30, 23, 23},
        {"no edge", "", Qt::MetaModifier, std::nullopt, 27, 27},
        {"sticky angles give way", "StickyAngle=1\r\n", Qt::MetaModifier, 45.4, 44.8, 45.4},
    };
    for (const Case& c : cases) {
        Rig r(c.options);
        r.app->showWindow();
        r.fake->screen = desktopWithLine(c.line);
        dragSlideA(r, {c.pointer / 3, 2 * c.pointer / 3, c.pointer}, c.held);
        EXPECT_NEAR(r.state().angleA, c.expected, 0.15) << c.what;
        EXPECT_EQ(r.state().lengthA, 200) << c.what;
    }
}

TEST(Pointer, ASlideOnAnEdgeStaysThereUntilThePointerLeavesIt) {
    Rig r;
    r.app->showWindow();
    // Only where the slide's picture will lie: laid on the edge, the slide hides all of it on the screen, and what
    // was seen before it came there keeps it found.
    r.fake->screen = desktopWithLine(30, 200, 380);
    dragSlideA(r, {10, 20, 27, 28.5, 33}, Qt::MetaModifier);
    EXPECT_NEAR(r.state().angleA, 30, 0.05);
    EXPECT_NEAR(r.pointer().pointerAngle(), 33, 0.15);
    // Further than the reach, it follows the pointer again, with no offset left.
    dragSlideA(r, {36.5}, Qt::MetaModifier, false);
    EXPECT_NEAR(r.state().angleA, 36.5, 0.15);
    dragSlideA(r, {29}, Qt::MetaModifier, false);
    EXPECT_NEAR(r.state().angleA, 30, 0.05);
    // Super let go: the slide is where the pointer puts it at the next frame, moved or not.
    r.fake->modifiers = None;
    r.frame();
    EXPECT_NEAR(r.state().angleA, 29, 0.15);
    // Released on the edge, it stays there.
    dragSlideA(r, {28}, Qt::MetaModifier, false);
    r.pointer().release(onArc(28), Qt::MetaModifier);
    r.fake->modifiers = None;
    r.frame();
    EXPECT_NEAR(r.state().angleA, 30, 0.05);

    // With linked angles the other slide turns with it, and back.
    Rig linked("LinkAngles=1\r\n");
    linked.app->showWindow();
    linked.fake->screen = desktopWithLine(30);
    dragSlideA(linked, {10, 20, 27}, Qt::MetaModifier);
    EXPECT_NEAR(linked.state().angleB, 120, 0.05);
    dragSlideA(linked, {40}, Qt::MetaModifier, false);
    EXPECT_NEAR(linked.state().angleB, 130, 0.15);
}

TEST(Pointer, TheInstrumentsOwnPixelsOnTheScreenAreNoEdge) {
    Rig r;
    r.app->showWindow();
    // The screen shows the instrument where its outline says: slide A's long sides look like edges at 0.
    QImage screen = desktopWithLine(std::nullopt);
    {
        QPainter p(&screen);
        for (const QRect& part : r.app->window().shape().rects()) p.fillRect(part, QColor(20, 20, 120));
    }
    r.fake->screen = screen;
    dragSlideA(r, {1, 2.5}, Qt::MetaModifier);
    EXPECT_NEAR(r.state().angleA, 2.5, 0.15);
}

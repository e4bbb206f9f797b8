#include "E2eRig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

// A desktop where every pixel differs from its four neighbours: Fg where x + y is even.
constexpr unsigned Fg = 0xffff8000, Bg = 0xff00c0c0;
constexpr unsigned FrameColor = 0xff303030;
constexpr int Size = 160, Zoom = 8;
// Where the point's own pixel shows in the loupe, its grid lines left out: 7 x 7 pixels from (77, 77).
constexpr int CellStart = 77, CellWidth = 7;

unsigned checker(QPoint p) {
    return (p.x() + p.y()) % 2 == 0 ? Fg : Bg;
}

bool colourRoot(X11Session& x, const QTemporaryDir& dir) {
    const QString xbm = dir.path() + QStringLiteral("/checker.xbm");
    QFile f(xbm);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // The reader wants the values on lines of their own.
    f.write("#define checker_width 2\n#define checker_height 2\nstatic unsigned char checker_bits[] = {\n"
            "   0x01, 0x02};\n");
    f.close();
    x.run("xsetroot", {"-bitmap", xbm, "-fg", "#ff8000", "-bg", "#00c0c0"});
    return waitUntil([&] {
        const QImage shot = x.screenshot();
        return shot.pixel(10, 10) == Fg && shot.pixel(11, 10) == Bg;
    });
}

// The colour of the magnified pixel `cells` away from the point, when all of its block is one colour; 0 if not.
unsigned blockColour(const QImage& shot, const QRect& loupe, QPoint cells) {
    const QPoint from = loupe.topLeft() + QPoint(CellStart, CellStart) + cells * Zoom;
    const unsigned c = shot.pixel(from);
    for (int y = 0; y < CellWidth; ++y)
        for (int x = 0; x < CellWidth; ++x)
            if (shot.pixel(from + QPoint(x, y)) != c) return 0;
    return c;
}

// The program's visible window called "Loupe", empty when there is none.
QString loupeWindow(X11Session& x, qint64 pid) {
    const QByteArray ids =
        x.run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Loupe$"});
    return QString::fromLatin1(ids.trimmed().split('\n').first());
}

struct Shape {
    int rects = -1;
    QRect extents;
};

Shape shapeOf(X11Session& x, const QString& id, xcb_shape_sk_t kind) {
    Shape out;
    xcb_connection_t* c = xcb_connect(x.display().toLatin1().constData(), nullptr);
    if (c && !xcb_connection_has_error(c)) {
        const auto w = xcb_window_t(id.toUInt());
        if (auto* r = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, kind), nullptr)) {
            out.rects = xcb_shape_get_rectangles_rectangles_length(r);
            const xcb_rectangle_t* rs = xcb_shape_get_rectangles_rectangles(r);
            for (int i = 0; i < out.rects; ++i) out.extents |= QRect(rs[i].x, rs[i].y, rs[i].width, rs[i].height);
            free(r);
        }
    }
    if (c) xcb_disconnect(c);
    return out;
}

} // namespace

TEST(LoupeE2e, ASlideDragShowsTheDesktopAndTheSlideMagnifiedBesideItsPoint) {
    RunningTarvel r;
    ASSERT_TRUE(r.start("StickyAngle=0\r\n"));
    QTemporaryDir dir;
    ASSERT_TRUE(colourRoot(r.x, dir));
    // Slide A held 15 pixels beyond its point and pulled out by 10: the point at (560, 250), the slide over
    // (530..589, 245..254). The loupe sits up and to the right, 22 pixels clear of the 21 x 21 pixels it shows.
    const QPoint point(560, 250);
    const QRect loupe(583, 68, Size, Size);
    r.move(QPoint(565, 250));
    QThread::msleep(50);
    r.x.run("xdotool", {"mousedown", "1"});
    r.move(QPoint(575, 250)); // in one move: the loupe stays put for moves of a few pixels
    QImage shot;
    EXPECT_TRUE(waitUntil([&] {
        shot = r.x.screenshot();
        return blockColour(shot, loupe, QPoint(5, -4)) == TestSkin::Slide;
    })) << "no loupe at its place";
    keepShot(shot, "loupe-slide-drag");
    const QString id = loupeWindow(r.x, r.app->pid());
    const Shape bounding = shapeOf(r.x, id, XCB_SHAPE_SK_BOUNDING), input = shapeOf(r.x, id, XCB_SHAPE_SK_INPUT);
    r.x.run("xdotool", {"mouseup", "1"});

    // Each pixel a block of 8 with a grid line between: the desktop above and below the slide, the slide itself.
    for (const QPoint cells : {QPoint(0, -6), QPoint(1, -6), QPoint(2, -7), QPoint(3, 7), QPoint(4, 8), QPoint(-3, 6)})
        EXPECT_EQ(blockColour(shot, loupe, cells), checker(point + cells)) << cells.x() << "," << cells.y();
    for (const QPoint cells : {QPoint(5, -4), QPoint(8, 4), QPoint(-8, -3)})
        EXPECT_EQ(blockColour(shot, loupe, cells), TestSkin::Slide) << cells.x() << "," << cells.y();
    const QPoint line = loupe.topLeft() + QPoint(CellStart - 1, CellStart + 3) + QPoint(0, -6) * Zoom;
    EXPECT_NE(shot.pixel(line), Fg);
    EXPECT_NE(shot.pixel(line), Bg);
    // Round, in a frame; the desktop in the corners of its square.
    EXPECT_EQ(shot.pixel(loupe.left() + Size / 2, loupe.top()), FrameColor);
    EXPECT_EQ(shot.pixel(loupe.topLeft()), checker(loupe.topLeft()));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(r.x.run("xwininfo", {"-id", id}).contains("Width: 160"), true);
    EXPECT_EQ(bounding.extents, QRect(0, 0, Size, Size));
    EXPECT_GT(bounding.rects, Size / 4); // a circle, not a square
    EXPECT_EQ(input.rects, 0);           // every click goes through it

    // Released: gone, the desktop there again.
    EXPECT_TRUE(waitUntil([&] {
        const QImage after = r.x.screenshot();
        return after.pixel(loupe.center()) == checker(loupe.center()) &&
               after.pixel(loupe.left() + Size / 2, loupe.top()) ==
                   checker(QPoint(loupe.left() + Size / 2, loupe.top()));
    }));
    EXPECT_TRUE(loupeWindow(r.x, r.app->pid()).isEmpty());
}

TEST(LoupeE2e, AtTheScreensCornerItFlipsAndAfterwardsClicksReachWhatItCovered) {
    RunningTarvel r;
    // The close button at the base's lower left, where the loupe will lie.
    ASSERT_TRUE(r.start({}, "CloseRect=5, 80, 10, 10\r\n"));
    // The base held at its upper right and moved up to the screen's top-right corner: the pivot at (1850, 70),
    // the pointer at (1890, 30). No room above or to the right: the loupe goes below and to the left.
    const QRect loupe(1850 - 22 - Size, 70 + 23, Size, Size);
    r.move(QPoint(390, 210));
    QThread::msleep(50);
    r.x.run("xdotool", {"mousedown", "1"});
    for (int i = 1; i <= 12; ++i) {
        r.move(QPoint(390 + 1500 * i / 12, 210 - 180 * i / 12));
        QThread::msleep(20);
    }
    QImage shot;
    EXPECT_TRUE(waitUntil([&] {
        shot = r.x.screenshot();
        return shot.pixel(loupe.left() + Size / 2, loupe.top()) == FrameColor;
    })) << "no loupe at its place";
    keepShot(shot, "loupe-corner");
    // Around the pivot: the base, slide A's colour bar to the right and slide B's below.
    EXPECT_EQ(blockColour(shot, loupe, QPoint(-3, -3)), TestSkin::Base);
    EXPECT_EQ(blockColour(shot, loupe, QPoint(3, 0)), TestSkin::BarA);
    EXPECT_EQ(blockColour(shot, loupe, QPoint(0, 3)), TestSkin::BarB);
    r.x.run("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(waitUntil([&] { return loupeWindow(r.x, r.app->pid()).isEmpty(); }));

    // The close button lay under the loupe; a click there now closes the program.
    r.move(QPoint(1800 + 9, 20 + 84));
    QThread::msleep(100);
    r.x.run("xdotool", {"click", "1"});
    EXPECT_TRUE(r.app->waitForExit());
}

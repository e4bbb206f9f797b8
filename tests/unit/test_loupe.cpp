#include "FakePlatform.h"
#include "Scratch.h"
#include "core/LoupePlacement.h"
#include "formats/Dib.h"
#include "input/KeyboardController.h"
#include "input/PointerController.h"
#include "render/Magnifier.h"
#include "ui/ActionRegistry.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"
#include "ui/LoupeController.h"
#include "ui/LoupeWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QRect FullHd(0, 0, 1920, 1080);

// A picture of `size` whose pixel (x, y) has a colour of its own.
QImage numbered(QSize size) {
    QImage img(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) img.setPixel(x, y, qRgb(x * 10, y * 10, 0x40));
    return img;
}

QImage filled(QSize size, quint32 pixel) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(pixel);
    return img;
}

} // namespace

TEST(LoupePlacement, BesideThePointOnItsMonitorClearOfThePointerFlippedAtEdges) {
    const QList<QRect> two = {FullHd, QRect(1920, 0, 1280, 1024)};
    const QList<QRect> shortSecond = {FullHd, QRect(1920, 0, 1280, 720)};
    struct Case {
        const char* what;
        QPoint point, pointer;
        QList<QRect> monitors;
        int size, reach;
        std::optional<QRect> want;
    } cases[] = {
        // 160 across showing 10 pixels each side: 22 pixels from the point to the loupe.
        {"up and right", {960, 540}, {940, 560}, {FullHd}, 160, 10, QRect(983, 358, 160, 160)},
        {"a slide drag: the pointer on the slide",
         {960, 540},
         {940, 540},
         {FullHd},
         160,
         10,
         QRect(983, 358, 160, 160)},
        {"right edge: to the left", {1900, 540}, {1880, 560}, {FullHd}, 160, 10, QRect(1718, 358, 160, 160)},
        {"top edge: below", {960, 20}, {940, 40}, {FullHd}, 160, 10, QRect(983, 43, 160, 160)},
        {"top-right corner: left and below", {1910, 5}, {1915, 30}, {FullHd}, 160, 10, QRect(1728, 28, 160, 160)},
        {"bottom-left corner", {5, 1075}, {25, 1060}, {FullHd}, 160, 10, QRect(28, 893, 160, 160)},
        {"the pointer up and right", {960, 540}, {1050, 450}, {FullHd}, 160, 10, QRect(778, 358, 160, 160)},
        {"the cursor's picture in a corner: past it", {5, 5}, {5, 5}, {FullHd}, 160, 10, QRect(37, 28, 160, 160)},
        {"second monitor", {1925, 500}, {1905, 520}, two, 160, 10, QRect(1948, 318, 160, 160)},
        {"first monitor by the seam stays on it", {1910, 500}, {1890, 520}, two, 160, 10, QRect(1728, 318, 160, 160)},
        {"a large loupe showing 120 a side", {960, 540}, {940, 560}, {FullHd}, 480, 120, QRect(1093, 300, 480, 480)},
        {"a point off every monitor", {2500, 900}, {2480, 920}, shortSecond, 160, 10, std::nullopt},
        {"a monitor too small", {150, 100}, {130, 120}, {QRect(0, 0, 300, 200)}, 160, 10, std::nullopt},
        {"no monitor", {150, 100}, {130, 120}, {}, 160, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QRect> got = placeLoupe(LoupeRequest{c.point, c.pointer, c.size, c.reach}, c.monitors);
        EXPECT_EQ(got, c.want) << c.what;
        if (!got) continue;
        // What every place keeps to, whatever the case.
        const QRect shown(c.point - QPoint(c.reach, c.reach), c.point + QPoint(c.reach, c.reach));
        EXPECT_FALSE(got->intersects(shown)) << c.what;
        EXPECT_FALSE(got->contains(c.pointer)) << c.what;
        EXPECT_TRUE(monitorFor(c.point, c.monitors).contains(*got)) << c.what;
    }
}

TEST(LoupePlacement, ALoupeNearItsFreshPlaceStaysWhileItStillKeepsClear) {
    const QRect now(983, 358, 160, 160); // up and right of (960, 540)
    struct Case {
        const char* what;
        QPoint point, pointer;
        int size;
        QRect want;
    } cases[] = {
        {"the point 10 pixels on: it stays", {970, 540}, {950, 560}, 160, now},
        {"24 pixels back: it stays", {936, 564}, {916, 584}, 160, now},
        {"30 pixels on: it follows", {990, 540}, {970, 560}, 160, QRect(1013, 358, 160, 160)},
        {"over the pixels it shows: it follows", {975, 525}, {955, 545}, 160, QRect(998, 343, 160, 160)},
        {"under the pointer: it goes", {960, 540}, {1000, 450}, 160, QRect(778, 358, 160, 160)},
        {"another size", {960, 540}, {940, 560}, 200, QRect(983, 318, 200, 200)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeLoupe(LoupeRequest{c.point, c.pointer, c.size, 10}, {FullHd}, now), c.want) << c.what;
}

TEST(Magnifier, EachPixelBecomesABlockWithGridLinesAndTheLoupeIsRound) {
    struct Case {
        int size, zoom;
    } cases[] = {{160, 8}, {64, 2}, {480, 16}, {161, 5}, {100, 4}, {120, 3}};
    for (const Case& c : cases) {
        const Magnifier m(c.size, c.zoom);
        const QRect area = m.sampleRect(QPoint(500, 300));
        ASSERT_EQ(area.center(), QPoint(500, 300)) << c.size << "/" << c.zoom;
        const QImage sample = numbered(area.size());
        const QImage pic = m.picture(sample);
        ASSERT_EQ(pic.size(), QSize(c.size, c.size));
        const QRect cell = m.pointCell();
        const bool grid = c.zoom >= 4;
        EXPECT_EQ(cell.width(), grid ? c.zoom - 1 : c.zoom);
        // The point's pixel in the middle of the picture.
        EXPECT_LE(std::abs(cell.center().x() - c.size / 2), 1) << c.size << "/" << c.zoom;
        // Blocks of the sample's pixels two pixels around the point, each pixel of a block alike.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QRect block = cell.translated(dx * c.zoom, dy * c.zoom);
                const quint32 want = sample.pixel(m.reach() + dx, m.reach() + dy);
                // Without a grid, the marker lies on the rims of the blocks around the point's.
                if (!grid && std::max(std::abs(dx), std::abs(dy)) == 1) continue;
                for (const QPoint p : {block.topLeft(), block.bottomRight(), block.center()})
                    EXPECT_EQ(pic.pixel(p), want) << c.size << "/" << c.zoom << " " << dx << "," << dy;
                // The line left of a block is the grid's, unlike the block, or the block itself without a grid.
                const quint32 left = pic.pixel(block.left() - 1, block.center().y());
                if (grid) {
                    EXPECT_NE(left, want);
                    EXPECT_NE(left, sample.pixel(m.reach() + dx - 1, m.reach() + dy));
                } else if (dx != 0) {
                    EXPECT_EQ(left, sample.pixel(m.reach() + dx - 1, m.reach() + dy));
                }
            }
        // Round: a frame at the rim, nothing in the corners, the outline the same circle.
        EXPECT_EQ(pic.pixel(c.size / 2, 0), Magnifier::FrameColor);
        EXPECT_EQ(pic.pixel(0, c.size / 2), Magnifier::FrameColor);
        EXPECT_EQ(qAlpha(pic.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(pic.pixel(c.size - 1, c.size - 1)), 0);
        RegionRowBuilder painted;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                if (qAlpha(pic.pixel(x, y)) != 0) painted.addRun(y, x, x + 1);
        EXPECT_EQ(m.shape(), painted.take()) << c.size << "/" << c.zoom;
    }
}

TEST(Magnifier, TheMarkerRingsThePointsPixelInAColourThatStandsOut) {
    const Magnifier m(160, 8);
    for (quint32 point : {0xff202020u, 0xfff0f0f0u, 0xffff0000u}) {
        QImage sample = filled(m.sampleRect(QPoint()).size(), 0xff336699u);
        sample.setPixel(m.reach(), m.reach(), point);
        const QImage pic = m.picture(sample);
        const quint32 ink = qGray(point) >= 128 ? 0xff000000u : 0xffffffffu;
        const QRect ring = m.pointCell().adjusted(-1, -1, 1, 1); // on the grid lines around it
        for (const QPoint p : {ring.topLeft(), ring.topRight(), ring.bottomLeft(), ring.bottomRight(),
                               QPoint(ring.center().x(), ring.top()), QPoint(ring.left(), ring.center().y())})
            EXPECT_EQ(pic.pixel(p), ink) << std::hex << point;
        EXPECT_EQ(pic.pixel(m.pointCell().center()), point);
        EXPECT_EQ(pic.pixel(m.pointCell().center() + QPoint(8, 0)), 0xff336699u); // the next pixel keeps its grid
    }
}

TEST(Magnifier, TheSampleTakesTheInstrumentsFramePixelsOverTheScreen) {
    // Screen pixels (desktop 100..120, 50..70); the instrument's frame covers (95..114, 55..64) with its outline
    // a part of that; where the loupe stood the screen showed the loupe.
    const QRect area(100, 50, 21, 21);
    const QImage screen = filled(area.size(), 0xff112233u);
    const auto pictureOf = [](const QRect& rect) {
        FramePicture picture;
        picture.add(rect).pixels.image().fill(0xffa06030u);
        return picture;
    };
    const FramePicture frame = pictureOf(QRect(95, 55, 20, 10));
    const Region outline = Region::fromRects({QRect(95, 55, 10, 10), QRect(110, 60, 5, 1)});
    struct Case {
        QPoint at;
        quint32 want;
    } cases[] = {
        {{100, 50}, 0xff112233u},
        {{104, 55}, 0xffa06030u},
        {{104, 64}, 0xffa06030u},
        {{105, 55}, 0xff112233u},
        {{112, 60}, 0xffa06030u},
        {{112, 61}, 0xff112233u},
        {{118, 68}, Magnifier::UnseenColor},
        {{116, 67}, 0xff112233u},
    };
    const QImage got = Magnifier::sample({screen, area, frame, outline, QRect(117, 68, 50, 50)});
    ASSERT_EQ(got.size(), area.size());
    for (const Case& c : cases) EXPECT_EQ(got.pixel(c.at - area.topLeft()), c.want) << c.at.x() << "," << c.at.y();

    // The instrument wins over where the loupe stood; no frame leaves the screen as it is.
    const QImage over = Magnifier::sample({screen, area, frame, outline, QRect(100, 50, 21, 21)});
    EXPECT_EQ(over.pixel(QPoint(104, 55) - area.topLeft()), 0xffa06030u);
    EXPECT_EQ(over.pixel(QPoint(105, 55) - area.topLeft()), Magnifier::UnseenColor);
    const QImage none = Magnifier::sample({screen, area, FramePicture(), outline, QRect()});
    EXPECT_EQ(none.pixel(4, 5), 0xff112233u);
    // The outline beyond the frame's pieces leaves the screen as it is.
    const FramePicture small = pictureOf(QRect(95, 55, 8, 4));
    const QImage clipped = Magnifier::sample({screen, area, small, outline, QRect()});
    EXPECT_EQ(clipped.pixel(QPoint(102, 58) - area.topLeft()), 0xffa06030u);
    EXPECT_EQ(clipped.pixel(QPoint(103, 58) - area.topLeft()), 0xff112233u);
    EXPECT_EQ(clipped.pixel(QPoint(102, 59) - area.topLeft()), 0xff112233u);
}

namespace {

// The skin: a 100 x 100 base with its pivot in the middle, slides 200 x 6 whose slide point is 10 pixels into the
// picture, colour bars from 60 pixels out. No buttons.
const QByteArray SkinIni = "[General]\r\nTarvelVersion=1\r\n[Main]\r\nSlideAColors=00ff00\r\nSlideBColors=0000ff\r\n"
                           "[Horizontal]\r\nImage=skin.bmp\r\nBaseRect=0, 0, 100, 100\r\nBaseCenter=50, 50\r\n"
                           "SlideRect=0, 120, 200, 6\r\nSlideCenter=10, 123\r\nBaseEdge=60\r\n";
constexpr quint32 SlideColor = 0xffa06030u, DesktopColor = 0xff112233u;

// The pivot lies at (300, 300), slide A points right and slide B down, both 200 long; the window is shown.
struct Rig {
    ScopedFakePlatform fake;
    Scratch dir;
    std::unique_ptr<AppController> app;

    explicit Rig(const QByteArray& options = {}) {
        dir.write("Tarvel.ini", "[Options]\r\n" + options +
                                    "FirstTime=0\r\nX=250\r\nY=250\r\nAngleA=0\r\nMeasurementA=200\r\n"
                                    "AngleB=90\r\nMeasurementB=200\r\nStickyAngle=0\r\n");
        QImage img(300, 200, QImage::Format_ARGB32);
        img.fill(0xffff00ffu);
        QPainter p(&img);
        p.fillRect(0, 0, 100, 100, QColor(0x30, 0x60, 0xa0));
        p.fillRect(0, 120, 200, 6, QColor(SlideColor));
        p.end();
        dir.write("default/default.ini", SkinIni);
        dir.write("default/skin.bmp", writeBmp(img, false));
        fake->screen = filled(QSize(1000, 800), DesktopColor);
        app = std::make_unique<AppController>(dir.folder(), dir.path("Tarvel.ini"), false);
        app->start();
        app->showWindow();
        app->onIdle();
    }
    LoupeController& loupe() { return app->loupe(); }
    PointerController& pointer() { return app->pointer(); }
    // A pointer move as the window reports it, with the pointer there, and the idle pass after it.
    void moveTo(QPoint p) {
        fake->pointer = p;
        pointer().move(p, Qt::NoModifier);
        app->onIdle();
    }
    void drag(QPoint from, QPoint to) {
        fake->pointer = from;
        pointer().press(from, Qt::LeftButton, Qt::NoModifier);
        app->onIdle();
        moveTo(to);
    }
    void release() {
        pointer().release(fake->pointer, Qt::NoModifier);
        app->onIdle();
    }
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        app->keyboard().keyDown(KeyStroke::from(qtKey, 0, mods, {}));
        app->onIdle();
    }
    const QWidget* loupeWindow() { return loupe().window(); }
    QTimer* linger() { return loupe().findChild<QTimer*>(); }
    // The loupe's picture at `cells` pixels from the point, as whole pixels of the desktop.
    quint32 cellAt(int dx, int dy) {
        const Magnifier m(160, 8);
        return loupe().window()->picture().pixel(m.pointCell().center() + QPoint(dx, dy) * 8);
    }
};

} // namespace

TEST(Loupe, ADragShowsItBesideThePointThatMattersAndTheReleaseHidesIt) {
    struct Case {
        const char* what;
        QPoint press, to;
        QPoint point; // where the pixel the loupe shows lies once moved
    } cases[] = {
        {"slide A, pulled out by 10", {550, 300}, {560, 300}, {510, 300}},
        {"slide B's colour bar, turned", {300, 400}, {280, 400}, {300 - 39, 300 + 196}},
        {"the base, moved", {270, 330}, {290, 320}, {320, 290}},
    };
    for (const Case& c : cases) {
        Rig r;
        r.fake->pointer = c.press;
        r.pointer().press(c.press, Qt::LeftButton, Qt::NoModifier);
        r.app->onIdle();
        EXPECT_FALSE(r.loupe().isShown()) << c.what << ": a press alone moves nothing";
        r.moveTo(c.to);
        ASSERT_TRUE(r.loupe().isShown()) << c.what;
        const QRect want = *placeLoupe(LoupeRequest{c.point, c.to, 160, 10}, {FullHd});
        EXPECT_EQ(r.loupe().screenRect(), want) << c.what;
        EXPECT_EQ(r.loupeWindow()->geometry(), want) << c.what;
        // Round, click-through and never the keyboard's.
        EXPECT_EQ(r.fake->shapes.value(r.loupeWindow()), Magnifier(160, 8).shape()) << c.what;
        EXPECT_TRUE(r.fake->clickThrough.contains(r.loupeWindow())) << c.what;
        EXPECT_TRUE(r.loupeWindow()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(r.loupeWindow()->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_EQ(r.linger(), nullptr) << c.what;

        r.release();
        EXPECT_FALSE(r.loupe().isShown()) << c.what;
        EXPECT_FALSE(r.loupeWindow()->isVisible()) << c.what;
    }
}

TEST(Loupe, ItShowsTheInstrumentsPixelsOverTheDesktopMagnified) {
    Rig r;
    r.drag({550, 300}, {560, 300}); // slide A's point now at (510, 300); the slide covers rows 297 to 302
    ASSERT_TRUE(r.loupe().isShown());
    EXPECT_EQ(r.cellAt(0, 0), SlideColor);
    EXPECT_EQ(r.cellAt(5, 2), SlideColor);
    EXPECT_EQ(r.cellAt(0, -4), DesktopColor);
    EXPECT_EQ(r.cellAt(3, 5), DesktopColor);
    // Each frame of the drag looks again; the loupe stays put for a small move and follows a larger one.
    const int grabs = r.fake->grabs;
    r.moveTo({570, 300});
    EXPECT_EQ(r.fake->grabs, grabs + 1);
    EXPECT_EQ(r.cellAt(-9, 0), SlideColor); // the picture follows the point all the same
    EXPECT_EQ(r.loupe().screenRect().topLeft(), QPoint(510 + 23, 300 - 182));
    r.moveTo({600, 300});
    EXPECT_EQ(r.fake->grabs, grabs + 2);
    EXPECT_EQ(r.loupe().screenRect().topLeft(), QPoint(550 + 23, 300 - 182));
}

TEST(Loupe, StepsShowItUntilAWhileAfterTheLastOne) {
    Rig r;
    r.key(Qt::Key_Right); // the instrument one pixel right: the pivot
    ASSERT_TRUE(r.loupe().isShown());
    EXPECT_EQ(r.loupe().screenRect().topLeft(), QPoint(301 + 23, 300 - 182));
    ASSERT_NE(r.linger(), nullptr);
    EXPECT_EQ(r.linger()->interval(), LoupeController::StepLingerMs);
    r.key(Qt::Key_Period, Qt::ShiftModifier); // slide A one degree clockwise: its point
    const QPoint point(qRound(301 + 200 * std::cos(M_PI / 180)), qRound(300 + 200 * std::sin(M_PI / 180)));
    EXPECT_EQ(r.loupe().screenRect(), *placeLoupe(LoupeRequest{point, r.fake->pointer, 160, 10}, {FullHd}));

    // Nothing else wakes it: an idle pass without a frame leaves it be.
    const int grabs = r.fake->grabs;
    r.app->onIdle();
    EXPECT_EQ(r.fake->grabs, grabs);
    EXPECT_TRUE(r.loupe().isShown());

    // The time runs out: the loupe goes, and so does its timer.
    QMetaObject::invokeMethod(r.linger(), "timeout");
    EXPECT_FALSE(r.loupe().isShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.linger(), nullptr);
}

TEST(Loupe, HiddenItNeverShowsNorLooksAtTheScreen) {
    {
        Rig r("ShowLoupe=0\r\n");
        const int grabs = r.fake->grabs;
        r.drag({550, 300}, {560, 300});
        r.key(Qt::Key_Right);
        EXPECT_FALSE(r.loupe().isShown());
        EXPECT_EQ(r.loupeWindow(), nullptr);
        EXPECT_EQ(r.linger(), nullptr);
        EXPECT_EQ(r.fake->grabs, grabs);
    }
    struct Case {
        const char* what;
        std::function<void(Rig&)> act;
    } cases[] = {
        {"the option goes off", [](Rig& r) { r.app->actions().action(Command::ShowLoupe)->trigger(); }},
        {"the window loses the pointer", [](Rig& r) { r.pointer().cancel(); }},
        {"hidden in the tray", [](Rig& r) { r.app->hideToTray(); }},
    };
    for (const Case& c : cases) {
        Rig r;
        r.fake->systemTray = true;
        r.key(Qt::Key_Right);
        r.drag({550, 300}, {560, 300});
        ASSERT_TRUE(r.loupe().isShown()) << c.what;
        c.act(r);
        r.app->onIdle();
        EXPECT_FALSE(r.loupe().isShown()) << c.what;
        EXPECT_FALSE(r.loupeWindow()->isVisible()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(r.linger(), nullptr) << c.what;
        // Frames that follow leave it hidden and look at nothing.
        const int grabs = r.fake->grabs;
        r.app->state().needsFrame = true;
        r.app->onIdle();
        EXPECT_FALSE(r.loupe().isShown()) << c.what;
        EXPECT_EQ(r.fake->grabs, grabs) << c.what;
    }
}

#include "core/OpaqueRows.h"
#include "render/Compositor.h"
#include "render/DesktopBackdrop.h"
#include "render/PixelOps.h"
#include "render/RotatedLayer.h"
#include "render/VeilLayer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Opaque and different for every pixel of a picture up to 12 x 12, so a misplaced pixel shows.
quint32 tag(int i, int j) {
    return 0xff000000u | quint32(i * 20 + 5) << 16 | quint32(j * 20 + 5) << 8 | 0x40u;
}

void fillTagged(Bitmap& b, int w, int h) {
    b.setSize(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) b.setPixel(i, j, tag(i, j));
}

// A 10 x 10 tagged layer placed and built.
RotatedLayer& place(RotatedLayer& l, QPointF position, float angle, QPointF pivot) {
    fillTagged(l.bitmap(), 10, 10);
    l.setPosition(position);
    l.setAngle(angle);
    l.setPivot(pivot);
    l.buildTransformation();
    return l;
}

std::unique_ptr<RotatedLayer> placed(QPointF position, float angle = 0, QPointF pivot = {0, 0}) {
    auto l = std::make_unique<RotatedLayer>();
    place(*l, position, angle, pivot);
    return l;
}

RotatedLayer& placed(LayerStack& stack, QPointF position, float angle = 0, QPointF pivot = {0, 0}) {
    return place(stack.add<RotatedLayer>(), position, angle, pivot);
}

bool near(quint32 a, quint32 b, int tolerance = 1) {
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return false;
    return true;
}

Bitmap row(std::initializer_list<quint32> pixels) {
    Bitmap b;
    b.setSize(int(pixels.size()), 1);
    int x = 0;
    for (quint32 p : pixels) b.setPixel(x++, 0, p);
    return b;
}

constexpr quint32 Magenta = 0xffff00ffu;      // as a pixel
constexpr quint32 MagentaColor = 0x00ff00ffu; // as 0x00BBGGRR
constexpr quint32 Opaque = 0xff204060u;

} // namespace

TEST(RotatedLayer, ScreenBoundsMapTheCornersAndRoundHalfToEven) {
    struct Case {
        QPointF position;
        float angle;
        Rect bounds;
    } cases[] = {
        {{100, 50}, 0, {100, 50, 110, 60}},
        {{101, 50}, 0, {100, 50, 110, 60}},  // 100.5 and 110.5 both round to even
        {{100, 50}, 90, {100, 40, 110, 50}}, // turned up about (0, 0): rows 41..50
    };
    for (const Case& c : cases) {
        const auto l = placed(c.position, c.angle);
        EXPECT_EQ(l->screenBounds(), c.bounds) << c.position.x() << " " << c.angle;
    }
}

TEST(RotatedLayer, TransformTurnsCounterClockwiseAboutThePivotThenMoves) {
    const auto l = placed({100, 50}, 90);
    const QPointF p = l->transform().map({9, 0});
    EXPECT_NEAR(p.x(), 100, 1e-9);
    EXPECT_NEAR(p.y(), 41, 1e-9);

    for (float angle : {0.f, 37.5f, 90.f, 180.f, -45.f, 271.f}) {
        const auto r = placed({100, 50}, angle, {5, 5});
        const QPointF q = r->transform().map({5, 5});
        EXPECT_NEAR(q.x(), 105, 1e-9) << angle;
        EXPECT_NEAR(q.y(), 55, 1e-9) << angle;
    }
}

TEST(RotatedLayer, HitTestRoundsBackIntoTheBitmap) {
    struct Case {
        QPointF position;
        float angle;
        int x, y;
        bool hit;
    } cases[] = {
        {{100, 50}, 0, 100, 50, true},    {{100, 50}, 0, 109, 59, true},   {{100, 50}, 0, 110, 59, false},
        {{100, 50}, 0, 99, 50, false},    {{100, 50}, 0, 105, 60, false},  {{100.4, 50}, 0, 100, 50, true},
        {{100.6, 50}, 0, 100, 50, false}, {{100.6, 50}, 0, 110, 50, true}, {{100, 50}, 90, 100, 41, true},
        {{100, 50}, 90, 100, 40, false},  {{100, 50}, 90, 99, 41, false},  {{100, 50}, 90, 109, 50, true},
    };
    for (const Case& c : cases) {
        const auto l = placed(c.position, c.angle);
        EXPECT_EQ(l->hitTest(c.x, c.y), c.hit) << c.position.x() << " " << c.angle << " at " << c.x << "," << c.y;
    }
}

TEST(RotatedLayer, OpaqueHitsOnlyLooksAtAlpha) {
    const auto l = placed({100, 50});
    l->bitmap().setPixel(2, 3, 0x00ffffffu);
    l->bitmap().setPixel(4, 3, 0x01000000u);
    EXPECT_TRUE(l->hitTest(102, 53)); // any pixel of the bitmap hits while every pixel counts
    l->setOpaqueHitsOnly(true);
    EXPECT_FALSE(l->hitTest(102, 53));
    EXPECT_TRUE(l->hitTest(104, 53));
    EXPECT_TRUE(l->hitTest(100, 50));
    EXPECT_FALSE(l->hitTest(95, 53));
    l->setOpaqueHitsOnly(false);
    EXPECT_FALSE(l->hitTest(95, 53));
}

TEST(RotatedLayer, HitTestUsesTheTransformationAsLastBuilt) {
    const auto l = placed({100, 50});
    l->setAngle(90);
    EXPECT_TRUE(l->hitTest(109, 59)); // still the unturned picture
    EXPECT_FALSE(l->hitTest(100, 41));
    l->buildTransformation();
    EXPECT_FALSE(l->hitTest(109, 59));
    EXPECT_TRUE(l->hitTest(100, 41));
}

namespace {

// Turns `l` by `angle` about a point near its left end, as a slide turns, at an odd position.
void turnLikeASlide(RotatedLayer& l, float angle, int opacity) {
    l.bitmap().masterAlpha = quint8(opacity);
    l.setPosition({213.5, 187.25});
    l.setPivot({3, 7});
    l.setAngle(angle);
    l.buildTransformation();
}

// What Qt itself draws of `l` over a copy of `device`, whose pixel (0, 0) is image point `origin`.
QImage drawnByQt(const RotatedLayer& l, const QImage& device, QPoint origin, bool smooth) {
    QImage out = device;
    QPainter p(&out);
    p.setTransform(l.transform().painterTransform() * QTransform::fromTranslate(-origin.x(), -origin.y()));
    if (smooth) p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    p.setOpacity(l.bitmap().masterAlpha / 255.0);
    p.drawImage(QPointF(0, 0), l.bitmap().image());
    return out;
}

} // namespace

TEST(RotatedLayer, SmoothedTurnsPaintInBandsTheSamePixelsAsInOneDraw) {
    // A long half-transparent slide in every kind of band: nearly flat (short wide tiles), steep and in
    // between (bands of rows), a quarter turn; on a device whose origin is odd, as a piece's is. Its rim is
    // half-transparent, or clear (drawn without antialiasing, which has nothing to smooth there), or clear
    // but for a few opaque pixels at the near end (antialiased again).
    enum class Rim { Soft, Clear, ClearButOne };
    for (Rim rim : {Rim::Soft, Rim::Clear, Rim::ClearButOne})
        for (float angle : {0.3f, 2.0f, 13.0f, 45.0f, 75.0f, 90.0f, 181.0f}) {
            SCOPED_TRACE(testing::Message() << "rim " << int(rim) << ", angle " << angle);
            RotatedLayer l;
            l.bitmap().setSize(400, 14);
            for (int j = 0; j < 14; ++j)
                for (int i = 0; i < 400; ++i) {
                    const bool onRim = i == 0 || j == 0 || i == 399 || j == 13;
                    const bool end = rim == Rim::ClearButOne && i == 0 && j >= 5 && j <= 8;
                    const bool clear = onRim && rim != Rim::Soft && !end;
                    l.bitmap().setPixel(i, j,
                                        clear ? 0u
                                        : end ? 0xffffffffu
                                              : qPremultiply(qRgba(i % 251, j * 17, 90, 120 + (i * 7 + j) % 136)));
                }
            l.bitmap().filter = Filter::Linear;
            l.bitmap().drawMode = DrawMode::Blend;
            turnLikeASlide(l, angle, 200);
            const QPoint origin(7, 3);

            QImage banded(420, 410, QImage::Format_ARGB32_Premultiplied);
            banded.fill(0xff102030u);
            const QImage whole = drawnByQt(l, banded, origin, true);
            {
                QPainter p(&banded);
                l.paint(p, origin);
            }
            // Qt's threaded and unthreaded draws round a few edge pixels differently by a level or two; a band
            // misplaced or left out is off by far more.
            int off = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) off += !near(banded.pixel(x, y), whole.pixel(x, y), 3);
            EXPECT_EQ(off, 0);
            EXPECT_NE(banded.pixel(210, 190), 0xff102030u); // the slide is on the device
        }
}

TEST(RotatedLayer, TurnedPicturesPaintedWithoutAPainterAreQtsPixels) {
    // Turned pictures blended over what is there are sampled without QPainter: each pixel the one Qt's
    // unsmoothed draw takes, but where a pixel's centre lies within Qt's rounding of a picture pixel's edge
    // (its steps along a row add up to a few hundredths of a pixel).
    for (int opacity : {255, 200})
        for (float angle : {0.3f, 13.0f, 45.0f, 89.5f, 181.0f, 300.0f}) {
            SCOPED_TRACE(testing::Message() << "opacity " << opacity << ", angle " << angle);
            RotatedLayer l;
            l.bitmap().setSize(400, 14);
            for (int j = 0; j < 14; ++j)
                for (int i = 0; i < 400; ++i)
                    l.bitmap().setPixel(i, j, qRgba(i % 251, j * 17, 90, 40 + (i * 7 + j) % 216));
            l.bitmap().drawMode = DrawMode::Blend;
            turnLikeASlide(l, angle, opacity);
            const QPoint origin(7, 3);
            QImage ours(420, 410, QImage::Format_ARGB32_Premultiplied);
            ours.fill(0xff102030u);
            const QImage qts = drawnByQt(l, ours, origin, false);
            TouchedColumns touched(size_t(ours.height()), {ours.width(), 0});
            ASSERT_TRUE(l.paintInto(ours, origin, &touched));
            int inside = 0, edge = 0, painted = 0, untold = 0;
            for (int y = 0; y < qts.height(); ++y)
                for (int x = 0; x < qts.width(); ++x) {
                    const bool byQt = qts.pixel(x, y) != 0xff102030u, byUs = ours.pixel(x, y) != 0xff102030u;
                    // The coverage scan looks only where the layer said it painted.
                    untold += byUs && (x < touched[size_t(y)].first || x >= touched[size_t(y)].second);
                    painted += byQt;
                    if (byQt != byUs)
                        ++edge;
                    else
                        inside += !near(ours.pixel(x, y), qts.pixel(x, y), 1);
                }
            EXPECT_GT(painted, 2000);
            EXPECT_LE(inside + edge, painted / 100) << inside << " inside, " << edge << " on the edge";
            EXPECT_EQ(untold, 0);
        }
}

namespace {

// A compositor over a 300 x 200 image with an opaque blue background.
struct CompositorTest : ::testing::Test {
    Compositor image;
    LayerStack& layers = image.layers();
    void SetUp() override {
        image.setSize(QSize(300, 200));
        image.setBackground(0xff0000ffu);
    }
    // Whether a piece of the picture holds image pixel (x, y).
    bool painted(int x, int y) const {
        for (const FramePicture::Piece& p : image.picture().pieces())
            if (p.rect.contains(x, y)) return true;
        return false;
    }
    // The picture's pixel that shows image pixel (x, y).
    quint32 at(int x, int y) const {
        EXPECT_TRUE(painted(x, y)) << x << "," << y << " is outside the picture";
        return image.picture().pixel(x, y);
    }
};

} // namespace

TEST_F(CompositorTest, NearestPaintsEachPixelAtPositionPlusItsIndex) {
    placed(layers, {100, 50});
    image.repaint();
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) ASSERT_EQ(at(100 + i, 50 + j), tag(i, j)) << i << "," << j;
}

TEST_F(CompositorTest, OddPositionStillPaintsTheLastColumnAndRow) {
    placed(layers, {101, 51});
    image.repaint();
    for (QPoint corner : {QPoint(0, 0), QPoint(9, 0), QPoint(0, 9), QPoint(9, 9)})
        EXPECT_EQ(at(101 + corner.x(), 51 + corner.y()), tag(corner.x(), corner.y()))
            << corner.x() << "," << corner.y();
}

TEST_F(CompositorTest, QuarterTurnKeepsThePivotPixelInPlace) {
    // Pivot pixel (4, 4) at image pixel (104, 55); a quarter turn maps offset (dx, dy) to (dy, -dx).
    placed(layers, {100, 51}, 90, {4, 4});
    image.repaint();
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) ASSERT_EQ(at(104 + (j - 4), 55 - (i - 4)), tag(i, j)) << i << "," << j;
}

TEST_F(CompositorTest, BlendLaysOverTheBackgroundAndOpaqueCopies) {
    RotatedLayer* l = &placed(layers, {10, 10});
    l->bitmap().setPixel(0, 0, 0x80ff0000u); // half red
    l->bitmap().setPixel(1, 0, 0x00ff0000u);
    l->bitmap().drawMode = DrawMode::Blend;
    image.repaint();
    EXPECT_TRUE(near(at(10, 10), 0xff80007fu)) << std::hex << at(10, 10);
    EXPECT_EQ(at(11, 10), 0xff0000ffu);
    EXPECT_EQ(at(12, 10), tag(2, 0));

    l->bitmap().drawMode = DrawMode::Opaque;
    image.repaint();
    EXPECT_EQ(at(10, 10), qPremultiply(0x80ff0000u));
    EXPECT_EQ(at(11, 10) >> 24, 0u);
}

TEST_F(CompositorTest, PictureCoversTheVisibleDecidingLayersClippedToTheImage) {
    placed(layers, {10, 10});
    placed(layers, {50, 20});
    RotatedLayer* hidden = &placed(layers, {250, 150});
    hidden->setVisible(false);
    auto* veil = &layers.add<VeilLayer>(0x50808080u);
    veil->setVisible(false);
    image.repaint();
    const QRect box = image.pictureRect();
    EXPECT_TRUE(box.contains(QRect(10, 10, 50, 20)))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_TRUE(box.contains(image.picture().boundingRect()));
    EXPECT_FALSE(box.intersects(QRect(250, 150, 10, 10))); // the hidden layer takes no room
    EXPECT_EQ(at(20, 15), 0xff0000ffu);                    // beside a layer: the background
    EXPECT_FALSE(painted(35, 15));                         // far between the layers: nothing
    EXPECT_EQ(at(50, 20), tag(0, 0));
    const qint64 pixels = image.picture().pixelCount();

    veil->setVisible(true); // fills what is painted, but does not widen it
    image.repaint();
    EXPECT_EQ(image.pictureRect(), box);
    EXPECT_EQ(image.picture().pixelCount(), pixels);
    EXPECT_NE(at(50, 20), tag(0, 0));

    placed(layers, {-5, 195});
    image.repaint();
    EXPECT_TRUE(QRect(0, 0, 300, 200).contains(image.pictureRect()));
    EXPECT_TRUE(image.pictureRect().contains(QRect(0, 195, 5, 5)));
    for (const FramePicture::Piece& p : image.picture().pieces()) {
        EXPECT_TRUE(QRect(0, 0, 300, 200).contains(p.rect));
        EXPECT_EQ(p.pixels.width(), p.rect.width());
        EXPECT_EQ(p.pixels.height(), p.rect.height());
    }
    EXPECT_EQ(at(0, 199), tag(5, 4));
}

TEST_F(CompositorTest, PiecesWhoseLayersStayTheSameKeepTheirPixels) {
    RotatedLayer& moving = placed(layers, {10, 10});
    RotatedLayer& still = placed(layers, {200, 150});
    image.setBackground(0);
    const auto pieceAt = [&](QPoint p) -> const FramePicture::Piece* {
        for (const FramePicture::Piece& piece : image.picture().pieces())
            if (piece.rect.contains(p)) return &piece;
        return nullptr;
    };
    const auto keyAt = [&](QPoint p) { return pieceAt(p) ? pieceAt(p)->pixels.image().cacheKey() : 0; };
    // The same frame painted the straightforward way: every layer afresh into a compositor of its own.
    const auto expectFresh = [&](const char* step) {
        Compositor fresh;
        fresh.setSize(image.size());
        fresh.setBackground(0);
        for (const auto& l : layers) {
            auto& copy = fresh.layers().add<RotatedLayer>();
            const auto& from = static_cast<const RotatedLayer&>(*l);
            copy.bitmap() = from.bitmap();
            copy.setPosition(from.position());
            copy.setAngle(from.angle());
            copy.setPivot(from.pivot());
            copy.setVisible(from.isVisible());
        }
        fresh.repaint();
        ASSERT_EQ(image.picture().pieces().size(), fresh.picture().pieces().size()) << step;
        for (size_t i = 0; i < fresh.picture().pieces().size(); ++i) {
            const FramePicture::Piece& want = fresh.picture().pieces()[i];
            ASSERT_EQ(image.picture().pieces()[i].rect, want.rect) << step;
            EXPECT_EQ(image.picture().pieces()[i].pixels.image(), want.pixels.image()) << step << ", piece " << i;
        }
        EXPECT_EQ(image.coveredRegion(QRect(0, 0, 300, 200)), fresh.coveredRegion(QRect(0, 0, 300, 200))) << step;
    };
    image.repaint();
    expectFresh("first");
    const qint64 stillKey = keyAt({205, 155}), movingKey = keyAt({15, 15});
    ASSERT_NE(stillKey, 0);
    image.setTag(size_t(pieceAt({205, 155}) - image.picture().pieces().data()), 7);

    moving.setPosition({12, 11});
    image.repaint();
    expectFresh("moved");
    EXPECT_EQ(keyAt({205, 155}), stillKey);
    EXPECT_EQ(image.tag(size_t(pieceAt({205, 155}) - image.picture().pieces().data())), 7u);
    EXPECT_NE(keyAt({15, 15}), movingKey);

    // Whatever decides the pixels counts: a pixel of the picture, how it is drawn, whether it shows.
    const std::function<void()> changes[] = {
        [&] { still.bitmap().setPixel(3, 3, 0xff102030u); },
        [&] { still.bitmap().drawMode = DrawMode::Blend; },
        [&] { still.bitmap().masterAlpha = 128; },
        [&] { still.bitmap().filter = Filter::Linear; },
        [&] { still.setAngle(0.5f); },
    };
    for (const auto& change : changes) {
        const qint64 before = keyAt({205, 155});
        change();
        image.repaint();
        expectFresh("changed");
        EXPECT_NE(keyAt({205, 155}), before);
    }
    still.setVisible(false);
    image.repaint();
    EXPECT_EQ(pieceAt({205, 155}), nullptr);

    // A piece painted again on request gets pixels of its own, which nobody else holds.
    const size_t first = 0;
    const FramePicture shown = image.picture();
    image.setTag(first, 3);
    image.repaintPiece(first);
    EXPECT_EQ(image.tag(first), 0u);
    EXPECT_NE(image.picture().pieces()[first].pixels.image().cacheKey(),
              shown.pieces()[first].pixels.image().cacheKey());
    EXPECT_EQ(image.picture().pieces()[first].pixels.image(), shown.pieces()[first].pixels.image());
}

TEST(RegionMasks, CoverageIsEveryPixelWithAlpha) {
    // Rows of empty and painted runs of every length around the scan's steps of 4 and 16 pixels.
    Bitmap b;
    b.setSize(301, 40);
    quint32 seed = 12345;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width();) {
            seed = seed * 1103515245u + 12345u;
            const int run = 1 + int(seed >> 16) % (y % 2 ? 40 : 7);
            const quint32 p = (seed >> 8) % 3 == 0 ? 0u : ((seed >> 4) % 2 ? 0xff102030u : 0x01000000u);
            for (int k = 0; k < run && x < b.width(); ++k, ++x) b.setPixel(x, y, p);
        }
    const Region r = coverageToRegion(b, Rect{0, 0, b.width(), b.height()}, QPoint(7, 3));
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            ASSERT_EQ(r.contains(x + 7, y + 3), (b.pixel(x, y) >> 24) != 0) << x << "," << y;
}

TEST(RegionMasks, ComposeOverIsQtsDestinationOver) {
    // Every coverage a premultiplied pixel can have, over a colour, or over a desktop seen that covers only
    // part of the picture (the colour elsewhere).
    const auto picture = [] {
        Bitmap b(QImage::Format_ARGB32_Premultiplied);
        b.setSize(256, 3);
        for (int a = 0; a < 256; ++a) {
            b.setPixel(a, 0, qPremultiply(qRgba(200, 100, 50, a)));
            b.setPixel(a, 1, qPremultiply(qRgba(255, 255, 255, a)));
            b.setPixel(a, 2, qPremultiply(qRgba(0, 0, 0, a)));
        }
        return b;
    };
    QImage desktop(200, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 200; ++x) desktop.setPixel(x, y, qRgb(x, 255 - x, 90 * y));
    const QRect seenArea(100, 40, 200, 2);
    const QPoint at(70, 41); // where the picture's pixel (0, 0) lies
    for (quint32 bleed : {0xff336699u, 0xffffffffu})
        for (bool overDesktop : {false, true}) {
            Bitmap ours = picture();
            QImage qts = ours.image().copy();
            {
                QPainter p(&qts);
                p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
                if (overDesktop) p.drawImage(seenArea.topLeft() - at, desktop);
                p.fillRect(qts.rect(), QColor::fromRgb(bleed));
            }
            if (overDesktop) {
                DesktopBackdrop seen;
                seen.take(desktop, seenArea, {}, bleed);
                // Tiles hold more than was seen, in the bleed colour: only what was seen may show.
                seen.layUnder(ours, at, bleed);
            } else {
                composeOver(ours, bleed);
            }
            for (int y = 0; y < 3; ++y)
                for (int a = 0; a < 256; ++a)
                    ASSERT_EQ(ours.pixel(a, y), quint32(qts.pixel(a, y))) << "alpha " << a << " row " << y;
        }
}

TEST(RegionMasks, ScreenRowsCopyOpaqueAndTellWhetherAnythingChanged) {
    // Rows as long as the four-pixel steps and their tails, changed in a step, in the tail, or nowhere.
    for (const int n : {0, 1, 3, 4, 5, 8, 11}) {
        std::vector<quint32> from(static_cast<size_t>(n));
        for (int x = 0; x < n; ++x) from[size_t(x)] = 0x00102030u + quint32(x) * 0x010101u;
        std::vector<quint32> seen(size_t(n), 0xdeadbeefu);
        copyRowOpaque(seen.data(), from.data(), n);
        for (int x = 0; x < n; ++x) ASSERT_EQ(seen[size_t(x)], from[size_t(x)] | 0xff000000u) << n << " " << x;
        std::vector<quint32> again = seen;
        EXPECT_FALSE(copyRowOpaqueChanging(again.data(), from.data(), n)) << n;
        for (int at = 0; at < n; ++at) {
            again = seen;
            again[size_t(at)] ^= 0x00000100u;
            EXPECT_TRUE(copyRowOpaqueChanging(again.data(), from.data(), n)) << n << " " << at;
            EXPECT_EQ(again, seen) << n << " " << at;
        }
    }
}

TEST(RegionMasks, TheVeilOverARowIsQtsSourceAtopFill) {
    // Every coverage under a few veils: half-transparent, nearly clear, nearly opaque.
    for (quint32 veil : {0x50808080u, 0x01ff0000u, 0xfe102030u, 0x80ffffffu}) {
        QImage ours(256, 2, QImage::Format_ARGB32_Premultiplied);
        for (int a = 0; a < 256; ++a) {
            ours.setPixel(a, 0, qPremultiply(qRgba(200, 100, 50, a)));
            ours.setPixel(a, 1, qPremultiply(qRgba(255, 255, 255, a)));
        }
        QImage qts = ours.copy();
        {
            QPainter p(&qts);
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.fillRect(qts.rect(), QColor::fromRgba(veil));
        }
        const quint32 color = VeilLayer(veil).fillColor();
        for (int y = 0; y < 2; ++y) {
            veilRow(reinterpret_cast<quint32*>(ours.scanLine(y)), 256, color);
            for (int a = 0; a < 256; ++a)
                ASSERT_EQ(ours.pixel(a, y), qts.pixel(a, y))
                    << std::hex << "veil " << veil << std::dec << " alpha " << a;
        }
    }
}

TEST(RegionMasks, BitmapToRegionCollectsRunsOutsideTheKey) {
    const Bitmap b = row({Magenta, Opaque, Opaque});
    EXPECT_EQ(bitmapToRegion(b, {0, 0, 3, 1}, MagentaColor, 0, 0, 0).rects(), QVector<QRect>{QRect(1, 0, 2, 1)});
    EXPECT_EQ(bitmapToRegion(b, {0, 0, 3, 1}, MagentaColor, 0, 0, 0, {10, 20}).rects(),
              QVector<QRect>{QRect(11, 20, 2, 1)});
    // Alpha is not looked at: a see-through key pixel is still key, a see-through other pixel is not.
    EXPECT_EQ(bitmapToRegion(row({0x00ff00ffu, 0x00204060u}), {0, 0, 2, 1}, MagentaColor, 0, 0, 0).rects(),
              QVector<QRect>{QRect(1, 0, 1, 1)});

    Bitmap frame;
    frame.setSize(6, 4);
    frame.clear(Magenta);
    EXPECT_TRUE(bitmapToRegion(frame, {0, 0, 6, 4}, MagentaColor, 0, 0, 0).isEmpty());
    frame.fillRect(1, 0, 4, 3, Opaque); // equal rows merge into one rectangle
    EXPECT_EQ(bitmapToRegion(frame, {0, 0, 6, 4}, MagentaColor, 0, 0, 0).rects(), QVector<QRect>{QRect(1, 0, 3, 3)});
}

TEST(RegionMasks, BitmapToRegionReadsTheKeyAsBlueGreenRed) {
    // Pure red as the key: a blue pixel (red and blue swapped) must stay in the region.
    const Bitmap b = row({0xffff0000u, 0xff0000ffu, 0xffff0000u});
    EXPECT_EQ(bitmapToRegion(b, {0, 0, 3, 1}, 0x000000ffu, 0, 0, 0).rects(), QVector<QRect>{QRect(1, 0, 1, 1)});
}

TEST(RegionMasks, BitmapToRegionClampsTheRectangle) {
    Bitmap b;
    b.setSize(4, 3);
    b.clear(Opaque);
    b.setPixel(0, 0, Magenta);
    const QVector<QRect> whole{QRect(1, 0, 3, 1), QRect(0, 1, 4, 2)};
    struct Case {
        Rect rect;
        QVector<QRect> rects;
    } cases[] = {
        {{-5, 0, 4, 3}, whole}, {{0, -5, 4, 3}, whole},    {{0, 0, 40, 3}, whole},
        {{0, 0, 4, 30}, whole}, {{-9, -9, 99, 99}, whole}, {{2, 1, 3, 2}, {QRect(2, 1, 1, 1)}},
        {{0, 5, 4, 9}, {}},     {{0, 2, 4, 2}, {}},        {{0, -9, 4, -1}, {}},
        {{3, 0, 1, 3}, {}},     {{9, 0, 12, 3}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitmapToRegion(b, c.rect, MagentaColor, 0, 0, 0).rects(), c.rects)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
}

TEST(RegionMasks, BitmapToRegionAlternatingRowGivesOneRectPerOpaquePixel) {
    Bitmap b;
    b.setSize(5000, 1);
    for (int x = 0; x < 5000; ++x) b.setPixel(x, 0, x % 2 == 0 ? Opaque : Magenta);
    const QVector<QRect> rects = bitmapToRegion(b, {0, 0, 5000, 1}, MagentaColor, 0, 0, 0).rects();
    ASSERT_EQ(rects.size(), 2500);
    for (int k = 0; k < 2500; ++k) ASSERT_EQ(rects[k], QRect(2 * k, 0, 1, 1)) << k;
}

TEST(RegionMasks, BitmapToRegionToleranceWidensUpwardsPerChannel) {
    // Key (r 10, g 20, b 30) as 0x00BBGGRR.
    const quint32 key = 0x001e140au;
    struct Case {
        quint32 pixel;
        quint8 tr, tg, tb;
        bool inRegion;
    } cases[] = {
        {0xff0a141eu, 0, 0, 0, false}, {0xff0f191eu, 5, 5, 0, false}, {0xff0f1923u, 5, 5, 5, false},
        {0xff10141eu, 5, 5, 5, true},  {0xff0a1a1eu, 5, 5, 5, true},  {0xff0a1424u, 5, 5, 5, true},
        {0xff09141eu, 5, 5, 5, true},  {0xff0f141eu, 0, 5, 5, true},  {0xff0a141eu, 255, 255, 255, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!bitmapToRegion(row({c.pixel}), {0, 0, 1, 1}, key, c.tr, c.tg, c.tb).isEmpty(), c.inRegion)
            << std::hex << c.pixel << " tolerances " << int(c.tr) << "," << int(c.tg) << "," << int(c.tb);
}

TEST(RegionMasks, KeyColorToTransparentTakesTheBleedWithAlphaZero) {
    Bitmap b = row({0xffff00ffu, 0x00ff00ffu, 0x4dff00ffu, 0xffff00feu, 0xff123456u});
    keyColorToTransparent(b, 0xffff00ffu, 0xff102030u);
    EXPECT_EQ(b.pixel(0, 0), 0x00102030u);
    EXPECT_EQ(b.pixel(1, 0), 0x00102030u);
    EXPECT_EQ(b.pixel(2, 0), 0x00102030u);
    EXPECT_EQ(b.pixel(3, 0), 0xffff00feu);
    EXPECT_EQ(b.pixel(4, 0), 0xff123456u);
}

TEST(RegionMasks, BitmapMaskerClearsWhereTheMaskDiffersOrEquals) {
    // Mask: the colour opaque, the colour with alpha 0, the colour with red and blue swapped.
    const quint32 colour = 0xff102030u;
    const Bitmap mask = row({0xff102030u, 0x00102030u, 0xff302010u});
    struct Case {
        bool clearWhereDifferent, colorOnly;
        bool cleared[3];
    } cases[] = {
        {true, true, {false, false, true}},
        {false, true, {true, true, false}},
        {true, false, {true, false, true}}, // the whole pixel against the colour with alpha 0
        {false, false, {false, true, false}},
    };
    for (const Case& c : cases) {
        Bitmap target = row({Opaque, Opaque, Opaque});
        EXPECT_TRUE(maskBitmap(target, mask, colour, c.clearWhereDifferent, c.colorOnly));
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.pixel(x, 0), c.cleared[x] ? 0u : Opaque)
                << c.clearWhereDifferent << c.colorOnly << " pixel " << x;
    }
}

TEST(RegionMasks, BitmapMaskerRefusesBitmapsOfDifferentSizes) {
    Bitmap target = row({Opaque, Opaque});
    EXPECT_FALSE(maskBitmap(target, row({0xff000000u, 0xff000000u, 0xff000000u}), 0xffffffffu, true, true));
    EXPECT_STREQ(MaskSizeMessage, "error in BitmapMasker");
    EXPECT_EQ(target.pixel(0, 0), Opaque);
    EXPECT_EQ(target.pixel(1, 0), Opaque);
}

TEST(RegionMasks, CutOutCopiesPixelsWithAlphaAndPadsWithTransparency) {
    Bitmap src;
    fillTagged(src, 4, 4);
    src.setPixel(2, 2, 0x33445566u);

    Bitmap dest;
    cutOut({1, 1, 3, 4}, src, dest);
    ASSERT_EQ(dest.width(), 2);
    ASSERT_EQ(dest.height(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(dest.pixel(i, j), src.pixel(1 + i, 1 + j)) << i << "," << j;

    cutOut({-1, -1, 2, 2}, src, dest);
    ASSERT_EQ(dest.width(), 3);
    ASSERT_EQ(dest.height(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 0 || j == 0)
                EXPECT_EQ(dest.pixel(i, j) >> 24, 0u) << i << "," << j;
            else
                EXPECT_EQ(dest.pixel(i, j), src.pixel(i - 1, j - 1)) << i << "," << j;
        }

    cutOut({10, 10, 12, 11}, src, dest);
    ASSERT_EQ(dest.width(), 2);
    EXPECT_EQ(dest.pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(dest.pixel(1, 0) >> 24, 0u);

    for (Rect none : {Rect{2, 2, 2, 3}, Rect{2, 2, 3, 2}, Rect{3, 3, 1, 1}}) {
        cutOut({0, 0, 2, 2}, src, dest);
        cutOut(none, src, dest);
        EXPECT_TRUE(dest.isEmpty()) << none.left << "," << none.top << "," << none.right << "," << none.bottom;
    }
}

TEST(DesktopBackdrop, LeavesOutTheInstrumentsOwnPixelsAndKeepsWhatItSawBefore) {
    const auto desktop = [](quint32 salt) {
        QImage img(200, 100, QImage::Format_ARGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                img.setPixel(x, y, 0xff000000u | quint32(x) << 16 | quint32(y * 2) << 8 | salt);
        return img;
    };
    // Across tiles' edges (every 64 pixels); the first instrument has two rectangles in some rows, one of them
    // reaching out of the area.
    const QRect wanted(50, 20, 100, 60), second(120, 60, 20, 10);
    const Region first = Region::fromRects({QRect(60, 30, 10, 40), QRect(30, 50, 25, 5), QRect(100, 40, 60, 3)});
    const quint32 fill = 0xff445566u;
    DesktopBackdrop backdrop;
    QImage screen = desktop(0x11);
    backdrop.take(screen.copy(wanted), wanted, first.rects(), fill);
    EXPECT_TRUE(backdrop.covers(wanted));
    EXPECT_FALSE(backdrop.covers(QRect(190, 20, 10, 10)));
    for (int y = wanted.top(); y <= wanted.bottom(); ++y)
        for (int x = wanted.left(); x <= wanted.right(); ++x)
            ASSERT_EQ(backdrop.pixel(x, y), first.contains(x, y) ? fill : quint32(screen.pixel(x, y)))
                << "first look at " << x << "," << y;
    const quint64 seenFirst = backdrop.revision(QRect(130, 65, 1, 1));

    // The instrument moved and the desktop changed: where it is now, the desktop seen last time remains.
    const QImage before = screen;
    screen = desktop(0x99);
    backdrop.take(screen.copy(wanted), wanted, Region::fromRect(second).rects(), fill);
    for (int y = wanted.top(); y <= wanted.bottom(); ++y)
        for (int x = wanted.left(); x <= wanted.right(); ++x)
            ASSERT_EQ(backdrop.pixel(x, y), quint32((second.contains(x, y) ? before : screen).pixel(x, y)))
                << "second look at " << x << "," << y;
    EXPECT_GT(backdrop.revision(QRect(130, 65, 1, 1)), seenFirst);
}

TEST(DesktopBackdrop, KeepsTilesAlongTheSlidesNotTheirBox) {
    // Pieces along a long diagonal: the tiles follow them with their margin, nowhere near the box's corners.
    std::vector<QRect> pieces;
    for (int band = 0; band < 30; ++band) pieces.push_back(QRect(band * 64 + 10, band * 64, 100, 64));
    const QSize image(2000, 2000);
    const QVector<QRect> wanted = DesktopBackdrop::tilesAround(pieces, image);
    qint64 tiled = 0;
    for (const QRect& r : wanted) {
        EXPECT_EQ(r.top() % DesktopBackdrop::TileSize, 0);
        EXPECT_TRUE(QRect(QPoint(0, 0), image).contains(r));
        tiled += qint64(r.width()) * r.height();
        EXPECT_FALSE(r.intersects(QRect(1500, 0, 500, 500))) << "a corner of the box";
    }
    for (const QRect& p : pieces)
        for (const QRect& r : wanted) EXPECT_FALSE(r.intersects(p) && !r.contains(p.intersected(r)));
    EXPECT_LT(tiled, qint64(image.width()) * image.height() / 4);

    DesktopBackdrop backdrop;
    EXPECT_EQ(backdrop.unseen(wanted), wanted);
    QImage grey(image, QImage::Format_ARGB32);
    grey.fill(0xff808080u);
    const auto look = [&](const QVector<QRect>& tiles) {
        for (const QRect& r : backdrop.unseen(tiles)) backdrop.take(grey.copy(r), r, {}, 0);
        backdrop.keepNear(tiles);
    };
    look(wanted);
    EXPECT_TRUE(backdrop.unseen(wanted).isEmpty());
    for (const QRect& p : pieces) EXPECT_TRUE(backdrop.covers(p));
    // The slides move on and on: what they reached is looked at, what they passed long ago is let go.
    qint64 tilesWanted = 0;
    for (const QRect& r : wanted) tilesWanted += r.width() / DesktopBackdrop::TileSize;
    for (int step = 1; step <= 16; ++step) {
        std::vector<QRect> moved = pieces;
        for (QRect& p : moved) p.translate(step * 80, 0);
        const QVector<QRect> now = DesktopBackdrop::tilesAround(moved, image);
        look(now);
        EXPECT_TRUE(backdrop.unseen(now).isEmpty());
        EXPECT_LE(backdrop.tileCount(), (DesktopBackdrop::KeepFactor + 1) * tilesWanted) << "step " << step;
    }
    EXPECT_EQ(backdrop.pixel(pieces[0].left(), pieces[0].top()), 0u);
}

TEST(DesktopBackdrop, TilesFollowTheCoveredPixelsOfASlantedLine) {
    // A thin line at about 30 degrees across a 64-row piece: its runs need a thick line of tiles, not the
    // piece's box grown on every side.
    std::vector<CoveredRun> runs;
    for (int y = 0; y < 64; ++y) runs.push_back(CoveredRun{y, 500 + y * 2, 500 + y * 2 + 6});
    std::vector<QRect> areas;
    DesktopBackdrop::addCovered(runs, areas);
    const QSize image(2000, 2000);
    const QVector<QRect> tiles = DesktopBackdrop::tilesAround(areas, image);
    QRegion tiled;
    for (const QRect& r : tiles) tiled += r;
    for (const CoveredRun& run : runs) EXPECT_TRUE(tiled.contains(QRect(run.left, run.y, run.right - run.left, 1)));
    const QVector<QRect> boxed = DesktopBackdrop::tilesAround({QRect(500, 0, 134, 64)}, image);
    const auto area = [](const QVector<QRect>& rs) {
        qint64 n = 0;
        for (const QRect& r : rs) n += qint64(r.width()) * r.height();
        return n;
    };
    EXPECT_LT(area(tiles), area(boxed) * 3 / 4);
}

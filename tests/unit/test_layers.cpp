#include "platform/FakePlatform.h"
#include "platform/Image32.h"
#include "skins/BmpRegionUtils.h"
#include "skins/GR32_RotLayer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Opaque and different for every pixel of a picture up to 12 x 12, so a misplaced pixel shows.
quint32 tag(int i, int j) {
    return 0xff000000u | quint32(i * 20 + 5) << 16 | quint32(j * 20 + 5) << 8 | 0x40u;
}

void fillTagged(TBitmap32& b, int w, int h) {
    b.SetSize(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            b.SetPixel(i, j, tag(i, j));
}

// A 10 x 10 tagged layer placed and built; owned by `collection` when one is given.
TRotLayer* placed(TLayerCollection* collection, QPointF position, float angle = 0, QPointF pivot = {0, 0}) {
    auto* l = new TRotLayer(collection);
    fillTagged(l->Bitmap, 10, 10);
    l->Position = position;
    l->Angle = angle;
    l->Pivot = pivot;
    l->BuildTransformation();
    return l;
}

bool near(quint32 a, quint32 b, int tolerance = 1) {
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return false;
    return true;
}

TBitmap32 row(std::initializer_list<quint32> pixels) {
    TBitmap32 b;
    b.SetSize(int(pixels.size()), 1);
    int x = 0;
    for (quint32 p : pixels)
        b.SetPixel(x++, 0, p);
    return b;
}

constexpr quint32 Magenta = 0xffff00ffu;      // as a pixel
constexpr quint32 MagentaColor = 0x00ff00ffu; // as 0x00BBGGRR
constexpr quint32 Opaque = 0xff204060u;

} // namespace

TEST(RotLayer, ScreenBoundsMapTheCornersAndRoundHalfToEven) {
    struct Case {
        QPointF position;
        float angle;
        TRect bounds;
    } cases[] = {
        {{100, 50}, 0, {100, 50, 110, 60}},
        {{101, 50}, 0, {100, 50, 110, 60}},  // 100.5 and 110.5 both round to even
        {{100, 50}, 90, {100, 40, 110, 50}}, // turned up about (0, 0): rows 41..50
    };
    for (const Case& c : cases) {
        std::unique_ptr<TRotLayer> l(placed(nullptr, c.position, c.angle));
        EXPECT_EQ(l->ScreenBounds(), c.bounds) << c.position.x() << " " << c.angle;
    }
}

TEST(RotLayer, TransformTurnsCounterClockwiseAboutThePivotThenMoves) {
    std::unique_ptr<TRotLayer> l(placed(nullptr, {100, 50}, 90));
    const QPointF p = l->Transform.Transform({9, 0});
    EXPECT_NEAR(p.x(), 100, 1e-9);
    EXPECT_NEAR(p.y(), 41, 1e-9);

    for (float angle : {0.f, 37.5f, 90.f, 180.f, -45.f, 271.f}) {
        std::unique_ptr<TRotLayer> r(placed(nullptr, {100, 50}, angle, {5, 5}));
        const QPointF q = r->Transform.Transform({5, 5});
        EXPECT_NEAR(q.x(), 105, 1e-9) << angle;
        EXPECT_NEAR(q.y(), 55, 1e-9) << angle;
    }
}

TEST(RotLayer, HitTestRoundsBackIntoTheBitmap) {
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
        std::unique_ptr<TRotLayer> l(placed(nullptr, c.position, c.angle));
        EXPECT_EQ(l->HitTest(c.x, c.y), c.hit) << c.position.x() << " " << c.angle << " at " << c.x << "," << c.y;
    }
}

TEST(RotLayer, OpaqueHitsOnlyLooksAtAlpha) {
    std::unique_ptr<TRotLayer> l(placed(nullptr, {100, 50}));
    l->Bitmap.SetPixel(2, 3, 0x00ffffffu);
    l->Bitmap.SetPixel(4, 3, 0x01000000u);
    EXPECT_TRUE(l->HitTest(102, 53)); // any pixel of the bitmap hits while every pixel counts
    l->OpaqueHitsOnly = true;
    EXPECT_FALSE(l->HitTest(102, 53));
    EXPECT_TRUE(l->HitTest(104, 53));
    EXPECT_TRUE(l->HitTest(100, 50));
    EXPECT_FALSE(l->HitTest(95, 53));
    l->OpaqueHitsOnly = false;
    EXPECT_FALSE(l->HitTest(95, 53));
}

TEST(RotLayer, HitTestUsesTheTransformationAsLastBuilt) {
    std::unique_ptr<TRotLayer> l(placed(nullptr, {100, 50}));
    l->SetAngle(90);
    EXPECT_TRUE(l->HitTest(109, 59)); // still the unturned picture
    EXPECT_FALSE(l->HitTest(100, 41));
    l->BuildTransformation();
    EXPECT_FALSE(l->HitTest(109, 59));
    EXPECT_TRUE(l->HitTest(100, 41));
}

namespace {

// A compositor over a 300 x 200 image with an opaque blue background.
struct Compositor : ::testing::Test {
    TImage32 image;
    void SetUp() override {
        image.Size = QSize(300, 200);
        image.Color = 0xff0000ffu;
    }
    // The buffer pixel that shows image pixel (x, y).
    quint32 at(int x, int y) const {
        const QRect r = image.BufferRect();
        EXPECT_TRUE(r.contains(x, y)) << x << "," << y << " is outside the buffer";
        return r.contains(x, y) ? image.Buffer().Pixel(x - r.left(), y - r.top()) : 0u;
    }
};

} // namespace

TEST_F(Compositor, NearestPaintsEachPixelAtPositionPlusItsIndex) {
    placed(&image.Layers, {100, 50});
    image.Repaint();
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(at(100 + i, 50 + j), tag(i, j)) << i << "," << j;
}

TEST_F(Compositor, OddPositionStillPaintsTheLastColumnAndRow) {
    placed(&image.Layers, {101, 51});
    image.Repaint();
    for (QPoint corner : {QPoint(0, 0), QPoint(9, 0), QPoint(0, 9), QPoint(9, 9)})
        EXPECT_EQ(at(101 + corner.x(), 51 + corner.y()), tag(corner.x(), corner.y()))
            << corner.x() << "," << corner.y();
}

TEST_F(Compositor, QuarterTurnKeepsThePivotPixelInPlace) {
    // Pivot pixel (4, 4) at image pixel (104, 55); a quarter turn maps offset (dx, dy) to (dy, -dx).
    placed(&image.Layers, {100, 51}, 90, {4, 4});
    image.Repaint();
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(at(104 + (j - 4), 55 - (i - 4)), tag(i, j)) << i << "," << j;
}

TEST_F(Compositor, BlendLaysOverTheBackgroundAndOpaqueCopies) {
    TRotLayer* l = placed(&image.Layers, {10, 10});
    l->Bitmap.SetPixel(0, 0, 0x80ff0000u); // half red
    l->Bitmap.SetPixel(1, 0, 0x00ff0000u);
    l->Bitmap.DrawMode = TDrawMode::dmBlend;
    image.Repaint();
    EXPECT_TRUE(near(at(10, 10), 0xff80007fu)) << std::hex << at(10, 10);
    EXPECT_EQ(at(11, 10), 0xff0000ffu);
    EXPECT_EQ(at(12, 10), tag(2, 0));

    l->Bitmap.DrawMode = TDrawMode::dmOpaque;
    image.Repaint();
    EXPECT_EQ(at(10, 10), qPremultiply(0x80ff0000u));
    EXPECT_EQ(at(11, 10) >> 24, 0u);
}

TEST_F(Compositor, BufferCoversTheVisibleDecidingLayersClippedToTheImage) {
    placed(&image.Layers, {10, 10});
    placed(&image.Layers, {50, 20});
    TRotLayer* hidden = placed(&image.Layers, {250, 150});
    hidden->SetVisible(false);
    auto* veil = new TRotLayer(&image.Layers);
    veil->CoversPaintArea = true;
    veil->FillColor = 0x50808080u;
    veil->SetVisible(false);
    image.Repaint();
    const QRect box = image.BufferRect();
    EXPECT_TRUE(box.contains(QRect(10, 10, 50, 20)))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_FALSE(box.intersects(QRect(250, 150, 10, 10))); // the hidden layer takes no room
    EXPECT_EQ(at(30, 15), 0xff0000ffu);                    // between the layers: the background
    EXPECT_EQ(at(50, 20), tag(0, 0));

    veil->SetVisible(true); // fills what is painted, but does not widen it
    image.Repaint();
    EXPECT_EQ(image.BufferRect(), box);
    EXPECT_NE(at(50, 20), tag(0, 0));

    placed(&image.Layers, {-5, 195});
    image.Repaint();
    EXPECT_TRUE(QRect(0, 0, 300, 200).contains(image.BufferRect()));
    EXPECT_TRUE(image.BufferRect().contains(QRect(0, 195, 5, 5)));
    EXPECT_EQ(image.Buffer().Width(), image.BufferRect().width());
    EXPECT_EQ(image.Buffer().Height(), image.BufferRect().height());
}

TEST(RegionMasks, BitmapToRegionCollectsRunsOutsideTheKey) {
    const TBitmap32 b = row({Magenta, Opaque, Opaque});
    EXPECT_EQ(BitmapToRegion(b, {0, 0, 3, 1}, MagentaColor, 0, 0, 0).rects(), QVector<QRect>{QRect(1, 0, 2, 1)});
    EXPECT_EQ(BitmapToRegion(b, {0, 0, 3, 1}, MagentaColor, 0, 0, 0, {10, 20}).rects(),
              QVector<QRect>{QRect(11, 20, 2, 1)});
    // Alpha is not looked at: a see-through key pixel is still key, a see-through other pixel is not.
    EXPECT_EQ(BitmapToRegion(row({0x00ff00ffu, 0x00204060u}), {0, 0, 2, 1}, MagentaColor, 0, 0, 0).rects(),
              QVector<QRect>{QRect(1, 0, 1, 1)});

    TBitmap32 frame;
    frame.SetSize(6, 4);
    frame.Clear(Magenta);
    EXPECT_TRUE(BitmapToRegion(frame, {0, 0, 6, 4}, MagentaColor, 0, 0, 0).isEmpty());
    frame.FillRect(1, 0, 4, 3, Opaque); // equal rows merge into one rectangle
    EXPECT_EQ(BitmapToRegion(frame, {0, 0, 6, 4}, MagentaColor, 0, 0, 0).rects(), QVector<QRect>{QRect(1, 0, 3, 3)});
}

TEST(RegionMasks, BitmapToRegionReadsTheKeyAsBlueGreenRed) {
    // Pure red as the key: a blue pixel (red and blue swapped) must stay in the region.
    const TBitmap32 b = row({0xffff0000u, 0xff0000ffu, 0xffff0000u});
    EXPECT_EQ(BitmapToRegion(b, {0, 0, 3, 1}, 0x000000ffu, 0, 0, 0).rects(), QVector<QRect>{QRect(1, 0, 1, 1)});
}

TEST(RegionMasks, BitmapToRegionClampsTheRectangle) {
    TBitmap32 b;
    b.SetSize(4, 3);
    b.Clear(Opaque);
    b.SetPixel(0, 0, Magenta);
    const QVector<QRect> whole{QRect(1, 0, 3, 1), QRect(0, 1, 4, 2)};
    struct Case {
        TRect rect;
        QVector<QRect> rects;
    } cases[] = {
        {{-5, 0, 4, 3}, whole}, {{0, -5, 4, 3}, whole},    {{0, 0, 40, 3}, whole},
        {{0, 0, 4, 30}, whole}, {{-9, -9, 99, 99}, whole}, {{2, 1, 3, 2}, {QRect(2, 1, 1, 1)}},
        {{0, 5, 4, 9}, {}},     {{0, 2, 4, 2}, {}},        {{0, -9, 4, -1}, {}},
        {{3, 0, 1, 3}, {}},     {{9, 0, 12, 3}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitmapToRegion(b, c.rect, MagentaColor, 0, 0, 0).rects(), c.rects)
            << c.rect.Left << "," << c.rect.Top << "," << c.rect.Right << "," << c.rect.Bottom;
}

TEST(RegionMasks, BitmapToRegionAlternatingRowGivesOneRectPerOpaquePixel) {
    TBitmap32 b;
    b.SetSize(5000, 1);
    for (int x = 0; x < 5000; ++x)
        b.SetPixel(x, 0, x % 2 == 0 ? Opaque : Magenta);
    const QVector<QRect> rects = BitmapToRegion(b, {0, 0, 5000, 1}, MagentaColor, 0, 0, 0).rects();
    ASSERT_EQ(rects.size(), 2500);
    for (int k = 0; k < 2500; ++k)
        ASSERT_EQ(rects[k], QRect(2 * k, 0, 1, 1)) << k;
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
        EXPECT_EQ(!BitmapToRegion(row({c.pixel}), {0, 0, 1, 1}, key, c.tr, c.tg, c.tb).isEmpty(), c.inRegion)
            << std::hex << c.pixel << " tolerances " << int(c.tr) << "," << int(c.tg) << "," << int(c.tb);
}

TEST(RegionMasks, KeyColorToTransparentTakesTheBleedWithAlphaZero) {
    TBitmap32 b = row({0xffff00ffu, 0x00ff00ffu, 0x4dff00ffu, 0xffff00feu, 0xff123456u});
    KeyColorToTransparent(b, 0xffff00ffu, 0xff102030u);
    EXPECT_EQ(b.Pixel(0, 0), 0x00102030u);
    EXPECT_EQ(b.Pixel(1, 0), 0x00102030u);
    EXPECT_EQ(b.Pixel(2, 0), 0x00102030u);
    EXPECT_EQ(b.Pixel(3, 0), 0xffff00feu);
    EXPECT_EQ(b.Pixel(4, 0), 0xff123456u);
}

TEST(RegionMasks, BitmapMaskerClearsWhereTheMaskDiffersOrEquals) {
    // Mask: the colour opaque, the colour with alpha 0, the colour with red and blue swapped.
    const quint32 colour = 0xff102030u;
    const TBitmap32 mask = row({0xff102030u, 0x00102030u, 0xff302010u});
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
        TBitmap32 target = row({Opaque, Opaque, Opaque});
        BitmapMasker(target, mask, colour, c.clearWhereDifferent, c.colorOnly);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.Pixel(x, 0), c.cleared[x] ? 0u : Opaque)
                << c.clearWhereDifferent << c.colorOnly << " pixel " << x;
    }
}

TEST(RegionMasks, BitmapMaskerRefusesBitmapsOfDifferentSizes) {
    ScopedFakePlatform fake;
    TBitmap32 target = row({Opaque, Opaque});
    BitmapMasker(target, row({0xff000000u, 0xff000000u, 0xff000000u}), 0xffffffffu, true, true);
    EXPECT_EQ(fake->messages, QStringList{"error in BitmapMasker"});
    EXPECT_EQ(target.Pixel(0, 0), Opaque);
    EXPECT_EQ(target.Pixel(1, 0), Opaque);
}

TEST(RegionMasks, CutOutCopiesPixelsWithAlphaAndPadsWithTransparency) {
    TBitmap32 src;
    fillTagged(src, 4, 4);
    src.SetPixel(2, 2, 0x33445566u);

    TBitmap32 dest;
    CutOut({1, 1, 3, 4}, src, dest);
    ASSERT_EQ(dest.Width(), 2);
    ASSERT_EQ(dest.Height(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(dest.Pixel(i, j), src.Pixel(1 + i, 1 + j)) << i << "," << j;

    CutOut({-1, -1, 2, 2}, src, dest);
    ASSERT_EQ(dest.Width(), 3);
    ASSERT_EQ(dest.Height(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 0 || j == 0)
                EXPECT_EQ(dest.Pixel(i, j) >> 24, 0u) << i << "," << j;
            else
                EXPECT_EQ(dest.Pixel(i, j), src.Pixel(i - 1, j - 1)) << i << "," << j;
        }

    CutOut({10, 10, 12, 11}, src, dest);
    ASSERT_EQ(dest.Width(), 2);
    EXPECT_EQ(dest.Pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(dest.Pixel(1, 0) >> 24, 0u);

    for (TRect none : {TRect{2, 2, 2, 3}, TRect{2, 2, 3, 2}, TRect{3, 3, 1, 1}}) {
        CutOut({0, 0, 2, 2}, src, dest);
        CutOut(none, src, dest);
        EXPECT_TRUE(dest.Empty()) << none.Left << "," << none.Top << "," << none.Right << "," << none.Bottom;
    }
}

TEST(RegionMasks, CaptureDesktopBackdropLeavesOutTheInstrumentsOwnPixels) {
    // Key pixel, instrument colour: magenta with anything, and pure red with pure blue (red and blue swapped).
    struct Case {
        quint32 key, instrument;
    } cases[] = {{0xffff00ffu, 0xff00c000u}, {0xffff0000u, 0xff0000ffu}};
    for (const Case& c : cases) {
        ScopedFakePlatform fake;
        const auto desktop = [](quint32 salt) {
            QImage img(40, 20, QImage::Format_ARGB32);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 40; ++x)
                    img.setPixel(x, y, 0xff000000u | quint32(x * 6) << 16 | quint32(y * 12) << 8 | salt);
            return img;
        };
        const auto frameWithInstrumentAt = [&](const QRect& r) {
            TBitmap32 f;
            f.SetSize(20, 10);
            f.Clear(c.key);
            f.FillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1, c.instrument);
            return f;
        };
        const QRect frameRect(10, 5, 20, 10), wanted(5, 2, 30, 16), first(2, 2, 4, 3), second(12, 4, 5, 5);
        const quint32 fill = 0xff445566u;
        WindowPicture acc, target;

        fake->screen = desktop(0x11);
        CaptureDesktopBackdrop(acc, target, frameWithInstrumentAt(first), frameRect, c.key, QPoint(0, 0), wanted, fill);
        ASSERT_EQ(target.rect, wanted);
        ASSERT_EQ(target.bitmap.Width(), 30);
        ASSERT_EQ(target.bitmap.Height(), 16);
        const auto shown = [&](int x, int y) {
            return target.bitmap.Pixel(x - wanted.left(), y - wanted.top()) | 0xff000000u;
        };
        for (int y = wanted.top(); y <= wanted.bottom(); ++y)
            for (int x = wanted.left(); x <= wanted.right(); ++x) {
                const bool hidden = first.translated(frameRect.topLeft()).contains(x, y);
                ASSERT_EQ(shown(x, y), hidden ? fill : quint32(fake->screen.pixel(x, y)))
                    << std::hex << c.key << std::dec << " first look at " << x << "," << y;
            }

        // The instrument moved and the desktop changed: where it is now, the desktop seen last time remains.
        const QImage before = fake->screen;
        fake->screen = desktop(0x99);
        CaptureDesktopBackdrop(acc, target, frameWithInstrumentAt(second), frameRect, c.key, QPoint(0, 0), wanted,
                               fill);
        for (int y = wanted.top(); y <= wanted.bottom(); ++y)
            for (int x = wanted.left(); x <= wanted.right(); ++x) {
                const bool hidden = second.translated(frameRect.topLeft()).contains(x, y);
                ASSERT_EQ(shown(x, y), quint32((hidden ? before : fake->screen).pixel(x, y)))
                    << std::hex << c.key << std::dec << " second look at " << x << "," << y;
            }
    }
}

// The frame path paints in pieces along what the layers touch; this test holds it to the straightforward way:
// every layer painted into one buffer the size of the frame's box, the outline scanned from all of it, the
// whole box laid over the bleed colour or the desktop, then veiled.
#include "FakePlatform.h"
#include "Scratch.h"
#include "render/PixelOps.h"
#include "render/RotatedLayer.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

struct Scene {
    const char* skin; // the shipped skin's folder below the app folder
    int quality;
    float angleA, angleB, lengthA, lengthB;
    int x, y;
    bool veiled;
};

// What the user would see of the frame the straightforward way, and its outline.
struct Reference {
    Bitmap picture{QImage::Format_ARGB32_Premultiplied};
    QPoint at;
    Region outline;
};

Reference fullBoxComposition(AppController& app, bool veiled) {
    Compositor& c = app.scene().compositor();
    Reference ref;
    const QRect box = app.renderer().box().toQRect();
    ref.at = box.topLeft();
    ref.picture.setSize(box.width(), box.height());
    ref.picture.clear(0);
    {
        QPainter p(&ref.picture.image());
        for (const auto& l : c.layers())
            if (l->isVisible() && !l->coversPaintArea()) l->paint(p, box.topLeft());
    }
    ref.outline = coverageToRegion(ref.picture, Rect{0, 0, box.width(), box.height()}, box.topLeft());
    const quint32 bleed = Skin::colorToPixel(app.skins().skin()->bleedColor);
    if (app.scene().backdrop())
        app.backdrop().layUnder(ref.picture, box.topLeft(), bleed);
    else
        composeOver(ref.picture, bleed);
    if (veiled) {
        QPainter p(&ref.picture.image());
        app.scene().veil()->paint(p, box.topLeft());
    }
    return ref;
}

// A desktop of stripes and squares, so that edges smoothed against it show where they took their pixels from.
QImage patternedDesktop(QSize size) {
    QImage img(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y,
                         0xff000000u | quint32((x * 7) & 0xff) << 16 | quint32((y * 5) & 0xff) << 8 |
                             quint32(((x / 16 + y / 16) & 1) * 0xc0));
    return img;
}

bool within(quint32 a, quint32 b, int tolerance) {
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return false;
    return true;
}

std::string describe(const Scene& s) {
    return std::string(s.skin) + " quality " + std::to_string(s.quality) + " angles " + std::to_string(s.angleA) + "/" +
           std::to_string(s.angleB) + " lengths " + std::to_string(s.lengthA) + "/" + std::to_string(s.lengthB) +
           " at " + std::to_string(s.x) + "," + std::to_string(s.y) + (s.veiled ? " veiled" : "");
}

// The program on the shipped skin in `skinFolder` (below the app folder) at `quality`, started.
std::unique_ptr<AppController> startWithSkin(const Scratch& dir, const char* skinFolder, int quality) {
    QDir().mkpath(dir.path("default"));
    for (const QString& f : QDir(QStringLiteral(TARVEL_APP_DIR "/default")).entryList(QDir::Files))
        QFile::copy(QStringLiteral(TARVEL_APP_DIR "/default/") + f, dir.path("default/" + f));
    QFile::copy(QStringLiteral(TARVEL_APP_DIR "/Tarvel.ini"), dir.path("Tarvel.ini"));
    const QString skinIni = QDir(QStringLiteral(TARVEL_APP_DIR "/") + skinFolder).entryList({"*.ini"}).value(0);
    QFile ini(dir.path("Tarvel.ini"));
    EXPECT_TRUE(ini.open(QIODevice::Append));
    ini.write(QString("[Options]\r\nFirstTime=0\r\nQuality=%1\r\nskinPath=%2\r\n")
                  .arg(quality)
                  .arg(QStringLiteral(TARVEL_APP_DIR "/") + skinFolder + "/" + skinIni)
                  .toUtf8());
    ini.close();
    auto app = std::make_unique<AppController>(dir.folder(), dir.path("Tarvel.ini"), false);
    app->start();
    return app;
}

} // namespace

TEST(FramePath, PictureAndOutlineAreThoseOfTheFullBoxComposition) {
    const Scene scenes[] = {
        {"default", 0, 0, 90, 200, 200, 300, 200, false},
        {"default", 1, 20, 75, 1500, 1200, 301, 203, false},
        {"default", 1, 359.5f, 180.2f, 0, 700, 101, 87, true},
        {"default", 2, 33.3f, 147.9f, 900, 50, 777, 401, false},
        {"default", 2, 12.345f, 271, 3000, 3000, -120, 950, false},
        {"default", 3, -45, -135, 5000, 5000, 960, 540, false},
        {"default", 3, 89.9f, 0.1f, 600, 600, 1700, 21, true},
        {"skins/Midnight", 1, 45, 225, 1800, 1800, 901, 499, false},
        {"skins/Midnight", 3, 200.7f, 310.1f, 1400, 333, 1300, 777, false},
        {"skins/Compact", 2, 1, 359, 2500, 2500, 5, 1070, false},
        {"skins/Compact", 0, 135, 315, 1111, 1111, 1003, 517, true},
    };
    for (const Scene& s : scenes) {
        ScopedFakePlatform fake;
        fake->screen = patternedDesktop(fake->desktop.size());
        fake->foreground = !s.veiled;
        Scratch dir;
        std::unique_ptr<AppController> started = startWithSkin(dir, s.skin, s.quality);
        AppController& app = *started;
        ASSERT_TRUE(fake->messages.isEmpty()) << fake->messages.join("|").toStdString();
        InstrumentState& st = app.state();
        st.angleA = s.angleA;
        st.angleB = s.angleB;
        st.lengthA = s.lengthA;
        st.lengthB = s.lengthB;
        st.baseX = s.x;
        st.baseY = s.y;
        // Frames that change a little, so each keeps most pieces of the one before: one slide turns, then the
        // other, then the veil comes or goes.
        const auto check = [&](const std::string& what) {
            const bool veiled = !fake->foreground;
            const Reference ref = fullBoxComposition(app, veiled);
            const Region& outline = fake->shapes[&app.window()];
            ASSERT_FALSE(outline.isEmpty()) << what;
            EXPECT_EQ(outline, ref.outline) << what;
            // Qt's rasterizer steps along a turned picture's edges from the first row it is given, so a smoothed
            // edge painted piece by piece can come out one step off now and then (two once laid over the desktop
            // and veiled), on a few pixels. The outline is exact.
            const FramePicture& shown = app.window().frame();
            int off = 0, pixels = 0;
            for (const QRect& r : ref.outline.rects())
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        ++pixels;
                        const quint32 got = shown.pixel(x, y), want = ref.picture.pixel(x - ref.at.x(), y - ref.at.y());
                        if (got == want) continue;
                        ++off;
                        ASSERT_TRUE(within(got, want, 2))
                            << what << ": pixel " << x << "," << y << " is " << std::hex << got << ", not " << want;
                    }
            EXPECT_LE(off, pixels / 200) << what << ": " << off << " of " << pixels;
            // The pieces hold little more than the instrument: far less than its box where the slides are long.
            EXPECT_LE(shown.pixelCount(), qint64(app.renderer().box().width()) * app.renderer().box().height()) << what;
        };
        const std::function<void()> steps[] = {
            [] {},
            [&] { st.angleA += 0.7f; },
            [&] { st.angleB -= 0.4f; },
            [&] { fake->foreground = !fake->foreground; },
        };
        for (size_t step = 0; step < std::size(steps); ++step) {
            steps[step]();
            st.needsFrame = true;
            app.onIdle();
            ASSERT_FALSE(st.needsFrame) << describe(s);
            if (step > 0) check(describe(s) + ", step " + std::to_string(step));
        }
    }
}

// The window sends only pieces that changed and, where the shape it sends is that of the picture it shows, lets
// no paint event follow: the screen must still show every frame whole.
TEST(FramePath, TheScreenShowsEachFrameThoughOnlyWhatChangedIsSent) {
    for (int quality : {1, 3}) {
        ScopedFakePlatform fake;
        fake->screen = patternedDesktop(fake->desktop.size());
        fake->keepsScreens = true;
        fake->systemTray = true; // so that the instrument can hide
        Scratch dir;
        std::unique_ptr<AppController> started = startWithSkin(dir, "default", quality);
        AppController& app = *started;
        app.showWindow();
        InstrumentWindow& window = app.window();
        InstrumentState& st = app.state();
        st.angleA = 20;
        st.angleB = 75;
        st.lengthA = st.lengthB = 900;
        st.baseX = 300;
        st.baseY = 200;
        RotatedLayer* over = nullptr;
        for (ButtonId b : allButtons())
            if ((over = app.scene().button(b, Look::Over))) break;
        ASSERT_NE(over, nullptr);
        struct Step {
            const char* what;
            std::function<void()> change;
            bool frame; // a new frame, or only a look
        };
        const Step steps[] = {
            {"first frame", [] {}, true},
            {"slide A turns", [&] { st.angleA += 0.7f; }, true},
            {"slide B turns and grows", [&] { st.angleB -= 0.4f, st.lengthB += 40; }, true},
            {"a button lights up", [&] { over->setVisible(true); }, false},
            {"slide A turns beside it", [&] { st.angleA += 1.3f; }, true},
            {"the button goes out", [&] { over->setVisible(false); }, false},
            {"another window is active", [&] { fake->foreground = false; }, true},
            {"the instrument is active again", [&] { fake->foreground = true; }, true},
            {"a window in front goes away",
             [&] {
                 QPainter(&fake->screenOf(&window))
                     .fillRect(QRect(250, 150, 300, 200), QColor::fromRgb(FakePlatform::Stale));
                 fake->exposures[&window] |= QRect(250, 150, 300, 200);
             },
             false},
            {"the outline was taken away", [&] { window.setShape(Region()); }, true},
            {"the instrument moves", [&] { st.baseX += 3, st.baseY -= 2; }, true},
            {"hidden, turned, shown again with no paint event",
             [&] {
                 app.hideToTray();
                 ASSERT_FALSE(window.isVisible());
                 fake->screenOf(&window).fill(FakePlatform::Stale); // what a hidden window showed is gone
                 st.angleB += 2;
                 st.needsFrame = true;
                 app.onIdle();
                 app.showWindow();
                 fake->exposures.clear();
             },
             true},
        };
        for (const Step& step : steps) {
            const std::string what = "quality " + std::to_string(quality) + ": " + step.what;
            step.change();
            if (step.frame) st.needsFrame = true;
            st.needsBlit = true;
            fake->pixelsPut = 0;
            app.onIdle();
            fake->deliverExposures();
            const QImage& screen = fake->screenOf(&window);
            const Region& outline = fake->shapes[&window];
            ASSERT_FALSE(outline.isEmpty()) << what;
            for (const QRect& r : outline.rects())
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        ASSERT_EQ(quint32(screen.pixel(x, y)), window.frame().pixel(x, y) | 0xff000000u)
                            << what << ": pixel " << x << "," << y;
            // A slide that turns sends its own pieces, not the other slide's.
            if (std::string(step.what) == "slide A turns") {
                EXPECT_LT(fake->pixelsPut, window.frame().pixelCount() * 3 / 4) << what;
            }
        }
    }
}

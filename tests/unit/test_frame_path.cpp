// The frame path paints in pieces along what the layers touch; this test holds it to the straightforward way:
// every layer painted into one buffer the size of the frame's box, the outline scanned from all of it, the
// whole box laid over the bleed colour or the desktop, then veiled.
#include "FakePlatform.h"
#include "Scratch.h"
#include "render/PixelOps.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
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
        composeOver(ref.picture, box.topLeft() - app.backdrop().rect().topLeft(), app.backdrop().picture(), bleed);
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
        QDir().mkpath(dir.path("default"));
        for (const QString& f : QDir(QStringLiteral(TARVEL_APP_DIR "/default")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(TARVEL_APP_DIR "/default/") + f, dir.path("default/" + f));
        QFile::copy(QStringLiteral(TARVEL_APP_DIR "/Tarvel.ini"), dir.path("Tarvel.ini"));
        const QString skinIni = QDir(QStringLiteral(TARVEL_APP_DIR "/") + s.skin).entryList({"*.ini"}).value(0);
        QFile ini(dir.path("Tarvel.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QString("[Options]\r\nFirstTime=0\r\nQuality=%1\r\nskinPath=%2\r\n")
                      .arg(s.quality)
                      .arg(QStringLiteral(TARVEL_APP_DIR "/") + s.skin + "/" + skinIni)
                      .toUtf8());
        ini.close();

        AppController app(dir.folder(), dir.path("Tarvel.ini"), false);
        app.start();
        ASSERT_TRUE(fake->messages.isEmpty()) << fake->messages.join("|").toStdString();
        InstrumentState& st = app.state();
        st.angleA = s.angleA;
        st.angleB = s.angleB;
        st.lengthA = s.lengthA;
        st.lengthB = s.lengthB;
        st.baseX = s.x;
        st.baseY = s.y;
        // Two frames: the second one moves a little, so pieces are reused from the first.
        for (int step = 0; step < 2; ++step) {
            st.angleA += float(step) * 0.7f;
            st.needsFrame = true;
            app.onIdle();
            ASSERT_FALSE(st.needsFrame) << describe(s);
        }
        const Reference ref = fullBoxComposition(app, s.veiled);
        const Region& outline = fake->shapes[&app.window()];
        ASSERT_FALSE(outline.isEmpty()) << describe(s);
        EXPECT_EQ(outline, ref.outline) << describe(s);
        // Qt's rasterizer steps along a turned picture's edges from the first row it is given, so a smoothed edge
        // painted piece by piece can come out one step off now and then (two once laid over the desktop and
        // veiled), on a few pixels. The outline is exact.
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
                        << describe(s) << ": pixel " << x << "," << y << " is " << std::hex << got << ", not " << want;
                }
        EXPECT_LE(off, pixels / 200) << describe(s) << ": " << off << " of " << pixels;
        // The pieces hold little more than the instrument: far less than its box where the slides are long.
        EXPECT_LE(shown.pixelCount(), qint64(app.renderer().box().width()) * app.renderer().box().height())
            << describe(s);
    }
}

/*
 * Reads the description and picture of the default skin and of each skin folder in the app folder,
 * without Skin's own clamping, and checks the geometry against the pixels. shippedSkins() gathers
 * them, and each test goes through the whole list with the path as its trace. The first test
 * checks that the rectangles exist, which the later ones rely on when they dereference them. The
 * last test loads the same files through Skin::load and expects no problem to be told.
 */
#include "formats/Dib.h"
#include "formats/IniDocument.h"
#include "skin/Skin.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cmath>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

// The skins the build draws into the app folder, checked as files: a layout mistake in the generator shows up
// here rather than as a button in the wrong place or a hole in the instrument.

namespace {

struct Shipped {
    QString path;
    IniDocument ini;
    QImage image; // straight alpha

    // Rectangles as written; the loader clamps them to the image, which would hide a mistake.
    std::optional<QRect> rect(const QString& section, const QString& key, int* mount = nullptr) const {
        // The items are x, y, width and height, with the mount as an optional fifth. Too few items
        // or one that is not a number gives nullopt and leaves *mount untouched.
        const QStringList items = ini.readString(section, key, QString()).split(',');
        if (items.size() < 4) return std::nullopt;
        // The fifth value starts at 0, so a rectangle without a mount counts as sitting on the
        // base.
        int v[5] = {0, 0, 0, 0, 0};
        for (int i = 0; i < std::min(5, int(items.size())); ++i) {
            bool ok = false;
            v[i] = items[i].trimmed().toInt(&ok);
            if (!ok) return std::nullopt;
        }
        if (mount) *mount = v[4];
        return QRect(v[0], v[1], v[2], v[3]);
    }
    QPoint point(const QString& key) const {
        // Missing or unreadable coordinates become 0, unlike in rect(), so a lacking key looks
        // like the point 0, 0.
        const QStringList items = ini.readString("Horizontal", key, QString()).split(',');
        return QPoint(items.value(0).trimmed().toInt(), items.value(1).trimmed().toInt());
    }
    // Points outside the picture count as clear, so callers may probe around a pivot without
    // checking bounds.
    int alpha(QPoint p) const { return image.rect().contains(p) ? qAlpha(image.pixel(p)) : 0; }
};

std::vector<Shipped> shippedSkins() {
    QStringList paths{QStringLiteral(TARVEL_APP_DIR "/default/default.ini")};
    const QDir skins(QStringLiteral(TARVEL_APP_DIR "/skins"));
    for (const QString& folder : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(skins.filePath(folder));
        // Takes each description in a folder and not just the first, so an extra one is checked
        // too.
        for (const QString& file : dir.entryList({"*.ini"}, QDir::Files, QDir::Name)) paths << dir.filePath(file);
    }
    std::vector<Shipped> out;
    for (const QString& path : paths) {
        Shipped s;
        s.path = path;
        s.ini.load(path);
        const auto image = readBmpFile(QFileInfo(path).path() + '/' + s.ini.readString("Horizontal", "Image", ""));
        // ARGB32 keeps colours unmultiplied by alpha, which the key colour comparison needs. A
        // picture that cannot be read leaves the image null, and the first test reports that.
        if (image) s.image = image->convertToFormat(QImage::Format_ARGB32);
        out.push_back(std::move(s));
    }
    return out;
}

// bottom() and right() are the last row and column inside the rectangle, hence the inclusive
// bounds. The rectangle must lie within the image.
bool anyDrawn(const QImage& image, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

const char* const Looks[3] = {"HorizontalControls", "HorizontalControlsOver", "HorizontalControlsDown"};

} // namespace

TEST(ShippedSkins, FilesAreCompleteAndReadable) {
    ASSERT_TRUE(QFile::exists(TARVEL_APP_DIR "/default/default.ini")) << "the skins are drawn by the full build";
    const auto skins = shippedSkins();
    EXPECT_GE(skins.size(), 3u);
    for (const Shipped& s : skins) {
        SCOPED_TRACE(s.path.toStdString());
        EXPECT_EQ(s.ini.readInteger("General", "TarvelVersion", 0), 1);
        EXPECT_FALSE(s.ini.readString("General", "Name", "").isEmpty());
        ASSERT_FALSE(s.image.isNull());
        QFile f(s.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The counts agree only if each line feed has a carriage return before it.
        EXPECT_EQ(text.count("\n"), text.count("\r\n")) << "lines end in CR LF";

        const QRect bounds = s.image.rect();
        QStringList keys{"BaseRect", "SlideRect", "SizeRect"};
        for (const char* k : ButtonKeys) keys << k;
        for (const QString& k : keys) {
            const auto r = s.rect("Horizontal", k);
            // Stops the test here, because the base and slide rectangles are dereferenced further
            // down.
            ASSERT_TRUE(r && !r->isEmpty()) << k.toStdString();
            EXPECT_TRUE(bounds.contains(*r)) << k.toStdString();
        }
        const QRect base = *s.rect("Horizontal", "BaseRect"), slide = *s.rect("Horizontal", "SlideRect");
        EXPECT_TRUE(base.contains(s.point("BaseCenter")));
        EXPECT_TRUE(slide.contains(s.point("SlideCenter")));
        // Growing the slide by one pixel on each side demands at least one free pixel between the
        // two pictures, so that smoothing does not mix one into the other.
        EXPECT_FALSE(base.intersects(slide.adjusted(-1, -1, 1, 1))) << "pictures keep a gap for resampling";
    }
}

TEST(ShippedSkins, KeyColourIsNeverADrawnPixel) {
    for (const Shipped& s : shippedSkins()) {
        SCOPED_TRACE(s.path.toStdString());
        // The alpha byte is masked off, so only red, green and blue are compared. Without a
        // TransColor the key is ff00ff.
        const QRgb key = QColor("#" + s.ini.readString("Main", "TransColor", "ff00ff")).rgb() & 0x00ffffffu;
        int keyed = 0;
        for (int y = 0; y < s.image.height(); ++y)
            for (int x = 0; x < s.image.width(); ++x) {
                const QRgb v = s.image.pixel(x, y);
                // Clear pixels may carry the key colour; one that shows at all, even faintly, may
                // not.
                if (qAlpha(v) != 0 && (v & 0x00ffffffu) == key) ++keyed;
            }
        EXPECT_EQ(keyed, 0);
    }
}

TEST(ShippedSkins, BaseIsSolidWithAClearWindowAtThePivot) {
    constexpr double Pi = std::numbers::pi;
    for (const Shipped& s : shippedSkins()) {
        SCOPED_TRACE(s.path.toStdString());
        const QRect base = *s.rect("Horizontal", "BaseRect");
        const QPoint pivot = s.point("BaseCenter");
        // The target pixel and its neighbours show the desktop ...
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) EXPECT_EQ(s.alpha(pivot + QPoint(dx, dy)), 0) << dx << "," << dy;
        // ... and the cross-hair points at it from all four sides, on the pivot's own row and column.
        for (int k = 3; k <= 8; ++k)
            for (const QPoint d : {QPoint(k, 0), QPoint(-k, 0), QPoint(0, k), QPoint(0, -k)})
                EXPECT_EQ(s.alpha(pivot + d), 255) << d.x() << "," << d.y();
        // The outer ring holds the scale: opaque all round.
        const double radius = std::min(base.width(), base.height()) / 2.0 - 4;
        for (int d = 0; d < 360; ++d) {
            // Adding 0.5 starts from the middle of the pivot pixel. One probe per degree, four
            // pixels inside the edge, finds a gap in the ring.
            const QPointF at =
                QPointF(pivot) + QPointF(0.5, 0.5) + QPointF(std::cos(d * Pi / 180), std::sin(d * Pi / 180)) * radius;
            EXPECT_EQ(s.alpha(at.toPoint()), 255) << d;
        }
        // The read-out is drawn over an opaque panel of the base.
        int mount = -1;
        const QRect readout = *s.rect("Horizontal", "SizeRect", &mount);
        EXPECT_EQ(mount, 0);
        EXPECT_GE(readout.height(), s.ini.readInteger("Main", "FontSize", 0) + 4);
        // The check inside uses ASSERT, so the first hole ends the test instead of giving a
        // failure for each pixel.
        for (int y = readout.top(); y <= readout.bottom(); ++y)
            for (int x = readout.left(); x <= readout.right(); ++x)
                ASSERT_EQ(s.alpha(QPoint(x, y)), 255) << x << "," << y;
    }
}

TEST(ShippedSkins, EveryButtonHasThreeDistinctLooksAndSitsOnItsPart) {
    for (const Shipped& s : shippedSkins()) {
        SCOPED_TRACE(s.path.toStdString());
        const QRect base = *s.rect("Horizontal", "BaseRect"), slide = *s.rect("Horizontal", "SlideRect");
        const QPoint pivot = s.point("BaseCenter"), slidePoint = s.point("SlideCenter");
        for (ButtonId b : allButtons()) {
            const QString key = buttonKey(b);
            SCOPED_TRACE(key.toStdString());
            int mount = -1;
            const auto layout = s.rect("Horizontal", key, &mount);
            ASSERT_TRUE(layout);
            // Slide A's eight buttons ride on slide A, slide B's on slide B, the rest on the base.
            const auto between = [b](ButtonId first, ButtonId last) { return b >= first && b <= last; };
            // Compares positions in the enumeration, so it holds only while each slide's buttons
            // stay in one unbroken run there, from Flip to Out.
            EXPECT_EQ(mount, between(ButtonId::FlipA, ButtonId::OutA)   ? 1
                             : between(ButtonId::FlipB, ButtonId::OutB) ? 2
                                                                        : 0);
            QImage pictures[3];
            for (int l = 0; l < 3; ++l) {
                const auto r = s.rect(Looks[l], key);
                ASSERT_TRUE(r && s.image.rect().contains(*r)) << Looks[l];
                // Equal sizes keep the button in place when the pointer makes it change its look.
                EXPECT_EQ(r->size(), layout->size()) << Looks[l];
                EXPECT_TRUE(anyDrawn(s.image, *r)) << Looks[l];
                pictures[l] = s.image.copy(*r);
            }
            EXPECT_NE(pictures[0], pictures[1]);
            EXPECT_NE(pictures[0], pictures[2]);
            EXPECT_NE(pictures[1], pictures[2]);

            // Where the button lands, its part is solid: no button floats over a hole.
            const QPoint middle = layout->center();
            if (mount == 0) {
                EXPECT_TRUE(base.contains(*layout));
                EXPECT_EQ(s.alpha(middle), 255);
            } else {
                // The layout is written as if the slide's point lay on the base's pivot. With
                // pivot 100, 100, slide point 20, 10 and a button middle of 130, 110, the button
                // lands on the slide picture at 50, 20.
                const QPoint onSlide = slidePoint + (middle - pivot);
                EXPECT_TRUE(slide.contains(onSlide));
                EXPECT_EQ(s.alpha(onSlide), 255);
                // At a length of 200 the slide's buttons are clear of the base.
                EXPECT_GE(200 + layout->left() - pivot.x(), base.width() / 2);
            }
        }
    }
}

TEST(ShippedSkins, LoadWithoutAnyMessage) {
    for (const Shipped& s : shippedSkins()) {
        SCOPED_TRACE(s.path.toStdString());
        QList<SkinProblem> problems;
        const auto skin = Skin::load(s.path, problems);
        ASSERT_TRUE(skin);
        // The text after << is evaluated only when the check fails, so first() is not called on an
        // empty list.
        EXPECT_TRUE(problems.isEmpty()) << problems.first().message().toStdString();
        // The size the loader took from the picture must agree with the one decoded here
        // independently.
        EXPECT_EQ(skin->imageWidth, s.image.width());
        EXPECT_EQ(skin->imageHeight, s.image.height());
    }
}

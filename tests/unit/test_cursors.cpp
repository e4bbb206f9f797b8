/*
 * Checks the readers for BMP, DIB, CUR and ANI data and the cursor table that shows the results.
 * Valid input comes from the matching writers or is spelled out byte by byte, so that a reader and
 * writer sharing a mistake do not go unnoticed. Much of the damaged input is a file first shown to
 * be readable, then cut short or changed in one field. The long cursor table test depends on its
 * order: each check builds on the cursor and step left by the one before.
 */
#include "AniWriter.h"
#include "formats/AniCursor.h"
#include "formats/Dib.h"
#include "platform/CursorTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Little-endian byte builder for hand-made and damaged files.
struct Le {
    QByteArray b;
    Le& u8(int v) {
        b.append(char(v));
        return *this;
    }
    // Values are split low byte first whatever the byte order of the host: u16(0x07E0) appends E0
    // 07. Each call returns the builder, so a header reads as one chain in file order.
    Le& u16(quint32 v) { return u8(int(v & 0xFF)).u8(int((v >> 8) & 0xFF)); }
    Le& u32(quint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Le& raw(const QByteArray& d) {
        b.append(d);
        return *this;
    }
};

void put32At(QByteArray& data, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) data[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Entries are stored blue, green, red. Behind a BITMAPINFOHEADER a zero byte follows each; the
// core header has three-byte entries.
QByteArray palette(const QList<QRgb>& colours, int entrySize = 4) {
    Le p;
    for (QRgb c : colours) {
        p.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
        if (entrySize == 4) p.u8(0);
    }
    return p.b;
}

// A BMP file with a BITMAPINFOHEADER; `extra` (palette or masks) goes between the header and the pixels.
QByteArray bmp(qint32 width, qint32 height, int bpp, quint32 compression, quint32 colours, const QByteArray& extra,
               const QByteArray& pixels) {
    // Three palette entries put the pixels at 14 + 40 + 12 = 66. The header values are not
    // compared with the pixels given, so a test can declare a size, depth or count that the data
    // does not bear out.
    const quint32 offset = quint32(14 + 40 + extra.size());
    Le h;
    h.raw("BM").u32(offset + quint32(pixels.size())).u32(0).u32(offset);
    // A negative height keeps its two's complement bits through the cast, which is how a BMP says
    // that its rows run top-down.
    h.u32(40).u32(quint32(width)).u32(quint32(height)).u16(1).u16(quint32(bpp)).u32(compression);
    h.u32(quint32(pixels.size())).u32(0).u32(0).u32(colours).u32(0);
    return h.raw(extra).raw(pixels).b;
}

// Colours and alpha that differ in every channel from pixel to pixel.
QImage pattern(int w, int h, bool alpha) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixel (0, 0) gets alpha 0 among others that are not zero, so a reader that turned
            // single zero alphas opaque would be caught.
            const int a = alpha ? (x * 97 + y * 31) % 256 : 255;
            img.setPixel(x, y, qRgba((x * 40 + y) % 256, (y * 50 + 7) % 256, (x * y * 13 + 200) % 256, a));
        }
    }
    return img;
}

QImage filled(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

QImage pixels(int w, int h, const QList<QRgb>& topDown) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int i = 0; i < w * h; ++i) img.setPixel(i % w, i / w, topDown[i]);
    return img;
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

TEST(Bmp, RoundTripsAt24And32Bits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool withAlpha : {false, true}) {
        SCOPED_TRACE(withAlpha ? "32 bits" : "24 bits");
        const QImage original = pattern(5, 3, true); // odd width: rows are padded
        const QByteArray file = writeBmp(original, withAlpha);
        const auto read = readBmp(file);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->format(), QImage::Format_ARGB32);
        // Without stored alpha the picture must come back opaque: the detour through RGB32 sets
        // alpha to 255 and keeps the colours.
        EXPECT_EQ(*read, withAlpha
                             ? original
                             : original.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32));

        const QString path = dir.filePath(withAlpha ? "a.bmp" : "b.bmp");
        ASSERT_TRUE(writeFile(path, file));
        EXPECT_EQ(readBmpFile(path), read);
        EXPECT_EQ(probeBmpFile(path), QSize(5, 3));
    }
}

TEST(Bmp, AllZeroAlphaMeansOpaque) {
    QImage img = pattern(3, 2, false);
    // Clears the alpha and keeps the colours. Many programs leave the fourth byte of 32-bit pixels
    // at zero, and taken literally such a picture would be invisible.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, img.pixel(x, y) & 0x00FFFFFF);
    const auto read = readBmp(writeBmp(img, true));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, pattern(3, 2, false));
}

TEST(Bmp, ReadsOnlyBmpFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("fake.bmp");
    ASSERT_TRUE(pattern(4, 4, false).save(path, "PNG"));
    EXPECT_FALSE(readBmpFile(path));
    EXPECT_FALSE(probeBmpFile(path));
    EXPECT_FALSE(readBmpFile(dir.filePath("missing.bmp")));
}

TEST(Bmp, DecodesHandBuiltVariants) {
    const QRgb red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF, black = 0xFF000000;
    const QByteArray rgb = palette({red, green, blue});
    // The 12-byte core header and two three-byte palette entries put the pixels at 14 + 12 + 6 =
    // 32. The file size field is 0, so the reader must manage without it. Indexes 1 and 0 give
    // blue, then red.
    QByteArray core = Le().raw("BM").u32(0).u32(0).u32(14 + 12 + 6).u32(12).u16(2).u16(1).u16(1).u16(8).b;
    core += palette({red, blue}, 3) + QByteArray("\x01\x00\x00\x00", 4);
    struct Case {
        const char* name;
        QByteArray data;
        QImage expected;
    };
    // Rows fill up to four bytes. Stored 02 01 00 is blue, green, red, and is the bottom row
    // unless the height is negative. Nibbles 1, 2, 0 give green, blue, red. The bits of 0xA0 0xC0
    // count from the high end, so pixels 0, 2, 8 and 9 are white. In 565 fields 0x07FF is full
    // green plus full blue. Byte 0x44 lies outside the three masks and is dropped, leaving alpha
    // 255.
    const QList<Case> cases = {
        {"8-bit palette, bottom-up", bmp(3, 2, 8, 0, 3, rgb, QByteArray("\x02\x01\x00\x00\x00\x01\x02\x00", 8)),
         pixels(3, 2, {red, green, blue, blue, green, red})},
        {"8-bit palette, top-down", bmp(3, -2, 8, 0, 3, rgb, QByteArray("\x02\x01\x00\x00\x00\x01\x02\x00", 8)),
         pixels(3, 2, {blue, green, red, red, green, blue})},
        {"4-bit, full palette", bmp(3, 1, 4, 0, 0, rgb + QByteArray(13 * 4, '\0'), QByteArray("\x12\x00\x00\x00", 4)),
         pixels(3, 1, {green, blue, red})},
        {"1-bit", bmp(10, 1, 1, 0, 2, palette({black, white}), QByteArray("\xA0\xC0\x00\x00", 4)),
         pixels(10, 1, {white, black, white, black, black, black, black, black, white, white})},
        {"16-bit 555", bmp(3, 1, 16, 0, 0, {}, QByteArray("\x00\x7C\xE0\x03\x1F\x00\x00\x00", 8)),
         pixels(3, 1, {red, green, blue})},
        {"16-bit 565 bit fields",
         bmp(2, 1, 16, 3, 0, Le().u32(0xF800).u32(0x07E0).u32(0x001F).b, QByteArray("\x00\xF8\xFF\x07", 4)),
         pixels(2, 1, {red, 0xFF00FFFF})},
        {"32-bit bit fields without alpha",
         bmp(1, 1, 32, 3, 0, Le().u32(0xFF).u32(0xFF00).u32(0xFF0000).b, QByteArray("\x11\x22\x33\x44", 4)),
         pixels(1, 1, {0xFF112233})},
        {"32-bit alpha kept", bmp(2, 1, 32, 0, 0, {}, QByteArray("\x30\x20\x10\x80\x01\x02\x03\x00", 8)),
         pixels(2, 1, {0x80102030, 0x00030201})},
        {"core header", core, pixels(2, 1, {blue, red})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto img = readBmp(c.data);
        ASSERT_TRUE(img);
        EXPECT_EQ(*img, c.expected);
    }
}

TEST(Bmp, RejectsHostileInput) {
    const QByteArray good = writeBmp(pattern(4, 2, false), false); // 24 bits, 4 wide: rows need no padding
    const QByteArray goodAlpha = writeBmp(pattern(4, 2, true), true);
    for (const QByteArray& valid : {good, goodAlpha}) {
        ASSERT_TRUE(readBmp(valid));
        // Neither file has row padding, so the last byte is pixel data and losing just that one
        // already costs part of the picture.
        for (qsizetype n = 0; n < valid.size(); ++n) ASSERT_FALSE(readBmp(valid.left(n))) << "cut at " << n;
    }

    // Two rows of 4 * 3 = 12 bytes, just enough for 4 x 2 at 24 bits, so those cases fail for
    // their header and not for lack of data.
    const QByteArray pixels(24, '\x55');
    auto patched = [&](qsizetype at, quint32 v) {
        QByteArray d = good;
        put32At(d, at, v);
        return d;
    };
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Some values aim at overflow: 100000 x 100000 pixels of 3 bytes are 30,000,000,000 bytes,
    // beyond 32 bits; INT_MIN cannot be negated as an int to get the row count; 0x7FFFFFFF palette
    // entries of 4 bytes wrap in 32 bits to 0xFFFFFFFC, or -4 when signed.
    const QList<Case> cases = {
        {"empty", {}},
        {"not BM", QByteArray(good).replace(0, 2, "BA")},
        {"truncated header", good.left(30)},
        {"truncated pixels", good.chopped(5)},
        {"100000 x 100000 in 60 bytes", bmp(100000, 100000, 24, 0, 0, {}, QByteArray(6, '\0'))},
        {"zero width", bmp(0, 2, 24, 0, 0, {}, pixels)},
        {"negative width", bmp(-4, 2, 24, 0, 0, {}, pixels)},
        {"zero height", bmp(4, 0, 24, 0, 0, {}, pixels)},
        {"height INT_MIN", bmp(4, INT_MIN, 24, 0, 0, {}, pixels)},
        {"huge palette count", bmp(2, 2, 8, 0, 0x7FFFFFFF, palette({0, 0}), QByteArray(8, '\0'))},
        {"8 bits without a palette", bmp(2, 2, 8, 0, 0, {}, QByteArray(8, '\0'))},
        {"bit depth 7", bmp(4, 2, 7, 0, 0, {}, pixels)},
        {"RLE8", bmp(4, 2, 8, 1, 2, palette({0, 0}), pixels)},
        {"bit fields at 24 bits", bmp(4, 2, 24, 3, 0, Le().u32(0xFF).u32(0xFF00).u32(0xFF0000).b, pixels)},
        {"pixel offset beyond the data", patched(10, 0xFFFFFFF0)},
        {"pixel offset inside the header", patched(10, 20)},
        {"header size huge", patched(14, 0xFFFFFFF0)},
        {"header size unknown", patched(14, 41)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readBmp(c.data));
        const QString path = dir.filePath("hostile.bmp");
        ASSERT_TRUE(writeFile(path, c.data));
        // The probe must refuse the file even when only pixels are missing, so it has to compare
        // the header with the amount of data.
        EXPECT_FALSE(probeBmpFile(path));
        // The DIB readers must survive what follows the file header too.
        (void)decodeDib(c.data.mid(14), false);
        (void)decodeDib(c.data.mid(14), true);
    }
}

TEST(Dib, IconFramesTakeTransparencyFromTheMaskUnlessAlphaIsStored) {
    const QRgb red = 0xFFFF0000, blue = 0xFF0000FF;
    // An icon's header counts colour and mask rows together, so height 2 means one row of each and
    // a 2 x 1 picture. In the mask the highest bit belongs to the left pixel, and a set bit means
    // transparent.
    auto frame = [](int bpp, const QByteArray& pal, const QByteArray& colours, quint8 maskBits) {
        Le h;
        h.u32(40).u32(2).u32(2).u16(1).u16(quint32(bpp)).u32(0).u32(0).u32(0).u32(0).u32(quint32(pal.size() / 4));
        h.u32(0).raw(pal).raw(colours).u8(maskBits).u8(0).u8(0).u8(0);
        return h.b;
    };
    struct Case {
        const char* name;
        QByteArray data;
        QList<QRgb> expected; // alpha 0 means only "transparent"
    };
    // Mask 0x40 starts with the bits 01: left pixel shown, right one transparent. In the second
    // case 0xC0 would hide both, but the stored alpha wins. In the third the alpha bytes are all
    // zero, so the mask decides again.
    const QList<Case> cases = {
        {"8-bit", frame(8, palette({red, blue}), QByteArray("\x00\x01\x00\x00", 4), 0x40), {red, 0}},
        {"32-bit with alpha",
         frame(32, {}, QByteArray("\x00\x00\xFF\x80\xFF\x00\x00\xFF", 8), 0xC0),
         {0x80FF0000, blue}},
        {"32-bit, alpha all zero", frame(32, {}, QByteArray("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8), 0x40), {red, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(probeDib(c.data, true), QSize(2, 1));
        const auto img = decodeDib(c.data, true);
        ASSERT_TRUE(img);
        ASSERT_EQ(img->size(), QSize(2, 1));
        for (int x = 0; x < 2; ++x) {
            if (qAlpha(c.expected[x]) == 0)
                EXPECT_EQ(qAlpha(img->pixel(x, 0)), 0) << x;
            else
                EXPECT_EQ(img->pixel(x, 0), c.expected[x]) << x;
        }
        EXPECT_FALSE(decodeDib(c.data.chopped(8), true)); // colour rows cut short
    }
}

TEST(Cursor, CurHotSpotComesFromTheHeaderAndIcoUsesTheCentre) {
    const QImage img = pattern(16, 24, true);
    const QByteArray cur = writeCurFile(img, {3, 20});
    const auto frame = readCursorImage(cur);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->hotSpot, QPoint(3, 20));
    EXPECT_EQ(frame->image, img);

    // A hot spot off the picture moves to the nearest pixel inside: on 16 x 24, (100, 500) becomes
    // (15, 23).
    const auto outside = readCursorImage(writeCurFile(img, {100, 500}));
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->hotSpot, QPoint(15, 23));

    QByteArray ico = cur;
    // Byte 2 is the low byte of the type: 2 for a cursor, 1 for an icon. An icon uses the hot spot
    // fields for other values, so the centre (16 / 2, 24 / 2) is expected.
    ico[2] = 1;
    const auto icon = readCursorImage(ico);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->hotSpot, QPoint(8, 12));

    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && img.save(&buffer, "PNG"));
    // A frame may be a whole PNG file in place of a DIB. It starts at 22, after the 6-byte header
    // and one 16-byte directory entry, which holds the hot spot.
    const QByteArray pngCur =
        Le().u16(0).u16(2).u16(1).u8(16).u8(24).u8(0).u8(0).u16(5).u16(6).u32(quint32(png.size())).u32(22).raw(png).b;
    const auto fromPng = readCursorImage(pngCur);
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(fromPng->image, img);
    EXPECT_EQ(fromPng->hotSpot, QPoint(5, 6));
}

TEST(Ani, ReadsFramesRatesAndSequenceAsWritten) {
    const QList<QImage> images = {pattern(8, 8, true), filled(8, 8, 0xFF102030), filled(8, 8, 0x80FFFFFF)};
    const QList<QPoint> hotSpots = {{0, 0}, {7, 1}, {4, 6}};
    struct Case {
        const char* name;
        QList<int> sequence, rates;
        int defaultRate;
        QList<int> expectedSequence, expectedMs;
    };
    // Rates count sixtieths of a second, so 6 is 100 ms and 30 is 500 ms. They belong to steps,
    // not frames: four steps take four rates although there are three frames. Without the chunks,
    // the header's rate applies to each step and the frames play in order. A zero counts as one
    // sixtieth, 1000 / 60 rounded down to 16.
    const QList<Case> cases = {
        {"rate and seq chunks", {0, 2, 1, 2}, {6, 12, 30, 3}, 10, {0, 2, 1, 2}, {100, 200, 500, 50}},
        {"header rate only", {}, {}, 12, {0, 1, 2}, {200, 200, 200}},
        {"rate of zero", {}, {0, 60, 0}, 0, {0, 1, 2}, {16, 1000, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ani = readAniCursor(writeAniFile(images, hotSpots, c.sequence, c.rates, c.defaultRate));
        ASSERT_TRUE(ani);
        ASSERT_EQ(ani->frames.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ani->frames[i].image, images[i]) << i;
            EXPECT_EQ(ani->frames[i].hotSpot, hotSpots[i]) << i;
        }
        EXPECT_EQ(ani->sequence, c.expectedSequence);
        EXPECT_EQ(ani->rateMs, c.expectedMs);
    }
}

TEST(Ani, SkipsUnknownChunks) {
    QByteArray ani = writeAniFile({filled(4, 4, 0xFF00FF00)}, {{1, 2}}, {}, {}, 5);
    // An INFO list and a chunk of odd size, both padded to even sizes.
    const QByteArray extra =
        Le().raw("LIST").u32(18).raw("INFOINAM").u32(5).raw("hello").u8(0).raw("junk").u32(3).raw("abc").u8(0).b;
    // Offset 12 follows RIFF, its size and the form type, so the reader meets these chunks first.
    // An odd chunk's size leaves out its pad byte: junk says 3 but takes 4, and moving on by 3
    // would miss the start of the next chunk.
    ani.insert(12, extra);
    // The RIFF size covers what follows its own 8 bytes, so it grows with the insertion.
    put32At(ani, 4, quint32(ani.size() - 8));
    const auto read = readAniCursor(ani);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->frames.size(), 1);
    EXPECT_EQ(read->frames[0].hotSpot, QPoint(1, 2));
}

TEST(Ani, RejectsDamagedInput) {
    const QList<QImage> two = {filled(4, 4, 0xFF0000FF), filled(4, 4, 0xFFFF0000)};
    const QByteArray good = writeAniFile(two, {{0, 0}, {1, 1}}, {1, 0}, {}, 6);
    ASSERT_TRUE(readAniCursor(good));
    for (qsizetype n = 0; n < good.size(); ++n) ASSERT_FALSE(readAniCursor(good.left(n))) << "cut at " << n;

    // anih data starts at 20: frames at 24, steps at 28.
    auto patched = [&](qsizetype at, quint32 v) {
        QByteArray d = good;
        put32At(d, at, v);
        return d;
    };
    const qsizetype list = good.indexOf("LIST");
    const qsizetype firstIcon = good.indexOf("icon");
    struct Case {
        const char* name;
        QByteArray data;
    };
    // With two frames only the indexes 0 and 1 exist, so 2 is one too far. The frame count must
    // match the icons in both directions. The right RIFF size is the length less 8, so the full
    // length claims 8 bytes too many.
    const QList<Case> cases = {
        {"seq index out of range", writeAniFile(two, {}, {0, 2}, {}, 6)},
        {"zero frames", writeAniFile({}, {}, {}, {}, 6)},
        {"frame count above the icons", patched(24, 3)},
        {"frame count below the icons", patched(24, 1)},
        {"absurd frame count", patched(24, 0xFFFFFFFF)},
        {"more steps than the seq chunk", patched(28, 3)},
        {"absurd step count", patched(28, 100000)},
        {"wrong form type", QByteArray(good).replace(8, 4, "AVI ")},
        {"not RIFF", QByteArray(good).replace(0, 4, "RIFX")},
        {"RIFF size beyond the data", patched(4, quint32(good.size()))},
        {"chunk size beyond the data", patched(list + 4, 0x7FFFFFF0)},
        {"icon size beyond its list", patched(firstIcon + 4, 0xFFFFFFFF)},
        {"anih too short", patched(16, 8)},
        {"frame not a cursor", QByteArray(good).replace(firstIcon + 8, 2, "\x01\x00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readAniCursor(c.data));
    }
}

TEST(CursorTable, LoadsWhatIsThereAndAnimatesOnlyMultiFrameCursors) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("img"));
    const QList<QImage> frames = {filled(8, 8, 0xFF0000FF), filled(8, 8, 0xFFFF0000), filled(8, 8, 0xFF00FF00)};
    const QList<QPoint> hotSpots = {{1, 1}, {2, 2}, {3, 3}};
    const QString base = dir.path() + "/";
    // Number 1 has a single frame, 7 has three at the short rate of one sixtieth of a second, and
    // 2 is broken, which must not keep the others from loading.
    ASSERT_TRUE(writeFile(base + CursorTable::fileName(1), writeAniFile({frames[0]}, {{4, 5}}, {}, {}, 10)));
    ASSERT_TRUE(writeFile(base + CursorTable::fileName(7), writeAniFile(frames, hotSpots, {2, 0, 1}, {}, 1)));
    ASSERT_TRUE(writeFile(base + CursorTable::fileName(2), "RIFF junk"));

    CursorTable table;
    table.loadAll(base);
    for (int i = 1; i <= CursorTable::Count; ++i) EXPECT_EQ(table.has(i), i == 1 || i == 7) << i;
    ASSERT_EQ(table.cursor(7)->stepCount(), 3);

    auto shown = [] { return QGuiApplication::overrideCursor(); };
    table.setAppCursor(7);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(table.animating());
    EXPECT_EQ(shown()->shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown()->hotSpot(), QPoint(3, 3)); // the first step shows frame 2

    // Let the animation move on, then set the same cursor again: it must go on, not start over.
    const QDeadlineTimer deadline(10000);
    while (table.appStep() == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const int step = table.appStep();
    ASSERT_NE(step, 0);
    // A step is a position in the sequence, not a frame: with {2, 0, 1}, step 1 shows frame 0 and
    // its hot spot (1, 1).
    EXPECT_EQ(shown()->hotSpot(), hotSpots[table.cursor(7)->sequence[step]]);
    table.setAppCursor(7);
    EXPECT_EQ(table.appStep(), step);
    EXPECT_TRUE(table.animating());
    // The pointer away over another window: the animation rests where it is, and goes on when it comes back.
    table.pauseAnimation();
    EXPECT_FALSE(table.animating());
    table.setAppCursor(7);
    EXPECT_EQ(table.appStep(), step);
    EXPECT_TRUE(table.animating());
    // Away without a leave (a drag that ended off the instrument): the next step finds it so and rests.
    bool here = false;
    table.setPointerHere([&] { return here; });
    const QDeadlineTimer rests(10000);
    while (table.animating() && !rests.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(table.animating());
    // The step is unchanged because the pointer is asked for before the animation moves on; the
    // other order would leave it one further.
    EXPECT_EQ(table.appStep(), step);
    here = true;
    table.setAppCursor(7);
    EXPECT_TRUE(table.animating());
    // The callback refers to a variable declared after the table and so destroyed before it; it
    // must not stay installed.
    table.setPointerHere({});

    table.setAppCursor(1);
    EXPECT_FALSE(table.animating());
    EXPECT_EQ(shown()->hotSpot(), QPoint(4, 5));
    table.setAppCursor(CursorTable::Hourglass);
    EXPECT_EQ(shown()->shape(), Qt::WaitCursor);
    table.setAppCursor(2); // failed to load
    EXPECT_EQ(shown()->shape(), Qt::ArrowCursor);
    table.setAppCursor(CursorTable::Arrow);
    EXPECT_EQ(shown()->shape(), Qt::ArrowCursor);
    EXPECT_EQ(table.appCursor(), CursorTable::Arrow);

    // However often the cursor changed, one release takes it all away.
    table.release();
    // Qt keeps override cursors on a stack, and removing one brings back the one below. Null means
    // that none of the changes above left an entry behind.
    EXPECT_FALSE(shown());
    EXPECT_FALSE(table.animating());
}

TEST(CursorTable, GeneratedCursorsAreAllThereAndUsable) {
    // Listed in table order: numbers start at 1, so cursor i has name i - 1. The loop runs to
    // Count, so a new cursor needs its name added here.
    const QStringList names = {"hand",        "grab",       "pointer",  "down",     "handExtend",   "grabExtend",
                               "handRotate",  "grabRotate", "handMove", "grabMove", "handRelative", "grabRelative",
                               "pointerPlus", "downPlus",   "handLink", "grabLink"};
    EXPECT_TRUE(CursorTable::fileName(0).isEmpty());
    EXPECT_TRUE(CursorTable::fileName(CursorTable::Count + 1).isEmpty());
    int animated = 0;
    for (int i = 1; i <= CursorTable::Count; ++i) {
        ASSERT_EQ(CursorTable::fileName(i), "img/" + names[i - 1] + ".ani");
        const QString path = QStringLiteral(TARVEL_APP_DIR "/") + CursorTable::fileName(i);
        SCOPED_TRACE(path.toStdString());
        const auto ani = readAniCursorFile(path);
        ASSERT_TRUE(ani);
        animated += ani->frames.size() > 1;
        for (const CursorFrame& f : ani->frames) {
            EXPECT_EQ(f.image.size(), QSize(32, 32));
            EXPECT_TRUE(f.image.rect().contains(f.hotSpot));
            bool visible = false;
            for (int y = 0; y < 32 && !visible; ++y)
                for (int x = 0; x < 32 && !visible; ++x) visible = qAlpha(f.image.pixel(x, y)) != 0;
            EXPECT_TRUE(visible);
        }
    }
    // Single frames throughout would pass each check in the loop, so animation is asked for
    // separately.
    EXPECT_GE(animated, 2);
}

/*
 * Feeds BMP and PNG bytes to the readers and probes, both from memory and from files in a scratch
 * folder, and holds them to each other: a probe reports a size where reading works, and refuses
 * what it can tell is bad without decoding. Pictures come from a model that can be written plain
 * or run-length coded, from streams and headers written by hand, and from Qt's own PNG writer.
 * Damaged headers are made by patching bytes of a good file. A DIB here is a BMP file without its
 * first 14 bytes, hence the calls with mid(14).
 */
#include "PaletteBmp.h"
#include "Scratch.h"
#include "formats/Dib.h"
#include "formats/Picture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <array>
#include <random>

#include <sys/stat.h>

namespace {

// Rows of one kind after another, as long as they are given; the last one fills the row.
struct Segment {
    enum Kind { Run, Zeros, Ramp, Alternate } kind;
    int length;
    // The colour of a run, the starting offset of a ramp, or the first colour of an alternating
    // pair; Zeros ignores it.
    int index = 1;
    int other = 2;
};

// A picture with every case of the coding, bottom row first: a run longer than one count holds, odd literal
// runs, index-0 gaps to jump over (right, and up from the end of one row into the next), a blank row, literal
// runs longer than one count holds, and blank rows at the top that an early end of picture leaves out.
PaletteBmp sample(int bpp, int width = 301) {
    const int colours = bpp == 8 ? 256 : 16;
    PaletteBmp p;
    p.width = width;
    p.bpp = bpp;
    // 37 is odd, so i * 37 modulo 256 differs for every index and each colour has a red value of
    // its own. A wrongly decoded index therefore shows as a wrong pixel.
    for (int i = 0; i < colours; ++i) p.palette << qRgb((i * 37 + 11) % 256, (i * 91) % 256, (i * 53 + 200) % 256);
    const QList<QList<Segment>> rows = {
        {{Segment::Run, 260, 5}, {Segment::Ramp, 3, 7}, {Segment::Zeros, width}},
        {{Segment::Zeros, 270}, {Segment::Alternate, 9, 1, 2}, {Segment::Ramp, 5, 3}, {Segment::Run, width, 3}},
        {{Segment::Ramp, 4, 9},
         {Segment::Zeros, 40},
         {Segment::Run, 2, 9},
         {Segment::Zeros, 1},
         {Segment::Ramp, width, 2}},
        {{Segment::Zeros, width}},
        {{Segment::Ramp, width, 1}},
        {{Segment::Zeros, width}},
        {{Segment::Zeros, width}},
    };
    p.height = int(rows.size());
    p.indexes.assign(size_t(p.width) * size_t(p.height), 0);
    for (int row = 0; row < p.height; ++row) {
        // The rows above are listed bottom first while indexes holds the top row first: of seven
        // rows, row 0 lands at y = 6.
        const int y = p.height - 1 - row;
        int x = 0;
        for (const Segment& s : rows[row]) {
            for (int k = 0; k < s.length && x < width; ++k, ++x) {
                int v = 0;
                if (s.kind == Segment::Run) v = s.index;
                // A ramp skips index 0 and its neighbours always differ, so it can be mistaken for
                // neither a gap nor a run. With 16 colours the values go through 1 to 15 and start
                // over.
                if (s.kind == Segment::Ramp) v = 1 + (s.index + k) % (colours - 1);
                if (s.kind == Segment::Alternate) v = k % 2 ? s.other : s.index;
                p.indexes[size_t(y) * size_t(width) + size_t(x)] = uchar(v);
            }
        }
    }
    return p;
}

// A 3 x 2 (or given) palette file around a hand-written stream.
QByteArray handMade(int bpp, const QByteArray& stream, int width = 3, int height = 2) {
    PaletteBmp p;
    p.width = width;
    p.height = height;
    p.bpp = bpp;
    // In index order these are Back, R, G and B, so a stream byte of 1 is a red pixel.
    p.palette = {0xFF101010, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    return p.file(bpp == 8 ? 1 : 2, stream);
}

QImage rows(int width, const QList<QRgb>& topDown) {
    QImage img(width, int(topDown.size()) / width, QImage::Format_ARGB32);
    for (int i = 0; i < topDown.size(); ++i) img.setPixel(i % width, i / width, topDown[i]);
    return img;
}

// What the file reader and the probe say of the same bytes on disk.
struct OnDisk {
    bool read;
    bool probed;
};
OnDisk onDisk(const Scratch& s, const QByteArray& data) {
    const QString path = s.write("picture.bmp", data);
    return {bool(readBmpFile(path)), bool(probeBmpFile(path))};
}

constexpr QRgb Back = 0xFF101010, R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;

} // namespace

TEST(Rle, DecodesAsTheSamePictureWrittenUncompressed) {
    Scratch s;
    for (int bpp : {8, 4}) {
        // An odd and an even width: at four bits a row of 301 pixels ends in a half-used byte, one
        // of 300 does not.
        for (int width : {301, 300}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << width << " wide");
            const PaletteBmp p = sample(bpp, width);
            const QByteArray stream = p.stream();
            // The stream uses what it is meant to: jumps right and up, ends of line and an early end.
            EXPECT_TRUE(stream.contains(QByteArray("\0\2\0\1", 4)));
            EXPECT_TRUE(stream.contains(QByteArray("\0\0", 2)));
            EXPECT_TRUE(stream.endsWith(QByteArray("\0\1", 2)));
            const auto plain = readBmp(p.uncompressed());
            const auto coded = readBmp(p.runLength());
            ASSERT_TRUE(plain);
            ASSERT_TRUE(coded);
            // The uncompressed reading is held to the model first; only then does it serve as the
            // measure for the coded one.
            EXPECT_EQ(*plain, p.image());
            EXPECT_EQ(*coded, *plain);
            EXPECT_EQ(readBmpFile(s.write("rle.bmp", p.runLength())), coded);
            EXPECT_EQ(probeBmpFile(s.path("rle.bmp")), QSize(width, p.height));
        }
    }
}

TEST(Rle, EscapesRunsAndPaddingByHand) {
    struct Case {
        const char* name;
        QByteArray file;
        QImage expected;
    };
    // A stream starts at the bottom row, while the expected pixels are listed from the top. In the
    // first case 3 1 puts three red pixels below, 0 0 ends the line, and 3 2 puts three green ones
    // above. In the first jump case 0 2 1 1 moves one right and one up, so the two blue pixels end
    // the top row. At four bits 3 0x12 alternates the nibbles: 1, 2, 1.
    const QList<Case> cases = {
        {"runs, end of line, end of picture", handMade(8, QByteArray("\3\1\0\0\3\2\0\1", 8)),
         rows(3, {G, G, G, R, R, R})},
        {"odd literal with its padding", handMade(8, QByteArray("\0\3\1\2\3\0\0\0\3\1\0\1", 12)),
         rows(3, {R, R, R, R, G, B})},
        {"jump right and up; what it passes keeps colour 0", handMade(8, QByteArray("\0\2\1\1\2\3\0\1", 8)),
         rows(3, {Back, B, B, Back, Back, Back})},
        {"jump to the end of a row, then end of line", handMade(8, QByteArray("\0\2\3\0\0\0\1\2\0\1", 10)),
         rows(3, {G, Back, Back, Back, Back, Back})},
        {"runs into the row's padding, as ImageMagick writes them", handMade(8, QByteArray("\4\1\0\0\4\2\0\1", 8)),
         rows(3, {G, G, G, R, R, R})},
        {"end of line after the last row", handMade(8, QByteArray("\3\1\0\0\3\2\0\0\0\1", 10)),
         rows(3, {G, G, G, R, R, R})},
        {"no end of picture after the last pixel", handMade(8, QByteArray("\3\1\0\0\3\2", 6)),
         rows(3, {G, G, G, R, R, R})},
        {"early end of picture", handMade(8, QByteArray("\2\3\0\1", 4)), rows(3, {Back, Back, Back, B, B, Back})},
        {"four bits: a run alternates its two indexes", handMade(4, QByteArray("\3\x12\0\0\3\x33\0\1", 8)),
         rows(3, {B, B, B, R, G, R})},
        {"four bits: odd literal, three bytes and a pad",
         handMade(4, QByteArray("\0\5\x12\x31\x20\0\0\0\0\1", 10), 5, 1), rows(5, {R, G, B, R, G})},
        {"four bits: literal of four in two bytes", handMade(4, QByteArray("\0\4\x32\x10\0\1", 6), 4, 1),
         rows(4, {B, G, R, Back})},
    };
    Scratch s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto img = readBmp(c.file);
        ASSERT_TRUE(img);
        EXPECT_EQ(*img, c.expected);
        EXPECT_EQ(probeBmpFile(s.write("hand.bmp", c.file)), c.expected.size());
    }
}

TEST(Rle, HostileStreamsFailWholeAndProbesAgree) {
    QByteArray huge = handMade(8, QByteArray("\0\1", 2));
    // Width is stored at byte 18 and height at byte 22, low byte first: 100000 is 0x186A0 and
    // becomes A0 86 01 00. The stream stays two bytes long.
    for (int i = 0; i < 4; ++i) huge[18 + i] = huge[22 + i] = char((100000 >> (8 * i)) & 0xFF);
    QByteArray large = huge;
    for (int i = 0; i < 4; ++i) large[18 + i] = large[22 + i] = char((30000 >> (8 * i)) & 0xFF);
    QByteArray topDown = handMade(8, QByteArray("\3\1\0\0\3\2\0\1", 8));
    topDown[22] = char(0xFE); // height -2
    for (int i = 23; i < 26; ++i) topDown[i] = char(0xFF);
    QByteArray rle8At4Bits = handMade(4, QByteArray("\3\1\0\1", 4));
    // Byte 30 holds the compression; 1 is RLE8, which does not fit the four bits per pixel
    // declared.
    rle8At4Bits[30] = 1;
    struct Case {
        const char* name;
        QByteArray file;
    };
    // A three-pixel row is padded to four bytes. At eight bits a run of 4 still ends in the
    // padding and is accepted, but 5 is not; at four bits those bytes hold 8 pixels, so a run of 9
    // goes past them. Jumps are summed: one row up is allowed, but a second such jump leaves the
    // two-row picture.
    const QList<Case> cases = {
        {"run past the row and its padding", handMade(8, QByteArray("\5\1\0\1", 4))},
        {"run after a run fills the row", handMade(8, QByteArray("\3\1\2\1\0\1", 6))},
        {"four-bit run past the row", handMade(4, QByteArray("\x09\x12\0\1", 4))},
        {"literal past the row", handMade(8, QByteArray("\0\5\1\2\3\1\2\0\0\1", 10))},
        {"jump past the right edge", handMade(8, QByteArray("\0\2\5\0\0\1", 6))},
        {"jump past the top", handMade(8, QByteArray("\0\2\0\2\0\1", 6))},
        {"jumps that add up past the top", handMade(8, QByteArray("\0\2\0\1\0\2\0\1\0\1", 10))},
        {"run above the top row", handMade(8, QByteArray("\3\1\0\0\3\2\0\0\1\1\0\1", 12))},
        {"truncated literal", handMade(8, QByteArray("\0\3\1\2", 4))},
        {"truncated four-bit literal", handMade(4, QByteArray("\0\5\x12\x34", 4), 5, 1)},
        {"truncated jump", handMade(8, QByteArray("\0\2\1", 3))},
        {"stream ends before the picture does", handMade(8, QByteArray("\3\1\0\0", 4))},
        {"stream ends inside the last row", handMade(8, QByteArray("\3\1\0\0\2\2", 6))},
        {"no stream at all", handMade(8, QByteArray())},
        {"100000 x 100000 declared in a small file", huge},
        {"30000 x 30000 declared in a small file", large},
        {"stored top-down", topDown},
        {"RLE8 at four bits", rle8At4Bits},
    };
    Scratch s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readBmp(c.file));
        const OnDisk d = onDisk(s, c.file);
        EXPECT_FALSE(d.read);
        EXPECT_FALSE(d.probed);
        EXPECT_FALSE(decodeDib(c.file.mid(14), false));
        EXPECT_FALSE(probeDib(c.file.mid(14), false));
        EXPECT_FALSE(decodeDib(c.file.mid(14), true)); // no icon frame is run-length coded
    }
}

TEST(Rle, EveryCutAndDamagedByteDecodesOnlyWhereTheProbeSaysSo) {
    for (int bpp : {8, 4}) {
        SCOPED_TRACE(bpp);
        const PaletteBmp p = sample(bpp, 40);
        const QByteArray dib = p.runLength().mid(14);
        // The stream comes last, so its start follows from the two sizes. Only bytes from here on
        // are damaged, which keeps the header and palette good.
        const qsizetype streamStart = dib.size() - p.stream().size();
        for (qsizetype n = 0; n < dib.size(); ++n) {
            const QByteArray cut = dib.left(n);
            const auto img = decodeDib(cut, false);
            ASSERT_EQ(bool(img), bool(probeDib(cut, false))) << "cut at " << n;
            // The top rows are blank, so even the end of picture cannot go.
            ASSERT_FALSE(img) << "cut at " << n;
        }
        std::mt19937 random(7);
        for (int i = 0; i < 3000; ++i) {
            QByteArray damaged = dib;
            const auto at = qsizetype(streamStart + random() % quint32(dib.size() - streamStart));
            damaged[at] = char(random() % 256);
            const auto img = decodeDib(damaged, false);
            // Some damaged bytes still decode, for instance a changed colour index, so only
            // agreement between reader and probe is asked for. That takes a probe that walks the
            // stream and does not stop at the header.
            ASSERT_EQ(bool(img), bool(probeDib(damaged, false))) << "byte " << at;
            if (img) {
                EXPECT_EQ(img->size(), QSize(p.width, p.height));
            }
        }
    }
}

namespace {

// A PNG signature and header chunk declaring the given size; nothing decodable follows.
QByteArray pngHead(quint32 width, quint32 height, int depth = 8) {
    auto be = [](quint32 v) {
        QByteArray b;
        for (int i = 3; i >= 0; --i) b += char((v >> (8 * i)) & 0xFF);
        return b;
    };
    // 13 is the length of the header data: two sizes of 4 bytes, the depth, colour type 6 (RGBA)
    // and three zero bytes. The last four bytes sit where the chunk's checksum belongs; the probe
    // accepts such a head at 8192 x 8192, so it goes by the fields alone.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be(13) + "IHDR" + be(width) + be(height) + char(depth) +
           QByteArray("\6\0\0\0", 4) + be(0);
}

QByteArray pngOf(const QImage& img) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

} // namespace

TEST(Picture, PngsAndBmpsAreKnownByTheirContentAndKeepTheirAlpha) {
    Scratch s;
    QImage soft(7, 5, QImage::Format_ARGB32);
    // Alpha takes many values, and the first pixel is fully transparent with blue at 200. A reader
    // that passes through premultiplied colours would lose that blue and fail the comparison.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) soft.setPixel(x, y, qRgba(x * 30, y * 50, 200, (x * 40 + y * 7) % 256));
    QImage palette = soft.convertToFormat(QImage::Format_Indexed8);
    // The detour through RGB32 sets every alpha to 255, which is what a file without alpha has to
    // read as.
    const QImage opaque = soft.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        QImage expected;
    };
    const QList<Case> cases = {
        {"PNG with alpha", "a.png", pngOf(soft), soft},
        {"PNG named .bmp", "b.bmp", pngOf(soft), soft},
        {"palette PNG", "c.png", pngOf(palette), palette.convertToFormat(QImage::Format_ARGB32)},
        {"PNG without alpha", "d.png", pngOf(opaque.convertToFormat(QImage::Format_RGB888)), opaque},
        {"16-bit PNG", "e.png", pngOf(soft.convertToFormat(QImage::Format_RGBA64)), soft},
        {"BMP named .png", "f.png", writeBmp(soft, true), soft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = s.write(c.file, c.bytes);
        const auto info = probePictureFile(path);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->size, c.expected.size());
        const auto img = readPictureFile(path);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->format(), QImage::Format_ARGB32);
        EXPECT_EQ(*img, c.expected);
    }
}

TEST(Picture, PngHeadersAreCheckedBeforeDecoding) {
    Scratch s;
    const QByteArray good = pngOf(QImage(3, 2, QImage::Format_ARGB32));
    QByteArray badCrc = good;
    // The closing chunk takes the last 12 bytes and the data chunk's checksum the 4 before, so
    // this byte lies in the compressed data. XOR with a nonzero value always changes it.
    badCrc[badCrc.size() - 20] = char(badCrc[badCrc.size() - 20] ^ 0x55);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool probes; // what the header alone can tell
    };
    // The limit is one of memory, not only of sides: 8192 x 8192 at 4 bytes a pixel is 256 MiB and
    // passes the probe, at 8 bytes it is 512 MiB and does not. A cut at 20 bytes ends after the
    // signature (8), the chunk's length and name (8) and the width (4), before the height. Good
    // headers with bad or absent picture data pass the probe and fail only in reading.
    const QList<Case> cases = {
        {"100000 x 100000 declared in a small file", pngHead(100000, 100000), false},
        {"30000 x 30000 declared", pngHead(30000, 30000), false},
        {"4 G x 1 declared", pngHead(0xFFFFFFFF, 1), false},
        {"zero width", pngHead(0, 5), false},
        {"8192 x 8192 at sixteen bits", pngHead(8192, 8192, 16), false},
        {"header without pictures", pngHead(8192, 8192), true},
        {"damaged picture data", badCrc, true},
        {"cut in the header", good.left(20), false},
        {"the signature alone", good.left(8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(probePng(c.bytes)), c.probes);
        EXPECT_FALSE(readPng(c.bytes));
        const QString path = s.write("hostile.png", c.bytes);
        EXPECT_EQ(bool(probePictureFile(path)), c.probes);
        EXPECT_FALSE(readPictureFile(path));
    }
}

TEST(Picture, OnlyRegularFilesAreRead) {
    Scratch s;
    const QByteArray png = pngOf(QImage(3, 2, QImage::Format_ARGB32));
    s.write("real.png", png);
    QDir().mkpath(s.path("folder.png"));
    // Asserted, because without the FIFO the checks below would pass just for a missing file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(s.path("fifo.png")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(s.path("real.png"), s.path("link.png")));
    // A FIFO nobody writes to: reading it would wait for ever.
    for (const char* name : {"folder.png", "fifo.png", "missing.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(probePictureFile(s.path(name)));
        EXPECT_FALSE(readPictureFile(s.path(name)));
        EXPECT_FALSE(probeBmpFile(s.path(name)));
        EXPECT_FALSE(readBmpFile(s.path(name)));
    }
    const auto linked = probePictureFile(s.path("link.png"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->size, QSize(3, 2));
}

namespace {

QByteArray le16(quint32 v) {
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}
QByteArray le32(quint32 v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// How a writer lays out the bit masks of a 16-bit picture.
struct MaskLayout {
    quint32 headerSize;  // 40, 56 (BITMAPV3INFOHEADER), 108 (V4) or 124 (V5)
    quint32 compression; // 3 BI_BITFIELDS, 6 BI_ALPHABITFIELDS
};

// A one-row 16-bit BMP: masks R, G, B, A in the header, or after a 40-byte one (three for BI_BITFIELDS, four for
// BI_ALPHABITFIELDS).
QByteArray sixteenBitBmp(MaskLayout layout, const std::array<quint32, 4>& masks, const QList<quint32>& pixels) {
    QByteArray info = le32(layout.headerSize) + le32(quint32(pixels.size())) + le32(1) + le16(1) + le16(16) +
                      le32(layout.compression) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
    QByteArray after;
    // Headers of 56 bytes and more have room for four masks inside. After a 40-byte header only
    // compression 6 brings the alpha mask; otherwise three follow and alpha is left out.
    const int count = layout.headerSize >= 56 || layout.compression == 6 ? 4 : 3;
    for (int i = 0; i < count; ++i) (layout.headerSize == 40 ? after : info) += le32(masks[size_t(i)]);
    // Fills the header up to its declared size: 40 bytes plus four masks are 56, so V5 gets 68
    // zero bytes, V4 gets 52 and V3 none.
    info += QByteArray(int(layout.headerSize) - int(info.size()), '\0'); // colour space fields
    QByteArray row;
    for (quint32 p : pixels) row += le16(p);
    while (row.size() % 4) row += '\0';
    // Pixels begin after the file header, the info header and any masks outside it: 14 + 40 + 12 =
    // 66 for the plain layout.
    const quint32 offset = quint32(14 + info.size() + after.size());
    return "BM" + le32(offset + quint32(row.size())) + le32(0) + le32(offset) + info + after + row;
}

} // namespace

TEST(Dib, SixteenBitPicturesKeepTheirAlphaMask) {
    constexpr MaskLayout V5{124, 3}, V4{108, 3}, Gimp{56, 3}, AlphaBitfields{40, 6}, Plain{40, 3};
    constexpr std::array<quint32, 4> A1R5G5B5{0x7C00, 0x03E0, 0x001F, 0x8000};
    struct Case {
        const char* name;
        MaskLayout layout;
        std::array<quint32, 4> masks;
        QList<quint32> pixels;
        QList<QRgb> expected;
    };
    // 0xFC00 has the alpha bit and all five red bits, so it reads as opaque red; 0x7C00 lacks the
    // alpha bit and becomes transparent but keeps its red. Four-bit alpha widens by 17, so 8 gives
    // 136. With three masks the same 0x7C00 is opaque, since no alpha mask was stored.
    const QList<Case> cases = {
        {"ARGB1555 in a V5 header", V5, A1R5G5B5, {0xFC00, 0x7C00}, {0xFFFF0000, 0x00FF0000}},
        {"ARGB1555 as GIMP writes it (V3 header)", Gimp, A1R5G5B5, {0x83E0, 0x001F}, {0xFF00FF00, 0x000000FF}},
        {"ARGB1555 as BI_ALPHABITFIELDS", AlphaBitfields, A1R5G5B5, {0xFC00, 0x7C00}, {0xFFFF0000, 0x00FF0000}},
        {"ARGB4444 in a V4 header",
         V4,
         {0x0F00, 0x00F0, 0x000F, 0xF000},
         {0xFF00, 0x80F0},
         {0xFFFF0000, qRgba(0, 255, 0, 136)}},
        {"RGB565 with no alpha mask", V5, {0xF800, 0x07E0, 0x001F, 0}, {0xF800, 0x07E0}, {0xFFFF0000, 0xFF00FF00}},
        {"three masks after a 40-byte header", Plain, A1R5G5B5, {0x7C00, 0x03E0}, {0xFFFF0000, 0xFF00FF00}},
        // Writers that declare an alpha mask and leave it at zero everywhere mean an opaque picture.
        {"ARGB1555 whose alpha is all zero", V5, A1R5G5B5, {0x7C00, 0x001F}, {0xFFFF0000, 0xFF0000FF}},
    };
    Scratch s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = sixteenBitBmp(c.layout, c.masks, c.pixels);
        const QImage expected = rows(int(c.expected.size()), c.expected);
        EXPECT_EQ(readBmp(file), expected);
        EXPECT_EQ(decodeDib(file.mid(14), false), expected);
        EXPECT_EQ(readPictureFile(s.write("sixteen.bmp", file)), expected);
    }
}

TEST(Picture, WhatReadingTakesIsKnownFromTheHeadersAndBoundsTheRead) {
    Scratch s;
    QImage soft(33, 7, QImage::Format_ARGB32);
    for (int y = 0; y < soft.height(); ++y)
        for (int x = 0; x < soft.width(); ++x) soft.setPixel(x, y, qRgba(x * 7, y * 30, 90, (x * 11) % 256));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"PNG with alpha", pngOf(soft)},
        {"PNG without alpha", pngOf(soft.convertToFormat(QImage::Format_RGB888))},
        {"palette PNG", pngOf(soft.convertToFormat(QImage::Format_Indexed8))},
        {"grey PNG", pngOf(soft.convertToFormat(QImage::Format_Grayscale8))},
        {"16-bit PNG", pngOf(soft.convertToFormat(QImage::Format_RGBA64))},
        {"24-bit BMP", writeBmp(soft, false)},
        {"32-bit BMP", writeBmp(soft, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = s.write("cost.pic", c.bytes);
        const auto info = probePictureFile(path);
        ASSERT_TRUE(info);
        // At least what Qt's own decoder holds at once, with the file and the ARGB32 picture that is kept.
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        // Qt decodes the same bytes on its own here, so the estimate is held to the size of a real
        // decoded picture and not to itself.
        const QImage decoded = QImageReader(&buffer).read();
        const qint64 argb32 = qint64(soft.width()) * soft.height() * 4;
        // A picture decoded at 32 bits is counted once; others need the ARGB32 copy as well. For
        // the grey PNG that is 36 * 7 = 252 bytes decoded, as lines are padded to 4 bytes, plus 33
        // * 7 * 4 = 924.
        const qint64 held = c.bytes.size() + decoded.sizeInBytes() + (decoded.depth() == 32 ? 0 : argb32);
        EXPECT_GE(info->readingBytes, held);
        EXPECT_GE(info->readingBytes, c.bytes.size() + argb32);
        // The estimate is the exact threshold: a limit equal to it lets the read through, one byte
        // less refuses it.
        EXPECT_TRUE(readPictureFile(path, info->readingBytes));
        EXPECT_FALSE(readPictureFile(path, info->readingBytes - 1));
    }
    // Sixteen bits a channel take twice the memory of eight before they are made ARGB32.
    const auto eight = probePictureFile(s.write("8.png", pngOf(soft)));
    const auto sixteen = probePictureFile(s.write("16.png", pngOf(soft.convertToFormat(QImage::Format_RGBA64))));
    ASSERT_TRUE(eight && sixteen);
    // RGBA64 takes 8 bytes a pixel, here 8 * 33 * 7 = 1848, on top of everything the 8-bit file
    // needs.
    EXPECT_GE(sixteen->readingBytes, 8 * soft.width() * soft.height() + eight->readingBytes);
}

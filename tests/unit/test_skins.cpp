/*
 * Tests skins from the single rectangle up to the catalogue of skin folders, on files written into
 * a Scratch folder. The skins are built from small texts by writeSkin, and their pictures by bmp,
 * PaletteBmp or the PNG writer further down, which makes huge pictures as small files. Skin::load
 * reports by two ways at once: it returns a skin or nothing, and adds SkinProblem entries to the
 * list it is given. SkinCatalog keeps such entries until takeProblems() fetches them, so tests of
 * it take them after each step. The final test goes on to render the read-out through
 * InstrumentScene.
 */
#include "PaletteBmp.h"
#include "Scratch.h"
#include "core/InstrumentState.h"
#include "formats/Dib.h"
#include "render/InstrumentScene.h"
#include "skin/Skin.h"
#include "skin/SkinCatalog.h"
#include "skin/SkinElement.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <sys/stat.h>

namespace {

// One opaque colour throughout: the tests that use it care about the size or about the file being
// readable.
QByteArray bmp(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(0xff336699);
    return writeBmp(img, false);
}

// A skin folder: an INI with the given text and, unless told otherwise, a 300 x 200 image beside it.
QString writeSkin(const Scratch& s, const QString& folder, const QByteArray& ini, const QString& image = "skin.bmp",
                  const QByteArray& imageBytes = bmp(300, 200)) {
    // An empty image name writes no picture, which is how tests make a skin whose image is
    // missing.
    if (!image.isEmpty()) s.write(folder + "/" + image, imageBytes);
    return s.write(folder + "/skin.ini", ini);
}

// The least that loads without a problem. It ends inside [Horizontal], so a test can append keys
// of that section directly, and a section name appended after it may repeat one given here.
const QByteArray Silent = "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=skin.bmp\r\n";

} // namespace

TEST(SkinElement, SlotsFallBackDownOverNormalLayout) {
    SkinElement r;
    // Neither Down nor Over is given, so the search passes both and ends at Normal.
    r.rect(Slot::Normal) = {10, 10, 20, 20};
    EXPECT_EQ(r.slot(Slot::Down), (Rect{10, 10, 20, 20}));
    SkinElement onlyLayout;
    onlyLayout.rect(Slot::Layout) = {1, 2, 3, 4};
    EXPECT_EQ(onlyLayout.slot(Slot::Over), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(onlyLayout.slot(Slot::Down), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(SkinElement().slot(Slot::Layout), Rect{}); // returned even when all zero
    // What counts as given is any value other than four zeros, not a rectangle with an area. The
    // empty 5, 5, 5, 5 therefore wins over the filled Over slot.
    SkinElement emptyButGiven;
    emptyButGiven.rect(Slot::Down) = {5, 5, 5, 5};
    emptyButGiven.rect(Slot::Over) = {9, 9, 19, 19};
    EXPECT_EQ(emptyButGiven.slot(Slot::Down), (Rect{5, 5, 5, 5}));
}

TEST(SkinElement, ReadSlotMountsOnlyFromTheLayoutSlotByExactText) {
    struct Case {
        const char* text;
        Mount mount;
    } cases[] = {{"1,2,3,4,1", Mount::SlideA}, {"1,2,3,4,2", Mount::SlideB}, {"1,2,3,4,0", Mount::Base},
                 {"1,2,3,4,7", Mount::Base},   {"1,2,3,4", Mount::Base},     {"1,2,3,4,01", Mount::Base},
                 {"1,2,3,4,1.0", Mount::Base}, {"1 2 3 4 1", Mount::SlideA}, {" 1 , 2 ,3, 4 , 2 ", Mount::SlideB}};
    for (const Case& c : cases) {
        SkinElement r;
        r.readSlot(Slot::Layout, c.text, 300, 200);
        EXPECT_EQ(r.mount, c.mount) << c.text;
        // The text holds a width and height but Rect holds right and bottom, so 1, 2, 3, 4 becomes
        // 1, 2, 1 + 3, 2 + 4.
        EXPECT_EQ(r.rect(Slot::Layout), (Rect{1, 2, 4, 6})) << c.text;
    }
    SkinElement r;
    // The mount comes from the Layout line. The fifth item of the Normal line read next is
    // ignored, so the button stays on slide B.
    r.readSlot(Slot::Layout, "0,0,1,1,2", 300, 200);
    r.readSlot(Slot::Normal, "0,0,1,1,1", 300, 200);
    EXPECT_EQ(r.mount, Mount::SlideB);
    r.readSlot(Slot::Normal, "0, 0, 50, 50", 30, 40); // the rectangle clamps to the image
    EXPECT_EQ(r.rect(Slot::Normal), (Rect{0, 0, 30, 40}));
}

TEST(SkinElement, TextToRectClampsFromAboveOnlyAndFallsBackPerItem) {
    struct Case {
        const char* text;
        Rect rect;
    } cases[] = {
        {"10, 20, 5000, 30", {10, 20, 300, 50}},
        {"10, 20", {10, 20, 10, 20}},
        {"-5, 0, 10, 10", {-5, 0, 5, 10}},
        {"400, 300, 5, 5", {300, 200, 300, 200}},
        {"abc, 5, 6, 7", {0, 5, 0, 12}},
        {"3, 4, x, 2", {3, 4, 3, 6}},
        {"", {0, 0, 0, 0}},
        {"$10, 0x10, 1, 1", {16, 16, 17, 17}},
        {"2147483647, 2147483647, 2147483647, 2147483647", {300, 200, 300, 200}},
        {"-2147483648, -2147483648, -2147483648, -2147483648", {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}},
        {"99999999999, 1, 1, 1", {0, 1, 0, 2}},
    };
    // Right is left plus width, cut at the image: 10 + 5000 becomes 300. Negative edges stay. A
    // bad width counts as 0, but a bad left gives 0 for the right edge too, so "abc, 5, 6, 7" ends
    // at 0 and not at 6. A number too large for 32 bits is a bad item, and sums beyond the range
    // stop at its end instead of wrapping round.
    for (const Case& c : cases) EXPECT_EQ(SkinElement::textToRect(splitSkinItems(c.text), 300, 200), c.rect) << c.text;
}

TEST(Skin, MinimalSkinLoadsSilentlyWithWholeImageDefaults) {
    Scratch s;
    QList<SkinProblem> problems;
    // Dereferenced directly, as the text is one that must load. Tests of refusals keep the
    // optional instead.
    Skin skin = *Skin::load(writeSkin(s, "min", Silent), problems);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(skin.name, "unnamed");
    EXPECT_EQ(skin.author, "unknown");
    EXPECT_EQ(skin.imageWidth, 300);
    EXPECT_EQ(skin.imageHeight, 200);
    EXPECT_EQ(skin.image, s.folder() + "min/skin.bmp");
    // A rectangle whose key is absent covers the whole 300 x 200 picture. A key that is present
    // but unreadable does not get this default.
    EXPECT_EQ(skin.baseRect, (Rect{0, 0, 300, 200}));
    EXPECT_EQ(skin.slideRect, (Rect{0, 0, 300, 200}));
    EXPECT_EQ(skin.baseCenter, QPoint());
    EXPECT_EQ(skin.slideCenter, QPoint());
    EXPECT_EQ(skin.fontFace, "Arial");
    EXPECT_EQ(skin.fontSize, 12);
    // Without a colour of their own the buttons take over the general bleed colour.
    EXPECT_EQ(skin.buttonBleedColor, skin.bleedColor);
    EXPECT_EQ(skin.transColor, 0x00ff00ffu);
    // A button or read-out without a key keeps four zeros in its slots, which marks it as not
    // placed.
    EXPECT_TRUE(skin.sizeRect.slot(Slot::Layout).isAllZero());
    for (ButtonId b : allButtons()) {
        EXPECT_TRUE(skin.button(b).slot(Slot::Down).isAllZero());
        EXPECT_TRUE(skin.button(b).onBase());
    }
}

TEST(Skin, ReadsEveryKindOfValue) {
    Scratch s;
    QList<SkinProblem> problems;
    Skin skin =
        *Skin::load(writeSkin(s, "full",
                              "[general]\r\nname=Blue\r\nTarvelVersion=1\r\nVersion=3\r\n"
                              "[MAIN]\r\nTransColor=00FF00\r\nBleedColor=102030\r\nButtonBleedColor=405060\r\n"
                              "SlideAColors=ff8000\r\nSlideBColors=ff0000, 00ff00 0000ff\r\nFontFace=DejaVu Sans\r\n"
                              "FontSize=14\r\nFontBold=1\r\nFontColor=abcdef\r\n"
                              "[Horizontal]\r\nImage=skin.bmp\r\nBaseRect=100, 50, 150, 150\r\nBaseCenter=40\r\n"
                              "SlideCenter=12, 7\r\nBaseEdge=-5\r\nSizeRect=10, 10, 80, 20, 1\r\n"
                              "CloseRect=1, 2, 10, 10, 1\r\nMoveDownRect=5, 5, 8, 8\r\nInBRect=1,1,4,4,2\r\n"
                              "[HorizontalControlsDown]\r\nCloseRect=20, 2, 10, 10\r\n"
                              "[HorizontalControlsOver]\r\nCloseRect=30, 2, 10, 10\r\n"
                              "[HorizontalControls]\r\nCloseRect=40, 2, 10, 10\r\n"),
                    problems);
    // The sections are written as [general] and [MAIN], and the keys as name and Name elsewhere,
    // so reading must not depend on letter case.
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(skin.name, "Blue");
    EXPECT_EQ(skin.version, 3);
    EXPECT_EQ(skin.transColor, 0x0000ff00u);
    // Colours are stored with red in the lowest byte, so the text 405060 turns into 0x605040.
    EXPECT_EQ(skin.buttonBleedColor, 0x00605040u);
    EXPECT_EQ(skin.fontColor, 0x00efcdabu);
    EXPECT_TRUE(skin.fontBold);
    // 100 + 150 = 250 and 50 + 150 = 200, the latter exactly the picture's height, so nothing is
    // cut.
    EXPECT_EQ(skin.baseRect, (Rect{100, 50, 250, 200}));
    // BaseCenter gives only one number; the missing y becomes 0.
    EXPECT_EQ(skin.baseCenter, QPoint(40, 0));
    EXPECT_EQ(skin.slideCenter, QPoint(12, 7));
    EXPECT_EQ(skin.baseEdge, -5);
    EXPECT_TRUE(skin.sizeRect.onSlideA());
    EXPECT_TRUE(skin.button(ButtonId::Close).onSlideA());
    EXPECT_TRUE(skin.button(ButtonId::MoveDown).onBase());
    EXPECT_TRUE(skin.button(ButtonId::InB).onSlideB());
    // Each look is read from a section of its own, and the different x values show that none is
    // mixed up with another.
    EXPECT_EQ(skin.button(ButtonId::Close).slot(Slot::Down), (Rect{20, 2, 30, 12}));
    EXPECT_EQ(skin.button(ButtonId::Close).slot(Slot::Over), (Rect{30, 2, 40, 12}));
    EXPECT_EQ(skin.button(ButtonId::Close).slot(Slot::Normal), (Rect{40, 2, 50, 12}));
    // One colour: cycling stays on it. The slide B list accepts blanks as separators.
    EXPECT_EQ(skin.slideAColor(), 0x000080ffu);
    skin.nextSlideAColor();
    EXPECT_EQ(skin.slideAColorIndex, 0);
    ASSERT_EQ(skin.slideBColors.size(), 3);
    skin.nextSlideBColor();
    skin.nextSlideBColor();
    skin.nextSlideBColor();
    // Three steps through three colours lead back to the first.
    EXPECT_EQ(skin.slideBColorIndex, 0);
}

TEST(Skin, ColoursConvertByPairsAndListIndexesRecover) {
    struct Case {
        const char* text;
        quint32 color;
    } cases[] = {{"ff8000", 0x000080ff}, {"FF8000", 0x000080ff}, {"ff8000zz", 0x000080ff},
                 {"ff", 0x000000ff},     {"zz0000", 0},          {"", 0},
                 {"0000ff", 0x00ff0000}};
    // The first pair of digits is red and goes to the lowest byte: ff8000 gives 0x0080ff. Pairs
    // that are missing or not hexadecimal count as 0, and what follows the third pair is ignored.
    for (const Case& c : cases) EXPECT_EQ(Skin::hexToColor(c.text), c.color) << c.text;
    // The way back swaps red and blue again and sets alpha to full, as QImage expects.
    EXPECT_EQ(Skin::colorToPixel(0x000080ff), 0xffff8000u);
    Scratch s;
    QList<SkinProblem> problems;
    Skin skin = *Skin::load(writeSkin(s, "c", Silent + "[Main]\r\nSlideBColors=\r\n"), problems);
    // An index beyond the list can arise when the colours change. Asking for the colour sets it
    // back to 0 as well as returning the first one.
    skin.slideAColorIndex = 7;
    EXPECT_EQ(skin.slideAColor(), 0x000000ffu); // back to the first of the five defaults: red
    EXPECT_EQ(skin.slideAColorIndex, 0);
    // 4 is the last of five, so the next step wraps to 0.
    skin.slideAColorIndex = 4;
    skin.nextSlideAColor();
    EXPECT_EQ(skin.slideAColorIndex, 0);
    EXPECT_EQ(skin.slideBColors.size(), 5); // an empty list still gives colours
}

TEST(Skin, WrongVersionIsToldAndTheSkinUsed) {
    Scratch s;
    QList<SkinProblem> problems;
    const auto skin =
        Skin::load(writeSkin(s, "v", "[General]\r\nName=Old\r\n[Horizontal]\r\nImage=skin.bmp\r\n"), problems);
    // The description gives no TarvelVersion at all, and the message then speaks of version 2.
    // Such a skin is still returned, with the problem beside it.
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->imageWidth, 300);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].kind, SkinProblem::Kind::WrongVersion);
    EXPECT_EQ(problems[0].message(),
              "The skin \"Old\" is made for version 2 of the Tarvel.\r\n\r\nEither remove this skin or obtain "
              "version 2 of the Tarvel from www.ostrabel.com");
}

TEST(Skin, UnusableSkinsAreRefusedWithWhatIsWrong) {
    // A picture file's first bytes as a PNG, whatever it is called.
    QImage png(30, 20, QImage::Format_ARGB32);
    // Half-transparent red, so the PNG holds an alpha channel as well.
    png.fill(0x80ff0000);
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    PaletteBmp coded;
    coded.width = coded.height = 4;
    coded.palette = {0xff000000, 0xffff00ff, 0xff00ff00};
    coded.indexes = {1, 1, 1, 1, 1, 2, 2, 1, 1, 2, 0, 0, 1, 1, 1, 1};
    struct Case {
        const char* what;
        QString image;
        QByteArray bytes;
        QByteArray ini;
        const char* reason; // empty: the skin loads
    };
    // The right and lower edges come out at 300 and 200, inside the picture, so clamping changes
    // nothing and the button stays 100300 x 100200. Three looks at four bytes a pixel make about
    // 120,600 MB.
    const QByteArray huge = Silent + "CloseRect=-100000, -100000, 100300, 100200\r\n";
    const QList<Case> cases = {
        {"missing file", "", "", Silent, "its image \"skin.bmp\" is missing"},
        {"no Image key", "skin.bmp", bmp(4, 4), "[General]\r\nTarvelVersion=1\r\nName=N\r\n", "it names no image"},
        {"not a picture", "skin.bmp", "GIF89a....", Silent, "its image \"skin.bmp\" cannot be read"},
        {"PNG content named .bmp", "skin.bmp", pngBytes, Silent, ""},
        {"run-length coded BMP", "skin.bmp", coded.runLength(), Silent, ""},
        {"declared 100000 x 100000", "skin.bmp",
         QByteArray::fromHex("424d3c000000000000003600000028000000a0860100a086010001001800000000000000000000000000"
                             "000000000000000000"),
         Silent, "cannot be read"},
        {"declared 0 x 0", "skin.bmp",
         QByteArray::fromHex("424d3600000000000000360000002800000000000000000000000100180000000000000000000000000000"
                             "0000000000000000"),
         Silent, "cannot be read"},
        {"truncated", "skin.bmp", bmp(50, 50).left(100), Silent, "cannot be read"},
        {"parent folder", "", "", "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=..\\other\\skin.bmp\r\n",
         "its image \"..\\other\\skin.bmp\" lies outside the skin's folder"},
        {"root", "", "", "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=/etc/passwd\r\n",
         "lies outside the skin's folder"},
        {"buttons that ask for gigapixels", "skin.bmp", bmp(300, 200), huge,
         "and the layers cut from it would take 120606 MB of memory, more than the 100 MB a skin may use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        QList<SkinProblem> problems;
        const auto skin = Skin::load(writeSkin(s, "b", c.ini, c.image, c.bytes), problems);
        // Cases with an empty reason must load without a word; the PNG under a .bmp name is one,
        // since the content decides and not the name.
        if (!*c.reason) {
            EXPECT_TRUE(skin);
            EXPECT_TRUE(problems.isEmpty());
            continue;
        }
        EXPECT_FALSE(skin);
        // A refused skin gives a single problem, so the user is not told twice about the same
        // folder.
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0].kind, SkinProblem::Kind::LeftOut);
        // The folder is told in the platform's notation and without the description's name.
        EXPECT_EQ(problems[0].folder, QDir::toNativeSeparators(s.path("b")));
        EXPECT_TRUE(problems[0].reason.contains(c.reason)) << problems[0].reason.toStdString();
        EXPECT_EQ(problems[0].message(), "There is a problem with one of the skins.\r\n\r\nThe skin \"" +
                                             problems[0].skinName + "\" (folder " + s.path("b") +
                                             ") is left out: " + problems[0].reason + ".");
    }
}

TEST(Skin, ImagesStayInsideTheirFolderAndAreRegularFiles) {
    Scratch s;
    s.write("elsewhere/x.bmp", bmp(5, 5));
    s.write("k/inner/own.bmp", bmp(6, 6));
    QDir().mkpath(s.path("k/folder.bmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(s.path("k/fifo.bmp")).constData(), 0600), 0);
    // This name and the next lie inside the folder but lead out of it, so a check of the written
    // path alone would let them pass. The link on inner/own.bmp stays inside and must load.
    ASSERT_TRUE(QFile::link(s.path("elsewhere/x.bmp"), s.path("k/out.bmp")));
    ASSERT_TRUE(QFile::link(s.path("elsewhere"), s.path("k/outdir")));
    ASSERT_TRUE(QFile::link("inner/own.bmp", s.path("k/in.bmp")));
    // A link to the FIFO: the kind of file has to be judged after following links.
    ASSERT_TRUE(QFile::link(s.path("k/fifo.bmp"), s.path("k/tofifo.bmp")));
    struct Case {
        const char* image;
        const char* reason; // empty: it loads
    } cases[] = {
        {"in.bmp", ""},
        {"inner/./own.bmp", ""},
        {"out.bmp", "lies outside the skin's folder"},
        {"outdir/x.bmp", "lies outside the skin's folder"},
        {"inner/../../elsewhere/x.bmp", "lies outside the skin's folder"},
        {"../../../elsewhere/x.bmp", "lies outside the skin's folder"},
        {"folder.bmp", "is not a file"},
        {"fifo.bmp", "is not a file"}, // a FIFO nobody writes to would block the reader for ever
        {"tofifo.bmp", "is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        QList<SkinProblem> problems;
        const QByteArray ini = "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=" + QByteArray(c.image) + "\r\n";
        // Rewrites the same description for each case, so the files and links made above serve
        // them all.
        const auto skin = Skin::load(s.write("k/skin.ini", ini), problems);
        EXPECT_EQ(bool(skin), !*c.reason);
        if (*c.reason) {
            ASSERT_EQ(problems.size(), 1);
            // Only the end is compared, because the reason begins with the image's name as
            // written.
            EXPECT_TRUE(problems[0].reason.endsWith(c.reason)) << problems[0].reason.toStdString();
        }
    }
    // A FIFO as the description itself is not opened either.
    ASSERT_EQ(::mkfifo(QFile::encodeName(s.path("f/skin.ini")).constData(), 0600), -1); // no folder yet
    QDir().mkpath(s.path("f"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(s.path("f/skin.ini")).constData(), 0600), 0);
    QList<SkinProblem> problems;
    EXPECT_FALSE(Skin::load(s.path("f/skin.ini"), problems));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].reason, "its description \"skin.ini\" cannot be read");
    // With no description read there is no Name, so the folder's name stands in for it.
    EXPECT_EQ(problems[0].skinName, "f");
}

TEST(Skin, PixelBudgetCountsThePictureAndEveryLayer) {
    Scratch s;
    // 2000 x 2000 is 4 M pixels; base and two slides of the whole picture make 16 M with the picture.
    const QByteArray big = bmp(2000, 2000);
    auto load = [&](const QByteArray& lines) {
        QList<SkinProblem> problems;
        return Skin::load(writeSkin(s, "p", Silent + lines, "skin.bmp", big), problems);
    };
    // Sixteen million pixels at four bytes are 64 MB, below the 100 MB a skin may use.
    const auto whole = load({});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->layerPixels(), 3 * 4'000'000);
    // Each button built has three looks; one that is not placed costs nothing.
    const auto buttons = load("CloseRect=0, 0, 1000, 1000\r\n[HorizontalControls]\r\nMenuRect=0, 0, 1000, 1000\r\n");
    ASSERT_TRUE(buttons);
    // CloseRect is placed and adds a million pixels for each look. MenuRect has a Normal look but
    // no layout, so it adds none. With the picture this is 76 MB.
    EXPECT_EQ(buttons->layerPixels(), 3 * 4'000'000 + 3 * 1'000'000);
    // 12 of the 24 buttons at 2000 x 2000 in three looks: well over the budget.
    QByteArray many;
    // Twelve buttons in three looks of four million pixels each are 144 million pixels, or 576 MB,
    // for the buttons alone.
    for (int b = 0; b < 12; ++b) many += QByteArray(buttonKey(ButtonId(b))) + "=0, 0, 2000, 2000\r\n";
    EXPECT_FALSE(load(many));
}

TEST(Skin, WindowsWrittenImageNamesStillLoad) {
    Scratch s;
    s.write("w/Pictures/Skin.bmp", bmp(10, 10));
    QList<SkinProblem> problems;
    Skin skin = *Skin::load(
        s.write("w/skin.ini", "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=pictures\\SKIN.BMP\r\n"),
        problems);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(skin.imageWidth, 10);
    // The stored path has forward slashes and the letter case found on disk, so later readers can
    // open it as it stands.
    EXPECT_EQ(skin.image, s.folder() + "w/Pictures/Skin.bmp");
}

TEST(Skin, HostileDescriptionsGiveDefaults) {
    Scratch s;
    QByteArray junk;
    // 131 is odd, so the sequence runs through all 256 byte values, line ends, brackets and zero
    // bytes included.
    for (int i = 0; i < 5000; ++i) junk.append(char((i * 131) % 256));
    const QByteArray ini = Silent + "[Main]\r\nFontSize=" + QByteArray(100000, '7') +
                           "\r\nSlideAColors=" + QByteArray(200000, ',') + "\r\n" + junk +
                           "\r\n[Horizontal]\r\nBaseRect=" + QByteArray(100000, '1') + "\r\n";
    QList<SkinProblem> problems;
    Skin skin = *Skin::load(writeSkin(s, "h", ini), problems);
    EXPECT_TRUE(problems.isEmpty());
    // A number of 100000 digits fits no integer and counts as not given.
    EXPECT_EQ(skin.fontSize, 12);
    EXPECT_EQ(skin.slideAColors.size(), 5);
    // The key is present, so its one unreadable item and the missing ones become 0, and the
    // whole-picture default does not apply. A base of four zeros does not make the skin unusable.
    EXPECT_EQ(skin.baseRect, (Rect{0, 0, 0, 0}));
}

TEST(SkinCatalog, ScansDefaultThenOneSkinPerSubFolder) {
    Scratch s;
    const QString def = writeSkin(s, "default", Silent + "[General]\r\nName=Base\r\n");
    writeSkin(s, "skins/blue", Silent + "[General]\r\nName=Blue\r\n");
    s.write("skins/blue/zz.ini", Silent + "[General]\r\nName=Second\r\n"); // only the first file counts
    QDir().mkpath(s.path("skins/empty"));
    QDir().mkpath(s.path("skins/.hidden"));
    s.write("skins/readme.txt", "not a skin");
    s.write("skins/loose.ini", Silent);
    // Only the folders directly under skins are looked at, so this description one level further
    // down is not found.
    s.write("skins/deep/inner/skin.ini", Silent);

    // The arguments are the folder of skins, the description selected and the default one. The
    // default skin comes first in the list, at index 0.
    SkinCatalog list(s.path("skins"), def, def);
    EXPECT_EQ(list.names(), (QStringList{"Base", "Blue"}));
    EXPECT_EQ(list.paths(), (QStringList{def, s.path("skins/blue/skin.ini")}));
    EXPECT_EQ(list.selectedIndex(), 0);
    ASSERT_TRUE(list.skin());
    EXPECT_EQ(list.skin()->name, "Base");
    EXPECT_TRUE(list.takeProblems().isEmpty());

    SkinCatalog blue(s.path("skins"), s.path("skins/blue/skin.ini"), def);
    EXPECT_EQ(blue.selectedIndex(), 1);
    EXPECT_EQ(blue.skin()->name, "Blue");
    // Paths are compared with their letter case. Skins/Blue is then an unknown skin, and the
    // default takes its place.
    SkinCatalog caseDiffers(s.path("skins"), s.path("skins/Blue/skin.ini"), def);
    EXPECT_EQ(caseDiffers.selectedIndex(), 0);
    SkinCatalog noFolder(s.path("nothing"), def, def);
    EXPECT_EQ(noFolder.names(), QStringList{"Base"});
}

TEST(SkinCatalog, SelectingReloadsOnlyOnChange) {
    Scratch s;
    const QString def = writeSkin(s, "default", Silent);
    writeSkin(s, "skins/a", Silent + "[General]\r\nName=A\r\n");
    SkinCatalog list(s.path("skins"), def, def);
    // The address is kept to see whether the skin object is replaced: choosing the current index
    // again must leave it alone.
    const Skin* before = list.skin();
    list.select(0);
    EXPECT_EQ(list.skin(), before);
    // The list has entries 0 and 1, so 2 and -1 lie outside it and are ignored.
    list.select(2);
    list.select(-1);
    EXPECT_EQ(list.selectedIndex(), 0);
    list.select(1);
    EXPECT_EQ(list.skin()->name, "A");
    // Changed only in memory, so that a reload shows by the index going back to 0.
    list.skin()->slideAColorIndex = 3;
    list.reloadSelected();
    EXPECT_EQ(list.skin()->slideAColorIndex, 0); // a fresh object from disk
}

TEST(SkinCatalog, BrokenSkinsAreLeftOutWithOneProblemEach) {
    Scratch s;
    const QString def = writeSkin(s, "default", Silent + "[General]\r\nName=Base\r\n");
    writeSkin(s, "skins/a", Silent + "[General]\r\nName=A\r\n");
    // Two faults at once, no picture and a version other than 1. Only the one that makes it
    // unusable is told.
    writeSkin(s, "skins/b", Silent + "[General]\r\nName=B\r\nTarvelVersion=2\r\n", "");
    writeSkin(s, "skins/c", "[General]\r\nName=C\r\n"); // its version would be told too, were it usable
    QDir().mkpath(s.path("skins/d"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(s.path("skins/d/skin.ini")).constData(), 0600), 0); // would block a reader
    QDir().mkpath(s.path("skins/e/skin.ini")); // a folder is no description: the folder has no skin
    SkinCatalog list(s.path("skins"), def, def);
    EXPECT_EQ(list.names(), (QStringList{"Base", "A"}));
    const QList<SkinProblem> problems = list.takeProblems();
    ASSERT_EQ(problems.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(problems[i].kind, SkinProblem::Kind::LeftOut);
        // Yields skins/b, skins/c and skins/d in that order, so the problems follow the sorted
        // folders.
        EXPECT_EQ(problems[i].folder, QDir::toNativeSeparators(s.path(QStringLiteral("skins/%1").arg(QChar('b' + i)))));
    }
    EXPECT_EQ(problems[2].reason, "its description \"skin.ini\" cannot be read");
    // Taking the problems empties the list, so each is told once.
    EXPECT_TRUE(list.takeProblems().isEmpty());
}

TEST(SkinCatalog, TheDefaultSkinStandsInForTheSelectedOneOrNothingCan) {
    // Broken means that the description is there but its picture is not; Absent means that there
    // is no description either.
    enum class State { Good, Broken, Absent };
    struct Case {
        const char* what;
        State defaultSkin;
        State selected; // a skin in skins/sel, selected
        bool selectDefault;
        QString shown; // the skin in use; empty: none
        // Compared as a whole list, so the order counts: the default skin's own fault comes before
        // the word that nothing can be shown.
        QList<SkinProblem::Kind> told;
    };
    using K = SkinProblem::Kind;
    // A broken selection with a good default is told as FallBack, but one that has gone is
    // replaced silently. A broken default is LeftOut while something else is shown. Unrecoverable
    // appears exactly in the cases that end without a skin.
    const QList<Case> cases = {
        {"both good", State::Good, State::Good, false, "Sel", {}},
        {"selected broken", State::Good, State::Broken, false, "Base", {K::FallBack}},
        {"selected gone", State::Good, State::Absent, false, "Base", {}},
        {"default broken, selected good", State::Broken, State::Good, false, "Sel", {K::LeftOut}},
        {"default missing, selected good", State::Absent, State::Good, false, "Sel", {K::LeftOut}},
        {"both broken", State::Broken, State::Broken, false, "", {K::LeftOut, K::Unrecoverable}},
        {"default broken and selected", State::Broken, State::Good, true, "", {K::Unrecoverable}},
        {"default broken, selected gone", State::Broken, State::Absent, false, "", {K::Unrecoverable}},
        {"default selected", State::Good, State::Good, true, "Base", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        // A good skin that no case selects. It is not shown even where both others fail, since
        // only the default skin may stand in.
        writeSkin(s, "skins/other", Silent + "[General]\r\nName=Other\r\n");
        const QString def = s.path("default/skin.ini");
        if (c.defaultSkin != State::Absent)
            writeSkin(s, "default", Silent + "[General]\r\nName=Base\r\n",
                      c.defaultSkin == State::Good ? "skin.bmp" : "");
        if (c.selected != State::Absent)
            writeSkin(s, "skins/sel", Silent + "[General]\r\nName=Sel\r\n",
                      c.selected == State::Good ? "skin.bmp" : "");
        SkinCatalog list(s.path("skins"), c.selectDefault ? def : s.path("skins/sel/skin.ini"), def);
        EXPECT_EQ(list.skin() ? list.skin()->name : QString(), c.shown);
        QList<SkinProblem::Kind> told;
        for (const SkinProblem& p : list.takeProblems()) told << p.kind;
        EXPECT_EQ(told, c.told);
        // A default skin that exists but cannot be loaded counts as none.
        EXPECT_EQ(list.hasDefault(), c.defaultSkin == State::Good);
        if (list.skin()) {
            // The index has to follow the skin really shown, also when the default is missing from
            // the list and the others move up.
            EXPECT_EQ(list.paths()[list.selectedIndex()], list.skin()->fileName);
        }
    }
}

TEST(SkinCatalog, ASkinThatBreaksLaterGivesWayToTheDefaultSkin) {
    Scratch s;
    const QString def = writeSkin(s, "default", Silent + "[General]\r\nName=Base\r\n");
    writeSkin(s, "skins/a", Silent + "[General]\r\nName=A\r\n");
    SkinCatalog list(s.path("skins"), s.path("skins/a/skin.ini"), def);
    ASSERT_EQ(list.skin()->name, "A");
    // Its image goes while the program runs; reloading it brings up the default skin instead.
    QFile::remove(s.path("skins/a/skin.bmp"));
    list.reloadSelected();
    ASSERT_TRUE(list.skin());
    EXPECT_EQ(list.skin()->name, "Base");
    // The selection moves along with the skin, so the menu will mark the base skin and not the
    // broken one.
    EXPECT_EQ(list.selectedIndex(), 0);
    QList<SkinProblem> problems = list.takeProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].kind, SkinProblem::Kind::FallBack);
    EXPECT_TRUE(problems[0].message().startsWith("There is a problem with one of the skins.\r\n\r\nThe selected skin "
                                                 "\"A\" (folder " +
                                                 s.path("skins/a") +
                                                 ") cannot be used: its image \"skin.bmp\" is missing."));
    EXPECT_TRUE(problems[0].message().endsWith("\r\n\r\nTarvel shows its base skin instead."));
    // The picture of the default skin fails when it is made: nothing is left to show.
    list.dropSelected(list.skin()->imageUnreadable());
    // The skin dropped here is the default itself, so there is no further one to turn to and
    // skin() becomes null.
    EXPECT_FALSE(list.skin());
    problems = list.takeProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].kind, SkinProblem::Kind::Unrecoverable);
    EXPECT_TRUE(problems[0].message().startsWith("There is an unrecoverable problem with the skin \"Base\".\r\n\r\n"));
    // Choosing a skin that broke since the scan also brings up the default skin.
    SkinCatalog again(s.path("skins"), def, def);
    // Written after the scan, so the list still offers the skin as a good one. For the skin to
    // break, this second Image line has to win over the one in Silent.
    writeSkin(s, "skins/a", Silent + "[Horizontal]\r\nImage=../x.bmp\r\n");
    again.select(1);
    EXPECT_EQ(again.skin()->name, "Base");
    EXPECT_EQ(again.takeProblems().size(), 1);
}

namespace {

// The CRC that ends each PNG chunk, worked out bit by bit: it starts with all bits set and is
// inverted at the end. Slow but short, and the files here are small.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        // Through uchar, because a plain char may be negative and would then change the upper bits
        // as well.
        crc ^= uchar(c);
        // 0 - (crc & 1) is a mask of all ones when the lowest bit is set and 0 otherwise, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

QByteArray be32(quint32 v) {
    QByteArray b;
    // Highest byte first, as PNG and zlib store their numbers: 0x01020304 becomes 01 02 03 04.
    for (int i = 3; i >= 0; --i) b += char((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    // The length counts the data alone, while the checksum covers the type and the data.
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// Deflate bits, least significant first; Huffman codes go most significant bit first.
struct DeflateBits {
    QByteArray out;
    quint32 acc = 0;
    int count = 0;
    void put(quint32 v, int n) {
        // Fewer than eight bits wait in acc between calls, so up to 24 more fit into its 32 bits.
        // The loop then hands out each full byte.
        acc |= v << count;
        for (count += n; count >= 8; count -= 8, acc >>= 8) out += char(acc & 0xFF);
    }
    void code(quint32 c, int n) {
        quint32 reversed = 0;
        // Turns the code round, since put() sends the lowest bit first: 0x30 in eight bits,
        // 00110000, goes in as 00001100.
        for (int i = 0; i < n; ++i) reversed |= ((c >> i) & 1) << (n - 1 - i);
        put(reversed, n);
    }
};

// An RGBA PNG of 8 or 16 bits whose pixels are all 0, built without ever holding them: the zlib stream is one
// fixed-code block of a zero and copies of 258 bytes from one back, so hundreds of megabytes of pixels are a file
// of a megabyte or two. `before` goes between the header and the pixels.
QByteArray blankPng(quint32 width, quint32 height, int depth, const QByteArray& before = {}) {
    const qint64 bytes = qint64(height) * (1 + qint64(width) * 4 * depth / 8); // each row has its filter byte
    DeflateBits bits;
    bits.put(1, 1);     // the last block,
    bits.put(1, 2);     // with the fixed codes
    bits.code(0x30, 8); // literal 0
    // One byte is already out as a literal. The copies need it, because a distance of 1 refers to
    // the byte before.
    qint64 left = bytes - 1;
    // Each copy costs 13 bits for 258 bytes. The 7900 x 7900 picture has 249,647,900 bytes, which
    // take 967,627 copies, about 1.6 MB, and 133 further literals.
    for (; left >= 258; left -= 258) {
        bits.code(0xC5, 8); // length 258
        bits.code(0, 5);    // distance 1
    }
    for (; left > 0; --left) bits.code(0x30, 8);
    bits.code(0, 7); // end of block
    // Seven zero bits push out a byte that was begun; if none was, they stay behind in acc and add
    // nothing.
    bits.put(0, 7);  // to the byte
    // Adler-32 keeps two sums. Over zero bytes the first stays 1 and the second grows by 1 for
    // each byte, so it is the count modulo 65521.
    const quint32 adler = (quint32(bytes % 65521) << 16) | 1;
    const QByteArray zlib = QByteArray("\x78\x01", 2) + bits.out + be32(adler);
    // After the depth come colour type 6, which is RGBA, and zeros for compression, filter and no
    // interlacing. The length is given because the zeros would end a C string.
    const QByteArray header = be32(width) + be32(height) + char(depth) + QByteArray("\6\0\0\0", 4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + before + pngChunk("IDAT", zlib) +
           pngChunk("IEND", {});
}

// A run-length BMP of the given size whose stream ends at once: a few bytes that decode to the whole picture.
QByteArray emptyRunLengthBmp(int width, int height) {
    PaletteBmp p;
    p.width = width;
    p.height = height;
    p.palette = {0xff000000};
    // The length is needed here too: the two bytes begin with a zero and would otherwise make an
    // empty array.
    return p.file(1, QByteArray("\0\1", 2));
}

// A skin whose base and slides are small, so that its picture is what counts.
const QByteArray SmallParts =
    "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=skin.png\r\nBaseRect=0, 0, 100, 100\r\n"
    "SlideRect=0, 100, 200, 10\r\n";

// The figure of a message such as "would take 251 MB of memory".
double megabytesTold(const QString& reason) {
    // Searches for the longer wording, because the message also names the limit, "100 MB a skin
    // may use". The figure is the last word before it; -1 stands for a message without one and
    // fails the comparison.
    const qsizetype at = reason.indexOf(" MB of memory");
    return at < 0 ? -1 : reason.left(at).section(' ', -1).toDouble();
}

} // namespace

TEST(Skin, PicturesAreHeldToTheMemoryBudgetBeforeTheyAreDecoded) {
    struct Case {
        const char* what;
        QByteArray picture;
        QByteArray ini;
        const char* told; // empty: the skin loads and its picture is read
        double atLeast;   // the megabytes the message must tell at least
    };
    // A million and a half bytes of comment push the pixels far into the file, so a reader must
    // not take the file's length or a first portion of it for the picture.
    const QByteArray longText = pngChunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(1'500'000, 'x'));
    const QByteArray wholePicture = "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=skin.png\r\n";
    // Sixteen-bit pictures cost eight bytes a pixel to decode and four more as ARGB32: 3000 x 3000
    // needs 108 MB and is refused, while the same size at eight bits needs 36 MB. The 4000 x 4000
    // picture takes only 64 MB, but with a base and two slides cut from the whole of it the sum is
    // 256 MB.
    const QList<Case> cases = {
        {"7900 x 7900 in a small file", blankPng(7900, 7900, 8), SmallParts, "would take", 7900.0 * 7900 * 4 / 1e6},
        // Decoded at eight bytes a pixel, then made ARGB32 beside them.
        {"5600 x 5600 at sixteen bits", blankPng(5600, 5600, 16), SmallParts, "would take", 5600.0 * 5600 * 12 / 1e6},
        {"3000 x 3000 at sixteen bits", blankPng(3000, 3000, 16), SmallParts, "would take", 3000.0 * 3000 * 8 / 1e6},
        {"a BMP header asking for 6000 x 6000", emptyRunLengthBmp(6000, 6000), SmallParts, "would take",
         6000.0 * 6000 * 4 / 1e6},
        {"a picture that fits, with layers that do not", blankPng(4000, 4000, 8), wholePicture,
         "and the layers cut from it would take", 4000.0 * 4000 * 4 * 4 / 1e6},
        {"3000 x 3000 fits", blankPng(3000, 3000, 8), SmallParts, "", 0},
        {"1500 x 1500 at sixteen bits fits", blankPng(1500, 1500, 16), SmallParts, "", 0},
        {"a long text before the pixels", blankPng(2000, 2000, 8, longText), SmallParts, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        QList<SkinProblem> problems;
        // The name skin.png is used for the BMP case as well, as the content decides how it is
        // read.
        const auto skin = Skin::load(writeSkin(s, "m", c.ini, "skin.png", c.picture), problems);
        if (!*c.told) {
            ASSERT_TRUE(skin);
            EXPECT_TRUE(problems.isEmpty());
            // Loading need not have decoded the pixels, so the picture is really read here and its
            // size compared with the one announced.
            const auto image = skin->readImage();
            ASSERT_TRUE(image);
            EXPECT_EQ(image->size(), QSize(skin->imageWidth, skin->imageHeight));
            continue;
        }
        EXPECT_FALSE(skin);
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0].kind, SkinProblem::Kind::LeftOut);
        const QString& reason = problems[0].reason;
        EXPECT_TRUE(reason.startsWith(QString("its image \"skin.png\" ") + c.told)) << reason.toStdString();
        EXPECT_TRUE(reason.endsWith(" of memory once decoded, more than the 100 MB a skin may use") ||
                    reason.endsWith(" of memory, more than the 100 MB a skin may use"))
            << reason.toStdString();
        // The message shows whole megabytes, so the exact figure is rounded down first: 249.64 has
        // to be told as 249 or more.
        EXPECT_GE(megabytesTold(reason), std::floor(c.atLeast)) << reason.toStdString();
    }
}

TEST(Skin, APictureThatGrewSinceTheSkinWasLoadedIsNotDecoded) {
    Scratch s;
    QList<SkinProblem> problems;
    auto skin = Skin::load(writeSkin(s, "g", SmallParts, "skin.png", blankPng(1000, 1000, 8)), problems);
    ASSERT_TRUE(skin);
    // The skin object still believes in 1000 x 1000. readImage() must therefore judge the file as
    // it is now and not rely on the check made while loading.
    s.write("g/skin.png", blankPng(7900, 7900, 8));
    EXPECT_FALSE(skin->readImage());
}

TEST(Skin, RectanglesThatCannotBeDrawnAreToldByTheirKeys) {
    using K = SkinProblem::Kind;
    struct Case {
        const char* what;
        QByteArray lines; // [Horizontal] lines, then any other sections
        std::optional<K> kind;
        const char* reason;
    };
    // A base or slide that cannot be drawn refuses the skin, while a faulty button look or
    // read-out is only left out. Several faults are joined into one reason by semicolons. A button
    // without a layout is not placed, so its looks are not examined, and a layout off the picture
    // is no fault when the Normal look supplies the pixels.
    const QList<Case> cases = {
        {"negative base", "BaseRect=-100, -100, -50, -50\r\n", K::LeftOut,
         "its BaseRect has a negative size, so the base cannot be drawn"},
        {"base past the picture", "BaseRect=400, 0, 10, 10\r\n", K::LeftOut,
         "its BaseRect lies outside its 300 x 200 image, so the base cannot be drawn"},
        {"slide left of the picture", "SlideRect=-50, 0, 40, 10\r\n", K::LeftOut,
         "its SlideRect lies outside its 300 x 200 image, so the slides cannot be drawn"},
        {"both", "BaseRect=0, 0, 10, -1\r\nSlideRect=0, 300, 10, 10\r\n", K::LeftOut,
         "its BaseRect has a negative size, so the base cannot be drawn; its SlideRect lies outside its 300 x 200 "
         "image, so the slides cannot be drawn"},
        {"base wider than the picture, clamped", "BaseRect=10, 20, 5000, 30\r\n", std::nullopt, ""},
        {"base partly left of the picture", "BaseRect=-5, 0, 10, 10\r\n", std::nullopt, ""},
        {"empty look, as a skin may ask",
         "CloseRect=0, 0, 10, 10\r\n[HorizontalControlsDown]\r\nCloseRect=5, 5, 0, 0\r\n", std::nullopt, ""},
        {"negative button drawn from its layout", "CloseRect=0, 0, -5, 10\r\n", K::PartsLeftOut,
         "its CloseRect has a negative size"},
        {"layout off the picture, only a place",
         "CloseRect=-50, -50, 20, 20\r\n[HorizontalControls]\r\nCloseRect=0, 0, 20, 20\r\n", std::nullopt, ""},
        {"hover look past the picture",
         "MenuRect=0, 0, 10, 10\r\n[HorizontalControlsOver]\r\nMenuRect=500, 0, 10, 10\r\n", K::PartsLeftOut,
         "its MenuRect in [HorizontalControlsOver] lies outside its 300 x 200 image"},
        {"button not placed", "[HorizontalControlsDown]\r\nCloseRect=0, 0, -1, -1\r\n", std::nullopt, ""},
        {"read-out past the picture", "SizeRect=400, 10, 50, 20\r\n", K::PartsLeftOut,
         "its SizeRect lies outside its 300 x 200 image"},
        {"read-out left of the picture, still drawn", "SizeRect=-60, 10, 50, 20\r\n", std::nullopt, ""},
        {"read-out and a look",
         "SizeRect=10, 10, 50, -20\r\nInARect=0, 0, 10, 10, 1\r\n[HorizontalControls]\r\nInARect=-20, 0, 10, 10\r\n",
         K::PartsLeftOut,
         "its SizeRect has a negative size; its InARect in [HorizontalControls] lies outside its 300 x 200 image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        QList<SkinProblem> problems;
        const auto skin = Skin::load(writeSkin(s, "r", Silent + c.lines), problems);
        // An empty kind compares unequal to LeftOut, so a case with nothing to tell must load, as
        // must one with PartsLeftOut.
        EXPECT_EQ(bool(skin), c.kind != K::LeftOut);
        if (!c.kind) {
            // value(0) gives an empty problem for an empty list, so the message can be built
            // either way.
            EXPECT_TRUE(problems.isEmpty()) << problems.value(0).reason.toStdString();
            continue;
        }
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0].kind, *c.kind);
        EXPECT_EQ(problems[0].reason, c.reason);
    }
}

TEST(SkinCatalog, ASkinWithPartsItCannotDrawIsUsedAndToldOnce) {
    Scratch s;
    const QString def = writeSkin(s, "default", Silent + "[General]\r\nName=Base\r\n");
    const QString flawed = writeSkin(s, "skins/f", Silent + "CloseRect=0, 0, -5, 10\r\n[General]\r\nName=Flawed\r\n");
    // Once with the flawed skin in use and once with it merely listed: the message has to come a
    // single time in both cases.
    for (const QString& selected : {flawed, def}) {
        SkinCatalog list(s.path("skins"), selected, def);
        EXPECT_EQ(list.names(), (QStringList{"Base", "Flawed"}));
        const QList<SkinProblem> problems = list.takeProblems();
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0].message(),
                  "There is a problem with one of the skins.\r\n\r\nThe skin \"Flawed\" (folder " + s.path("skins/f") +
                      ") is shown without what it cannot draw: its CloseRect has a negative "
                      "size.");
    }
}

namespace {

// The read-out of a skin with the given FontSize showing `text`: its layer's pixels.
QImage readoutWith(const QByteArray& fontSize, const QString& text) {
    Scratch s;
    QList<SkinProblem> problems;
    auto skin = Skin::load(
        writeSkin(s, "font",
                  Silent + "SizeRect=0, 0, 160, 60\r\n[Main]\r\nFontSize=" + fontSize + "\r\nFontFace=DejaVu Sans\r\n"),
        problems);
    // ASSERT cannot be used in a function that returns a value, so the failure is noted here and
    // the next line leaves with a null image.
    EXPECT_TRUE(skin && problems.isEmpty());
    if (!skin) return {};
    InstrumentScene scene;
    // The scene has to be built from the skin and its picture before place() can give it the text
    // to draw.
    EXPECT_TRUE(scene.build(*skin, *skin->readImage(), SceneSettings{}));
    InstrumentState state;
    state.readoutText = text;
    scene.place(*skin, state);
    // A scene without a read-out gives a null image, which then counts as having no rows of ink.
    return scene.readout() ? scene.readout()->bitmap().image() : QImage();
}

// The rows that hold any of the text's pixels (the background is clear).
int inkRows(const QImage& img) {
    int rows = 0;
    for (int y = 0; y < img.height(); ++y) {
        bool ink = false;
        // Stops at the row's first pixel that is not clear; one is enough, and even a faint edge
        // pixel counts.
        for (int x = 0; x < img.width() && !ink; ++x) ink = qAlpha(img.pixel(x, y)) > 0;
        rows += ink;
    }
    return rows;
}

} // namespace

TEST(Skin, FontSizesOfZeroAndBelowShowTheReading) {
    const QString reading = "123";
    const QImage defaultSize = readoutWith("0", reading), twelve = readoutWith("12", reading);
    EXPECT_GT(inkRows(defaultSize), 0);
    EXPECT_EQ(defaultSize, twelve); // 0 is the default size
    // A negative height is the characters' own, without the leading a cell height includes: taller digits, but no
    // taller than asked. Qt's pixel size is that height; its digits are the reference.
    struct Case {
        int height;
    } cases[] = {{10}, {20}, {40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const QImage characters = readoutWith(QByteArray::number(-c.height), reading);
        const QImage cell = readoutWith(QByteArray::number(c.height), reading);
        QFont reference("DejaVu Sans");
        reference.setPixelSize(c.height);
        // The tight box encloses the ink alone. The font's line height would include space that
        // the digits do not fill.
        const int digits = QFontMetrics(reference).tightBoundingRect(reading).height();
        // One row of tolerance, since smoothed edges may colour a row more or less than the
        // measured box has.
        EXPECT_NEAR(inkRows(characters), digits, 1);
        // The same number gives smaller digits when positive, because the height then has to hold
        // the leading too.
        EXPECT_GT(inkRows(characters), inkRows(cell));
        EXPECT_LE(inkRows(characters), c.height);
    }
}

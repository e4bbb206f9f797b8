#include "PaletteBmp.h"
#include "Scratch.h"
#include "formats/Dib.h"
#include "skin/Skin.h"
#include "skin/SkinCatalog.h"
#include "skin/SkinElement.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray bmp(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(0xff336699);
    return writeBmp(img, false);
}

// A skin folder: an INI with the given text and, unless told otherwise, a 300 x 200 image beside it.
QString writeSkin(const Scratch& s, const QString& folder, const QByteArray& ini, const QString& image = "skin.bmp",
                  const QByteArray& imageBytes = bmp(300, 200)) {
    if (!image.isEmpty()) s.write(folder + "/" + image, imageBytes);
    return s.write(folder + "/skin.ini", ini);
}

const QByteArray Silent = "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=skin.bmp\r\n";

} // namespace

TEST(SkinElement, SlotsFallBackDownOverNormalLayout) {
    SkinElement r;
    r.rect(Slot::Normal) = {10, 10, 20, 20};
    EXPECT_EQ(r.slot(Slot::Down), (Rect{10, 10, 20, 20}));
    SkinElement onlyLayout;
    onlyLayout.rect(Slot::Layout) = {1, 2, 3, 4};
    EXPECT_EQ(onlyLayout.slot(Slot::Over), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(onlyLayout.slot(Slot::Down), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(SkinElement().slot(Slot::Layout), Rect{}); // returned even when all zero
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
        EXPECT_EQ(r.rect(Slot::Layout), (Rect{1, 2, 4, 6})) << c.text;
    }
    SkinElement r;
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
    for (const Case& c : cases) EXPECT_EQ(SkinElement::textToRect(splitSkinItems(c.text), 300, 200), c.rect) << c.text;
}

TEST(Skin, MinimalSkinLoadsSilentlyWithWholeImageDefaults) {
    Scratch s;
    QList<SkinProblem> problems;
    Skin skin = *Skin::load(writeSkin(s, "min", Silent), problems);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(skin.name, "unnamed");
    EXPECT_EQ(skin.author, "unknown");
    EXPECT_EQ(skin.imageWidth, 300);
    EXPECT_EQ(skin.imageHeight, 200);
    EXPECT_EQ(skin.image, s.folder() + "min/skin.bmp");
    EXPECT_EQ(skin.baseRect, (Rect{0, 0, 300, 200}));
    EXPECT_EQ(skin.slideRect, (Rect{0, 0, 300, 200}));
    EXPECT_EQ(skin.baseCenter, QPoint());
    EXPECT_EQ(skin.slideCenter, QPoint());
    EXPECT_EQ(skin.fontFace, "Arial");
    EXPECT_EQ(skin.fontSize, 12);
    EXPECT_EQ(skin.buttonBleedColor, skin.bleedColor);
    EXPECT_EQ(skin.transColor, 0x00ff00ffu);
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
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(skin.name, "Blue");
    EXPECT_EQ(skin.version, 3);
    EXPECT_EQ(skin.transColor, 0x0000ff00u);
    EXPECT_EQ(skin.buttonBleedColor, 0x00605040u);
    EXPECT_EQ(skin.fontColor, 0x00efcdabu);
    EXPECT_TRUE(skin.fontBold);
    EXPECT_EQ(skin.baseRect, (Rect{100, 50, 250, 200}));
    EXPECT_EQ(skin.baseCenter, QPoint(40, 0));
    EXPECT_EQ(skin.slideCenter, QPoint(12, 7));
    EXPECT_EQ(skin.baseEdge, -5);
    EXPECT_TRUE(skin.sizeRect.onSlideA());
    EXPECT_TRUE(skin.button(ButtonId::Close).onSlideA());
    EXPECT_TRUE(skin.button(ButtonId::MoveDown).onBase());
    EXPECT_TRUE(skin.button(ButtonId::InB).onSlideB());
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
    EXPECT_EQ(skin.slideBColorIndex, 0);
}

TEST(Skin, ColoursConvertByPairsAndListIndexesRecover) {
    struct Case {
        const char* text;
        quint32 color;
    } cases[] = {{"ff8000", 0x000080ff}, {"FF8000", 0x000080ff}, {"ff8000zz", 0x000080ff},
                 {"ff", 0x000000ff},     {"zz0000", 0},          {"", 0},
                 {"0000ff", 0x00ff0000}};
    for (const Case& c : cases) EXPECT_EQ(Skin::hexToColor(c.text), c.color) << c.text;
    EXPECT_EQ(Skin::colorToPixel(0x000080ff), 0xffff8000u);
    Scratch s;
    QList<SkinProblem> problems;
    Skin skin = *Skin::load(writeSkin(s, "c", Silent + "[Main]\r\nSlideBColors=\r\n"), problems);
    skin.slideAColorIndex = 7;
    EXPECT_EQ(skin.slideAColor(), 0x000000ffu); // back to the first of the five defaults: red
    EXPECT_EQ(skin.slideAColorIndex, 0);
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
         "million pixels, more than the 64.0 million"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        QList<SkinProblem> problems;
        const auto skin = Skin::load(writeSkin(s, "b", c.ini, c.image, c.bytes), problems);
        if (!*c.reason) {
            EXPECT_TRUE(skin);
            EXPECT_TRUE(problems.isEmpty());
            continue;
        }
        EXPECT_FALSE(skin);
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0].kind, SkinProblem::Kind::LeftOut);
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
    ASSERT_TRUE(QFile::link(s.path("elsewhere/x.bmp"), s.path("k/out.bmp")));
    ASSERT_TRUE(QFile::link(s.path("elsewhere"), s.path("k/outdir")));
    ASSERT_TRUE(QFile::link("inner/own.bmp", s.path("k/in.bmp")));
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
        const auto skin = Skin::load(s.write("k/skin.ini", ini), problems);
        EXPECT_EQ(bool(skin), !*c.reason);
        if (*c.reason) {
            ASSERT_EQ(problems.size(), 1);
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
    const auto whole = load({});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->layerPixels(), 3 * 4'000'000);
    // Each button built has three looks; one that is not placed costs nothing.
    const auto buttons = load("CloseRect=0, 0, 1000, 1000\r\n[HorizontalControls]\r\nMenuRect=0, 0, 1000, 1000\r\n");
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->layerPixels(), 3 * 4'000'000 + 3 * 1'000'000);
    // 12 of the 24 buttons at 2000 x 2000 in three looks: well over the budget.
    QByteArray many;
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
    EXPECT_EQ(skin.image, s.folder() + "w/Pictures/Skin.bmp");
}

TEST(Skin, HostileDescriptionsGiveDefaults) {
    Scratch s;
    QByteArray junk;
    for (int i = 0; i < 5000; ++i) junk.append(char((i * 131) % 256));
    const QByteArray ini = Silent + "[Main]\r\nFontSize=" + QByteArray(100000, '7') +
                           "\r\nSlideAColors=" + QByteArray(200000, ',') + "\r\n" + junk +
                           "\r\n[Horizontal]\r\nBaseRect=" + QByteArray(100000, '1') + "\r\n";
    QList<SkinProblem> problems;
    Skin skin = *Skin::load(writeSkin(s, "h", ini), problems);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(skin.fontSize, 12);
    EXPECT_EQ(skin.slideAColors.size(), 5);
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
    s.write("skins/deep/inner/skin.ini", Silent);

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
    const Skin* before = list.skin();
    list.select(0);
    EXPECT_EQ(list.skin(), before);
    list.select(2);
    list.select(-1);
    EXPECT_EQ(list.selectedIndex(), 0);
    list.select(1);
    EXPECT_EQ(list.skin()->name, "A");
    list.skin()->slideAColorIndex = 3;
    list.reloadSelected();
    EXPECT_EQ(list.skin()->slideAColorIndex, 0); // a fresh object from disk
}

TEST(SkinCatalog, BrokenSkinsAreLeftOutWithOneProblemEach) {
    Scratch s;
    const QString def = writeSkin(s, "default", Silent + "[General]\r\nName=Base\r\n");
    writeSkin(s, "skins/a", Silent + "[General]\r\nName=A\r\n");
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
        EXPECT_EQ(problems[i].folder, QDir::toNativeSeparators(s.path(QStringLiteral("skins/%1").arg(QChar('b' + i)))));
    }
    EXPECT_EQ(problems[2].reason, "its description \"skin.ini\" cannot be read");
    EXPECT_TRUE(list.takeProblems().isEmpty());
}

TEST(SkinCatalog, TheDefaultSkinStandsInForTheSelectedOneOrNothingCan) {
    enum class State { Good, Broken, Absent };
    struct Case {
        const char* what;
        State defaultSkin;
        State selected; // a skin in skins/sel, selected
        bool selectDefault;
        QString shown; // the skin in use; empty: none
        QList<SkinProblem::Kind> told;
    };
    using K = SkinProblem::Kind;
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
        EXPECT_EQ(list.hasDefault(), c.defaultSkin == State::Good);
        if (list.skin()) {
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
    EXPECT_FALSE(list.skin());
    problems = list.takeProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].kind, SkinProblem::Kind::Unrecoverable);
    EXPECT_TRUE(problems[0].message().startsWith("There is an unrecoverable problem with the skin \"Base\".\r\n\r\n"));
    // Choosing a skin that broke since the scan also brings up the default skin.
    SkinCatalog again(s.path("skins"), def, def);
    writeSkin(s, "skins/a", Silent + "[Horizontal]\r\nImage=../x.bmp\r\n");
    again.select(1);
    EXPECT_EQ(again.skin()->name, "Base");
    EXPECT_EQ(again.takeProblems().size(), 1);
}

#include "Scratch.h"
#include "formats/Dib.h"
#include "skin/Skin.h"
#include "skin/SkinCatalog.h"
#include "skin/SkinElement.h"

#include <QImage>

#include <gtest/gtest.h>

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
    EXPECT_FALSE(problems.contains({SkinProblem::Kind::Unrecoverable, Skin::unrecoverableMessage(skin.name)}));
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

TEST(Skin, VersionAndBrokenImageMessages) {
    {
        Scratch s;
        QList<SkinProblem> problems;
        Skin skin =
            *Skin::load(writeSkin(s, "v", "[General]\r\nName=Old\r\n[Horizontal]\r\nImage=skin.bmp\r\n"), problems);
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0].message,
                  "The skin \"Old\" is made for version 2 of the Tarvel.\r\n\r\nEither remove this skin or obtain "
                  "version 2 of the Tarvel from www.ostrabel.com");
        EXPECT_EQ(skin.imageWidth, 300); // loaded and used all the same
        EXPECT_FALSE(problems.contains({SkinProblem::Kind::Unrecoverable, Skin::unrecoverableMessage(skin.name)}));
    }
    struct Case {
        const char* what;
        QString image;
        QByteArray bytes;
        QByteArray ini;
    } cases[] = {
        {"missing file", "", "", Silent},
        {"no Image key", "skin.bmp", bmp(4, 4), "[General]\r\nTarvelVersion=1\r\nName=N\r\n"},
        {"not a bitmap", "skin.bmp", "\x89PNG\r\n\x1a\n....", Silent},
        {"absurd size", "skin.bmp",
         QByteArray::fromHex("424d3c000000000000003600000028000000a0860100a086010001001800000000000000000000000000"
                             "000000000000000000"),
         Silent},
        {"truncated", "skin.bmp", bmp(50, 50).left(100), Silent},
    };
    for (const Case& c : cases) {
        Scratch s;
        QList<SkinProblem> problems;
        Skin skin = *Skin::load(writeSkin(s, "b", c.ini, c.image, c.bytes), problems);
        ASSERT_EQ(problems.size(), 1) << c.what;
        EXPECT_TRUE(problems[0].message.startsWith("There is an unrecoverable problem with the skin \"")) << c.what;
        EXPECT_TRUE(problems[0].message.endsWith("\".\r\n\r\nPlease remove this skin to fix this error.")) << c.what;
        EXPECT_EQ(problems[0].kind, SkinProblem::Kind::Unrecoverable) << c.what;
        EXPECT_EQ(skin.imageWidth, 0);
        EXPECT_EQ(skin.baseRect, Rect{}) << c.what;
    }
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

TEST(SkinCatalog, UnreadableSkinIsReportedAndLeftOut) {
    Scratch s;
    QDir().mkpath(s.path("default/default.ini")); // a folder where the file should be
    writeSkin(s, "skins/a", Silent + "[General]\r\nName=A\r\n");
    SkinCatalog list(s.path("skins"), s.path("default/default.ini"), s.path("default/default.ini"));
    EXPECT_EQ(list.takeProblems(),
              (QList<SkinProblem>{{SkinProblem::Kind::Unreadable, "There is a problem with one of the skins."}}));
    EXPECT_EQ(list.names(), QStringList{"A"});
    EXPECT_EQ(list.selectedIndex(), 0);
    ASSERT_TRUE(list.skin());
    EXPECT_EQ(list.skin()->name, "A");
}

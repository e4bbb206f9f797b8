#include "TestUtil.h"
#include "platform/Dib.h"
#include "platform/FakePlatform.h"
#include "skins/RectPlus.h"
#include "skins/SkinList.h"
#include "skins/TarvelSkin.h"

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

TEST(RectPlus, SlotsFallBackDownOverNormalLayout) {
    TRectPlus r;
    r.Rects[Normal] = {10, 10, 20, 20};
    EXPECT_EQ(r.GetSlot(Down), (TRect{10, 10, 20, 20}));
    EXPECT_EQ(r.GetSlot(7), r.GetSlot(Normal));
    TRectPlus onlyLayout;
    onlyLayout.Rects[Layout] = {1, 2, 3, 4};
    EXPECT_EQ(onlyLayout.GetSlot(Over), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(onlyLayout.GetSlot(Down), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(onlyLayout.GetSlot(-1), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(TRectPlus().GetSlot(Layout), TRect{}); // returned even when all zero
    TRectPlus emptyButGiven;
    emptyButGiven.Rects[Down] = {5, 5, 5, 5};
    emptyButGiven.Rects[Over] = {9, 9, 19, 19};
    EXPECT_EQ(emptyButGiven.GetSlot(Down), (TRect{5, 5, 5, 5}));
}

TEST(RectPlus, ReadSlotMountsOnlyFromTheLayoutSlotByExactText) {
    struct Case {
        const char* text;
        TMount mount;
    } cases[] = {{"1,2,3,4,1", TMount::SlideA}, {"1,2,3,4,2", TMount::SlideB}, {"1,2,3,4,0", TMount::Base},
                 {"1,2,3,4,7", TMount::Base},   {"1,2,3,4", TMount::Base},     {"1,2,3,4,01", TMount::Base},
                 {"1,2,3,4,1.0", TMount::Base}, {"1 2 3 4 1", TMount::SlideA}, {" 1 , 2 ,3, 4 , 2 ", TMount::SlideB}};
    for (const Case& c : cases) {
        TRectPlus r;
        r.ReadSlot(Layout, c.text, 300, 200);
        EXPECT_EQ(r.Mount, c.mount) << c.text;
        EXPECT_EQ(r.Rects[Layout], (TRect{1, 2, 4, 6})) << c.text;
    }
    TRectPlus r;
    r.ReadSlot(Layout, "0,0,1,1,2", 300, 200);
    r.ReadSlot(Normal, "0,0,1,1,1", 300, 200);
    EXPECT_EQ(r.Mount, TMount::SlideB);
    r.ReadSlot(9, "0, 0, 50, 50", 30, 40); // slot clamps to Normal; the rectangle to the image
    EXPECT_EQ(r.Rects[Normal], (TRect{0, 0, 30, 40}));
}

TEST(RectPlus, TextToRectClampsFromAboveOnlyAndFallsBackPerItem) {
    struct Case {
        const char* text;
        TRect rect;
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
    for (const Case& c : cases) EXPECT_EQ(TRectPlus::TextToRect(SplitSkinItems(c.text), 300, 200), c.rect) << c.text;
}

TEST(Skin, MinimalSkinLoadsSilentlyWithWholeImageDefaults) {
    ScopedFakePlatform fake;
    Scratch s;
    TTarvelSkin skin(writeSkin(s, "min", Silent));
    EXPECT_TRUE(fake->messages.isEmpty());
    EXPECT_EQ(fake->quitRequests, 0);
    EXPECT_EQ(skin.Name, "unnamed");
    EXPECT_EQ(skin.Author, "unknown");
    EXPECT_EQ(skin.ImageWidth, 300);
    EXPECT_EQ(skin.ImageHeight, 200);
    EXPECT_EQ(skin.Image, s.folder() + "min/skin.bmp");
    EXPECT_EQ(skin.BaseRect, (TRect{0, 0, 300, 200}));
    EXPECT_EQ(skin.SlideRect, (TRect{0, 0, 300, 200}));
    EXPECT_EQ(skin.BaseCenter, TPoint{});
    EXPECT_EQ(skin.SlideCenter, TPoint{});
    EXPECT_EQ(skin.FontFace, "Arial");
    EXPECT_EQ(skin.FontSize, 12);
    EXPECT_EQ(skin.ButtonBleedColor, skin.BleedColor);
    EXPECT_EQ(skin.GetTransColor(), 0x00ff00ffu);
    EXPECT_TRUE(skin.SizeRect.GetSlot(Layout).IsAllZero());
    for (int b = 0; b < TTarvelSkin::ButtonCount; ++b) {
        EXPECT_TRUE(skin.Button(b).GetSlot(Down).IsAllZero());
        EXPECT_TRUE(skin.Button(b).OnBase());
    }
}

TEST(Skin, ReadsEveryKindOfValue) {
    ScopedFakePlatform fake;
    Scratch s;
    TTarvelSkin skin(writeSkin(s, "full",
                               "[general]\r\nname=Blue\r\nTarvelVersion=1\r\nVersion=3\r\n"
                               "[MAIN]\r\nTransColor=00FF00\r\nBleedColor=102030\r\nButtonBleedColor=405060\r\n"
                               "SlideAColors=ff8000\r\nSlideBColors=ff0000, 00ff00 0000ff\r\nFontFace=DejaVu Sans\r\n"
                               "FontSize=14\r\nFontBold=1\r\nFontColor=abcdef\r\n"
                               "[Horizontal]\r\nImage=skin.bmp\r\nBaseRect=100, 50, 150, 150\r\nBaseCenter=40\r\n"
                               "SlideCenter=12, 7\r\nBaseEdge=-5\r\nSizeRect=10, 10, 80, 20, 1\r\n"
                               "CloseRect=1, 2, 10, 10, 1\r\nMoveDownRect=5, 5, 8, 8\r\nInBRect=1,1,4,4,2\r\n"
                               "[HorizontalControlsDown]\r\nCloseRect=20, 2, 10, 10\r\n"
                               "[HorizontalControlsOver]\r\nCloseRect=30, 2, 10, 10\r\n"
                               "[HorizontalControls]\r\nCloseRect=40, 2, 10, 10\r\n"));
    EXPECT_TRUE(fake->messages.isEmpty());
    EXPECT_EQ(skin.Name, "Blue");
    EXPECT_EQ(skin.Version, 3);
    EXPECT_EQ(skin.GetTransColor(), 0x0000ff00u);
    EXPECT_EQ(skin.GetButtonBleedColor(), 0x00605040u);
    EXPECT_EQ(skin.GetFontColor(), 0x00efcdabu);
    EXPECT_TRUE(skin.FontBold);
    EXPECT_EQ(skin.BaseRect, (TRect{100, 50, 250, 200}));
    EXPECT_EQ(skin.BaseCenter, (TPoint{40, 0}));
    EXPECT_EQ(skin.SlideCenter, (TPoint{12, 7}));
    EXPECT_EQ(skin.BaseEdge, -5);
    EXPECT_TRUE(skin.SizeRect.OnSlideA());
    EXPECT_TRUE(skin.Button(btClose).OnSlideA());
    EXPECT_TRUE(skin.Button(btMoveDown).OnBase());
    EXPECT_TRUE(skin.Button(btInB).OnSlideB());
    EXPECT_EQ(skin.Button(btClose).GetSlot(Down), (TRect{20, 2, 30, 12}));
    EXPECT_EQ(skin.Button(btClose).GetSlot(Over), (TRect{30, 2, 40, 12}));
    EXPECT_EQ(skin.Button(btClose).GetSlot(Normal), (TRect{40, 2, 50, 12}));
    // One colour: cycling stays on it. The slide B list accepts blanks as separators.
    EXPECT_EQ(skin.GetSlideAColor(), 0x000080ffu);
    skin.NextSlideAColor();
    EXPECT_EQ(skin.SlideAColorIndex, 0);
    ASSERT_EQ(skin.SlideBColors.size(), 3);
    skin.NextSlideBColor();
    skin.NextSlideBColor();
    skin.NextSlideBColor();
    EXPECT_EQ(skin.SlideBColorIndex, 0);
}

TEST(Skin, ColoursConvertByPairsAndListIndexesRecover) {
    struct Case {
        const char* text;
        quint32 color;
    } cases[] = {{"ff8000", 0x000080ff}, {"FF8000", 0x000080ff}, {"ff8000zz", 0x000080ff}, {"ff", 0x000000ff},
                 {"zz0000", 0}, {"", 0}, {"0000ff", 0x00ff0000}};
    for (const Case& c : cases) EXPECT_EQ(TTarvelSkin::HexToColor(c.text), c.color) << c.text;
    EXPECT_EQ(TTarvelSkin::ColorToPixel(0x000080ff), 0xffff8000u);

    ScopedFakePlatform fake;
    Scratch s;
    TTarvelSkin skin(writeSkin(s, "c", Silent + "[Main]\r\nSlideBColors=\r\n"));
    skin.SlideAColorIndex = 7;
    EXPECT_EQ(skin.GetSlideAColor(), 0x000000ffu); // back to the first of the five defaults: red
    EXPECT_EQ(skin.SlideAColorIndex, 0);
    skin.SlideAColorIndex = 4;
    skin.NextSlideAColor();
    EXPECT_EQ(skin.SlideAColorIndex, 0);
    EXPECT_EQ(skin.SlideBColors.size(), 5); // an empty list still gives colours
}

TEST(Skin, VersionAndBrokenImageMessages) {
    {
        ScopedFakePlatform fake;
        Scratch s;
        TTarvelSkin skin(writeSkin(s, "v", "[General]\r\nName=Old\r\n[Horizontal]\r\nImage=skin.bmp\r\n"));
        ASSERT_EQ(fake->messages.size(), 1);
        EXPECT_EQ(fake->messages[0],
                  "The skin \"Old\" is made for version 2 of the Tarvel.\r\n\r\nEither remove this skin or obtain "
                  "version 2 of the Tarvel from www.ostrabel.com");
        EXPECT_EQ(skin.ImageWidth, 300); // loaded and used all the same
        EXPECT_EQ(fake->quitRequests, 0);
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
        ScopedFakePlatform fake;
        Scratch s;
        TTarvelSkin skin(writeSkin(s, "b", c.ini, c.image, c.bytes));
        ASSERT_EQ(fake->messages.size(), 1) << c.what;
        EXPECT_TRUE(fake->messages[0].startsWith("There is an unrecoverable problem with the skin \"")) << c.what;
        EXPECT_TRUE(fake->messages[0].endsWith("\".\r\n\r\nPlease remove this skin to fix this error.")) << c.what;
        EXPECT_EQ(fake->quitRequests, 1) << c.what;
        EXPECT_EQ(skin.ImageWidth, 0);
        EXPECT_EQ(skin.BaseRect, TRect{}) << c.what;
    }
}

TEST(Skin, WindowsWrittenImageNamesStillLoad) {
    ScopedFakePlatform fake;
    Scratch s;
    s.write("w/Pictures/Skin.bmp", bmp(10, 10));
    TTarvelSkin skin(s.write("w/skin.ini", "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=pictures\\SKIN.BMP\r\n"));
    EXPECT_TRUE(fake->messages.isEmpty());
    EXPECT_EQ(skin.ImageWidth, 10);
    EXPECT_EQ(skin.Image, s.folder() + "w/Pictures/Skin.bmp");
}

TEST(Skin, HostileDescriptionsGiveDefaults) {
    ScopedFakePlatform fake;
    Scratch s;
    QByteArray junk;
    for (int i = 0; i < 5000; ++i) junk.append(char((i * 131) % 256));
    const QByteArray ini = Silent + "[Main]\r\nFontSize=" + QByteArray(100000, '7') + "\r\nSlideAColors=" +
                           QByteArray(200000, ',') + "\r\n" + junk + "\r\n[Horizontal]\r\nBaseRect=" +
                           QByteArray(100000, '1') + "\r\n";
    TTarvelSkin skin(writeSkin(s, "h", ini));
    EXPECT_TRUE(fake->messages.isEmpty());
    EXPECT_EQ(skin.FontSize, 12);
    EXPECT_EQ(skin.SlideAColors.size(), 5);
    EXPECT_EQ(skin.BaseRect, (TRect{0, 0, 0, 0}));
}

TEST(SkinList, ScansDefaultThenOneSkinPerSubFolder) {
    ScopedFakePlatform fake;
    Scratch s;
    const QString def = writeSkin(s, "default", Silent + "[General]\r\nName=Base\r\n");
    writeSkin(s, "skins/blue", Silent + "[General]\r\nName=Blue\r\n");
    s.write("skins/blue/zz.ini", Silent + "[General]\r\nName=Second\r\n"); // only the first file counts
    QDir().mkpath(s.path("skins/empty"));
    QDir().mkpath(s.path("skins/.hidden"));
    s.write("skins/readme.txt", "not a skin");
    s.write("skins/loose.ini", Silent);
    s.write("skins/deep/inner/skin.ini", Silent);

    TSkinList list(s.path("skins"), def, def);
    EXPECT_EQ(list.SkinNames, (QStringList{"Base", "Blue"}));
    EXPECT_EQ(list.SkinPaths, (QStringList{def, s.path("skins/blue/skin.ini")}));
    EXPECT_EQ(list.SelectedIndex, 0);
    ASSERT_TRUE(list.Skin);
    EXPECT_EQ(list.Skin->Name, "Base");
    EXPECT_TRUE(fake->messages.isEmpty());

    TSkinList blue(s.path("skins"), s.path("skins/blue/skin.ini"), def);
    EXPECT_EQ(blue.SelectedIndex, 1);
    EXPECT_EQ(blue.Skin->Name, "Blue");
    TSkinList caseDiffers(s.path("skins"), s.path("skins/Blue/skin.ini"), def);
    EXPECT_EQ(caseDiffers.SelectedIndex, 0);
    TSkinList noFolder(s.path("nothing"), def, def);
    EXPECT_EQ(noFolder.SkinNames, QStringList{"Base"});
}

TEST(SkinList, SelectingReloadsOnlyOnChange) {
    ScopedFakePlatform fake;
    Scratch s;
    const QString def = writeSkin(s, "default", Silent);
    writeSkin(s, "skins/a", Silent + "[General]\r\nName=A\r\n");
    TSkinList list(s.path("skins"), def, def);
    const TTarvelSkin* before = list.Skin.get();
    list.SelectSkin(0);
    EXPECT_EQ(list.Skin.get(), before);
    list.SelectSkin(2);
    list.SelectSkin(-1);
    EXPECT_EQ(list.SelectedIndex, 0);
    list.SelectSkin(1);
    EXPECT_EQ(list.Skin->Name, "A");
    list.Skin->SlideAColorIndex = 3;
    list.LoadSelected();
    EXPECT_EQ(list.Skin->SlideAColorIndex, 0); // a fresh object from disk
}

TEST(SkinList, UnreadableSkinIsReportedAndLeftOut) {
    ScopedFakePlatform fake;
    Scratch s;
    QDir().mkpath(s.path("default/default.ini")); // a folder where the file should be
    writeSkin(s, "skins/a", Silent + "[General]\r\nName=A\r\n");
    TSkinList list(s.path("skins"), s.path("default/default.ini"), s.path("default/default.ini"));
    EXPECT_EQ(fake->messages, QStringList{"There is a problem with one of the skins."});
    EXPECT_EQ(list.SkinNames, QStringList{"A"});
    EXPECT_EQ(list.SelectedIndex, 0);
    ASSERT_TRUE(list.Skin);
    EXPECT_EQ(list.Skin->Name, "A");
}

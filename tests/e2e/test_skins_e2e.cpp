/*
 * Runs the real program on a test X server with skins written to disk just before it starts, and
 * judges it by its message boxes, its error output, screen pixels and the settings it leaves. Each
 * test hands a callback to one launch step, which lets it fill the app folder, selects the skin it
 * names, starts the program and closes the boxes that come up. The order matters: skins and
 * settings must be in place before the start, and the pixel checks rely on the instrument standing
 * at (300, 200).
 */
#include "E2eRig.h"

#include <QDir>
#include <QFile>

#include "formats/Dib.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// Makes the parent folders first, since QFile creates a file but not its folder. A failed open or
// a short write gives false.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// `more` lands directly under [Horizontal], so keys in it belong to that section until it opens
// another one itself.
QByteArray skinIni(const QByteArray& name, const QByteArray& image, const QByteArray& more = {}) {
    return "[General]\r\nName=" + name + "\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=" + image + "\r\n" + more;
}

// Tarvel with the test skin as its default skin and the instrument at (300, 200), after `skins` put what the test
// wants into the app folder; it returns the skin file to select, or nothing for the default skin. Message boxes
// are closed as they come, and counted.
struct SkinnedTarvel : RunningTarvel {
    // Stays -1 until launch has got as far as closing boxes, so a start that failed earlier cannot
    // pass for one with 0 boxes.
    int boxes = -1;
    QString defaultSkin;

    // Gives false without an X session, when the program does not start, or when no window with a
    // title beginning "Tarvel " turns up. The callback runs after the session check, so it may
    // itself run programs on that session.
    bool launch(const std::function<QString(const QString& appDir)>& skins) {
        if (!x.ok()) return false;
        app = std::make_unique<TarvelApp>(x, QByteArray());
        defaultSkin = TestSkin::write(app->appDir() + "default", {}, "default");
        QString selected = skins(app->appDir());
        if (selected.isEmpty()) selected = defaultSkin;
        // Written only after the callback, because skinPath needs the file it chose. With slides
        // at 0 and 90 degrees and lengths 200 and 150, the tests can work out which pixels to
        // expect.
        app->writeIni(installedIniWith("FirstTime=0\r\nX=300\r\nY=200\r\nAngleA=0\r\nAngleB=90\r\n"
                                       "MeasurementA=200\r\nMeasurementB=150\r\nskinPath=" +
                                       selected.toUtf8() + "\r\n"));
        if (!app->start()) return false;
        // The boxes go before the window is looked up, so the later clicks, drags and pixel checks
        // meet the instrument alone.
        boxes = app->closeMessageBoxes();
        win = app->window();
        return !win.isEmpty() && waitUntil([&] { return title().startsWith("Tarvel "); });
    }
    // Samples one base pixel, 10 in from the corner, and retries until it has the test skin's
    // green. A skin painted in the same green passes too, so a test of such a skin needs further
    // pixels to tell them apart.
    bool showsTheDefaultSkin() {
        return waitUntil([&] { return x.screenshot().pixel(300 + 10, 200 + 10) == TestSkin::Base; });
    }
};

} // namespace

TEST(SkinsE2e, ABrokenSkinBesideGoodOnesIsToldOnceAndTheProgramGoesOn) {
    SkinnedTarvel t;
    // The shipped skins are there too; this one's image is missing.
    ASSERT_TRUE(t.launch([](const QString& dir) {
        // Only the ini is written. The empty string returned below keeps the default skin
        // selected, so this one is merely found beside it.
        writeFile(dir + "skins/broken/broken.ini", skinIni("Broken", "broken.bmp"));
        return QString();
    })) << qPrintable(t.app->errorOutput());
    EXPECT_EQ(t.boxes, 1);
    EXPECT_TRUE(t.app->errorOutput().contains("There is a problem with one of the skins. The skin \"Broken\" (folder " +
                                              t.app->appDir() +
                                              "skins/broken) is left out: its image \"broken.bmp\" is missing."))
        << qPrintable(t.app->errorOutput());
    EXPECT_TRUE(t.showsTheDefaultSkin());
    EXPECT_TRUE(t.app->running());
    EXPECT_TRUE(t.app->messageBoxes().isEmpty());
    EXPECT_TRUE(t.close());
}

TEST(SkinsE2e, HostileSkinsAreRefusedAndTheDefaultSkinStandsInForTheSelectedOne) {
    SkinnedTarvel t;
    ASSERT_TRUE(t.launch([](const QString& dir) {
        // A 58-byte 1 x 1 picture whose buttons ask for 64 M pixels each, in every look.
        QByteArray huge;
        // The empty first section name leaves its keys in [Horizontal], where skinIni ends. Ten
        // rectangles in three sections make 30 of 8001 x 8001 pixels; at 4 bytes a pixel that is
        // about 7682 MB, nearly all of the 7686 MB expected in the message. Starting at -8000 and
        // 8001 wide, each still covers pixel 0, the picture's only one.
        for (const char* section : {"", "[HorizontalControlsDown]\r\n", "[HorizontalControlsOver]\r\n"}) {
            huge += section;
            for (const char* key : {"CloseRect", "MenuRect", "FlipARect", "AngleARect", "LeftARect", "InARect",
                                    "FlipBRect", "AngleBRect", "LeftBRect", "InBRect"})
                huge += QByteArray(key) + "=-8000, -8000, 8001, 8001\r\n";
        }
        QImage one(1, 1, QImage::Format_ARGB32);
        one.fill(0xff00ff00);
        writeFile(dir + "skins/tiny/tiny.bmp", writeBmp(one, false));
        writeFile(dir + "skins/tiny/tiny.ini", skinIni("Tiny", "tiny.bmp") + huge);
        // An 8 MB 1-bit picture of 8192 x 8192.
        QByteArray mono = QByteArray::fromHex("424d3e00800000000000"
                                              "3e000000280000000020000000200000010001000000000000008000"
                                              "130b0000130b00000200000000000000000000ffffffff00");
        // One bit a pixel makes a row 8192 / 8 = 1024 bytes, for 8192 rows. Decoded at 4 bytes a
        // pixel it is 268.4 MB; with these 8.4 MB that agrees with the 277 MB in the message.
        mono += QByteArray(8192 * 1024, '\x55');
        writeFile(dir + "skins/mono/mono.bmp", mono);
        writeFile(dir + "skins/mono/mono.ini",
                  skinIni("Mono", "mono.bmp", "BaseRect=0, 0, 100, 100\r\nSlideRect=0, 100, 200, 10\r\n"));
        // A FIFO nobody writes to, which would block whoever opens it.
        writeFile(dir + "skins/fifo/fifo.ini", skinIni("Fifo", "pipe.bmp"));
        ::mkfifo(QFile::encodeName(dir + "skins/fifo/pipe.bmp").constData(), 0600);
        // A picture outside the skin's folder.
        writeFile(dir + "elsewhere/x.bmp", writeBmp(one, false));
        // From skins/escape, two steps up lead to the app folder, so the path names a picture that
        // exists: the refusal must come from where it lies, not from a missing file.
        writeFile(dir + "skins/escape/escape.ini", skinIni("Escape", "../../elsewhere/x.bmp"));
        return dir + "skins/fifo/fifo.ini";
    })) << qPrintable(t.app->errorOutput());
    EXPECT_EQ(t.boxes, 1); // one box tells of all four
    const QString errors = t.app->errorOutput();
    // The texts are looked for in pieces, broken off where the folder path stands, and in no
    // particular order.
    for (const char* told :
         {"The skin \"Escape\" (folder",
          "is left out: its image \"../../elsewhere/x.bmp\" lies outside the skin's "
          "folder.",
          "The selected skin \"Fifo\" (folder", "cannot be used: its image \"pipe.bmp\" is not a file.",
          "Tarvel shows its base skin instead.", "The skin \"Mono\" (folder",
          "is left out: its image \"mono.bmp\" would take 277 MB of memory once decoded, more than the 100 MB a skin "
          "may use.",
          "The skin \"Tiny\" (folder",
          "is left out: its image \"tiny.bmp\" and the layers cut from it would take 7686 MB of memory"})
        EXPECT_TRUE(errors.contains(QString::fromUtf8(told))) << told << "\n" << qPrintable(errors);
    EXPECT_TRUE(t.showsTheDefaultSkin());
    // The choice stays for the next start, when the skin may have been mended.
    ASSERT_TRUE(t.close());
    EXPECT_EQ(optionValue(t.app->readIni(), "skinPath"), t.app->appDir() + "skins/fifo/fifo.ini");
}

TEST(SkinsE2e, ASkinPictureImageMagickWroteAsRle8ShowsItsPixels) {
    SkinnedTarvel t;
    QString made;
    ASSERT_TRUE(t.launch([&](const QString& dir) {
        // The test skin's geometry; a ramp of 64 greys on the base makes ImageMagick choose 8 bits and RLE8.
        QImage img(200, 120, QImage::Format_RGB32);
        img.fill(0xffff00ff);
        for (int y = 0; y < TestSkin::BaseSize; ++y)
            for (int x = 0; x < TestSkin::BaseSize; ++x) img.setPixel(x, y, TestSkin::Base);
        // Grey x * 4 runs from 0 to 252 in steps of 4, so a pixel decoded one column off shows a
        // different grey.
        for (int y = 30; y < 40; ++y)
            for (int x = 0; x < 64; ++x) img.setPixel(18 + x, y, qRgb(x * 4, x * 4, x * 4));
        for (int y = 0; y < TestSkin::SlideH; ++y)
            for (int x = 0; x < TestSkin::SlideW; ++x) img.setPixel(110 + x, y, TestSkin::Slide);
        img.save(dir + "made.png");
        QDir().mkpath(dir + "skins/rle");
        int code = -1;
        t.x.run("convert", {dir + "made.png", "-type", "Palette", "BMP3:" + dir + "skins/rle/rle.bmp"}, &code);
        QFile bmp(dir + "skins/rle/rle.bmp");
        bmp.open(QIODevice::ReadOnly);
        // Bytes 28 to 33 of a BMP hold the bit count (2 bytes) and the compression (4 bytes), low
        // byte first. If convert fails, `made` stays empty and the check after the launch fails,
        // so the test cannot pass on a picture of another kind.
        made = code == 0 ? QString::fromLatin1(bmp.read(34).mid(28).toHex()) : QString();
        writeFile(dir + "skins/rle/rle.ini", skinIni("Rle", "rle.bmp",
                                                     "BaseRect=0, 0, 100, 100\r\nBaseCenter=50, 50\r\n"
                                                     "SlideRect=110, 0, 60, 10\r\nSlideCenter=140, 5\r\n"));
        return dir + "skins/rle/rle.ini";
    })) << qPrintable(t.app->errorOutput());
    EXPECT_EQ(made, "080001000000"); // 8 bits, BI_RLE8
    EXPECT_EQ(t.boxes, 0) << qPrintable(t.app->errorOutput());
    ASSERT_TRUE(t.showsTheDefaultSkin()); // the same green as the test skin
    const QImage shot = t.x.screenshot();
    keepShot(shot, "rle8");
    // BaseRect starts at 0, 0, so picture pixel (18 + k, 35) shows at (318 + k, 235). For k = 7
    // that is (325, 235) with grey 28.
    for (int k = 0; k < 64; k += 7) EXPECT_EQ(shot.pixel(300 + 18 + k, 200 + 35), qRgb(k * 4, k * 4, k * 4)) << k;
    EXPECT_EQ(shot.pixel(300 + 50 + 200, 200 + 50), TestSkin::Slide); // slide A, 200 long
    EXPECT_EQ(shot.pixel(300 + 50 + 100, 200 + 80), X11Session::RootColor);
}

TEST(SkinsE2e, ASelectedSkinWithAMissingImageGivesOneBoxThenTheDefaultSkinToWorkWith) {
    SkinnedTarvel t;
    ASSERT_TRUE(t.launch([](const QString& dir) {
        writeFile(dir + "skins/chosen/chosen.ini", skinIni("Chosen", "gone.bmp"));
        return dir + "skins/chosen/chosen.ini";
    })) << qPrintable(t.app->errorOutput());
    EXPECT_EQ(t.boxes, 1);
    // A selected skin gets other words than one merely found: "cannot be used" and the note on the
    // base skin, instead of "left out".
    EXPECT_TRUE(t.app->errorOutput().contains("There is a problem with one of the skins. The selected skin \"Chosen\" "
                                              "(folder " +
                                              t.app->appDir() +
                                              "skins/chosen) cannot be used: its image \"gone.bmp\" is missing. "
                                              "Tarvel shows its base skin instead."))
        << qPrintable(t.app->errorOutput());
    ASSERT_TRUE(t.showsTheDefaultSkin());
    // The instrument works: a drag of the base moves it.
    t.drag({300 + 10, 200 + 10}, {400 + 10, 250 + 10});
    // The drag goes 100 right and 50 down and holds the same spot of the base, so the window's
    // corner moves from (300, 200) to (400, 250), the X and Y expected in the settings below.
    EXPECT_TRUE(waitUntil([&] { return t.x.screenshot().pixel(400 + 10, 250 + 10) == TestSkin::Base; }));
    EXPECT_TRUE(t.app->messageBoxes().isEmpty());
    ASSERT_TRUE(t.close());
    const QByteArray ini = t.app->readIni();
    EXPECT_EQ(optionValue(ini, "X"), "400");
    EXPECT_EQ(optionValue(ini, "Y"), "250");
    // Standing in for the chosen skin must not overwrite the choice: the settings still name the
    // skin that failed.
    EXPECT_EQ(optionValue(ini, "skinPath"), t.app->appDir() + "skins/chosen/chosen.ini");
}

/*
 * The tests start an AppController on a scratch folder with its own Tarvel.ini and a fake
 * platform, then check the state it holds, the settings it writes and the messages it shows. The
 * fake platform is made before the controller, so it outlives it. Reports about broken skins or a
 * damaged settings file wait until onIdle has drawn the first frame and the event queue has run,
 * unless no skin can be drawn at all. The last tests pass tables of arguments and environment
 * values to plain functions and need neither platform nor window.
 */
#include "FailingFileSystem.h"
#include "FakePlatform.h"
#include "Scratch.h"
#include "app/Startup.h"
#include "core/UnitTable.h"
#include "formats/Dib.h"
#include "formats/IniDocument.h"
#include "platform/CursorTable.h"
#include "platform/Translations.h"
#include "platform/XcbSupport.h"
#include "skin/SkinProblem.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An app folder with a Tarvel.ini of the test's choosing.
struct AppFolder : Scratch {
    QString ini;
    explicit AppFolder(const QByteArray& text) { ini = write("Tarvel.ini", text); }
};

// A small skin: a 20 x 20 base over a 40 x 5 slide. `image` is its picture file's bytes; empty leaves it out.
QByteArray skinPicture() {
    // The size must match the rectangles writeSkin puts in the ini: the 20 x 20 base takes rows 0
    // to 19 and the 40 x 5 slide rows 20 to 24.
    QImage img(40, 25, QImage::Format_ARGB32);
    img.fill(0xff336699);
    return writeBmp(img, false);
}

// The text in `general` lands between Name and the [Horizontal] header, so its keys belong to
// [General]. It has to end with a line break, or the header would run into its last line.
void writeSkin(const Scratch& s, const QString& folder, const QString& name, const QByteArray& image,
               const QByteArray& general = "TarvelVersion=1\r\n") {
    s.write(folder + "/skin.ini", "[General]\r\nName=" + name.toUtf8() + "\r\n" + general +
                                      "[Horizontal]\r\nImage=skin.bmp\r\nBaseRect=0, 0, 20, 20\r\n"
                                      "BaseCenter=10, 10\r\nSlideRect=0, 20, 40, 5\r\nSlideCenter=0, 22\r\n");
    if (!image.isEmpty()) s.write(folder + "/skin.bmp", image);
}

// A PNG whose header reads well and whose pictures are damaged: it fails only when it is decoded.
QByteArray damagedPng() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(40, 25, QImage::Format_ARGB32).save(&buffer, "PNG");
    // A PNG ends with the 12-byte IEND chunk, and the 4 bytes before that are the checksum of the
    // chunk ahead. The byte 20 from the end thus lies in that chunk's data, far from the header,
    // and the xor is sure to change it, so the checksum no longer matches.
    png[png.size() - 20] = char(png[png.size() - 20] ^ 0x55);
    return png;
}

} // namespace

// The switch may stand anywhere in the list but must be a whole argument with its slash: a bare
// "m" beside it does no harm, and alone it does not count.
TEST(Startup, SwitchIsRecognisedInAnyCase) {
    EXPECT_TRUE(hasStartupSwitch({"/m", "m"}));
    EXPECT_TRUE(hasStartupSwitch({"/M"}));
    EXPECT_TRUE(hasStartupSwitch({"x", "/m"}));
    EXPECT_FALSE(hasStartupSwitch({"m", "-m", "/mm", "/ m"}));
    EXPECT_FALSE(hasStartupSwitch({}));
}

TEST(Startup, FirstRunPlacesTheBaseOnTheFirstMonitorAndSavesAtOnce) {
    ScopedFakePlatform fake;
    // The second monitor lies left of the first, so window coordinates start 1280 pixels further left.
    fake->desktop = QRect(-1280, 0, 1280 + 1920, 1080);
    // The list's order decides which monitor is the first, not its place on the desktop: the one
    // at x = 0 is taken although another lies to its left.
    fake->monitorList = {QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)};
    // Without a FirstTime key the run counts as the first. The foreign section and UnitsCount are
    // there to show that the save keeps what it does not set.
    AppFolder app("[Options]\r\nUnitsCount=2\r\n[Foreign]\r\nk=v\r\n");
    AppController w(app.folder(), app.ini, false);
    w.start();
    // In window coordinates the first monitor begins at x = 1280, so 1480 is 200 pixels into it.
    EXPECT_EQ(w.state().baseX, 1480);
    EXPECT_EQ(w.state().baseY, 150);
    EXPECT_EQ(w.window().geometry(), fake->desktop);
    EXPECT_TRUE(fake->shapes[&w.window()].isEmpty()); // nothing visible before the first frame
    EXPECT_EQ(w.closeAction(), CloseAction::Quit);
    // The file is read from disk again, and quit has not been called, so these values can only
    // come from a save made by start.
    const IniDocument saved(app.ini);
    EXPECT_EQ(saved.readInteger("Options", "FirstTime", -1), 0);
    EXPECT_EQ(saved.readInteger("Options", "X", -1), 1480);
    EXPECT_EQ(saved.readString("Foreign", "k", ""), "v");
    EXPECT_EQ(saved.readInteger("Options", "UnitsCount", -1), 2);
}

// FirstTime=0 makes this a later run: X and Y are used as stored, with no placement on a monitor.
// A stored MaxLength of 0 gives way to a bound of 2403, while 5000 is kept as it is.
TEST(Startup, LaterRunsTakeTheStoredStateAndTheSlideBound) {
    ScopedFakePlatform fake;
    AppFolder app("[Options]\r\nFirstTime=0\r\nX=33\r\nY=44\r\nAngleA=5\r\nAngleB=25\r\nMeasurementA=120\r\n"
                  "MaxLength=0\r\n");
    AppController w(app.folder(), app.ini, false);
    w.start();
    EXPECT_EQ(w.state().baseX, 33);
    EXPECT_EQ(w.state().baseY, 44);
    EXPECT_EQ(w.state().angleA, 5);
    EXPECT_EQ(w.state().angleB, 25);
    EXPECT_EQ(w.state().lengthA, 120);
    EXPECT_EQ(w.state().maxSlideLength, 2403);
    EXPECT_EQ(w.cursors().appCursor(), 1);

    AppFolder big("[Options]\r\nFirstTime=0\r\nMaxLength=5000\r\n");
    AppController w2(big.folder(), big.ini, false);
    w2.start();
    EXPECT_EQ(w2.state().maxSlideLength, 5000);
}

TEST(Startup, ClosingForGoodSavesOptionsThenUnits) {
    ScopedFakePlatform fake;
    AppFolder app("[Options]\r\nFirstTime=0\r\nUnitsCount=3\r\nUnitsLockedCount=2\r\n[Units3]\r\nName=Mine\r\n");
    AppController w(app.folder(), app.ini, false);
    w.start();
    // Written to the options directly, not to the instrument's state, so the 77 found in the file
    // shows that quit saves what the options hold.
    w.options().x = 77;
    // Units count from 0 here and from 1 in the section names, so unit 2 is the one stored under
    // [Units3]. SelectedUnit is saved as the index, 2.
    w.units().selectUnit(2);
    w.units().setName(2, "Renamed");
    bool ended = false;
    // Connected before quit, and no event loop runs between quit and the check: the signal has to
    // arrive during the call itself.
    QObject::connect(&w, &AppController::quitting, [&] { ended = true; });
    w.quit();
    EXPECT_TRUE(ended);
    const IniDocument saved(app.ini);
    EXPECT_EQ(saved.readInteger("Options", "X", -1), 77);
    EXPECT_EQ(saved.readInteger("Options", "SelectedUnit", -1), 2);
    EXPECT_EQ(saved.readString("Units3", "Name", ""), "Renamed");
}

TEST(Startup, AFailedSaveIsToldOnceAndTheFileStaysAsItWas) {
    ScopedFakePlatform fake;
    const QByteArray before = "[Options]\r\nUnitsCount=1\r\n";
    AppFolder app(before);
    // Made after the folder, whose own Tarvel.ini must still be written, and before the
    // controller, so that both of its saves fail.
    FailingFileSystem full(FailingFileSystem::Step::LaterWrite);
    AppController w(app.folder(), app.ini, false);
    w.start(); // a first start saves at once
    // Counts by the message's text, so that a box about something else would not disturb the
    // result.
    const auto told = [&] { return fake->messages.filter("could not save its settings").size(); };
    // An assertion that ends the test, because the next line takes the first match from the list.
    ASSERT_EQ(told(), 1);
    EXPECT_TRUE(fake->messages.filter("could not save")[0].contains(app.ini + "\n\nNo space left on device.\n"));
    w.quit(); // the options and the units, in one write, fail again: not told again
    EXPECT_EQ(told(), 1);
    // One failure from start and one from quit. Writing options and units separately would make it
    // three.
    EXPECT_EQ(full.failures, 2);
    // Compared byte for byte: a failed save must not leave a shortened or half-written settings
    // file behind.
    EXPECT_EQ(app.read("Tarvel.ini"), before);
}

TEST(Startup, HideToTrayWithoutATrayEndsTheProgramInsteadOfHidingIt) {
    // The offscreen desktop has no notification area; a hidden window could never be brought back.
    struct Case {
        const char* options;
    } cases[] = {{"SystemTrayIcon=1\r\nRightClickMenu=1\r\n"}, {"SystemTrayIcon=0\r\n"}, {"RightClickMenu=0\r\n"}};
    // With the tray icon wanted, with it switched off and with the menu switched off, the outcome
    // is the same, since there is no tray to hide in.
    for (const Case& c : cases) {
        ScopedFakePlatform fake;
        AppFolder app(QByteArray("[Options]\r\nFirstTime=0\r\n") + c.options);
        AppController w(app.folder(), app.ini, false);
        w.start();
        w.showWindow();
        bool ended = false;
        QObject::connect(&w, &AppController::quitting, [&] { ended = true; });
        // The quitting signal has to come from within this call, as nothing runs the event loop
        // before the check.
        w.hideToTray();
        EXPECT_TRUE(ended) << c.options;
        EXPECT_EQ(w.closeAction(), CloseAction::Quit);
    }
}

TEST(Startup, StartSwitchWithoutATrayStaysShownButEndsWhenTheTrayIsSwitchedOff) {
    struct Case {
        const char* options;
        bool ends;
    } cases[] = {{"", false}, {"SystemTrayIcon=0\r\n", true}};
    for (const Case& c : cases) {
        ScopedFakePlatform fake;
        AppFolder app(QByteArray("[Options]\r\nFirstTime=0\r\n") + c.options);
        // The last argument stands for the start switch, which asks for a start hidden in the
        // tray.
        AppController w(app.folder(), app.ini, true);
        w.start();
        w.showWindow();
        bool ended = false;
        QObject::connect(&w, &AppController::quitting, [&] { ended = true; });
        // Here the wish to start hidden is settled. With the default options the window stays as
        // it was shown; with the tray icon switched off the program ends. Either way startsHidden
        // is false afterwards.
        w.finishStartup();
        EXPECT_EQ(ended, c.ends) << c.options;
        if (!c.ends) {
            EXPECT_TRUE(w.window().isVisible());
        }
        EXPECT_FALSE(w.startsHidden());
    }
}

TEST(Startup, ShowBringsTheHiddenWindowBack) {
    ScopedFakePlatform fake;
    AppFolder app("[Options]\r\nFirstTime=0\r\n");
    AppController w(app.folder(), app.ini, false);
    w.start();
    // Set after start, so hideToTray has to look at the tray when it is called rather than rely on
    // what start found.
    fake->systemTray = true;
    w.hideToTray();
    EXPECT_EQ(w.closeAction(), CloseAction::Quit);
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_TRUE(w.showAction()->isVisible());
    // Cleared by hand, so that the true checked below can only come from showWindow. A window that
    // was hidden needs its picture drawn anew.
    w.state().needsFrame = false;
    w.showWindow();
    EXPECT_TRUE(w.window().isVisible());
    EXPECT_FALSE(w.showAction()->isVisible());
    EXPECT_TRUE(w.state().needsFrame);
    EXPECT_GT(fake->prepared, 0); // task-bar states are written again before the show

    // Hidden, and then the tray goes away: the instrument shows itself again, having nothing to come back from.
    w.hideToTray();
    // Were the window still visible here, the waits below would prove nothing, so the test stops.
    ASSERT_FALSE(w.window().isVisible());
    QTest::qWait(100);
    EXPECT_FALSE(w.window().isVisible()); // while the tray is there, it stays hidden
    // Nothing calls the controller from here on: it has to notice the missing tray by itself while
    // qWaitFor runs the event loop, within three seconds.
    fake->systemTray = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.window().isVisible(); }, 3000));
}

TEST(Startup, ABrokenSkinIsToldOnceAndTheDefaultSkinStandsInOrTheProgramEnds) {
    // The two pictures fail at different times. A missing file is found when the catalogue is
    // built, a damaged one passes that and fails when its picture is decoded, so the fallback must
    // work at both points.
    const QByteArray good = skinPicture(), damaged = damagedPng();
    struct Case {
        const char* what;
        QByteArray defaultImage, selectedImage, otherImage;
        QByteArray selectedGeneral;
        QString shown; // the skin drawn; empty: none, and the program ends
        int problems;  // told in one box
    };
    // The default skin stands in when the selected one fails, and the program ends when both do. A
    // broken skin counts as a problem even when it is not the one drawn: "default broken, selected
    // good" shows Sel and still tells of one.
    const QList<Case> cases = {
        {"all good", good, good, good, "TarvelVersion=1\r\n", "Sel", 0},
        {"selected image missing", good, {}, good, "TarvelVersion=1\r\n", "Base", 1},
        {"a broken skin not selected", good, good, {}, "TarvelVersion=1\r\n", "Sel", 1},
        {"selected picture fails when it is made", good, damaged, good, "TarvelVersion=1\r\n", "Base", 1},
        {"selected made for a later version", good, good, good, "TarvelVersion=3\r\n", "Sel", 1},
        {"default broken, selected good", {}, good, good, "TarvelVersion=1\r\n", "Sel", 1},
        {"default and selected broken", {}, {}, good, "TarvelVersion=1\r\n", "", 2},
        {"both pictures fail when they are made", damaged, damaged, good, "TarvelVersion=1\r\n", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFakePlatform fake;
        Scratch dir;
        writeSkin(dir, "default", "Base", c.defaultImage);
        writeSkin(dir, "skins/other", "Other", c.otherImage);
        writeSkin(dir, "skins/sel", "Sel", c.selectedImage, c.selectedGeneral);
        const QByteArray skinPath = dir.path("skins/sel/skin.ini").toUtf8();
        const QString ini = dir.write("Tarvel.ini", "[Options]\r\nFirstTime=0\r\nskinPath=" + skinPath + "\r\n");
        // The default skin's file is found under its fixed name.
        QFile::rename(dir.path("default/skin.ini"), dir.path("default/default.ini"));
        AppController w(dir.folder(), ini, false);
        // With no skin to draw there will be no first frame to wait for, so in those cases the box
        // comes up during this call.
        w.start();
        // Told once the instrument is on screen; at once when there is none.
        EXPECT_EQ(fake->messages.size(), c.shown.isEmpty() ? 1 : 0);
        w.onIdle();
        QCoreApplication::processEvents();
        // Two broken skins still give one box. The test stops on a mismatch because the text of
        // the first message is read next.
        ASSERT_EQ(fake->messages.size(), c.problems ? 1 : 0) << fake->messages.join("\n|").toStdString();
        if (c.problems > 1) {
            EXPECT_TRUE(fake->messages[0].startsWith(QString("There are problems with %1 skins.").arg(c.problems)));
        }
        EXPECT_EQ(fake->quitRequests > 0, c.shown.isEmpty());
        EXPECT_EQ(w.scene().hasLayers(), !c.shown.isEmpty());
        if (!c.shown.isEmpty()) {
            // Guards the next line, which reads the name through this pointer.
            ASSERT_TRUE(w.skins().skin());
            EXPECT_EQ(w.skins().skin()->name, c.shown);
            // The catalogue built again finds the same problems, and nobody is told twice.
            w.skins().reloadSelected();
            w.reportSkinProblems();
            w.onIdle();
            QCoreApplication::processEvents();
            EXPECT_EQ(fake->messages.size(), c.problems ? 1 : 0);
            // Usable: a frame is drawn, and the choice of skin is kept for the next start.
            w.state().needsFrame = true;
            w.onIdle();
            EXPECT_FALSE(w.state().needsFrame);
            w.quit();
            // The path stays that of the selected skin even when the default stood in. With
            // "selected image missing", Base is drawn but the file still names skins/sel, so a
            // repaired skin is used again at the next start.
            EXPECT_EQ(IniDocument(ini).readString("Options", "skinPath", ""), skinPath);
        }
    }
}

TEST(Startup, ManyBrokenSkinsAreToldInOneBoxOnceTheInstrumentShows) {
    ScopedFakePlatform fake;
    Scratch dir;
    writeSkin(dir, "default", "Base", skinPicture());
    QFile::rename(dir.path("default/skin.ini"), dir.path("default/default.ini"));
    // Must be greater than ProblemsListed, or there would be no remainder for the box to count.
    constexpr int Broken = 8;
    // The empty picture leaves skin.bmp out, which gives one problem for each of these skins.
    for (int i = 0; i < Broken; ++i) writeSkin(dir, QString("skins/b%1").arg(i), QString("Broken %1").arg(i), {});
    const QString ini = dir.write("Tarvel.ini", "[Options]\r\nFirstTime=0\r\n");
    AppController w(dir.folder(), ini, false);
    w.start();
    // Runs the queue before any frame is drawn, to show that the box is held back and not merely
    // waiting for events.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fake->messages.isEmpty()); // nothing before the first frame
    w.onIdle();
    EXPECT_GT(w.framesRendered(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(fake->messages.size(), 1);
    const QString& text = fake->messages[0];
    EXPECT_TRUE(text.startsWith(QString("There are problems with %1 skins.").arg(Broken)));
    // The phrase occurs once for each skin listed, so its count is the length of the list. The
    // skins beyond it appear in the box as a number, and the details name all eight.
    EXPECT_EQ(text.count("is left out"), ProblemsListed);
    EXPECT_TRUE(text.contains(QString("%1 more are in the details.").arg(Broken - ProblemsListed)));
    for (int i = 0; i < Broken; ++i) EXPECT_TRUE(fake->details[0].contains(QString("\"Broken %1\"").arg(i))) << i;
}

TEST(Startup, ASettingsFileThatMakesNoSenseIsPutAsideAndTheFirstSettingsTakeItsPlace) {
    ScopedFakePlatform fake;
    QByteArray noise(1 << 20, '\0');
    quint32 seed = 99;
    // A fixed seed gives the same megabyte on every run. The top byte is taken because the low
    // bits of such a generator repeat after short periods. The unsigned arithmetic wraps by
    // definition.
    for (char& c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 24);
    AppFolder app(noise);
    // A sound default skin keeps skin problems out of the messages, so the one box expected below
    // is about the settings file.
    writeSkin(app, "default", "Base", skinPicture());
    QFile::rename(app.path("default/skin.ini"), app.path("default/default.ini"));
    AppController w(app.folder(), app.ini, false);
    w.start();
    EXPECT_EQ(app.read("Tarvel.ini.damaged"), noise); // nothing of it is lost
    // Read from disk before quit, so the new settings file must already be in place after start.
    EXPECT_EQ(UnitTable(app.ini).name(1), "Radians"); // the first settings, with the built-in units
    w.onIdle();
    QCoreApplication::processEvents();
    ASSERT_EQ(fake->messages.size(), 1); // told once the instrument shows
    EXPECT_TRUE(fake->messages[0].contains(app.ini + "\n"));
    EXPECT_TRUE(fake->messages[0].contains(app.ini + ".damaged\n"));
    w.quit();
    EXPECT_EQ(IniDocument(app.ini).readInteger("Options", "FirstTime", -1), 0);
    // The save made by quit goes to the new file and must not touch the copy put aside.
    EXPECT_EQ(app.read("Tarvel.ini.damaged"), noise);
}

// The request and startHidden are found separately, so "/m --toggle-lock" yields both. A word
// without a leading dash is passed over, while one with a dash must match a known option exactly:
// "/M" is accepted, "--HELP" is not, and a lone "-" is refused too.
TEST(Startup, CommandLineTakesTheSwitchAndItsHelpersAndRefusesUnknownOptions) {
    using R = CommandLineRequest;
    struct Case {
        QStringList arguments;
        R request;
        bool startHidden;
        QString unknown;
    } cases[] = {
        {{}, R::Run, false, {}},
        {{"/m"}, R::Run, true, {}},
        {{"/M"}, R::Run, true, {}},
        {{"/m", "m"}, R::Run, true, {}}, // what the start entry passes
        {{"m"}, R::Run, false, {}},
        {{"file"}, R::Run, false, {}},
        {{"--help"}, R::Help, false, {}},
        {{"-h"}, R::Help, false, {}},
        {{"--version"}, R::Version, false, {}},
        {{"--toggle-lock"}, R::ToggleLock, false, {}},
        {{"/m", "--toggle-lock", "--help"}, R::ToggleLock, true, {}},
        {{"--bogus"}, R::UnknownOption, false, "--bogus"},
        {{"-x"}, R::UnknownOption, false, "-x"},
        {{"-"}, R::UnknownOption, false, "-"},
        {{"-help"}, R::UnknownOption, false, "-help"},
        {{"--HELP"}, R::UnknownOption, false, "--HELP"},
        {{"-m"}, R::UnknownOption, false, "-m"},
        {{"/m", "--bogus"}, R::UnknownOption, true, "--bogus"},
        // The first that asks for something decides, as it comes.
        {{"--help", "--bogus"}, R::Help, false, {}},
        {{"--bogus", "--version"}, R::UnknownOption, false, "--bogus"},
        {{"m", "--version", "--help"}, R::Version, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.request, c.request);
        EXPECT_EQ(line.startHidden, c.startHidden);
        EXPECT_EQ(line.unknownOption, c.unknown);
    }
}

// The platform value is a list parted by semicolons, and its first entry decides, without what
// follows a colon: "xcb;offscreen" needs a display, "wayland;xcb" does not. An empty value counts
// as X11.
TEST(Startup, AMissingX11DisplayIsToldOnlyWhenQtWouldStartOnX11) {
    struct Case {
        QByteArray platform, display;
        const char* problem; // empty: none
    } cases[] = {
        {"", "", "DISPLAY is not set."},
        {"xcb", "", "DISPLAY is not set."},
        {"xcb:nograb", "", "DISPLAY is not set."},
        {"xcb;offscreen", "", "DISPLAY is not set."},
        {"", "nodisplayhere", "DISPLAY \"nodisplayhere\" names no display."},
        // Other platforms a developer asks for are left to Qt.
        {"offscreen", "", ""},
        {"minimal", "nodisplayhere", ""},
        {"wayland;xcb", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform.toStdString() + " / " + c.display.toStdString());
        // No problem becomes a null string here, which Qt compares as equal to the empty one in
        // the table.
        EXPECT_EQ(x11DisplayProblem(c.platform, c.display).value_or(QString()), QString::fromUtf8(c.problem));
    }
}

TEST(Startup, TheLanguageShownIsTheFirstWantedOneThatIsShipped) {
    // English is not in the list because it needs no translation: an empty result stands for it.
    const QStringList shipped = {"de", "fr", "pt_BR"};
    struct Case {
        QByteArray language, lcAll, lcMessages, lang;
        const char* chosen; // empty: English
    } cases[] = {
        {"de", "", "", "", "de"},
        {"", "", "", "fr_FR.UTF-8", "fr"},
        // LANGUAGE goes first, also over a C locale, as in gettext's lists.
        {"fr", "C.UTF-8", "", "de_DE.UTF-8", "fr"},
        {"es:fr:de", "", "", "", "fr"},
        {"", "de_AT.UTF-8@euro", "fr_FR", "fr_FR", "de"},
        {"", "", "fr_CA.UTF-8", "de_DE.UTF-8", "fr"},
        // A region is taken where it is shipped, and the language as a whole otherwise.
        {"pt_BR", "", "", "", "pt_BR"},
        {"pt_PT:de", "", "", "", "de"},
        // English where it comes first, where nothing wanted is shipped, and in the C locale.
        {"en_GB:de", "", "", "", ""},
        {"it", "", "", "", ""},
        {"", "", "", "C", ""},
        {"", "POSIX", "", "de_DE", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.language + " / " + c.lcAll + " / " + c.lcMessages + " / " + c.lang).toStdString());
        // The first call turns the variables into an ordered list, the second takes the first
        // entry that is shipped. With LC_ALL "de_AT.UTF-8@euro" the encoding and the modifier are
        // dropped, de_AT is not shipped, and de is taken; LC_MESSAGES and LANG no longer count.
        // For pt_PT the shipped pt_BR is no substitute, so the next language, de, wins.
        EXPECT_EQ(chooseLanguage(wantedLanguages(c.language, c.lcAll, c.lcMessages, c.lang), shipped),
                  QString::fromLatin1(c.chosen));
    }
}

TEST(Startup, OnAWaylandSessionTheInstrumentIsTheOverlayWhereTheCompositorAllowsItElseGoesThroughXwayland) {
    struct Case {
        QByteArray platform, waylandDisplay, sessionType;
        bool layerShell;
        // The platform Qt is to be given, then whether the instrument goes through Xwayland, then
        // whether it is the overlay. An empty name leaves the platform as it was asked for, and
        // the two flags are not set together.
        PlatformChoice chosen;
        bool compositorAsked;
    } cases[] = {
        {"", "", "x11", true, {"xcb", false, false}, false},
        {"", "", "", true, {"xcb", false, false}, false},
        {"xcb", "", "", true, {{}, false, false}, false},
        // Qt would take its Wayland plugin by itself, or because the session asks every program for it.
        {"", "wayland-1", "wayland", false, {"xcb", true, false}, true},
        {"", "", "wayland", true, {"xcb", true, false}, false},
        {"wayland", "wayland-1", "wayland", false, {"xcb", true, false}, true},
        {"wayland-egl;xcb", "wayland-1", "", false, {"xcb", true, false}, true},
        // A layer shell: the overlay, Qt still on X11 for the rest.
        {"", "wayland-1", "wayland", true, {"xcb", false, true}, true},
        {"wayland", "wayland-1", "", true, {"xcb", false, true}, true},
        // xcb asked for by name keeps the instrument on Xwayland.
        {"xcb", "wayland-1", "wayland", true, {{}, true, false}, false},
        // What a developer asks for stays.
        {"offscreen", "wayland-1", "wayland", true, {{}, false, false}, false},
        {"minimal", "", "", true, {{}, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.platform + " / " + c.waylandDisplay + " / " + c.sessionType).toStdString() +
                     (c.layerShell ? " / layer shell" : ""));
        bool asked = false;
        // The question to the compositor is passed as a function so that it is asked just where
        // the answer matters. Without a Wayland display there is nobody to ask, and where xcb or
        // offscreen is named the answer would change nothing.
        const PlatformChoice chosen = choosePlatform(c.platform, c.waylandDisplay, c.sessionType, [&] {
            asked = true;
            return c.layerShell;
        });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(asked, c.compositorAsked);
    }
}

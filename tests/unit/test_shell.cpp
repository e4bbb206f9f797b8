/*
 * Drives the program's shell through ShellRig, which holds an AppController on a fake platform
 * with its own settings file. Tests trigger menu actions, let onIdle draw a frame where one is
 * needed, and then compare the controller's state, the fake's records and the settings as saved.
 * Saving is limited in rate, so a test that expects an immediate second write first calls
 * aSecondLater. The dialog, web link and SettingsSaver checks partly work without the rig, on the
 * classes themselves.
 */
#include "FakePlatform.h"
#include "Scratch.h"
#include "ShellRig.h"
#include "formats/Dib.h"
#include "formats/IniDocument.h"
#include "ui/ActionRegistry.h"
#include "ui/AppController.h"
#include "ui/DialogKeeper.h"
#include "ui/InstrumentWindow.h"
#include "ui/PopupMenu.h"
#include "ui/SettingsSaver.h"
#include "ui/WebLinks.h"
#include "ui/dialogs/AboutSkinDialog.h"
#include "ui/dialogs/HelpDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

QStringList captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Matches by the exact caption. The result is null when no entry has it, and also when the entry
// found opens no submenu.
QMenu* submenu(const QMenu* menu, const QString& caption) {
    for (const QAction* a : menu->actions())
        if (a->text() == caption) return a->menu();
    return nullptr;
}

} // namespace

TEST(Menu, HoldsEveryCommandInItsPlaceWithShowAsTheDefault) {
    ShellRig r;
    PopupMenu& m = r.app->menu();
    EXPECT_EQ(captions(&m), (QStringList{"Units", "Skins", "Options", "-", "Sticky Angles", "Link Angles",
                                         "Swap Angles", "Copy", "-", "Exit", "Show"}));
    EXPECT_EQ(m.defaultAction(), r.action(Command::Show));
    // The default action is hidden but still belongs to the menu, which is why captions() lists
    // Show at the end.
    EXPECT_FALSE(r.action(Command::Show)->isVisible());
    EXPECT_EQ(captions(submenu(&m, "Options")),
              (QStringList{"Stay On Top", "Thin Color Bars", "Show Tooltips", "Run at StartUp", "Hide Splash Screen",
                           "-", "Show Loupe", "Snap to Edges", "Show Related Angles", "Lock Instrument", "-",
                           "Center On Screen", "-", "Help", "Visit Website"}));
    EXPECT_EQ(captions(m.copyMenu()),
              (QStringList{"Reading", "Supplement", "Complement", "Reflex Angle", "Slide A", "Slide B"}));
    // With only the base skin, the Skins submenu holds its six fixed items.
    EXPECT_EQ(captions(m.skinsMenu()),
              (QStringList{"Skin Quality", "-", "Base Skin", "-", "About This Skin", "Get More Skins"}));
    EXPECT_EQ(captions(submenu(m.skinsMenu(), "Skin Quality")),
              (QStringList{"Low", "Normal", "High", "High with Smooth Edges"}));
    EXPECT_EQ(captions(m.unitsMenu()),
              (QStringList{"Calibrate Units", "Set Zero Angle", "-", "Degrees", "Grads", "Mine"}));
    // Entry 3 is Degrees: two commands and a separator come before the units.
    EXPECT_TRUE(m.unitsMenu()->actions()[3]->isChecked());
}

TEST(Menu, SkinsAndUnitsAreRadioGroupsThatChooseAndSave) {
    ShellRig r({}, {"Blue", "Amber"});
    PopupMenu& m = r.app->menu();
    // The rig was given Blue before Amber, so this also checks that the menu sorts the skins by
    // itself.
    EXPECT_EQ(captions(m.skinsMenu()), (QStringList{"Skin Quality", "-", "Base Skin", "Amber", "Blue", "-",
                                                    "About This Skin", "Get More Skins"}));
    m.skinsMenu()->actions()[4]->trigger(); // Blue
    EXPECT_EQ(r.app->skins().skin()->name, "Blue");
    EXPECT_TRUE(m.skinsMenu()->actions()[4]->isChecked());
    EXPECT_FALSE(m.skinsMenu()->actions()[2]->isChecked());
    // The saved choice is the full path of the skin's description, not its name.
    EXPECT_EQ(r.saved().readString("Options", "skinPath", ""), r.dir.path("skins/Blue/skin.ini"));

    // A skin added while the program runs appears when the menu opens; the choice stays.
    r.addSkin("skins/Cyan/skin", "Cyan", QImage(200, 120, QImage::Format_ARGB32));
    // Emitted by hand because the menu is not really opened; the signal is what makes it look for
    // skins again.
    emit m.aboutToShow();
    // Skips Skin Quality and the separator. Cyan sorts after Blue, so Blue keeps index 4 and its
    // check mark can be tested at the same place.
    EXPECT_EQ(captions(m.skinsMenu()).mid(2, 4), (QStringList{"Base Skin", "Amber", "Blue", "Cyan"}));
    EXPECT_TRUE(m.skinsMenu()->actions()[4]->isChecked());

    m.unitsMenu()->actions()[4]->trigger(); // Grads
    // Units count from 0 without the three entries above them, so menu entry 4 is unit 1.
    EXPECT_EQ(r.app->units().selectedUnit(), 1);
    EXPECT_TRUE(m.unitsMenu()->actions()[4]->isChecked());
    EXPECT_FALSE(m.unitsMenu()->actions()[3]->isChecked());
}

TEST(Menu, EveryToggleFlipsItsOptionAndSavesItsKeyAtOnce) {
    struct Case {
        Command command;
        const char* key;
        bool initially;
    } cases[] = {{Command::StayOnTop, "StayOnTop", true},           {Command::ThinColorBars, "ColorBars", true},
                 {Command::ShowTooltips, "Tooltips", true},         {Command::RunAtStartUp, "RunAtStart", false},
                 {Command::HideSplash, "HideSplash", false},        {Command::StickyAngles, "StickyAngle", true},
                 {Command::LinkAngles, "LinkAngles", false},        {Command::ShowLoupe, "ShowLoupe", true},
                 {Command::SnapToEdges, "SnapToEdges", true},       {Command::RelatedAngles, "RelatedAngles", true},
                 {Command::LockInstrument, "LockInstrument", false}};
    for (const Case& c : cases) {
        // Each option gets a fresh rig, so its first change meets no earlier write and is saved at
        // once.
        ShellRig r;
        EXPECT_EQ(r.action(c.command)->isChecked(), c.initially) << c.key;
        r.action(c.command)->trigger();
        // The fallback of -1 differs from both stored values, so a key that was not written fails
        // the check as well.
        EXPECT_EQ(r.saved().readInteger("Options", c.key, -1), c.initially ? 0 : 1) << c.key;
        // Without this the second change would fall within a second of the first write and still
        // be waiting when the file is read.
        r.aSecondLater();
        r.action(c.command)->trigger();
        EXPECT_EQ(r.saved().readInteger("Options", c.key, -1), c.initially ? 1 : 0) << c.key;
    }

    // Changes within a second of the last write wait for the second to pass, and go together.
    ShellRig burst;
    // An odd number of flips ends with the option on. The first flip writes 1 and the fifth leaves
    // it at 1, so LinkAngles reads the same before and after the delayed write, and StickyAngles
    // is what shows when that write happened.
    for (int i = 0; i < 5; ++i) burst.action(Command::LinkAngles)->trigger();
    burst.action(Command::StickyAngles)->trigger();
    EXPECT_EQ(burst.saved().readInteger("Options", "LinkAngles", -1), 1);  // the first, written at once
    EXPECT_EQ(burst.saved().readInteger("Options", "StickyAngle", -1), 1); // not yet switched off
    burst.aSecondLater();
    // The waiting change is written while events are processed, so the test runs the event loop
    // until it appears, for at most three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return burst.saved().readInteger("Options", "StickyAngle", -1) == 0; }, 3000));
    EXPECT_EQ(burst.saved().readInteger("Options", "LinkAngles", -1), 1);
    ShellRig top;
    top.action(Command::StayOnTop)->trigger();
    // The fallback is true, so the check also fails if the platform was not told anything about
    // this window.
    EXPECT_FALSE(top.fake->onTop.value(&top.app->window(), true)); // applied at once
}

TEST(Menu, QualitiesSetTheirFlagsAndRebuildTheInstrument) {
    struct Case {
        Command command;
        int stored;
        bool backdrop;
    } cases[] = {{Command::QualityHighSmooth, 3, true},
                 {Command::QualityLow, 0, false},
                 {Command::QualityHigh, 2, false},
                 {Command::QualityNormal, 1, false}};
    // One rig goes through the cases in turn, so the backdrop made for quality 3 must be gone
    // again at quality 0, and each check mark has to move on from the last choice.
    ShellRig r;
    for (const Case& c : cases) {
        // Puts a second between the writes, so that the file already holds the new quality when it
        // is read below.
        r.aSecondLater();
        r.action(c.command)->trigger();
        EXPECT_TRUE(r.action(c.command)->isChecked());
        EXPECT_EQ(r.saved().readInteger("Options", "Quality", -1), c.stored);
        EXPECT_EQ(r.app->scene().backdrop() != nullptr, c.backdrop) << c.stored;
        EXPECT_EQ(int(r.app->scene().settings().quality), c.stored);
    }
}

TEST(Menu, SetZeroAngleMeasuresFromThePresentAngle) {
    ShellRig r("AngleA=350\r\nAngleB=20\r\n");
    r.action(Command::SetZeroAngle)->trigger();
    // The present angle runs from 350 across zero to 20: 20 - 350 + 360 = 30. That becomes the
    // zero, so the reading turns to 0.
    EXPECT_FLOAT_EQ(r.app->state().zeroAngle, 30);
    // The read-out's text is renewed with the next idle pass and not by the command itself.
    r.app->onIdle();
    EXPECT_EQ(r.app->state().readoutText, "0");
}

TEST(Menu, RunAtStartUpWritesAndRemovesTheAutostartEntry) {
    ShellRig r;
    const QString entry = r.dir.path("config/autostart/Tarvel.desktop");
    r.action(Command::RunAtStartUp)->trigger();
    // Read without letting a second pass: the entry is a file of its own and does not wait for the
    // settings to be saved. The program's path in Exec is quoted, hence the quotation mark before
    // the switches.
    const IniDocument written(entry);
    EXPECT_TRUE(written.readString("Desktop Entry", "Exec", "").endsWith("\" /m m"));
    EXPECT_EQ(written.readString("Desktop Entry", "Type", ""), "Application");
    r.action(Command::RunAtStartUp)->trigger();
    // Switching off deletes the entry and does not merely mark it as disabled.
    EXPECT_FALSE(QFile::exists(entry));
}

TEST(WebLinks, AddressesCarryTheInstallationsValuesEncoded) {
    struct Case {
        // The version is split at its dot, and the fraction counts in tenths: 1.25 gives ver=1 and
        // minorver=2.5, while 2 gives minorver=0. An empty action or aid is left out of the query
        // but an empty app is kept. A version that is not a number, such as "1,1", gives no link
        // at all.
        InstallerValues values;
        const char* action;
        const char* url; // empty when there is no link
    } cases[] = {
        {{"1.1", "P", ""}, "getskins", "https://www.ostrabel.com/link.asp?app=P&ver=1&minorver=1&action=getskins"},
        {{"2", "P", ""}, "", "https://www.ostrabel.com/link.asp?app=P&ver=2&minorver=0"},
        {{"1.5", "P", "x7"}, "help", "https://www.ostrabel.com/link.asp?app=P&ver=1&minorver=5&action=help&aid=x7"},
        {{"1.25", "", ""}, "", "https://www.ostrabel.com/link.asp?app=&ver=1&minorver=2.5"},
        {{"1.1", "a&b=c d", "#x"}, "", "https://www.ostrabel.com/link.asp?app=a%26b%3Dc%20d&ver=1&minorver=1&aid=%23x"},
        {{"", "P", ""}, "", ""},
        {{"1,1", "P", ""}, "", ""},
    };
    for (const Case& c : cases) {
        const auto url = webLinkUrl(c.values, c.action);
        // An absent link is compared as an empty string, so one table holds both outcomes. The
        // fully encoded form is needed to see that "&" and "=" within a value arrive as %26 and
        // %3D.
        EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded).toStdString() : std::string(), c.url)
            << c.values.version.toStdString();
    }
}

TEST(Dialogs, HelpShowsOneTextPerTabAndAboutThisSkinOpensOnlySafeLinks) {
    HelpDialog help(nullptr, QString());
    // Each tab is chosen twice, coming from the other one, so a text that is shown but not hidden
    // again is noticed.
    for (int tab : {1, 0, 1, 0}) {
        help.tabs()->setCurrentIndex(tab);
        // The dialog itself is not shown, so isVisible() would be false for both texts. isHidden()
        // tells what was set on each text alone.
        EXPECT_NE(help.quickStart()->isHidden(), tab == 0);
        EXPECT_NE(help.instructions()->isHidden(), tab == 1);
    }
    EXPECT_TRUE(help.quickStart()->toPlainText().startsWith("TARVEL QUICK START"));

    // The question mark is encoded as %3F, so what follows stays part of the address and does not
    // become header fields of the mail.
    EXPECT_EQ(AboutSkinDialog::contactUrl("me@example.org?subject=x&cc=y").toString(QUrl::FullyEncoded),
              "mailto:me@example.org%3Fsubject=x&cc=y");
    struct Case {
        const char* site;
        bool opens;
    } cases[] = {{"http://example.org/skins", true},
                 {"HTTPS://example.org", true},
                 {"file:///etc/passwd", false},
                 {"/usr/bin/xterm", false},
                 {"javascript:alert(1)", false},
                 {"example.org", false},
                 {"", false}};
    // Only http and https count, in either letter case. A bare host name has no scheme and is
    // refused along with file paths and other schemes.
    for (const Case& c : cases) EXPECT_EQ(AboutSkinDialog::siteUrl(c.site).has_value(), c.opens) << c.site;

    ShellRig r;
    AboutSkinDialog about(nullptr, r.app->skins().skin());
    EXPECT_EQ(about.valueOf("Name:"), "Base");
    EXPECT_EQ(about.valueOf("Author:"), "unknown");
    EXPECT_EQ(about.valueOf("Version:"), "1");
    AboutSkinDialog none(nullptr, nullptr);
    EXPECT_EQ(none.valueOf("Name:"), "---");
}

TEST(Dialogs, ADialogGoesInTheMiddleOrTheNearestPlaceTheInstrumentLeavesFree) {
    const QRect screen(0, 0, 1920, 1080), second(1920, 0, 1280, 1024);
    const QSize box(400, 300);
    QRegion slides; // two thin slides crossing the screen from a base in its middle, as a turned slide's rows lie
    // The row climbs one pixel for every two across: y is 60 at x = 0 and 1018 at x = 1916, so it
    // crosses almost the whole height of the screen.
    for (int x = 0; x < 1920; x += 4) slides += QRect(x, 540 + (x - 960) / 2, 4, 3);
    slides += QRect(960, 0, 3, 1080);
    slides += QRect(860, 440, 200, 200);
    struct Case {
        const char* what;
        QRect area;
        QRegion instrument;
        // The middle is (1920 - 400) / 2 = 760 by (1080 - 300) / 2 = 390. Where several places
        // would do this stays empty, and the test only asks that the dialog fits the area and
        // keeps clear of the instrument.
        std::optional<QPoint> at; // where it must go, when one place is right
    } cases[] = {
        {"nothing in the way: the middle", screen, QRegion(), QPoint(760, 390)},
        {"the instrument elsewhere: the middle", screen, QRegion(0, 0, 300, 300), QPoint(760, 390)},
        {"a base in the middle", screen, QRegion(860, 440, 200, 200), std::nullopt},
        {"long slides", screen, slides, std::nullopt},
        {"on the second monitor", second, QRegion(2460, 412, 200, 200), std::nullopt},
        {"no room anywhere: the middle", screen, QRegion(screen), QPoint(760, 390)},
        {"larger than the monitor: its corner", QRect(0, 0, 300, 200), QRegion(), QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        const QPoint p = placeDialog(box, c.area, c.instrument);
        if (c.at) {
            EXPECT_EQ(p, *c.at) << c.what;
            continue;
        }
        const QRect placed(p, box);
        EXPECT_TRUE(c.area.contains(placed)) << c.what;
        EXPECT_FALSE(c.instrument.intersects(placed)) << c.what;
    }

    // Near the middle: within a grid step of the nearest free place, found pixel by pixel.
    const QRect small(0, 0, 480, 360);
    const QRegion base(190, 130, 100, 100);
    const QSize dialog(120, 90);
    const QPoint middle(180, 135);
    // Distances between top left corners equal those between centres here, since the size is the
    // same.
    const auto distance = [&](QPoint p) { return std::hypot(p.x() - middle.x(), p.y() - middle.y()); };
    // Trying every position gives the yardstick. The dialog just clears the base at y = 40 or y =
    // 230, 95 pixels from the middle; going sideways to x = 70 or x = 290 costs 110. So best is
    // 95.
    double best = 1e9;
    for (int y = 0; y + dialog.height() <= 360; ++y)
        for (int x = 0; x + dialog.width() <= 480; ++x)
            if (!base.intersects(QRect(QPoint(x, y), dialog))) best = std::min(best, distance(QPoint(x, y)));
    const QPoint p = placeDialog(dialog, small, base);
    EXPECT_FALSE(base.intersects(QRect(p, dialog)));
    // The allowance is the diagonal of an 8 pixel step, about 11.3 pixels, so here a distance up
    // to about 106 passes.
    EXPECT_LE(distance(p), best + 8 * std::sqrt(2.0));
}

TEST(Dialogs, DialogsShowOverTheInstrumentOnItsMonitorAndGiveTheKeyboardBack) {
    ShellRig r("X=2400\r\nY=300\r\n");
    // Set before the window is shown, so that X=2400 lies on the second monitor, which starts at
    // 1920.
    r.fake->desktop = QRect(0, 0, 3200, 1080);
    r.fake->monitorList = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1080)};
    r.fake->workAreaList = {QRect(0, 30, 1920, 1050), QRect(1920, 30, 1280, 1050)};
    r.app->showWindow();
    // The dialog is placed around the instrument's outline, which exists only once a frame has
    // been drawn.
    r.app->state().needsFrame = true;
    r.app->onIdle();
    InstrumentWindow& window = r.app->window();
    ASSERT_TRUE(window.isVisible());

    // A plain QDialog that is not handed to the program. Its placing and stacking have to follow
    // from its being shown.
    QDialog dialog;
    dialog.resize(300, 200);
    dialog.show();
    const QRect placed = dialog.frameGeometry();
    EXPECT_TRUE(QRect(1920, 30, 1280, 1050).contains(placed.topLeft())) << placed.x() << "," << placed.y();
    EXPECT_FALSE(window.shape().boundingRect().intersects(placed));
    EXPECT_EQ(r.fake->stackedBelow.value(&window), &dialog);
    EXPECT_TRUE(DialogKeeper::anyShown());

    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.close();
    // Activation comes back through the window system some time after close() returns, so it has
    // to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 2000));
}

TEST(Settings, ABurstOfChangesIsOneWriteAndTheEndWritesWhatWaits) {
    {
        ScopedFakePlatform fake;
        int writes = 0;
        SettingsSaver saver(
            [&] {
                ++writes;
                return SaveResult{};
            },
            [](const SaveResult&) {});
        saver.flush(); // nothing waits: nothing is written
        EXPECT_EQ(writes, 0);
        for (int i = 0; i < 100; ++i) saver.saveSoon();
        // The clock stands still during the loop, so all hundred requests fall within the interval
        // of the first write.
        EXPECT_EQ(writes, 1); // the first at once, the rest wait for the second to pass
        EXPECT_TRUE(saver.isPending());
        saver.flush();
        EXPECT_EQ(writes, 2);
        EXPECT_FALSE(saver.isPending());
        // Moves the clock on by one full interval, after which a request is written at once again.
        fake->clock += SettingsSaver::MinIntervalMs;
        saver.saveSoon();
        EXPECT_EQ(writes, 3);
    }

    // A log-out's signal ends the program with every change written, also one that waited.
    ShellRig r;
    r.action(Command::LinkAngles)->trigger();
    r.action(Command::StickyAngles)->trigger();
    r.app->state().baseX += 25;
    r.app->state().needsFrame = true;
    r.app->onIdle();
    // Makes sure that the second toggle is still waiting; otherwise the check after the signal
    // would prove nothing.
    ASSERT_EQ(r.saved().readInteger("Options", "StickyAngle", -1), 1);
    r.app->quitOnSignal();
    EXPECT_EQ(r.saved().readInteger("Options", "StickyAngle", -1), 0);
    EXPECT_EQ(r.saved().readInteger("Options", "X", -1), r.app->state().baseX);
}

// Under Xwayland clicks land all over the window, whatever its input shape, and the desktop cannot be read.
TEST(Xwayland, TheWindowIsTheOutlinesBoxAndMovesWithItWhileSnappingIsOff) {
    // The flag is set in the rig's callback because r.fake can be reached only after the rig has
    // made the program.
    ShellRig r("X=400\r\nY=300\r\n", {}, {}, [](FakePlatform& f) { f.xwayland = true; });
    r.app->showWindow();
    r.app->onIdle();
    InstrumentWindow& w = r.app->window();
    ASSERT_FALSE(w.shape().isEmpty());
    EXPECT_EQ(w.geometry(), w.shape().boundingRect());
    const QRect before = w.geometry();
    // Forgets the first frame's areas, so that only what the move itself sends is collected below.
    r.fake->putAreas.clear();
    r.app->state().baseX += 100;
    r.app->state().needsFrame = true;
    r.app->onIdle();
    EXPECT_EQ(w.geometry(), before.translated(100, 0));
    // The server clears a resized window: the whole picture goes again, at the window's new corner.
    QRegion put;
    for (const QRect& a : r.fake->putAreas) put += a;
    // The areas are in the window's own coordinates, so the picture starts at 0, 0 although the
    // window moved. A rim of 40 pixels is left out of the demand.
    EXPECT_TRUE(put.contains(QRect(QPoint(0, 0), w.size()).adjusted(40, 40, -40, -40)));
    EXPECT_FALSE(r.action(Command::SnapToEdges)->isEnabled());
}

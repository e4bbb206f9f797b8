#include "TestUtil.h"
#include "platform/FakePlatform.h"
#include "platform/IniDocument.h"
#include "shell/Startup.h"
#include "shell/TfrmMain.h"

#include <gtest/gtest.h>

namespace {

// An app folder with a Tarvel.ini of the test's choosing.
struct AppFolder : Scratch {
    QString ini;
    explicit AppFolder(const QByteArray& text) { ini = write("Tarvel.ini", text); }
};

} // namespace

TEST(Startup, SwitchIsRecognisedInAnyCase) {
    EXPECT_TRUE(HasStartupSwitch({"/m", "m"}));
    EXPECT_TRUE(HasStartupSwitch({"/M"}));
    EXPECT_TRUE(HasStartupSwitch({"x", "/m"}));
    EXPECT_FALSE(HasStartupSwitch({"m", "-m", "/mm", "/ m"}));
    EXPECT_FALSE(HasStartupSwitch({}));
}

TEST(Startup, FirstRunPlacesTheBaseOnTheFirstMonitorAndSavesAtOnce) {
    ScopedFakePlatform fake;
    // The second monitor lies left of the first, so window coordinates start 1280 pixels further left.
    fake->desktop = QRect(-1280, 0, 1280 + 1920, 1080);
    fake->monitorList = {QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)};
    AppFolder app("[Options]\r\nUnitsCount=2\r\n[Foreign]\r\nk=v\r\n");
    TfrmMain w(app.folder(), app.ini, false);
    w.FormCreate();
    EXPECT_EQ(w.State.BaseX, 1480);
    EXPECT_EQ(w.State.BaseY, 150);
    EXPECT_EQ(w.geometry(), fake->desktop);
    EXPECT_TRUE(fake->shapes[&w].isEmpty()); // nothing visible before the first frame
    EXPECT_TRUE(w.QuitOnClose);
    const IniDocument saved(app.ini);
    EXPECT_EQ(saved.readInteger("Options", "FirstTime", -1), 0);
    EXPECT_EQ(saved.readInteger("Options", "X", -1), 1480);
    EXPECT_EQ(saved.readString("Foreign", "k", ""), "v");
    EXPECT_EQ(saved.readInteger("Options", "UnitsCount", -1), 2);
}

TEST(Startup, LaterRunsTakeTheStoredStateAndTheSlideBound) {
    ScopedFakePlatform fake;
    AppFolder app("[Options]\r\nFirstTime=0\r\nX=33\r\nY=44\r\nAngleA=5\r\nAngleB=25\r\nMeasurementA=120\r\n"
                  "MaxLength=0\r\n");
    TfrmMain w(app.folder(), app.ini, false);
    w.FormCreate();
    EXPECT_EQ(w.State.BaseX, 33);
    EXPECT_EQ(w.State.BaseY, 44);
    EXPECT_EQ(w.State.AngleA, 5);
    EXPECT_EQ(w.State.AngleB, 25);
    EXPECT_EQ(w.State.MeasurementA, 120);
    EXPECT_EQ(w.State.MaxSlideLength, 2403);
    EXPECT_EQ(w.Cursors.appCursor(), 1);

    AppFolder big("[Options]\r\nFirstTime=0\r\nMaxLength=5000\r\n");
    TfrmMain w2(big.folder(), big.ini, false);
    w2.FormCreate();
    EXPECT_EQ(w2.State.MaxSlideLength, 5000);
}

TEST(Startup, ClosingForGoodSavesOptionsThenUnits) {
    ScopedFakePlatform fake;
    AppFolder app("[Options]\r\nFirstTime=0\r\nUnitsCount=3\r\nUnitsLockedCount=2\r\n[Units3]\r\nName=Mine\r\n");
    TfrmMain w(app.folder(), app.ini, false);
    w.FormCreate();
    w.Options->X = 77;
    w.Units->SelectUnit(2);
    w.Units->SetName(2, "Renamed");
    bool ended = false;
    QObject::connect(&w, &TfrmMain::closedForGood, [&] { ended = true; });
    w.mnuExitClick();
    EXPECT_TRUE(ended);
    const IniDocument saved(app.ini);
    EXPECT_EQ(saved.readInteger("Options", "X", -1), 77);
    EXPECT_EQ(saved.readInteger("Options", "SelectedUnit", -1), 2);
    EXPECT_EQ(saved.readString("Units3", "Name", ""), "Renamed");
}

TEST(Startup, HideToTrayWithoutATrayEndsTheProgramInsteadOfHidingIt) {
    // The offscreen desktop has no notification area; a hidden window could never be brought back.
    struct Case {
        const char* options;
    } cases[] = {{"SystemTrayIcon=1\r\nRightClickMenu=1\r\n"}, {"SystemTrayIcon=0\r\n"}, {"RightClickMenu=0\r\n"}};
    for (const Case& c : cases) {
        ScopedFakePlatform fake;
        AppFolder app(QByteArray("[Options]\r\nFirstTime=0\r\n") + c.options);
        TfrmMain w(app.folder(), app.ini, false);
        w.FormCreate();
        w.ShowMainWindow();
        bool ended = false;
        QObject::connect(&w, &TfrmMain::closedForGood, [&] { ended = true; });
        w.HideToTray();
        EXPECT_TRUE(ended) << c.options;
        EXPECT_TRUE(w.QuitOnClose);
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
        TfrmMain w(app.folder(), app.ini, true);
        w.FormCreate();
        w.ShowMainWindow();
        bool ended = false;
        QObject::connect(&w, &TfrmMain::closedForGood, [&] { ended = true; });
        w.timStartTimer();
        EXPECT_EQ(ended, c.ends) << c.options;
        if (!c.ends) {
            EXPECT_TRUE(w.isVisible());
        }
        EXPECT_EQ(w.Tag, 0);
    }
}

TEST(Startup, ShowBringsTheHiddenWindowBack) {
    ScopedFakePlatform fake;
    AppFolder app("[Options]\r\nFirstTime=0\r\n");
    TfrmMain w(app.folder(), app.ini, false);
    w.FormCreate();
    w.QuitOnClose = false; // as a hide-to-tray close with a tray
    w.close();
    w.QuitOnClose = true;
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.mnuOpen->isVisible());
    w.State.RedrawPending = false;
    w.mnuOpenClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.mnuOpen->isVisible());
    EXPECT_TRUE(w.State.RedrawPending);
    EXPECT_GT(fake->prepared, 0); // task-bar states are written again before the show
}

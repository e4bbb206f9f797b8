#include "E2eRig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool hasLoneLf(const QByteArray& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
    return false;
}

} // namespace

TEST(StartupE2e, FirstStartCoversTheDesktopPlacesTheBaseAndSavesOnClose) {
    X11Session x;
    ASSERT_TRUE(x.ok());
    TarvelApp app(x, "; settings\n[Foreign]\nkeep=me\n");
    TestSkin::write(app.appDir() + "default", {}, "default"); // known geometry in place of the shipped skin
    ASSERT_TRUE(app.start());
    const QString win = app.window();
    ASSERT_FALSE(win.isEmpty()) << qPrintable(app.stderrText());

    EXPECT_EQ(app.geometry(), QRect(0, 0, 1920, 1080));
    // The first start records the base 200, 150 from the first monitor's corner at once.
    ASSERT_TRUE(waitUntil([&] { return app.readIni().contains("FirstTime=0"); }));
    EXPECT_TRUE(app.readIni().contains("\r\nX=200\r\nY=150\r\n"));
    // The base's top-left corner at (200, 150); the window's outline is the instrument, starting there.
    ASSERT_TRUE(waitUntil([&] { return x.screenshot().pixel(200, 150) == TestSkin::Base; }));
    const QImage shot = x.screenshot();
    EXPECT_EQ(shot.pixel(199, 150), X11Session::RootColor);
    EXPECT_EQ(shot.pixel(200, 149), X11Session::RootColor);
    EXPECT_TRUE(app.shapeInfo().contains(QRegularExpression("Window shape extents:\\s+\\d+x\\d+\\+200\\+150")))
        << qPrintable(app.shapeInfo());
    // Not in the task bar or pager.
    const QByteArray states = x.run("xprop", {"-id", win, "_NET_WM_STATE"});
    EXPECT_TRUE(states.contains("_NET_WM_STATE_SKIP_TASKBAR")) << states.constData();
    EXPECT_TRUE(states.contains("_NET_WM_STATE_ABOVE")) << states.constData();

    x.run("wmctrl", {"-i", "-c", win});
    ASSERT_TRUE(app.waitForExit());
    const QByteArray ini = app.readIni();
    EXPECT_FALSE(hasLoneLf(ini));
    EXPECT_TRUE(ini.startsWith("[Foreign]\r\nkeep=me\r\n\r\n[Options]\r\nFirstTime=0\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("\r\nQuality=1\r\n"));
    EXPECT_FALSE(ini.contains("; settings"));
}

TEST(StartupE2e, StartSwitchWithoutATrayStaysReachable) {
    X11Session x;
    ASSERT_TRUE(x.ok());
    {
        // No notification area on this desktop: hiding would leave nothing to bring the window back.
        TarvelApp app(x, "[Options]\r\nFirstTime=0\r\n", {"/M", "m"});
        ASSERT_TRUE(app.start());
        ASSERT_FALSE(app.window().isEmpty());
        EXPECT_FALSE(app.waitForExit(1500));
        EXPECT_TRUE(app.running());
    }
    {
        TarvelApp app(x, "[Options]\r\nFirstTime=0\r\nSystemTrayIcon=0\r\nX=5\r\n", {"/m", "m"});
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForExit()); // tray switched off: the start-up switch ends the program, saving first
        EXPECT_TRUE(app.readIni().contains("\r\nX=5\r\n"));
        EXPECT_TRUE(app.readIni().contains("\r\nSystemTrayIcon=0\r\n"));
    }
}

TEST(StartupE2e, ScaledDesktopsStillGetDevicePixels) {
    X11Session x;
    ASSERT_TRUE(x.ok());
    // A desktop set up for a high-density screen: Qt would scale positions, shapes and pictures.
    QProcess xrdb;
    xrdb.setProcessEnvironment(x.environment());
    xrdb.start("xrdb", {"-merge"});
    xrdb.waitForStarted();
    xrdb.write("Xft.dpi: 192\n");
    xrdb.closeWriteChannel();
    xrdb.waitForFinished();
    TarvelApp app(x, "[Options]\r\nFirstTime=0\r\nX=200\r\nY=150\r\n");
    TestSkin::write(app.appDir() + "default", {}, "default");
    app.setEnv("QT_SCALE_FACTOR", "2");
    app.setEnv("QT_SCREEN_SCALE_FACTORS", "2");
    ASSERT_TRUE(app.start());
    ASSERT_FALSE(app.window().isEmpty());
    EXPECT_EQ(app.geometry(), QRect(0, 0, 1920, 1080));
    // One skin pixel is one screen pixel: the 100-pixel base spans exactly 100 pixels from (200, 150).
    ASSERT_TRUE(waitUntil([&] { return x.screenshot().pixel(200, 150) == TestSkin::Base; }));
    const QImage shot = x.screenshot();
    EXPECT_EQ(shot.pixel(200 + TestSkin::BaseSize - 3, 150 + 10), TestSkin::Base);
    EXPECT_EQ(shot.pixel(200 + TestSkin::BaseSize + 1, 150 + 10), X11Session::RootColor);
    EXPECT_EQ(shot.pixel(200 + 10, 150 + TestSkin::BaseSize + 1), X11Session::RootColor);
}

TEST(StartupE2e, TheTerminalIsToldWhatIsWrongAndNoWindowComes) {
    X11Session x;
    ASSERT_TRUE(x.ok());
    // A display number no server has: no socket for it, and the sessions here take no TCP.
    int unused = 4700;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused))) ++unused;
    const QString noServer = QStringLiteral(":%1").arg(unused);
    struct Case {
        QStringList args;
        QString display; // "-": the session's
        int exitCode;
        QStringList told;
    };
    const QList<Case> cases = {
        {{}, "", 1, {"Tarvel needs an X11 display: DISPLAY is not set.\n"}},
        {{"/m", "m"}, "", 1, {"Tarvel needs an X11 display: DISPLAY is not set.\n"}},
        {{},
         noServer,
         1,
         {QStringLiteral("Tarvel needs an X11 display: the display \"%1\" named by DISPLAY could not be opened.\n")
              .arg(noServer)}},
        {{"--bogus"}, "-", 2, {"Tarvel: unknown option \"--bogus\"\n", "Usage: tarvel [/m]\n", "--help"}},
        {{"/m", "-x"}, "-", 2, {"Tarvel: unknown option \"-x\"\n", "Usage: tarvel [/m]\n"}},
        // The usage wins over a missing display: it needs none.
        {{"--bogus"}, "", 2, {"Usage: tarvel [/m]\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ') + " on DISPLAY=" + c.display));
        TarvelApp app(x, "[Options]\r\nFirstTime=0\r\n", c.args);
        if (c.display != "-") app.setEnv("DISPLAY", c.display);
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForExit(5000));
        EXPECT_EQ(app.exitCode(), c.exitCode);
        const QString told = app.errorOutput();
        for (const QString& line : c.told) EXPECT_TRUE(told.contains(line)) << qPrintable(told);
        EXPECT_FALSE(told.contains("Reinstalling")) << qPrintable(told);
        EXPECT_EQ(app.readIni(), "[Options]\r\nFirstTime=0\r\n"); // nothing started, nothing written
    }
}

TEST(StartupE2e, QuitEndsTheProgramPromptlyWithTheLastChangesSaved) {
    // The window goes at once; a process that stays on long after it keeps a log-out or a script waiting.
    constexpr int EndWithinMs = 1000;
    RunningTarvel r;
    ASSERT_TRUE(r.start({}));
    r.move(QPoint(310, 290)); // the base, where a click changes nothing
    r.x.run("xdotool", {"click", "1"});
    QThread::msleep(150);
    // Three steps right in a burst: the first is written at once, the others wait for the quit.
    for (int i = 0; i < 3; ++i) r.x.run("xdotool", {"key", "--clearmodifiers", "Right"});
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    r.x.run("xdotool", {"key", "--clearmodifiers", "q"});
    ASSERT_TRUE(r.app->waitForExit(10000));
    const qint64 ms = sinceQuit.elapsed();
    EXPECT_LE(ms, EndWithinMs) << "the program ended " << ms << " ms after Q";
    EXPECT_EQ(r.app->exitCode(), 0);
    EXPECT_EQ(optionValue(r.app->readIni(), "X"), "303");
}

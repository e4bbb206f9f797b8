#include "E2eRig.h"
#include "X11Client.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QPoint OnBase(310, 290);

// Opens the popup menu with a right click on the instrument and walks it with the keys given (xdotool names).
void chooseFromMenu(RunningTarvel& r, const QStringList& keys) {
    r.move(OnBase);
    r.x.run("xdotool", {"click", "3"});
    QThread::msleep(300);
    for (const QString& k : keys) {
        r.x.run("xdotool", {"key", k});
        QThread::msleep(60);
    }
    QThread::msleep(200);
}

bool iniHas(RunningTarvel& r, const QByteArray& line) {
    return waitUntil([&] { return r.app->readIni().contains("\r\n" + line + "\r\n"); }, 3000);
}

// A notification area on the session, as a desktop panel gives one.
struct Tray {
    QProcess proc;
    explicit Tray(X11Session& x) {
        proc.setProcessEnvironment(x.environment());
        proc.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                              "--SetDockType", "true"});
        proc.waitForStarted();
        QThread::msleep(500);
    }
    ~Tray() {
        proc.terminate();
        proc.waitForFinished(2000);
    }
};

// The program's icon in the tray: its small window there (the instrument covers the desktop).
QString trayIconWindow(RunningTarvel& r) {
    QString icon;
    waitUntil([&] {
        const QByteArray ids = r.x.run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(r.app->pid())});
        for (const QByteArray& id : ids.split('\n'))
            // A tray icon is some 22 pixels wide.
            if (!id.isEmpty() && r.x.run("xwininfo", {"-id", QString::fromLatin1(id)}).contains("Width: 2"))
                icon = QString::fromLatin1(id);
        return !icon.isEmpty();
    });
    return icon;
}

} // namespace

TEST(ShellE2e, TheMenuWalksWithTheKeysAndEveryChoiceTakesEffectAtOnce) {
    RunningTarvel r;
    ASSERT_TRUE(r.start("StickyAngle=1\r\nQuality=1\r\n"));
    // Units, Skins, Options, Sticky Angles.
    chooseFromMenu(r, {"Down", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(iniHas(r, "StickyAngle=0"));
    // Skins, Skin Quality, Low, Normal, High.
    chooseFromMenu(r, {"Down", "Down", "Right", "Right", "Down", "Down", "Return"});
    EXPECT_TRUE(iniHas(r, "Quality=2"));
    // Units: Calibrate Units, Set Zero Angle, Degrees, Radians.
    chooseFromMenu(r, {"Down", "Right", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return r.title() == "Tarvel 1.5708 Radians"; })) << qPrintable(r.title());
    // Options: Stay On Top, Thin Color Bars, Show Tooltips, Run at StartUp.
    chooseFromMenu(r, {"Down", "Down", "Down", "Right", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(r.app->appDir() + "home/.config/autostart/Tarvel.desktop"); }));
    // Exit: the last item while "Show" is hidden.
    chooseFromMenu(r, {"Up", "Return"});
    ASSERT_TRUE(r.app->waitForExit());
    EXPECT_TRUE(iniHas(r, "RunAtStart=1"));
    EXPECT_TRUE(iniHas(r, "SelectedUnit=1"));
}

TEST(ShellE2e, ASkinCopiedInWhileRunningCanBeChosen) {
    RunningTarvel r;
    ASSERT_TRUE(r.start({}));
    // Only the skin copied in from now on, beside the base skin.
    QDir(r.app->appDir() + "skins").removeRecursively();
    TestSkin::write(r.app->appDir() + "skins/Fresh", "", "fresh");
    // Skins, Skin Quality, Base Skin, the new one.
    chooseFromMenu(r, {"Down", "Down", "Right", "Down", "Down", "Return"});
    EXPECT_TRUE(iniHas(r, "skinPath=" + (r.app->appDir() + "skins/Fresh/fresh.ini").toUtf8()));
}

TEST(ShellE2e, WithATrayTheCloseButtonHidesAndTheTraysMenuBringsItBack) {
    RunningTarvel r;
    ASSERT_TRUE(r.x.ok());
    Tray tray(r.x); // there before Tarvel looks for a tray
    ASSERT_TRUE(r.start({}, "CloseRect=5, 5, 10, 10\r\n"));
    const QString icon = trayIconWindow(r);
    ASSERT_FALSE(icon.isEmpty());
    const auto viewable = [&] { return r.x.run("xwininfo", {"-id", r.win}).contains("IsViewable"); };

    r.move(QPoint(309, 209));
    QThread::msleep(100);
    r.x.run("xdotool", {"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !viewable(); }));
    EXPECT_TRUE(r.app->running());

    // The tray's menu now offers "Show", its last item.
    r.x.run("xdotool", {"mousemove", "--window", icon, "10", "10"});
    QThread::msleep(100);
    r.x.run("xdotool", {"click", "3"});
    QThread::msleep(400);
    r.x.run("xdotool", {"key", "Up"});
    r.x.run("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitUntil(viewable));

    // Hidden again, and then the tray goes: with nothing to come back from, the instrument shows itself again.
    r.move(QPoint(309, 209));
    QThread::msleep(100);
    r.x.run("xdotool", {"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !viewable(); }));
    tray.proc.kill();
    tray.proc.waitForFinished(2000);
    EXPECT_TRUE(waitUntil(viewable, 4000));
}

TEST(ShellE2e, TheTrayTipShowsTheReadingWithItsRelatedAngles) {
    RunningTarvel r;
    ASSERT_TRUE(r.x.ok());
    Tray tray(r.x);
    ASSERT_TRUE(r.start("AngleB=30\r\n"));
    const QString icon = trayIconWindow(r);
    ASSERT_FALSE(icon.isEmpty());
    const QImage before = r.x.screenshot();
    r.x.run("xdotool", {"mousemove", "--window", icon, "10", "10"});
    // The tip opens under the tray, at the screen's top right.
    const QRect area(1920 - 900, 24, 900, 160);
    ASSERT_TRUE(waitUntil([&] { return r.x.screenshot().copy(area) != before.copy(area); }));
    QThread::msleep(300);
    keepShot(r.x.screenshot(), "tray-tip");
    const QString text = readText(r.x, area);
    for (const char* part : {"Tarvel 30 Degrees", "Supplement 150, complement 60, reflex 330 Degrees",
                             "Slide A at 0, slide B at 30 Degrees from the horizontal"})
        EXPECT_TRUE(text.contains(part)) << part << " not in: " << text.toStdString();
}

namespace {

// The visible window of the program named `title`, once there is one.
xcb_window_t windowNamed(RunningTarvel& r, const QString& title) {
    xcb_window_t found = 0;
    waitUntil([&] {
        const QByteArray ids = r.x.run("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                                   QString::number(r.app->pid()), "--name", "^" + title + "$"});
        found = xcb_window_t(ids.trimmed().split('\n').value(0).toULong());
        return found != 0;
    });
    return found;
}

} // namespace

TEST(ShellE2e, DialogsShowOverTheInstrumentWithTheKeyboardAndGiveItBack) {
    RunningTarvel r;
    // The pivot in the middle of the screen, both slides right across it.
    ASSERT_TRUE(r.start("X=910\r\nY=490\r\nAngleA=20\r\nAngleB=200\r\nMeasurementA=4000\r\nMeasurementB=4000\r\n"
                        "StickyAngle=0\r\n"));
    X11Client x11(r.x.display());
    const xcb_window_t instrument = xcb_window_t(r.win.toULong());
    ASSERT_TRUE(x11.ok() && instrument);
    const QPoint onBase(920, 580);
    r.move(onBase);
    r.x.run("xdotool", {"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return x11.focus() == instrument; }, 3000));

    // The help window, then a message box (a value Tarvel cannot take).
    const struct {
        const char* title;
        QStringList open, close;
    } dialogs[] = {{"Tarvel Help", {"F1"}, {"Escape"}}, {"Tarvel", {"period", "Return"}, {"Return"}}};
    for (const auto& d : dialogs) {
        for (const QString& k : d.open) r.x.run("xdotool", {"key", k});
        const xcb_window_t dialog = windowNamed(r, d.title);
        ASSERT_TRUE(dialog) << d.title;
        EXPECT_TRUE(waitUntil([&] { return x11.isStackedAbove(dialog, instrument); }, 3000)) << d.title;
        EXPECT_TRUE(waitUntil([&] { return x11.focus() == dialog; }, 3000)) << d.title;
        // Where the instrument leaves room, nothing of its outline lies under the dialog.
        for (const ClientWindow& w : x11.windowsOf(r.app->pid()))
            if (w.id == dialog)
                for (const QRect& part : x11.shapeOnRoot(instrument))
                    EXPECT_FALSE(part.intersects(w.geometry)) << d.title;
        for (const QString& k : d.close) r.x.run("xdotool", {"key", k});
        EXPECT_TRUE(waitUntil([&] { return x11.focus() == instrument; }, 3000)) << d.title;
    }
    // The keys reach the instrument again.
    for (const char* k : {"4", "5", "Return"}) r.x.run("xdotool", {"key", k});
    EXPECT_TRUE(waitUntil([&] { return r.title() == "Tarvel 45 Degrees"; }, 3000)) << qPrintable(r.title());
}

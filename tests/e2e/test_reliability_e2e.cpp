#include "E2eRig.h"
#include "FakeInput.h"
#include "ProgramWatch.h"
#include "X11Client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs Tarvel in a mount namespace of its own, with its app folder on a small tmpfs that a filler file has
// filled to the last byte (room first for the program, which with its debugging data is some 25 MB). What
// Tarvel.ini holds afterwards and the folder's listing are copied to `out`.
const char* const FullDiskScript = R"(set -e
mount -t tmpfs -o size=128m tmpfs "$1"
cp -R "$2"/. "$1"/
cp "$3" "$1/Tarvel.ini"
dd if=/dev/zero of="$1/filler" bs=4096 >/dev/null 2>&1 || true
set +e
"$1/tarvel" &
echo $! > "$4/pid"
wait $!
status=$?
cp "$1/Tarvel.ini" "$4/Tarvel.ini"
ls -A "$1" > "$4/files"
exit $status
)";

// The options of unshare that give this machine a mount namespace in which tmpfs can be mounted, if any.
QStringList namespaceOptions() {
    for (const QStringList& options : {QStringList{"-m"}, QStringList{"-Urm"}}) {
        QProcess p;
        p.start("unshare", options + QStringList{"sh", "-c", "mount -t tmpfs -o size=1m tmpfs /mnt"});
        if (p.waitForFinished() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return options;
    }
    return {};
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

struct FullDiskRun {
    QTemporaryDir dir;
    QProcess process;
    QString mount() const { return dir.path() + "/app"; }
    QString out() const { return dir.path() + "/out"; }

    bool start(X11Session& x, const QStringList& options, const QByteArray& ini) {
        QDir().mkpath(mount());
        QDir().mkpath(out());
        QDir().mkpath(dir.path() + "/home/.config");
        QFile f(dir.path() + "/Tarvel.ini");
        f.open(QIODevice::WriteOnly);
        f.write(ini);
        f.close();
        QProcessEnvironment env = x.environment();
        env.insert("HOME", dir.path() + "/home");
        env.insert("XDG_CONFIG_HOME", dir.path() + "/home/.config");
        process.setProcessEnvironment(env);
        process.start("unshare", options + QStringList{"sh", "-c", FullDiskScript, "sh", mount(), TARVEL_APP_DIR,
                                                       dir.path() + "/Tarvel.ini", out()});
        return process.waitForStarted();
    }
    qint64 pid() const { return readFile(out() + "/pid").trimmed().toLongLong(); }
    ~FullDiskRun() {
        if (process.state() == QProcess::NotRunning) return;
        if (pid() > 0) ::kill(pid_t(pid()), SIGKILL);
        process.kill();
        process.waitForFinished();
    }
};

QString findWindow(X11Session& x, const QString& title) {
    QString id;
    waitUntil([&] {
        id = QString::fromLatin1(x.run("xdotool", {"search", "--onlyvisible", "--name", title}).trimmed());
        return !id.isEmpty();
    });
    return id.section('\n', 0, 0);
}

const QByteArray SavedBefore = "[Options]\r\nFirstTime=0\r\nX=300\r\nY=200\r\nUnitsCount=8\r\nUnitsLockedCount=7\r\n"
                               "SelectedUnit=7\r\n\r\n[Units8]\r\nName=Mine\r\nPixelNum=3\r\nUnitNum=1\r\n";

} // namespace

TEST(ReliabilityE2e, AFullDiskKeepsTarvelIniWholeAndTheUserIsToldOnce) {
    const QStringList options = namespaceOptions();
    if (options.isEmpty()) GTEST_SKIP() << "no mount namespace with tmpfs here; the unit tests fail the disk instead";
    X11Session x;
    ASSERT_TRUE(x.ok());
    FullDiskRun run;
    ASSERT_TRUE(run.start(x, options, SavedBefore));
    const QString instrument = findWindow(x, "^Tarvel .*Mine");
    ASSERT_FALSE(instrument.isEmpty()) << run.process.readAllStandardError().constData();

    x.run("wmctrl", {"-i", "-c", instrument}); // the options and the units both fail to save
    const QString box = findWindow(x, "^Tarvel$");
    ASSERT_FALSE(box.isEmpty());
    keepShot(x.screenshot(), "full-disk-message");
    EXPECT_TRUE(run.process.state() == QProcess::Running); // waiting for the user
    x.run("xdotool", {"key", "--window", box, "Return"});
    ASSERT_TRUE(run.process.waitForFinished(10000));
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_EQ(readFile(run.out() + "/Tarvel.ini"), SavedBefore);
    EXPECT_FALSE(readFile(run.out() + "/files").contains(".saving-"));
}

TEST(ReliabilityE2e, AFullDiskAtALogOutKeepsTarvelIniAndEndsWithoutAsking) {
    const QStringList options = namespaceOptions();
    if (options.isEmpty()) GTEST_SKIP() << "no mount namespace with tmpfs here; the unit tests fail the disk instead";
    X11Session x;
    ASSERT_TRUE(x.ok());
    FullDiskRun run;
    ASSERT_TRUE(run.start(x, options, SavedBefore));
    ASSERT_FALSE(findWindow(x, "^Tarvel .*Mine").isEmpty());
    ASSERT_GT(run.pid(), 0);
    ::kill(pid_t(run.pid()), SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(5000)); // no message box keeps it
    EXPECT_TRUE(run.process.readAllStandardError().contains("could not save its settings"));
    EXPECT_EQ(readFile(run.out() + "/Tarvel.ini"), SavedBefore);
}

TEST(ReliabilityE2e, LeftoversOfAKilledSaveAreRemovedAtTheNextStart) {
    X11Session x;
    ASSERT_TRUE(x.ok());
    TarvelApp app(x, "[Options]\r\nFirstTime=0\r\n");
    for (const char* name : {".Tarvel.ini.saving-Ab12Cd", "Tarvel.ini.backup"}) {
        QFile f(app.appDir() + QString::fromLatin1(name));
        f.open(QIODevice::WriteOnly);
        f.write("[Options]\r\nX=");
    }
    ASSERT_TRUE(app.start());
    ASSERT_FALSE(app.window().isEmpty());
    EXPECT_FALSE(QFile::exists(app.appDir() + ".Tarvel.ini.saving-Ab12Cd"));
    EXPECT_TRUE(QFile::exists(app.appDir() + "Tarvel.ini.backup")); // the user's own file stays
}

TEST(ReliabilityE2e, AScreenMadeSmallerBringsTheInstrumentBackAtOnce) {
    RunningTarvel r(QStringLiteral("3840x1080"));
    ASSERT_TRUE(r.start("X=2400\r\nY=300\r\n"));
    ASSERT_EQ(r.app->geometry().size(), QSize(3840, 1080));
    r.x.run("xrandr", {"--fb", "1920x1080"}); // complains of the output, and makes the screen smaller
    // The window takes the new size, and the instrument shows on what is left of the screen.
    EXPECT_TRUE(waitUntil([&] { return r.app->geometry().size() == QSize(1920, 1080); }, 1000));
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage shot = r.x.screenshot();
            return shot.width() == 1920 && shot.pixel(1920 / 2 - 150 + 10, 1080 / 2 - 150 + 10) == TestSkin::Base;
        },
        1500));
    ASSERT_TRUE(r.close());
    EXPECT_EQ(optionValue(r.app->readIni(), "X"), QString::number(1920 / 2 - 150));
}

TEST(ReliabilityE2e, AWindowManagerThatRaisesWindowsOverEverythingLeavesTheInstrumentOnTop) {
    RunningTarvel r;
    ASSERT_TRUE(r.start({}));
    X11Client x11(r.x.display());
    // icewm takes over from openbox while Tarvel runs, and raises what the user clicks over everything.
    QProcess wm;
    wm.setProcessEnvironment(r.x.environment());
    wm.start("icewm", {"--replace"});
    ASSERT_TRUE(wm.waitForStarted());
    QThread::msleep(1500);
    QProcess work;
    work.setProcessEnvironment(r.x.environment());
    work.start("xterm", {"-title", "Work", "-bg", "black", "-geometry", "100x40+250+150"});
    ASSERT_TRUE(work.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !r.x.run("xdotool", {"search", "--name", "^Work$"}).isEmpty(); }));
    QThread::msleep(500);
    r.move(QPoint(600, 500));
    r.x.run("xdotool", {"click", "1"}); // on the terminal, which its window manager raises
    // The base, veiled as the instrument is not the active window: green, not the terminal's black.
    const auto instrumentShows = [&] {
        const QRgb p = r.x.screenshot().pixel(310, 210);
        return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40;
    };
    EXPECT_TRUE(waitUntil(instrumentShows, 2000));
    QThread::msleep(500);
    EXPECT_TRUE(instrumentShows());                 // and stays
    EXPECT_NE(QString::number(x11.focus()), r.win); // the keyboard stays with the terminal
    work.kill();
    work.waitForFinished(2000);
    wm.kill();
    wm.waitForFinished(2000);
}

TEST(ReliabilityE2e, TheDisplayEndingKeepsTheLastMoveInTarvelIni) {
    RunningTarvel r;
    ASSERT_TRUE(r.start({}));
    r.move(QPoint(310, 290));
    r.x.run("xdotool", {"click", "1"});
    QThread::msleep(150);
    // The first step is written at once; the later ones wait for a second to pass, and the display ends first.
    for (int i = 0; i < 5; ++i) r.x.run("xdotool", {"key", "Right"});
    QThread::msleep(150);
    r.x.killServer();
    ASSERT_TRUE(r.app->waitForExit(5000));
    EXPECT_EQ(optionValue(r.app->readIni(), "X"), "305");
}

TEST(ReliabilityE2e, AFullscreenWindowUnderHerbstluftwmLeavesTheInstrumentOnTop) {
    RunningTarvel r(Desktop::Herbstluftwm);
    ASSERT_TRUE(r.start({}));
    X11Client x11(r.x.display());
    QProcess work;
    work.setProcessEnvironment(r.x.environment());
    work.start("xterm", {"-title", "Work", "-bg", "black"});
    ASSERT_TRUE(work.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !r.x.run("xdotool", {"search", "--name", "^Work$"}).isEmpty(); }));
    QThread::msleep(500);
    r.x.run("wmctrl", {"-r", "Work", "-b", "add,fullscreen"});
    const auto instrumentShows = [&] {
        const QRgb p = r.x.screenshot().pixel(310, 210);
        return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40;
    };
    EXPECT_TRUE(waitUntil(instrumentShows, 2000));
    // The user works in the fullscreen window: a click in it, which its window manager answers by restacking.
    r.move(QPoint(900, 600));
    r.x.run("xdotool", {"click", "1"});
    QThread::msleep(1500);
    const QImage shot = r.x.screenshot();
    keepShot(shot, "hlwm-fullscreen");
    EXPECT_TRUE(instrumentShows());                  // and stays
    EXPECT_EQ(shot.pixel(1500, 900), qRgb(0, 0, 0)); // the terminal fills the screen
    EXPECT_NE(QString::number(x11.focus()), r.win);  // the keyboard stays with the terminal
    // No fight with the window manager: the program is quiet.
    FakeInput input(x11);
    ProgramWatch watch(x11, input, r.app->pid(), r.win.toUInt(nullptr, 0));
    const std::optional<QString> busy = watch.settle(500, 5000);
    EXPECT_FALSE(busy.has_value()) << qPrintable(busy.value_or(QString()));
    work.kill();
    work.waitForFinished(2000);
}

TEST(ReliabilityE2e, AProgramThatKeepsRaisingItselfOverTheInstrumentIsAnsweredEverMoreSlowly) {
    RunningTarvel r;
    ASSERT_TRUE(r.start({}));
    // With no window manager to settle it, a window of another program raises itself each time the instrument
    // goes over it.
    r.x.stopWindowManager();
    X11Client x11(r.x.display());
    xcb_connection_t* c = x11.connection();
    const xcb_window_t own = xcb_generate_id(c);
    const uint32_t values[] = {0x000000, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, own, x11.root(), 280, 180, 200, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const uint32_t listen = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, x11.root(), XCB_CW_EVENT_MASK, &listen);
    xcb_map_window(c, own);
    xcb_flush(c);
    const xcb_window_t instrument = r.win.toUInt(nullptr, 0);
    const auto raise = [&] {
        const uint32_t top = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, own, XCB_CONFIG_WINDOW_STACK_MODE, &top);
        xcb_flush(c);
    };
    ASSERT_TRUE(waitUntil([&] { return x11.isViewable(own); }));
    raise();
    int raises = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 4000) {
        xcb_generic_event_t* ev = xcb_poll_for_event(c);
        if (!ev) {
            QThread::msleep(1);
            continue;
        }
        const bool restacked = (ev->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                               reinterpret_cast<xcb_configure_notify_event_t*>(ev)->window == instrument;
        free(ev);
        if (restacked && x11.isStackedAbove(instrument, own)) {
            raise();
            ++raises;
        }
    }
    // A few answers at once, then fewer and fewer: not thousands.
    EXPECT_GT(raises, 3);
    EXPECT_LT(raises, 60);
    FakeInput input(x11);
    ProgramWatch watch(x11, input, r.app->pid(), instrument);
    const std::optional<QString> busy = watch.settle(500, 5000);
    EXPECT_FALSE(busy.has_value()) << qPrintable(busy.value_or(QString()));
}

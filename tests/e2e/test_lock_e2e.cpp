#include "E2eRig.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool iniHas(RunningTarvel& r, const QByteArray& line) {
    return waitUntil([&] { return r.app->readIni().contains("\r\n" + line + "\r\n"); }, 3000);
}

void clickAt(RunningTarvel& r, QPoint p) {
    r.x.run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
}

} // namespace

TEST(LockE2e, ALockedInstrumentLetsClicksThroughToATerminalUntilTheShortcutUnlocksIt) {
    RunningTarvel r;
    ASSERT_TRUE(r.start(""));
    const QPoint onBase(300 + 10, 200 + 10);
    ASSERT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase) == TestSkin::Base; }));

    // A terminal under the instrument that writes the mouse reports it gets into a file.
    QTemporaryDir dir;
    const QString reports = dir.filePath("mouse");
    QProcess term;
    term.setProcessEnvironment(r.x.environment());
    term.start("xterm", {"-geometry", "100x40+200+100", "-e", "sh", "-c",
                         "printf '\\033[?1000h'; stty raw -echo; exec cat > " + reports});
    ASSERT_TRUE(term.waitForStarted());
    ASSERT_TRUE(waitUntil([&] {
        return !r.x.run("xdotool", {"search", "--onlyvisible", "--class", "xterm"}).isEmpty();
    }));
    QThread::msleep(500);
    const auto reported = [&] { return QFileInfo(reports).size(); };

    // The instrument takes the keyboard back with a click and is locked with P.
    clickAt(r, onBase);
    ASSERT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase) == TestSkin::Base; }));
    EXPECT_EQ(reported(), 0);
    r.x.run("xdotool", {"key", "p"});
    ASSERT_TRUE(iniHas(r, "LockInstrument=1"));

    // A click on the base reaches the terminal; the instrument stays, unveiled, and the cursor is the terminal's.
    clickAt(r, onBase);
    EXPECT_TRUE(waitUntil([&] { return reported() >= 6; }));
    QThread::msleep(400);
    const QImage shot = r.x.screenshot();
    keepShot(shot, "locked");
    EXPECT_EQ(shot.pixel(onBase + QPoint(5, 5)), TestSkin::Base);
    const QImage onInstrument = r.x.cursor().image;
    r.move(QPoint(250, 150)); // on the terminal beside the instrument
    QThread::msleep(200);
    EXPECT_EQ(r.x.cursor().image, onInstrument);

    // The shortcut, typed in the terminal, unlocks: the next click is the instrument's again.
    r.x.run("xdotool", {"key", "ctrl+alt+shift+u"});
    ASSERT_TRUE(iniHas(r, "LockInstrument=0"));
    const qint64 before = reported();
    r.drag(onBase, onBase + QPoint(100, 50));
    EXPECT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(onBase + QPoint(100, 50)) == TestSkin::Base; }));
    EXPECT_EQ(reported(), before);
    term.kill();
    term.waitForFinished();
}

// Where the desktop grants no global shortcut (a Wayland compositor), the user binds `tarvel --toggle-lock` to a key.
TEST(LockE2e, TheCommandLineLocksAndUnlocksTheRunningInstrumentOverTheSessionBus) {
    RunningTarvel r;
    ASSERT_TRUE(r.x.ok());
    ASSERT_TRUE(r.x.startSessionBus());
    const auto toggle = [&](QString* told = nullptr) {
        TarvelApp command(r.x, {}, {"--toggle-lock"});
        EXPECT_TRUE(command.start());
        EXPECT_TRUE(command.waitForExit(10000));
        if (told) *told = command.errorOutput();
        return command.exitCode();
    };
    // Nobody to ask yet: the terminal is told, and the exit code says so.
    QString told;
    EXPECT_EQ(toggle(&told), 1);
    EXPECT_TRUE(told.contains("No Tarvel is running on this session.")) << qPrintable(told);

    ASSERT_TRUE(r.start({}));
    EXPECT_EQ(toggle(), 0);
    EXPECT_TRUE(iniHas(r, "LockInstrument=1"));
    EXPECT_EQ(toggle(), 0);
    EXPECT_TRUE(iniHas(r, "LockInstrument=0"));
}

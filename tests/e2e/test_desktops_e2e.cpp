#include "E2eRig.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

// The same checks on every desktop of the matrix: the instrument where its saved place says (over the panel
// strip at the top edge too), nothing of the desktop around it changed, clicks beside it reaching the window
// below, every workspace, and the tray bringing it back after a quiet start.

namespace {

// The base's saved place: its top rows lie over the panel or tray along the screen's top edge.
const QPoint Corner(560, 4);
// Slide B points down from the pivot (610, 54); its bar covers x 605..614 from y 104 to 234.
const QPoint BesideSlideB(619, 190);
// Where a window that the instrument passes over lies (outer frame).
const QRect BelowWindow(560, 140, 320, 160);
constexpr int TrayRows = 40;               // the strip along the top edge that holds the panels and trays
constexpr QRgb Veiled = qRgb(40, 128, 40); // grey 128 at alpha 80 over the green base, while another is active

QByteArray placedAt(QPoint corner) {
    return QStringLiteral("FirstTime=0\r\nX=%1\r\nY=%2\r\nAngleA=0\r\nAngleB=90\r\nMeasurementA=200\r\n"
                          "MeasurementB=150\r\n")
        .arg(corner.x())
        .arg(corner.y())
        .toUtf8();
}

std::unique_ptr<TarvelApp> startTarvel(X11Session& x, const QStringList& args = {}) {
    auto app = std::make_unique<TarvelApp>(x, QByteArray(), args);
    const QString skin = TestSkin::write(app->appDir() + "default", {}, "default");
    app->writeIni(installedIniWith(placedAt(Corner) + "skinPath=" + skin.toUtf8() + "\r\n"));
    if (!app->start()) return nullptr;
    return app;
}

// Whether the base's top-left corner lies exactly at its saved place, the desktop showing left of and above it.
::testing::AssertionResult baseAtItsPlace(X11Session& x, const QImage& desktop) {
    QImage shot;
    if (!waitUntil([&] {
            shot = x.screenshot();
            return shot.pixel(Corner) == TestSkin::Base;
        }))
        return ::testing::AssertionFailure() << "no base at the corner: " << std::hex << shot.pixel(Corner);
    for (const QPoint p : {Corner + QPoint(-1, 20), Corner + QPoint(40, -1)})
        if (shot.pixel(p) != desktop.pixel(p))
            return ::testing::AssertionFailure() << "changed beside the base at " << p.x() << "," << p.y();
    for (const QPoint p : {Corner + QPoint(30, 10), Corner + QPoint(90, 20), Corner + QPoint(10, 80)})
        if (shot.pixel(p) != TestSkin::Base)
            return ::testing::AssertionFailure() << "no base at " << p.x() << "," << p.y();
    return ::testing::AssertionSuccess();
}

QString windowNamed(X11Session& x, const QString& name) {
    const QByteArray out = x.run("xdotool", {"search", "--onlyvisible", "--name", name});
    return QString::fromLatin1(out.trimmed().split('\n').value(0));
}

QRect geometryOf(X11Session& x, const QString& window) {
    const QString info = QString::fromLocal8Bit(x.run("xwininfo", {"-id", window}));
    auto field = [&](const char* f) {
        return QRegularExpression(QString::fromLatin1(f) + ":\\s+(-?\\d+)").match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// Where the program's tray icon shows: its own embedded window, or what changed in the tray strip when the
// icon came (status-notifier hosts draw the icon themselves).
QPoint trayIcon(X11Session& x, qint64 pid, const QImage& stripBefore) {
    QPoint at;
    QPoint changedBefore;
    QElapsedTimer waited;
    waited.start();
    waitUntil([&] {
        const QByteArray out = x.run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
        for (const QByteArray& id : out.trimmed().split('\n')) {
            if (id.isEmpty()) continue;
            const QRect g = geometryOf(x, QString::fromLatin1(id));
            if (g.width() <= 64 && g.height() <= 64 && g.top() < TrayRows && g.width() > 1) {
                at = g.center();
                return true;
            }
        }
        // The right-most group of changed columns (a panel may shift other things as the tray grows), once it
        // has stayed put for a moment and the icon's own window has had time to show: other parts of a panel
        // change too, such as a task button's look.
        if (waited.elapsed() < 2000) return false;
        const QImage now = x.screenshot().copy(0, 0, stripBefore.width(), TrayRows);
        QRect changed;
        int gap = 0;
        for (int xx = now.width() - 1; xx >= 0 && gap <= 4; --xx) {
            bool any = false;
            for (int y = 0; y < TrayRows; ++y)
                if (now.pixel(xx, y) != stripBefore.pixel(xx, y)) {
                    changed |= QRect(xx, y, 1, 1);
                    any = true;
                }
            gap = any || changed.isNull() ? 0 : gap + 1;
        }
        const QPoint candidate = changed.width() >= 8 && changed.width() <= 64 ? changed.center() : QPoint();
        if (!candidate.isNull() && candidate == changedBefore) at = candidate;
        changedBefore = candidate;
        QThread::msleep(200);
        return !at.isNull();
    });
    return at;
}

void checkDesktop(Desktop desktop, const char* name) {
    SCOPED_TRACE(name);
    X11Session x(desktop);
    ASSERT_TRUE(x.ok());
    // A window the instrument lies over, which reports the clicks it gets.
    QProcess below;
    below.setProcessEnvironment(x.environment());
    below.start("stdbuf", {"-oL", "xev", "-geometry",
                           QStringLiteral("%1x%2+%3+%4")
                               .arg(BelowWindow.width())
                               .arg(BelowWindow.height())
                               .arg(BelowWindow.left())
                               .arg(BelowWindow.top()),
                           "-name", "below", "-event", "button"});
    ASSERT_TRUE(below.waitForStarted());
    QString belowWin;
    ASSERT_TRUE(waitUntil([&] { return !(belowWin = windowNamed(x, "^below$")).isEmpty(); }));
    const QRect client = geometryOf(x, belowWin);
    ASSERT_TRUE(client.contains(BesideSlideB)) << client.x() << "," << client.y() << " " << client.width();
    const QImage desktopShot = x.settledScreenshot();

    auto app = startTarvel(x);
    ASSERT_TRUE(app);
    const QString win = app->window();
    ASSERT_FALSE(win.isEmpty()) << qPrintable(app->stderrText());
    EXPECT_TRUE(baseAtItsPlace(x, desktopShot));
    EXPECT_EQ(app->geometry(), QRect(0, 0, 1920, 1080));

    // No shadow, fade or dimming anywhere else: far from the outline, on the desktop and on the window below.
    const QImage shot = x.settledScreenshot();
    keepShot(shot, QString("desktop-%1").arg(name));
    for (const QPoint p :
         {QPoint(1500, 800), QPoint(100, 1000), QPoint(1900, 1070), client.bottomRight() - QPoint(8, 8)})
        EXPECT_EQ(shot.pixel(p), desktopShot.pixel(p))
            << "at " << p.x() << "," << p.y() << std::hex << " " << shot.pixel(p) << " was " << desktopShot.pixel(p);

    // A click on the instrument makes it active; one just beside its outline reaches the window below.
    const QPoint onBase = Corner + QPoint(20, 40);
    x.run("xdotool", {"mousemove", QString::number(onBase.x()), QString::number(onBase.y()), "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return x.screenshot().pixel(onBase) == TestSkin::Base; }));
    below.waitForReadyRead(200);
    below.readAllStandardOutput();
    x.run("xdotool", {"mousemove", QString::number(BesideSlideB.x()), QString::number(BesideSlideB.y()), "click", "1"});
    QByteArray clicks;
    EXPECT_TRUE(waitUntil([&] {
        return below.waitForReadyRead(100), (clicks += below.readAllStandardOutput()).contains("ButtonPress");
    }));
    EXPECT_TRUE(clicks.contains(QStringLiteral("root:(%1,%2)").arg(BesideSlideB.x()).arg(BesideSlideB.y()).toLatin1()))
        << clicks.constData();

    // On another workspace the instrument is still there.
    x.run("wmctrl", {"-s", "1"});
    EXPECT_TRUE(waitUntil([&] { return x.run("wmctrl", {"-d"}).split('\n').value(1).contains(" * "); }));
    EXPECT_TRUE(waitUntil([&] {
        const QRgb p = x.screenshot().pixel(onBase);
        return p == TestSkin::Base || p == Veiled;
    }));
    x.run("wmctrl", {"-s", "0"});

    // The system's close command ends it.
    x.run("wmctrl", {"-i", "-c", win});
    ASSERT_TRUE(app->waitForExit());

    // A quiet start goes to the tray; a double click on the icon brings the instrument back at its place.
    const QImage strip = x.settledScreenshot().copy(0, 0, 1920, TrayRows);
    app = startTarvel(x, {"/m"});
    ASSERT_TRUE(app);
    const QPoint icon = trayIcon(x, app->pid(), strip);
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(waitUntil([&] { return x.screenshot().pixel(Corner + QPoint(30, 40)) != TestSkin::Base; }));
    // A machine busy with other tests may stretch the two clicks past the double-click interval (the menu
    // opens then): close it and try again.
    const QStringList doubleClick{
        "mousemove", QString::number(icon.x()), QString::number(icon.y()), "click", "--repeat", "2", "--delay", "40",
        "1"};
    for (int attempt = 0; attempt < 3; ++attempt) {
        x.run("xdotool", doubleClick);
        if (waitUntil([&] { return x.screenshot().pixel(Corner) == TestSkin::Base; }, 4000)) break;
        x.run("xdotool", {"key", "Escape"});
        QThread::msleep(600);
    }
    EXPECT_TRUE(baseAtItsPlace(x, desktopShot)) << "tray icon taken at " << icon.x() << "," << icon.y();
    EXPECT_TRUE(waitUntil([&] { return x.screenshot().pixel(onBase) == TestSkin::Base; })); // shown and active
    below.kill();
    below.waitForFinished();
}

} // namespace

TEST(DesktopsE2e, OpenboxWithTrayer) {
    checkDesktop(Desktop::OpenboxTrayer, "openbox-trayer");
}

TEST(DesktopsE2e, XfwmWithXfcePanel) {
    checkDesktop(Desktop::XfwmPanel, "xfwm4-xfce4-panel");
}

TEST(DesktopsE2e, IceWm) {
    checkDesktop(Desktop::IceWm, "icewm");
}

TEST(DesktopsE2e, MetacityWithTrayer) {
    checkDesktop(Desktop::MetacityTrayer, "metacity-trayer");
}

TEST(DesktopsE2e, OpenboxWithPicomShadows) {
    checkDesktop(Desktop::OpenboxPicom, "openbox-picom");
}

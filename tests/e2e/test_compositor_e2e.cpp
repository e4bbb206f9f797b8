#include "E2eRig.h"
#include "X11Client.h"

#include <QProcess>
#include <QThread>

#include <cmath>

#include <gtest/gtest.h>

// Under a compositor the instrument shows through its alpha: its soft and turned edges blend with whatever lies
// behind, and the desktop around it stays as it was. Without one, the outline cuts it and edges blend with the
// skin's bleed colour.

namespace {

// The base's right column is half transparent (see TestSkin).
const QPoint SoftAt(300 + TestSkin::BaseSize - 1, 205);
constexpr QRgb OverBleed = qRgb(0x20, 0x60, 0x20); // (00 80 00 + 40 40 40) / 2
// Far from the instrument.
const QPoint Far(1500, 900);

QRgb halfway(QRgb a, QRgb b) {
    return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

bool near(QRgb a, QRgb b, int tolerance = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How much of `over` the pixel shows over `under`, when it is a blend of the two; -1 when it is not.
double coverage(QRgb pixel, QRgb over, QRgb under) {
    int channel = 0, span = 0;
    const int p[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int o[] = {qRed(over), qGreen(over), qBlue(over)};
    const int u[] = {qRed(under), qGreen(under), qBlue(under)};
    for (int k = 0; k < 3; ++k)
        if (std::abs(o[k] - u[k]) > span) span = std::abs(o[k] - u[k]), channel = k;
    if (span == 0) return pixel == under ? 0 : -1;
    const double a = double(p[channel] - u[channel]) / (o[channel] - u[channel]);
    if (a < -0.02 || a > 1.02) return -1;
    for (int k = 0; k < 3; ++k)
        if (std::abs(p[k] - (a * o[k] + (1 - a) * u[k])) > 3) return -1;
    return a;
}

// A window under the instrument that reports the clicks it gets.
struct ClickRecorder {
    QProcess xev;
    QByteArray seen;
    ClickRecorder(X11Session& x, const QRect& at) {
        xev.setProcessEnvironment(x.environment());
        xev.start("stdbuf",
                  {"-oL", "xev", "-geometry",
                   QStringLiteral("%1x%2+%3+%4").arg(at.width()).arg(at.height()).arg(at.left()).arg(at.top()), "-name",
                   "below", "-event", "button"});
        xev.waitForStarted();
        waitUntil([&] { return !x.run("xdotool", {"search", "--onlyvisible", "--name", "^below$"}).isEmpty(); });
    }
    ~ClickRecorder() {
        xev.kill();
        xev.waitForFinished();
    }
    // Whether a click at `p` reaches the window.
    bool reaches(X11Session& x, QPoint p) {
        xev.waitForReadyRead(100);
        xev.readAllStandardOutput();
        x.run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
        const QByteArray want = QStringLiteral("root:(%1,%2)").arg(p.x()).arg(p.y()).toLatin1();
        return waitUntil(
            [&] { return xev.waitForReadyRead(100), (seen += xev.readAllStandardOutput()).contains(want); }, 3000);
    }
};

qint64 areaOf(const QRegion& region) {
    qint64 area = 0;
    for (const QRect& r : region) area += qint64(r.width()) * r.height();
    return area;
}

} // namespace

TEST(CompositorE2e, EdgesBlendWithWhatLiesBehindAtEveryQuality) {
    for (const char* quality : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(quality);
        RunningTarvel r;
        ASSERT_TRUE(r.x.startCompositor());
        const QImage desktop = r.x.settledScreenshot();
        // Slide A turned up by 20 degrees, without its colour bar: only the slide's own blue lies around its end.
        ASSERT_TRUE(r.start(QByteArray("Quality=") + quality + "\r\nAngleA=-20\r\nThinColorBars=0\r\n"));
        const QRgb soft = halfway(TestSkin::Base, desktop.pixel(SoftAt));
        ASSERT_TRUE(waitUntil([&] { return near(r.x.screenshot().pixel(SoftAt), soft); }))
            << std::hex << r.x.screenshot().pixel(SoftAt) << " for " << soft;
        const QImage shot = r.x.settledScreenshot();
        keepShot(shot, QStringLiteral("compositor-quality%1").arg(quality));
        EXPECT_EQ(shot.pixel(Far), desktop.pixel(Far));
        EXPECT_EQ(shot.pixel(300 + 5, 200 + 5), TestSkin::Base);

        // Around the slide's end every pixel is the desktop's, the slide's, or a blend of the two; the soft last
        // column and, where the slide is resampled, its rim are blends.
        const double a = -20 * M_PI / 180;
        const QPoint end(RunningTarvel::PivotX + int(std::lround(200 * std::cos(a))),
                         RunningTarvel::PivotY + int(std::lround(200 * std::sin(a))));
        int blends = 0, slide = 0, unlike = 0;
        for (int y = end.y() - 40; y <= end.y() + 40; ++y)
            for (int x = end.x() - 45; x <= end.x() + 45; ++x) {
                const double c = coverage(shot.pixel(x, y), TestSkin::Slide, desktop.pixel(x, y));
                if (c < 0)
                    ++unlike;
                else if (c > 0.98)
                    ++slide;
                else if (c > 0.1 && c < 0.9)
                    ++blends;
            }
        EXPECT_EQ(unlike, 0);
        EXPECT_GT(slide, 200);
        EXPECT_GE(blends, 8);
    }
}

TEST(CompositorE2e, ACompositorStartedOrStoppedWhileTarvelRunsIsFollowedBothWays) {
    RunningTarvel r;
    // A window under slide A's first place, reaching beside the instrument's outline at (700, 330); at (760, 340)
    // nothing ever covers it.
    ClickRecorder below(r.x, QRect(400, 140, 380, 220));
    const QPoint beside(700, 330), belowOnly(760, 340), onBase(305, 295);
    ASSERT_TRUE(r.start(""));
    ASSERT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(SoftAt) == OverBleed; }));

    ASSERT_TRUE(r.x.startCompositor());
    const QRgb desktop = r.x.settledScreenshot().pixel(Far); // picom draws a desktop of its own colour
    const QRgb soft = halfway(TestSkin::Base, desktop);
    EXPECT_TRUE(waitUntil([&] { return near(r.x.screenshot().pixel(SoftAt), soft); }))
        << std::hex << r.x.screenshot().pixel(SoftAt) << " for " << soft;
    EXPECT_TRUE(below.reaches(r.x, beside)) << below.seen.constData();

    // A drag turns slide A down, its middle under the pointer: where it was shows the window below again,
    // nothing of the old picture.
    const QPoint wasAt(RunningTarvel::PivotX + 200, RunningTarvel::PivotY);
    const QPoint nowAt(RunningTarvel::PivotX + 200, RunningTarvel::PivotY + 150);
    r.drag(wasAt, nowAt);
    QImage shot = r.x.settledScreenshot();
    keepShot(shot, "compositor-started");
    EXPECT_EQ(shot.pixel(wasAt), shot.pixel(belowOnly));
    EXPECT_EQ(shot.pixel(wasAt + QPoint(20, 0)), shot.pixel(belowOnly));
    EXPECT_EQ(shot.pixel(nowAt), TestSkin::Slide);
    EXPECT_TRUE(near(shot.pixel(SoftAt), soft));
    // The clicks follow the outline once the drag is over: where the slide was, they reach the window below.
    EXPECT_TRUE(below.reaches(r.x, wasAt + QPoint(10, 0))) << below.seen.constData();
    r.x.run("xdotool", {"mousemove", QString::number(onBase.x()), QString::number(onBase.y()), "click", "1"});

    // Stopped, the outline cuts the window again, edges over the bleed colour; the desktop shows around it.
    ASSERT_TRUE(r.x.stopCompositor());
    EXPECT_TRUE(waitUntil([&] { return r.x.screenshot().pixel(SoftAt) == OverBleed; }))
        << std::hex << r.x.screenshot().pixel(SoftAt);
    shot = r.x.settledScreenshot();
    keepShot(shot, "compositor-stopped");
    EXPECT_EQ(shot.pixel(wasAt), shot.pixel(belowOnly));
    EXPECT_EQ(shot.pixel(Far), X11Session::RootColor);
    EXPECT_EQ(shot.pixel(nowAt), TestSkin::Slide);
    EXPECT_TRUE(below.reaches(r.x, beside)) << below.seen.constData();
    EXPECT_EQ(r.title(), "Tarvel 53.13 Degrees");
}

// A compositor paints again whatever the server reports changed in the window. A slide turning across the
// desktop changes a thin strip along itself, and that is all that may be reported: not the box around it.
TEST(CompositorE2e, ATurningSlideReportsOnlyTheStripItSweepsAsChanged) {
    RunningTarvel r;
    ASSERT_TRUE(r.x.startCompositor());
    // Slide A at full length, 30 degrees below the right, across the desktop to its lower edge.
    ASSERT_TRUE(r.start("MeasurementA=100000\r\nAngleA=30\r\n"));
    X11Client x11(r.x.display());
    ASSERT_TRUE(x11.watchDamage(xcb_window_t(r.win.toULong())));
    const double a = 30 * M_PI / 180;
    const auto onSlide = [a](double out, double aside) {
        return QPoint(RunningTarvel::PivotX + int(std::lround(out * std::cos(a) - aside * std::sin(a))),
                      RunningTarvel::PivotY + int(std::lround(out * std::sin(a) + aside * std::cos(a))));
    };
    r.move(onSlide(600, 0));
    QThread::msleep(50);
    r.x.run("xdotool", {"mousedown", "1"});
    r.move(onSlide(600, 3));
    QThread::msleep(200);
    x11.damageSince(); // the press and the first step
    for (int aside = 6; aside <= 15; aside += 3) {
        r.move(onSlide(600, aside));
        QThread::msleep(30);
    }
    QThread::msleep(200);
    const QRegion changed = x11.damageSince();
    r.x.run("xdotool", {"mouseup", "1"});
    // Turned by about a degree and a half, the slide's far end moves some forty pixels.
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_TRUE(changed.contains(onSlide(1200, 10))) << "the slide did not turn";
    const QRect box = changed.boundingRect();
    EXPECT_GT(box.width(), 1000);
    EXPECT_LT(areaOf(changed), qint64(box.width()) * box.height() / 4)
        << areaOf(changed) << " pixels reported changed within " << box.width() << "x" << box.height();
}

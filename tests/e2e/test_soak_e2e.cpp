#include "E2eRig.h"
#include "FakeInput.h"
#include "Soak.h"
#include "X11Client.h"

#include "formats/IniDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// What the soak sends unless told otherwise ($TARVEL_SOAK_GESTURES); `make test` sends fewer.
constexpr int DefaultGestures = 10000;
// How soon the program must end once the window manager asks it to close.
constexpr int CloseAnswerMs = 1000;
const QString OptionsSection = QStringLiteral("Options");

quint64 seedFromEnvironment() {
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("TARVEL_SOAK_SEED").toULongLong(&ok);
    if (ok) return seed;
    return quint64(std::chrono::steady_clock::now().time_since_epoch().count()) % 1000000000u;
}

int gesturesFromEnvironment() {
    bool ok = false;
    const int n = qEnvironmentVariable("TARVEL_SOAK_GESTURES").toInt(&ok);
    return ok && n > 0 ? n : DefaultGestures;
}

// The shipped default skin with all its buttons but two: its close button ends the program when there is no
// tray, and its menu button opens the menu under a left click, where the next click could choose an item.
void withoutCloseAndMenuButtons(const QString& appDir) {
    const QString file = appDir + QStringLiteral("default/default.ini");
    IniDocument skin(file);
    skin.writeString(QStringLiteral("Horizontal"), QStringLiteral("CloseRect"), QStringLiteral("0, 0, 0, 0, 0"));
    skin.writeString(QStringLiteral("Horizontal"), QStringLiteral("MenuRect"), QStringLiteral("0, 0, 0, 0, 0"));
    skin.save(file);
}

// A start of the seed's choosing: where the instrument stands, its angles and lengths, the quality, the unit
// and the two angle options.
QByteArray startingOptions(quint64 seed) {
    std::mt19937_64 rng(seed ^ 0x5eed5eedULL);
    const auto between = [&](int lo, int hi) { return lo + int(rng() % quint64(hi - lo + 1)); };
    QByteArray lines = "HideSplash=1\r\nFirstTime=0\r\nTooltips=1\r\n";
    lines += "Quality=" + QByteArray::number(between(0, 3)) + "\r\n";
    lines += "SelectedUnit=" + QByteArray::number(between(0, 9)) + "\r\n";
    lines += "StickyAngle=" + QByteArray::number(between(0, 1)) + "\r\n";
    lines += "LinkAngles=" + QByteArray::number(between(0, 1)) + "\r\n";
    lines += "X=" + QByteArray::number(between(100, 1200)) + "\r\nY=" + QByteArray::number(between(100, 600));
    lines += "\r\nAngleA=" + QByteArray::number(between(-180, 180));
    lines += "\r\nAngleB=" + QByteArray::number(between(-180, 180));
    lines += "\r\nMeasurementA=" + QByteArray::number(between(40, 500));
    lines += "\r\nMeasurementB=" + QByteArray::number(between(40, 500)) + "\r\n";
    return installedIniWith(lines);
}

// What is wrong with the settings the program left, measured against those it started with; empty when nothing.
QStringList iniProblems(const QByteArray& before, const QByteArray& after, QSize screen) {
    QStringList problems;
    IniDocument start, saved;
    start.parse(before);
    saved.parse(after);
    if (!after.endsWith("\r\n")) problems << QStringLiteral("it does not end with a line end");
    // What the program writes is what its reader makes of the file: nothing cut off, doubled or mangled.
    if (saved.serialize() != after) problems << QStringLiteral("it is not what the program writes of it");
    if (saved.sections() != start.sections())
        problems << QStringLiteral("its sections changed: ") + saved.sections().join(',');
    const QStringList booleans = {"FirstTime",  "StayOnTop",   "ColorBars",   "ThinColorBars",  "RunAtStart",
                                  "HideSplash", "StickyAngle", "LinkAngles",  "SystemTrayIcon", "RightClickMenu",
                                  "Tooltips",   "ShowLoupe",   "SnapToEdges", "LockInstrument", "RelatedAngles"};
    for (const QString& key : booleans)
        if (const QString v = saved.readString(OptionsSection, key, "?"); v != "0" && v != "1")
            problems << QStringLiteral("%1=%2 is no boolean").arg(key, v);
    // The input has no way to these: they stand as they started, or as the program wrote them first.
    const QStringList fixed = {"skinPath",   "MaxLength",        "Quality",   "Transparency", "SelectedUnit",
                               "UnitsCount", "UnitsLockedCount", "LoupeZoom", "LoupeSize",    "LockShortcut"};
    for (const QString& key : fixed) {
        const auto value = saved.value(OptionsSection, key);
        if (!value || (start.value(OptionsSection, key) && value != start.value(OptionsSection, key)))
            problems << QStringLiteral("%1 is \"%2\"").arg(key, value.value_or(QStringLiteral("(missing)")));
    }
    for (const QString& section : start.sections())
        if (section.startsWith(QStringLiteral("Units")))
            for (const QString& key : start.keys(section))
                if (saved.value(section, key) != start.value(section, key))
                    problems << QStringLiteral("[%1] %2 changed").arg(section, key);
    const auto inRange = [&](const QString& key, double lo, double hi) {
        const double v = saved.readFloat(OptionsSection, key, NAN);
        if (!(std::isfinite(v) && v >= lo && v <= hi))
            problems
                << QStringLiteral("%1=%2 is out of range").arg(key, saved.readString(OptionsSection, key, "(none)"));
    };
    // The pivot follows the pointer, which stays on the screen; a base can stand off it by its own size at most,
    // and the arrow keys move it back to the middle once it has left the desktop.
    const double w = screen.width(), h = screen.height(), reach = std::hypot(w, h) * 2;
    inRange("X", -w, 2 * w);
    inRange("Y", -h, 2 * h);
    inRange("AngleA", -360, 360);
    inRange("AngleB", -360, 360);
    inRange("MeasurementA", 0, reach);
    inRange("MeasurementB", 0, reach);
    inRange("SelectedSlideAColor", 0, 4);
    inRange("SelectedSlideBColor", 0, 4);
    return problems;
}

// Sanitizer reports, and warnings of the program other than the one the input may raise.
QStringList errorReports(const QString& stderrText) {
    QStringList found;
    const QRegularExpression sanitizer(QStringLiteral("AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|"
                                                      "runtime error:|SUMMARY: "));
    for (const QString& line : stderrText.split('\n')) {
        const bool typedNoNumber = line.contains(QStringLiteral("is not a number Tarvel can take as an angle"));
        if (line.contains(sanitizer) || (line.startsWith(QStringLiteral("Tarvel: ")) && !typedNoNumber)) found << line;
    }
    return found;
}

QString joined(const QStringList& lines) {
    return QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  "));
}

} // namespace

TEST(Soak, RandomInputLeavesTarvelRunningAnsweringAndItsSettingsWhole) {
    const quint64 seed = seedFromEnvironment();
    const int gestures = gesturesFromEnvironment();
    std::printf("soak: seed %llu, %d gestures (TARVEL_SOAK_SEED=%llu repeats the same input)\n",
                static_cast<unsigned long long>(seed), gestures, static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    SCOPED_TRACE(QStringLiteral("soak seed %1 (TARVEL_SOAK_SEED=%1)").arg(seed).toStdString());

    X11Session session;
    ASSERT_TRUE(session.ok());
    // Every desktop session has one; without it libdbus leaks the connection Qt tries, which is not ours to find.
    ASSERT_TRUE(session.startSessionBus());
    const QByteArray before = startingOptions(seed);
    TarvelApp app(session, before);
    withoutCloseAndMenuButtons(app.appDir());
    ASSERT_TRUE(app.start());
    const QString window = app.window();
    ASSERT_FALSE(window.isEmpty());

    X11Client x(session.display());
    FakeInput input(x);
    ASSERT_TRUE(input.ok()) << "no XTEST on the display";
    Soak soak(x, input, app.pid(), xcb_window_t(window.toUInt()), seed);
    ASSERT_FALSE(soak.watch().settle(100, 20000));
    const auto [rssBefore, peakBefore] = soak.watch().memoryKb();

    const bool ran = soak.run(gestures);
    const auto [rssAfter, peakAfter] = soak.watch().memoryKb();
    std::printf("soak: %s\nsoak: memory %lld kB resident at the start (peak %lld), %lld kB at the end (peak %lld)\n",
                qPrintable(soak.summary().join(QStringLiteral("\nsoak: "))), rssBefore, peakBefore, rssAfter,
                peakAfter);
    EXPECT_TRUE(ran) << qPrintable(joined(soak.problems()))
                     << "\nafter these gestures:" << qPrintable(joined(soak.recentGestures()));

    if (soak.watch().alive()) {
        QElapsedTimer answer;
        answer.start();
        x.requestClose(xcb_window_t(window.toUInt()));
        ASSERT_TRUE(app.waitForExit(20000)) << "no end 20 s after the close";
        const qint64 ms = answer.elapsed();
        std::printf("soak: the close was answered in %lld ms\n", ms);
        EXPECT_LE(ms, CloseAnswerMs) << "the program took " << ms << " ms to end after the close";
    }
    EXPECT_EQ(app.exitCode(), 0) << "the exit code";
    const QStringList reports = errorReports(app.errorOutput());
    EXPECT_TRUE(reports.isEmpty()) << qPrintable(joined(reports)) << "\nthe program's standard error:\n"
                                   << qPrintable(app.errorOutput().right(20000));

    const QStringList wrong = iniProblems(before, app.readIni(), x.screenSize());
    EXPECT_TRUE(wrong.isEmpty()) << "Tarvel.ini:" << qPrintable(joined(wrong)) << "\n" << app.readIni().constData();
    EXPECT_EQ(QDir(app.appDir()).entryList({"Tarvel.ini*"}, QDir::Files), QStringList{"Tarvel.ini"});
}

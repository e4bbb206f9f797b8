#include "E2eRig.h"
#include "FakeInput.h"
#include "X11Client.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QPoint OnBase(310, 290);

// Gives the instrument the keyboard: a click on its base, where a click changes nothing.
void focus(RunningTarvel& r) {
    r.move(OnBase);
    r.x.run("xdotool", {"click", "1"});
    QThread::msleep(150);
}

void keys(RunningTarvel& r, const QStringList& names) {
    for (const QString& k : names) {
        r.x.run("xdotool", {"key", "--clearmodifiers", k});
        QThread::msleep(40);
    }
}

bool titleIs(RunningTarvel& r, const QString& title) {
    return waitUntil([&] { return r.title() == title; }, 3000);
}

} // namespace

TEST(KeyboardE2e, TypedValuesAndTheClipboard) {
    RunningTarvel r;
    ASSERT_TRUE(r.start({}));
    focus(r);
    keys(r, {"4", "5", "Return"});
    EXPECT_TRUE(titleIs(r, "Tarvel 45 Degrees")) << qPrintable(r.title());
    keys(r, {"plus", "1", "0", "Return"});
    EXPECT_TRUE(titleIs(r, "Tarvel 55 Degrees")) << qPrintable(r.title());

    keys(r, {"ctrl+c"});
    EXPECT_TRUE(waitUntil([&] { return r.x.run("xclip", {"-selection", "clipboard", "-o"}) == "55"; }, 3000));

    QProcess clip;
    clip.setProcessEnvironment(r.x.environment());
    clip.start("xclip", {"-selection", "clipboard"});
    clip.waitForStarted();
    clip.write("123");
    clip.closeWriteChannel();
    clip.waitForFinished();
    focus(r);
    keys(r, {"ctrl+v"});
    EXPECT_TRUE(titleIs(r, "Tarvel 123 Degrees")) << qPrintable(r.title());
}

TEST(KeyboardE2e, ShiftArrowsTheCommaKeyAndTheAngleBracketsOnUsGermanAndFrenchLayouts) {
    for (const char* layout : {"us", "de", "fr"}) {
        RunningTarvel r;
        ASSERT_TRUE(r.start("StickyAngle=0\r\n"));
        r.x.run("setxkbmap", {layout});
        focus(r);
        keys(r, {"shift+Right", "shift+Right"});
        // The key whose own symbol is the comma, with Shift: one degree counter-clockwise.
        keys(r, {"shift+comma"});
        EXPECT_TRUE(titleIs(r, "Tarvel 91 Degrees")) << layout << ": " << qPrintable(r.title());
        // ">" and "<" on the keys that carry them (Shift on the full-stop and comma keys of a US keyboard, the
        // "<>" key left of Z or W with and without Shift on German and French ones): clockwise and back.
        X11Client x11(r.x.display());
        FakeInput input(x11);
        constexpr quint32 Greater = 0x3e, Less = 0x3c;
        input.tap(Greater);
        input.flush();
        EXPECT_TRUE(titleIs(r, "Tarvel 90 Degrees")) << layout << ": " << qPrintable(r.title());
        input.tap(Less);
        input.flush();
        EXPECT_TRUE(titleIs(r, "Tarvel 91 Degrees")) << layout << ": " << qPrintable(r.title());
        EXPECT_TRUE(input.ok()) << layout;
        // The full stop still types a decimal point, also where Shift is what types it (French).
        keys(r, {"1", "2", "period", "5", "Return"});
        EXPECT_TRUE(titleIs(r, "Tarvel 12.5 Degrees")) << layout << ": " << qPrintable(r.title());
        keys(r, {"q"});
        ASSERT_TRUE(r.app->waitForExit()) << layout;
        EXPECT_EQ(optionValue(r.app->readIni(), "MeasurementA"), "202") << layout;
        EXPECT_EQ(optionValue(r.app->readIni(), "AngleA"), "-1") << layout;
    }
}

TEST(KeyboardE2e, AHalfTypedValueIsThrownAwayByEscapeOrAClick) {
    RunningTarvel r;
    ASSERT_TRUE(r.start({}));
    focus(r);
    keys(r, {"4", "5", "Escape", "3", "0", "Return"});
    EXPECT_TRUE(titleIs(r, "Tarvel 30 Degrees")) << qPrintable(r.title());
    keys(r, {"7", "7"});
    focus(r); // a click on the instrument
    keys(r, {"6", "0", "Return"});
    EXPECT_TRUE(titleIs(r, "Tarvel 60 Degrees")) << qPrintable(r.title());
}

TEST(KeyboardE2e, ACustomUnitCalibratedFromThePresentAngle) {
    RunningTarvel r;
    ASSERT_TRUE(r.start("AngleA=0\r\nAngleB=45\r\n"));
    // Menu, Units, Calibrate Units.
    r.move(OnBase);
    r.x.run("xdotool", {"click", "3"});
    QThread::msleep(300);
    keys(r, {"Down", "Right", "Return"});
    QThread::msleep(500);
    // From Ok through Cancel, the unit list, the name, the decimals and the first mode to its field.
    keys(r, {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "ctrl+a", "4", "Return"});
    // The first custom unit of the shipped units, 4 to the present 45 degrees.
    EXPECT_TRUE(waitUntil([&] { return r.title().startsWith("Tarvel 4 "); }, 3000)) << qPrintable(r.title());
}

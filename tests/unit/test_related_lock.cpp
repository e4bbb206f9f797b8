/*
 * Drives a complete controller through a test rig to check two features: the angles derived from a
 * reading, and a lock that lets clicks pass through the window. The tests write angles straight
 * into the state, run one requested frame and then compare tip, title and pointer hint, because
 * those texts follow only once the frame has run. Commands are triggered through their actions.
 * Effects outside the application are read from the fake platform, and stored options from the
 * saved settings.
 */
#include "ShellRig.h"
#include "core/RelatedAngles.h"
#include "core/UnitTable.h"
#include "input/PointerController.h"
#include "render/VeilLayer.h"
#include "ui/InstrumentLock.h"
#include "ui/InstrumentWindow.h"
#include "ui/PopupMenu.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// A read-out box on the base, so the pointer can hover it.
const QByteArray ReadoutLines = "SizeRect=10, 40, 40, 12\r\n";

// Writing to the state does not ask for a redraw by itself, so the flag is set before the idle
// pass that draws.
void frame(AppController& app) {
    app.state().needsFrame = true;
    app.onIdle();
}

void setAngles(AppController& app, float a, float b) {
    app.state().angleA = a;
    app.state().angleB = b;
    frame(app);
}

} // namespace

// Supplement is 180 minus the reading and exists up to 180, complement is 90 minus it and exists
// up to 90, reflex is 360 minus it. Slide angles are brought into one turn: -90 gives 270, 405
// gives 45 and 725 gives 5.
TEST(RelatedAngles, EachExistsWhereItMeansSomethingAndSlidesCountFromTheHorizontal) {
    struct Case {
        double reading, a, b;
        std::optional<double> supplement, complement;
        double reflex, slideA, slideB;
    } cases[] = {
        {30, 0, 30, 150, 60, 330, 0, 30},
        {90, 45, 135, 90, 0, 270, 45, 135},
        {135, -90, 405, 45, std::nullopt, 225, 270, 45}, // stored turns do not matter
        {180, 10, 190, 0, std::nullopt, 180, 10, 190},
        {200, 0, 200, std::nullopt, std::nullopt, 160, 0, 200},
        {0, 725, 5, 180, 90, 360, 5, 5},
    };
    for (const Case& c : cases) {
        const RelatedAngles r = RelatedAngles::of(c.reading, c.a, c.b);
        // The optionals are compared whole, so absent and zero stay apart: a reading of 180 has
        // supplement 0, a reading of 200 has none.
        EXPECT_EQ(r.supplement, c.supplement) << c.reading;
        EXPECT_EQ(r.complement, c.complement) << c.reading;
        EXPECT_DOUBLE_EQ(r.reflex, c.reflex) << c.reading;
        EXPECT_DOUBLE_EQ(r.slideA, c.slideA) << c.reading;
        EXPECT_DOUBLE_EQ(r.slideB, c.slideB) << c.reading;
    }
}

TEST(RelatedAngles, TheTipAndTheReadoutHintShowThemInTheSelectedUnitAndTheCopyMenuOffersThem) {
    ShellRig r({}, {}, ReadoutLines);
    AppController& app = *r.app;
    setAngles(app, 0, 30);
    const QString degrees = "Supplement 150, complement 60, reflex 330 Degrees\n"
                            "Slide A at 0, slide B at 30 Degrees from the horizontal";
    EXPECT_EQ(app.tray().tip(), "Tarvel 30 Degrees\n" + degrees);
    EXPECT_EQ(app.window().windowTitle(), "Tarvel 30 Degrees"); // the title keeps its form

    // The read-out's hint while the pointer rests on it.
    const QRect box = app.scene().readout()->screenBounds().toQRect();
    app.pointer().move(box.center(), {});
    EXPECT_EQ(app.pointer().hint(), degrees);

    const struct {
        Command command;
        const char* copied;
    } copies[] = {{Command::CopyReading, "30"}, {Command::CopySupplement, "150"}, {Command::CopyComplement, "60"},
                  {Command::CopyReflex, "330"}, {Command::CopySlideA, "0"},       {Command::CopySlideB, "30"}};
    // Each copy is checked before the next command, which overwrites the same clipboard.
    for (const auto& c : copies) {
        r.action(c.command)->trigger();
        EXPECT_EQ(r.fake->clipboard, c.copied);
    }

    // Grads: 200 to a straight angle; beyond a right angle the complement goes.
    app.units().selectUnit(1);
    // 135 degrees times 200/180 is 150 grads, which leaves 50 to the straight angle and 250 to the
    // full turn. The unit is selected first so that this frame already writes the tip in grads.
    setAngles(app, 0, 135);
    EXPECT_EQ(app.tray().tip(), "Tarvel 150 Grads\nSupplement 50, reflex 250 Grads\n"
                                "Slide A at 0, slide B at 150 Grads from the horizontal");
    EXPECT_FALSE(r.action(Command::CopyComplement)->isEnabled());
    EXPECT_TRUE(r.action(Command::CopySupplement)->isEnabled());

    // Switched off: the tip as it always was, and no hint on the read-out.
    r.action(Command::RelatedAngles)->trigger();
    frame(app);
    EXPECT_EQ(app.tray().tip(), "Tarvel 150 Grads");
    // The pointer still rests on the read-out from before, so it leaves and comes back to have the
    // hint worked out anew.
    app.pointer().move(QPoint(0, 0), {});
    app.pointer().move(box.center(), {});
    EXPECT_EQ(app.pointer().hint(), QString());
}

// Shift may accompany another modifier but does not count alone, and spaces around the text are
// accepted. An unknown key, a modifier without a key and a sequence of two strokes all give no
// value.
TEST(Lock, ShortcutsMustHoldCtrlAltOrSuperAndOneKey) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"Ctrl+Alt+Shift+U", true},
                 {"Meta+F9", true},
                 {" Alt+P ", true},
                 {"Shift+U", false},
                 {"U", false},
                 {"", false},
                 {"Ctrl+", false},
                 {"Ctrl+Nonsense", false},
                 {"Ctrl+A, Ctrl+B", false}};
    for (const Case& c : cases) EXPECT_EQ(InstrumentLock::parseShortcut(c.text).has_value(), c.valid) << c.text;
}

TEST(Lock, ClicksPassThroughWithoutAVeilUntilTheShortcutUnlocks) {
    ShellRig r;
    AppController& app = *r.app;
    QWidget* window = &app.window();
    EXPECT_EQ(r.fake->shortcut, QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_U));

    r.action(Command::LockInstrument)->trigger();
    EXPECT_TRUE(app.isLocked());
    EXPECT_TRUE(r.fake->clickThrough.contains(window));
    // The fallback of -1 tells a missing entry from a stored 0 or 1.
    EXPECT_EQ(r.saved().readInteger("Options", "LockInstrument", -1), 1);
    // An inactive instrument is normally veiled; while it is locked the veil must stay away.
    r.fake->foreground = false;
    frame(app);
    EXPECT_FALSE(app.scene().veil()->isVisible());
    EXPECT_TRUE(app.tray().tip().endsWith("\nLocked: Ctrl+Alt+Shift+U unlocks"));

    // Pressed in any window: the lock goes, and the instrument asks for attention again when inactive.
    r.aSecondLater();
    r.fake->onShortcut();
    // Lets anything the shortcut handler has queued run before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.isLocked());
    EXPECT_FALSE(r.fake->clickThrough.contains(window));
    EXPECT_FALSE(r.action(Command::LockInstrument)->isChecked());
    frame(app);
    EXPECT_TRUE(app.scene().veil()->isVisible());
    EXPECT_EQ(r.saved().readInteger("Options", "LockInstrument", -1), 0);
}

TEST(Lock, NeverLocksWhenNothingCouldUnlockIt) {
    // No shortcut and no tray: refused with a reason, also when the last run ended locked.
    ShellRig r("LockShortcut=\r\nLockInstrument=1\r\n");
    EXPECT_FALSE(r.app->isLocked());
    EXPECT_FALSE(r.action(Command::LockInstrument)->isChecked());
    r.action(Command::LockInstrument)->trigger();
    EXPECT_FALSE(r.app->isLocked());
    EXPECT_FALSE(r.action(Command::LockInstrument)->isChecked());
    EXPECT_TRUE(r.fake->clickThrough.isEmpty());
    // The refusal at start and the one from the menu together leave exactly one message. The size
    // is asserted because the next line indexes the list.
    ASSERT_EQ(r.fake->messages.size(), 1);
    EXPECT_TRUE(r.fake->messages[0].contains("nothing could unlock it")) << r.fake->messages[0].toStdString();

    // A shortcut that works brings the saved lock back.
    ShellRig locked("LockInstrument=1\r\n");
    EXPECT_TRUE(locked.app->isLocked());
    EXPECT_TRUE(locked.action(Command::LockInstrument)->isChecked());
}

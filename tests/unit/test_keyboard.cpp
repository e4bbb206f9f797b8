#include "FakePlatform.h"
#include "Scratch.h"
#include "core/Geometry.h"
#include "core/InstrumentState.h"
#include "core/UnitTable.h"
#include "core/ValueEntry.h"
#include "formats/Dib.h"
#include "formats/IniDocument.h"
#include "input/KeyboardController.h"
#include "input/PointerController.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"
#include "ui/PopupMenu.h"
#include "ui/dialogs/CustomUnitsDialog.h"
#include "ui/dialogs/HelpDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

// Units: degrees, radians-like (about 57.3 degrees), and two custom units.
const QByteArray Units = "UnitsCount=4\r\nUnitsLockedCount=2\r\n[Units1]\r\nName=Degrees\r\n"
                         "[Units2]\r\nName=Big\r\nPixelNum=5729578\r\nUnitNum=100000\r\nDecimalNum=4\r\n"
                         "[Units3]\r\nName=Hours\r\nPixelNum=30\r\nUnitNum=1\r\n"
                         "[Units4]\r\nName=Points\r\nPixelNum=45\r\nUnitNum=4\r\n";

// Units to read typed values back in: degrees, radians to four decimals, seconds of arc without decimals, points
// of the compass, and degrees counted the other way round.
const QByteArray EntryUnits = "UnitsCount=5\r\nUnitsLockedCount=5\r\n[Units1]\r\nName=Degrees\r\n"
                              "[Units2]\r\nName=Radians\r\nPixelNum=5473695\r\nUnitNum=95534\r\nDecimalNum=4\r\n"
                              "[Units3]\r\nName=Seconds\r\nPixelNum=1\r\nUnitNum=3600\r\nDecimalNum=0\r\n"
                              "[Units4]\r\nName=Points\r\nPixelNum=45\r\nUnitNum=4\r\n"
                              "[Units5]\r\nName=Backwards\r\nPixelNum=-1\r\nUnitNum=1\r\n";
enum EntryUnit { Degrees, Radians, Seconds, Points, Backwards };

struct Rig {
    ScopedFakePlatform fake;
    Scratch dir;
    std::unique_ptr<AppController> app;

    explicit Rig(const QByteArray& options = {}, const QByteArray& units = Units) {
        dir.write("Tarvel.ini", "[Options]\r\n" + options + "FirstTime=0\r\nAngleA=0\r\nAngleB=30\r\n" + units);
        dir.write("default/default.ini", "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=skin.bmp\r\n"
                                         "BaseRect=0, 0, 60, 60\r\nBaseCenter=30, 30\r\nSlideRect=0, 100, 100, 12\r\n"
                                         "SlideCenter=10, 106\r\n");
        QImage img(200, 120, QImage::Format_ARGB32);
        img.fill(0xff336699u);
        dir.write("default/skin.bmp", writeBmp(img, false));
        app = std::make_unique<AppController>(dir.folder(), dir.path("Tarvel.ini"), false);
        app->start();
        frame();
    }
    void frame() {
        app->state().needsFrame = true;
        app->onIdle();
    }
    InstrumentState& state() { return app->state(); }
    // A key by its Qt code, as on a US layout.
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        app->keyboard().keyDown(KeyStroke::from(qtKey, 0, mods, text));
    }
    void type(const QString& text) {
        for (QChar c : text) key(Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    void enter() { key(Qt::Key_Return, Qt::NoModifier, "\r"); }
};

} // namespace

TEST(ValueEntry, TypedValuesSetTheReadingOrChangeIt) {
    const QString nines63(63, '9');
    struct Case {
        EntryUnit unit;
        float a, b;
        QString typed;
        double reading; // the measured angle afterwards, degrees, worked out with exact fractions
    } cases[] = {
        {Degrees, 0, 30, "45", 45},
        {Degrees, 0, 350, "+10", 0},
        {Degrees, 0, 10, "-20", 350},
        {Degrees, 20, 120, "*2", 200},
        {Degrees, 20, 120, "/4", 25},
        {Degrees, 20, 120, "/0", 0},
        {Degrees, 0, 30, "12.5", 12.5},
        {Degrees, 0, 30, "12.4", 12.4},
        {Degrees, 0, 30, "725", 5},
        {Degrees, 300, 10, "*0.5", 35},
        {Radians, 0, 30, "1", 57.29577951},
        {Points, 0, 30, "-12.5", 249.375},
        // Past what 32 bits or a double's integer part could hold, exact modulo 360 all the same.
        {Degrees, 0, 359, "+2147483647", 126},
        {Degrees, 0, 30, "99999999999", 279},
        {Degrees, 0, 30, "+99999999999999999999", 309},
        {Degrees, 10, 30, "-99999999999999999999", 101},
        {Degrees, 0, 30, "123456789012345678901234", 154},
        {Radians, 0, 30, "+99999999999999999999", 196.10866288},
        {Seconds, 0, 30, "+99999999999999999999.5", 207.77763889},
        {Points, 0, 30, "-99999999999999999999", 41.25},
        {Backwards, 0, 30, "+99999999999999999999", 111},
        {Backwards, 0, 30, "45", 315},
        // A factor of 63 nines is the double 1e63; 30 times it, as a double, is 184 modulo 360.
        {Degrees, 0, 30, "*" + nines63, 184},
        {Degrees, 0, 30, "/" + nines63, 0},
    };
    for (const Case& c : cases) {
        const std::string name = c.typed.toStdString() + " in unit " + std::to_string(c.unit);
        Rig r({}, EntryUnits);
        r.app->units().selectUnit(c.unit);
        r.state().angleA = c.a;
        r.state().angleB = c.b;
        r.type(c.typed);
        EXPECT_TRUE(r.state().valueEntryActive) << name;
        r.enter();
        EXPECT_FALSE(r.state().valueEntryActive) << name;
        EXPECT_NEAR(r.state().measuredAngle(), c.reading, 1e-3) << name;
        EXPECT_EQ(r.state().angleA, c.a) << name; // slide A stays
        EXPECT_GE(r.state().angleB, 0) << name;
        EXPECT_LT(r.state().angleB, 360) << name;
        EXPECT_TRUE(r.fake->messages.isEmpty()) << name;
    }
}

TEST(ValueEntry, TheEntryStateMachine) {
    struct Case {
        const char* keys; // "<" is Backspace
        const char* shown;
    } cases[] = {{"1.2.", "."}, {"12+", "+"}, {"+5*", "*"}, {"45<", "4"}, {"1.5", "1.5"}, {"+", "+"}};
    for (const Case& c : cases) {
        Rig r;
        for (char k : std::string(c.keys)) r.type(k == '<' ? QString("\b") : QString(QChar(k)));
        EXPECT_EQ(r.state().readoutText, c.shown) << c.keys;
    }
    Rig r; // Backspace edits the reading on show
    r.state().angleB = 45.5f;
    r.frame();
    ASSERT_EQ(r.state().readoutText, "45.5");
    r.type("\b");
    EXPECT_EQ(r.state().readoutText, "45.");
    EXPECT_TRUE(r.state().valueEntryActive);

    Rig op; // an operator alone waits for its number
    op.type("12+");
    op.enter();
    EXPECT_TRUE(op.state().valueEntryActive);
    EXPECT_EQ(op.state().readoutText, "+");
    op.type("5");
    op.enter();
    EXPECT_NEAR(op.state().measuredAngle(), 35, 1e-3);

    Rig stop; // a lone full stop is no number: said once, nothing changes, the entry ends
    stop.type("1.2.");
    stop.enter();
    ASSERT_EQ(stop.fake->messages.size(), 1);
    EXPECT_EQ(stop.fake->messages[0], "\".\" is not a number Tarvel can take as an angle.");
    EXPECT_EQ(stop.state().angleB, 30);
    EXPECT_FALSE(stop.state().valueEntryActive);
    stop.frame();
    EXPECT_EQ(stop.state().readoutText, "30");

    Rig huge; // thousands of digits: the entry keeps its first 64, and takes them
    huge.type(QString(5000, '9'));
    EXPECT_LE(huge.state().readoutText.size(), MaxEntryLength);
    huge.enter();
    EXPECT_TRUE(huge.fake->messages.isEmpty());
    EXPECT_NEAR(huge.state().measuredAngle(), 279, 1e-3);
    huge.frame(); // draws without trouble
}

TEST(ValueEntry, AHalfTypedValueEndsByEscapeAClickAMenuCommandOrTheLossOfTheKeyboard) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> end;
    } cases[] = {
        {"Escape", [](Rig& r) { r.key(Qt::Key_Escape, Qt::NoModifier, "\x1b"); }},
        {"a click on the instrument",
         [](Rig& r) {
             const QPoint onBase = r.app->scene().pivot(r.state()).toPoint() + QPoint(5, 5);
             r.app->pointer().press(onBase, Qt::LeftButton, Qt::NoModifier);
             r.app->pointer().release(onBase, Qt::NoModifier);
         }},
        {"the window loses the keyboard",
         [](Rig& r) {
             QEvent lost(QEvent::WindowDeactivate);
             QCoreApplication::sendEvent(&r.app->window(), &lost);
         }},
        {"a menu command",
         [](Rig& r) {
             QAction* sticky = r.app->actions().action(Command::StickyAngles);
             sticky->trigger();
             emit r.app->menu().triggered(sticky);
         }},
        {"a refused value",
         [](Rig& r) {
             r.type("+.");
             r.enter();
         }},
    };
    for (const Case& c : cases) {
        Rig r;
        r.type("45");
        c.end(r);
        EXPECT_FALSE(r.state().valueEntryActive) << c.what;
        r.frame();
        EXPECT_EQ(r.state().readoutText, "30") << c.what; // the reading shows again
        r.type("60");
        r.enter();
        EXPECT_NEAR(r.state().measuredAngle(), 60, 1e-3) << c.what; // not 4560, nor +.60
    }
}

TEST(ValueEntry, TypedValuesReadBackInTheirUnit) {
    struct Case {
        EntryUnit unit;
        float a; // slide B starts 30 degrees on
        const char* typed;
        const char* shown; // the read-out after a frame: the typed number, or 30 degrees changed by it
    } cases[] = {
        {Degrees, 0, "1", "1"},
        {Degrees, 0, "0.01", "0.01"},
        {Degrees, 0, "12.5", "12.5"},
        {Degrees, 123.456f, "12.5", "12.5"},
        {Degrees, 0, "+0.5", "30.5"},
        {Degrees, 0, "-0.25", "29.75"},
        {Degrees, 0, "359.99", "359.99"},
        {Degrees, 0, "359.99999999", "360"}, // a float would round it to a whole turn: it stays just below
        {Radians, 0, "1", "1"},
        {Radians, 0, "0.01", "0.01"},
        {Radians, 300, "0.01", "0.01"},
        {Radians, 0, "12.5", "6.2168"}, // less the circle, 6.2832
        {Radians, 0, "6.2831", "6.2831"},
        {Radians, 0, "+0.5", "1.0236"},
        {Radians, 0, "-0.25", "0.2736"},
        {Seconds, 0, "1", "1"},
        {Seconds, 300, "1", "1"},
        {Seconds, 0, "0.01", "0"},
        {Seconds, 0, "12.4", "12"},
        {Seconds, 0, "1295999", "1295999"},
        {Seconds, 0, "+2", "108002"},
        {Seconds, 0, "-0.25", "108000"},
        {Points, 0, "1", "1"},
        {Points, 0, "0.01", "0.01"},
        {Points, 0, "12.5", "12.5"},
        {Points, 0, "31.99", "31.99"},
        {Points, 0, "33", "1"},
        {Points, 0, "+0.5", "3.17"},
        {Points, 0, "-0.25", "2.42"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.typed) + " in unit " + std::to_string(c.unit);
        Rig r({}, EntryUnits);
        r.app->units().selectUnit(c.unit);
        r.state().angleA = c.a;
        r.state().angleB = c.a + 30;
        r.type(c.typed);
        r.enter();
        r.frame();
        EXPECT_EQ(r.state().readoutText, c.shown) << name;
        EXPECT_LT(r.state().angleB, 360) << name;
        EXPECT_TRUE(r.fake->messages.isEmpty()) << name;
    }
}

TEST(ValueEntry, ATypedValueReadsTheSameAfterARestart) {
    Rig r("SelectedUnit=2\r\n", EntryUnits); // seconds of arc, where one is far below a thousandth of a degree
    r.type("1");
    r.enter();
    r.frame();
    ASSERT_EQ(r.state().readoutText, "1");
    ASSERT_TRUE(r.app->options().save());
    r.app.reset();
    r.app = std::make_unique<AppController>(r.dir.folder(), r.dir.path("Tarvel.ini"), false);
    r.app->start();
    r.frame();
    EXPECT_EQ(r.state().readoutText, "1");
    r.key(Qt::Key_Greater, Qt::ShiftModifier | Qt::AltModifier); // a step moves slide B: thousandths again
    r.frame();
    EXPECT_EQ(r.state().readoutText, "3600");
}

TEST(ValueEntry, ValuesTooLargeForADoubleAreRefusedWithAWordWhy) {
    // Typing stops at 64 characters, where every factor is finite; longer text reaches applyEntry only directly.
    UnitTable units{QString()};
    struct Case {
        QString text;
        std::optional<double> reading; // nothing: refused
    } cases[] = {
        {"*" + QString(307, '9'), std::nullopt}, // a factor a double holds, a product it does not
        {"*" + QString(320, '9'), std::nullopt}, // a factor beyond a double
        {"/" + QString(320, '9'), 0},            // the angle divided by it is 0
        {"+" + QString(400, '9'), 309},          // a sum is never too large: 10^400 - 1 is 279 modulo 360
    };
    for (const Case& c : cases) {
        InstrumentState s;
        s.angleB = 30;
        s.readoutText = c.text;
        s.valueEntryActive = true;
        const auto problem = applyEntry(s, units);
        if (c.reading) {
            EXPECT_FALSE(problem) << c.text.left(2).toStdString();
            EXPECT_NEAR(s.measuredAngle(), *c.reading, 1e-3) << c.text.left(2).toStdString();
        } else {
            EXPECT_EQ(problem, QStringLiteral("\"%1\" is too large for Tarvel to take as an angle.").arg(c.text));
            EXPECT_EQ(s.angleB, 30); // nothing changes, the entry stays for the caller to end
            EXPECT_TRUE(s.valueEntryActive);
        }
    }
}

TEST(ValueEntry, TheClipboardTakesTheReadingAndGivesWholeDegrees) {
    Rig r;
    r.type("12");
    r.key(Qt::Key_C, Qt::ControlModifier, "\x03");
    EXPECT_EQ(r.fake->clipboard, "12"); // what the read-out shows, the entry itself
    EXPECT_EQ(r.state().readoutText, "12");

    struct Case {
        QString clip;
        bool taken;
    } cases[] = {{"90", true},
                 {" -30\n", true},
                 {"12.5", false},
                 {"", false},
                 {"abc", false},
                 {"99999999999", false},
                 {QString(1 << 22, '7'), false}};
    for (const Case& c : cases) {
        Rig p;
        p.app->units().selectUnit(1); // pasted numbers are degrees whatever the unit
        p.fake->clipboard = c.clip;
        p.key(Qt::Key_V, Qt::ControlModifier, "\x16");
        if (c.taken)
            EXPECT_NEAR(p.state().measuredAngle(), normalizeAngle(c.clip.trimmed().toFloat()), 1e-3)
                << c.clip.left(20).toStdString();
        else
            EXPECT_EQ(p.state().angleB, 30) << c.clip.left(20).toStdString();
    }
}

TEST(Keys, ArrowsMoveOrChangeTheLengthByTheSlidesDirection) {
    struct Case {
        float angle;
        int key;
        Qt::KeyboardModifiers mods;
        float lengthChange;
        QPoint moved;
    } cases[] = {
        {0, Qt::Key_Right, Qt::ShiftModifier, 1, {}},
        {180, Qt::Key_Right, Qt::ShiftModifier, -1, {}},
        {90, Qt::Key_Right, Qt::ShiftModifier, 0, {}},
        {90, Qt::Key_Down, Qt::ShiftModifier, 1, {}},
        {315, Qt::Key_Right, Qt::ShiftModifier, 1, {}},
        {315, Qt::Key_Up, Qt::ShiftModifier, 1, {}},
        {0, Qt::Key_Left, Qt::ShiftModifier, -1, {}},
        {0, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, 10, {}},
        {0, Qt::Key_Right, Qt::ControlModifier, 0, {10, 0}},
        {0, Qt::Key_Right, Qt::AltModifier, 0, {1, 0}},
        {0, Qt::Key_Up, Qt::NoModifier, 0, {0, -1}},
    };
    for (const Case& c : cases) {
        Rig r;
        r.state().angleA = c.angle;
        const QPoint base(r.state().baseX, r.state().baseY);
        const float length = r.state().lengthA;
        r.key(c.key, c.mods);
        EXPECT_EQ(r.state().lengthA - length, c.lengthChange) << c.angle << " key " << c.key;
        EXPECT_EQ(QPoint(r.state().baseX, r.state().baseY) - base, c.moved) << c.angle << " key " << c.key;
    }
    Rig b; // Shift+Alt works on slide B by its own direction
    b.state().angleA = 0;
    b.state().angleB = 180;
    b.key(Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(b.state().lengthB, 201);
    EXPECT_EQ(b.state().lengthA, 200);
}

TEST(Keys, TurnsAndFlipsFollowTheKeyNotTheCharacter) {
    struct Case {
        int qtKey;
        quint32 baseSym; // the key's symbol without Shift; 0 where the platform cannot tell
        Qt::KeyboardModifiers mods;
        float a, b;
    } cases[] = {
        {Qt::Key_Less, 0, Qt::ShiftModifier, -1, 30},
        {Qt::Key_Greater, 0, Qt::ShiftModifier | Qt::AltModifier, 0, 31},
        {Qt::Key_Greater, 0, Qt::ShiftModifier | Qt::ControlModifier, 10, 30},
        {Qt::Key_Semicolon, 0x2c, Qt::ShiftModifier, -1, 30}, // the comma key with Shift on a German layout
        {Qt::Key_Colon, 0x2e, Qt::ShiftModifier, 1, 30},      // and the full-stop key
        {Qt::Key_Greater, 0x3c, Qt::ShiftModifier, 1, 30},    // the "<>" key of German and French layouts,
        {Qt::Key_Less, 0x3c, Qt::NoModifier, -1, 30},         // whose characters turn as the hints say
        {Qt::Key_Less, 0x3c, Qt::AltModifier, 0, 29},
        {Qt::Key_Greater, 0x78, Qt::ShiftModifier, 1, 30}, // ">" on a level of a letter key
        {Qt::Key_Period, 0x3b, Qt::ShiftModifier, 0, 30},  // Shift on the French ";." key is no turn
        {Qt::Key_F, 0x66, Qt::NoModifier, 45, 30},
        {Qt::Key_L, 0x6c, Qt::AltModifier, 0, 0},
        {Qt::Key_F, 0x66, Qt::ShiftModifier, 45, 30}, // Caps Lock or Shift: the same key
    };
    for (const Case& c : cases) {
        Rig r;
        r.app->keyboard().keyDown(KeyStroke::from(c.qtKey, c.baseSym, c.mods, {}));
        EXPECT_EQ(r.state().angleA, c.a) << c.qtKey << " " << c.baseSym;
        EXPECT_EQ(r.state().angleB, c.b) << c.qtKey << " " << c.baseSym;
    }
}

TEST(Keys, LettersRunTheirCommands) {
    Rig r;
    r.key(Qt::Key_I, Qt::NoModifier, "i");
    EXPECT_EQ(r.state().angleA, 30);
    EXPECT_EQ(r.state().angleB, 0);
    r.key(Qt::Key_S, Qt::NoModifier, "s");
    EXPECT_FALSE(r.app->actions().isChecked(Command::StickyAngles));
    EXPECT_EQ(IniDocument(r.dir.path("Tarvel.ini")).readInteger("Options", "StickyAngle", -1), 0);
    r.key(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(r.app->options().linkAngles);
    r.key(Qt::Key_C, Qt::NoModifier, "c");
    EXPECT_EQ(r.app->options().slideAColor, 1);
    r.key(Qt::Key_N, Qt::NoModifier, "n");
    ASSERT_EQ(r.fake->started.size(), 1);
    EXPECT_EQ(r.fake->started[0].size(), 1); // the program, without arguments

    const int helps = int(QApplication::topLevelWidgets().size());
    r.key(Qt::Key_F1);
    r.key(Qt::Key_F1);
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) shown += qobject_cast<HelpDialog*>(w) != nullptr;
    EXPECT_GE(shown, 2);
    EXPECT_GE(int(QApplication::topLevelWidgets().size()), helps + 2);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpDialog*>(w)) delete w;

    QSignalSpy quitting(r.app.get(), &AppController::quitting);
    r.key(Qt::Key_H, Qt::NoModifier, "h"); // no tray to hide in: nothing
    EXPECT_EQ(quitting.count(), 0);
    r.key(Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(quitting.count(), 1);
}

namespace {

CustomUnitsDialog* openCalibration(Rig& r) {
    r.app->actions().action(Command::CalibrateUnits)->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CustomUnitsDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

} // namespace

TEST(CustomUnits, CalibratingByThePresentAngle) {
    Rig r("AngleA=50\r\nAngleB=20\r\n");
    CustomUnitsDialog* d = openCalibration(r);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->angle(), 330); // the angle between the slides, without the zero point
    d->close();

    Rig at45("AngleA=0\r\nAngleB=45\r\n");
    d = openCalibration(at45);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->unitList()->isVisibleTo(d)); // two custom units: the selector shows
    d->unitsField()->clear();
    QTest::keyClicks(d->unitsField(), "4");
    EXPECT_EQ(d->pixelField()->text(), "1125000");
    EXPECT_EQ(d->unitField()->text(), "100000");
    emit d->unitsField()->editingFinished();
    EXPECT_EQ(d->unitsField()->text(), "4.00");
    d->accept();
    UnitTable& units = at45.app->units();
    EXPECT_EQ(units.selectedUnit(), 2);
    EXPECT_EQ(units.pixelNum(2), 1125000);
    EXPECT_EQ(units.unitNum(2), 100000);
    EXPECT_EQ(IniDocument(at45.dir.path("Tarvel.ini")).readInteger("Units3", "PixelNum", -1), 1125000);
    at45.frame();
    EXPECT_EQ(at45.state().readoutText, "4"); // the reading in the calibrated unit
    EXPECT_EQ(at45.app->menu().unitsMenu()->actions()[5]->isChecked(), true);
}

TEST(CustomUnits, FieldsKeepTheirRulesAndCancelKeepsNothing) {
    Rig r;
    CustomUnitsDialog* d = openCalibration(r);
    ASSERT_NE(d, nullptr);
    d->byRatio()->click();
    d->pixelField()->setText("007");
    emit d->pixelField()->editingFinished();
    EXPECT_EQ(d->pixelField()->text(), "7");
    d->pixelField()->clear();
    emit d->pixelField()->editingFinished();
    EXPECT_EQ(d->pixelField()->text(), "1");
    QTest::keyClicks(d->pixelField(), "x1.2");
    EXPECT_EQ(d->pixelField()->text(), "112"); // digits only

    // Edits of two units, then Cancel: nothing reaches the program or the file.
    d->nameField()->setText("Renamed");
    d->unitList()->setCurrentIndex(1);
    EXPECT_EQ(d->nameField()->text(), "Points");
    d->nameField()->setText("Other");
    d->unitList()->setCurrentIndex(0);
    EXPECT_EQ(d->nameField()->text(), "Renamed"); // the edits of the first were kept while switching
    d->reject();
    EXPECT_EQ(r.app->units().name(2), "Hours");
    EXPECT_EQ(r.app->units().name(3), "Points");
    EXPECT_EQ(IniDocument(r.dir.path("Tarvel.ini")).readString("Units3", "Name", ""), "Hours");

    Rig tiny("AngleA=0\r\nAngleB=45\r\n"); // a unit too large for the ratio is refused, with a word why
    d = openCalibration(tiny);
    ASSERT_NE(d, nullptr);
    const QString before = d->pixelField()->text();
    d->unitsField()->clear();
    QTest::keyClicks(d->unitsField(), "0.0001");
    EXPECT_EQ(d->pixelField()->text(), before);
    EXPECT_FALSE(d->problem()->text().isEmpty());
    d->close();

    Rig one({}, "UnitsCount=3\r\nUnitsLockedCount=2\r\n[Units3]\r\nName=Only\r\n");
    d = openCalibration(one);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->unitList()->isVisibleTo(d)); // one custom unit: no selector
    EXPECT_EQ(d->nameField()->text(), "Only");
    d->close();

    Rig none({}, "UnitsCount=2\r\nUnitsLockedCount=2\r\n");
    EXPECT_EQ(openCalibration(none), nullptr);
    EXPECT_EQ(none.fake->messages, QStringList{"You have no custom units to calibrate!"});
}

TEST(CustomUnits, OkKeepsTheCountsAsComputedOrTypedAndAsksForEveryUnitsName) {
    // 30 degrees as 0.01 units: 300000000 degrees to 100000 units, nine digits.
    Rig r("AngleA=0\r\nAngleB=30\r\n");
    CustomUnitsDialog* d = openCalibration(r);
    ASSERT_NE(d, nullptr);
    d->unitsField()->clear();
    QTest::keyClicks(d->unitsField(), "0.01");
    EXPECT_EQ(d->pixelField()->text(), "300000000");
    d->accept();
    EXPECT_EQ(r.app->units().pixelNum(2), 300000000);
    EXPECT_EQ(IniDocument(r.dir.path("Tarvel.ini")).readInteger("Units3", "PixelNum", -1), 300000000);

    // A ratio part beyond 32 bits stays as typed, with a word why, and Ok refuses it until it is mended.
    Rig big;
    d = openCalibration(big);
    ASSERT_NE(d, nullptr);
    QSignalSpy accepted(d, &QDialog::accepted);
    d->byRatio()->click();
    d->pixelField()->setText("9999999999");
    emit d->pixelField()->editingFinished();
    EXPECT_EQ(d->pixelField()->text(), "9999999999");
    EXPECT_TRUE(d->problem()->text().contains("2147483647"));
    d->accept();
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(big.app->units().pixelNum(2), 30);
    d->pixelField()->setText("2147483647");
    d->accept();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(big.app->units().pixelNum(2), 2147483647);

    // Every unit needs a name, also one emptied before another unit was chosen.
    Rig named;
    d = openCalibration(named);
    ASSERT_NE(d, nullptr);
    QSignalSpy done(d, &QDialog::accepted);
    d->nameField()->clear();
    d->unitList()->setCurrentIndex(1);
    d->accept();
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(d->unitList()->currentIndex(), 0); // back at the unit without a name
    EXPECT_FALSE(d->problem()->text().isEmpty());
    d->nameField()->setText("Named");
    d->accept();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(named.app->units().name(2), "Named");
}

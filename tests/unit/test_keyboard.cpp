#include "FakePlatform.h"
#include "Scratch.h"
#include "core/Geometry.h"
#include "core/UnitTable.h"
#include "core/ValueEntry.h"
#include "formats/Dib.h"
#include "formats/IniDocument.h"
#include "input/KeyboardController.h"
#include "ui/AppController.h"
#include "ui/PopupMenu.h"
#include "ui/dialogs/CustomUnitsDialog.h"
#include "ui/dialogs/HelpDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Units: degrees, radians-like (about 57.3 degrees), and two custom units.
const QByteArray Units = "UnitsCount=4\r\nUnitsLockedCount=2\r\n[Units1]\r\nName=Degrees\r\n"
                         "[Units2]\r\nName=Big\r\nPixelNum=5729578\r\nUnitNum=100000\r\nDecimalNum=4\r\n"
                         "[Units3]\r\nName=Hours\r\nPixelNum=30\r\nUnitNum=1\r\n"
                         "[Units4]\r\nName=Points\r\nPixelNum=45\r\nUnitNum=4\r\n";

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
    struct Case {
        float a, b;
        const char* typed;
        float reading; // the measured angle afterwards, degrees
    } cases[] = {
        {0, 30, "45", 45},  {0, 350, "+10", 0},  {0, 10, "-20", 350}, {20, 120, "*2", 200}, {20, 120, "/4", 25},
        {20, 120, "/0", 0}, {0, 30, "12.5", 13}, {0, 30, "12.4", 12}, {0, 30, "725", 5},    {300, 10, "*0.5", 35},
    };
    for (const Case& c : cases) {
        Rig r;
        r.state().angleA = c.a;
        r.state().angleB = c.b;
        r.type(c.typed);
        EXPECT_TRUE(r.state().valueEntryActive);
        r.enter();
        EXPECT_FALSE(r.state().valueEntryActive) << c.typed;
        EXPECT_NEAR(r.state().measuredAngle(), c.reading, 1e-3) << c.typed;
        EXPECT_EQ(r.state().angleA, c.a) << c.typed; // slide A stays
        EXPECT_TRUE(r.fake->messages.isEmpty()) << c.typed;
    }
    Rig big; // in a unit of about 57.3 degrees, 1 is 57 whole degrees
    big.app->units().selectUnit(1);
    big.type("1");
    big.enter();
    EXPECT_NEAR(big.state().measuredAngle(), 57, 1e-3);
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

    Rig stop; // a lone full stop is no number: said once, nothing changes, the entry stays
    stop.type("1.2.");
    stop.enter();
    ASSERT_EQ(stop.fake->messages.size(), 1);
    EXPECT_TRUE(stop.fake->messages[0].contains("is not a number"));
    EXPECT_EQ(stop.state().angleB, 30);
    EXPECT_TRUE(stop.state().valueEntryActive);
    EXPECT_EQ(stop.state().readoutText, ".");

    Rig huge; // beyond 32 bits of degrees, and thousands of digits
    huge.type("99999999999");
    huge.enter();
    EXPECT_EQ(huge.fake->messages.size(), 1);
    EXPECT_EQ(huge.state().angleB, 30);
    huge.type(QString(5000, '9'));
    EXPECT_LE(huge.state().readoutText.size(), MaxEntryLength);
    huge.frame(); // draws without trouble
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
        {Qt::Key_Greater, 0x3c, Qt::ShiftModifier, 0, 30},    // the German "<>" key is neither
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

/*
 * Runs Options and UnitTable against settings files, mostly by writing bytes to a scratch folder,
 * loading, changing, saving, and then comparing raw bytes or a newly loaded IniDocument. Both
 * classes work on the same file: Options has the general keys of [Options], UnitTable the
 * SelectedUnit key there and the [UnitsN] sections of unlocked units. Each object keeps the values
 * it loaded, so several are loaded first and saved in turn to show that none puts old values back
 * over another's changes.
 */
#include "FailingFileSystem.h"
#include "Scratch.h"
#include "core/Options.h"
#include "core/UnitTable.h"
#include "formats/IniDocument.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {
QByteArray options(const QByteArray& lines) {
    return "[Options]\r\n" + lines;
}
} // namespace

// An empty file counts as a first start: firstTime is true in memory, but the save writes
// FirstTime=0, so the next start is no longer the first. All three quality flags are false, which
// is the Normal state and is stored as 1.
TEST(Options, EmptyFileGivesDefaultsAndFirstSaveWritesFirstTimeZeroQualityOne) {
    Scratch s;
    const QString file = s.write("Tarvel.ini", "");
    Options o(file);
    EXPECT_TRUE(o.firstTime);
    EXPECT_EQ(o.x, 200);
    EXPECT_EQ(o.y, 150);
    EXPECT_EQ(o.angleA, 0);
    EXPECT_EQ(o.angleB, 10);
    EXPECT_EQ(o.lengthA, 200);
    EXPECT_EQ(o.lengthB, 200);
    EXPECT_FALSE(o.lowQuality || o.highQuality || o.smoothEdges);
    EXPECT_TRUE(o.stayOnTop && o.thinColorBars && o.showColorBars && o.stickyAngles && o.trayIcon && o.rightClickMenu &&
                o.tooltips);
    EXPECT_FALSE(o.runAtStart || o.hideSplash || o.linkAngles);
    EXPECT_EQ(o.skinPath, s.folder() + "default/default.ini");
    ASSERT_TRUE(o.save());
    const QByteArray saved = s.read("Tarvel.ini");
    EXPECT_TRUE(saved.startsWith("[Options]\r\nFirstTime=0\r\nStayOnTop=1\r\nColorBars=1\r\nThinColorBars=1\r\n"));
    EXPECT_TRUE(saved.contains("\r\nQuality=1\r\n"));
    EXPECT_TRUE(saved.contains("\r\nAngleB=10\r\nMeasurementA=200\r\nMeasurementB=200\r\n"));
    // Keys older files lack come last, with defaults that keep the instrument as it was.
    EXPECT_TRUE(saved.endsWith("SelectedSlideBColor=0\r\nShowLoupe=1\r\nLoupeZoom=8\r\nLoupeSize=160\r\n"
                               "SnapToEdges=1\r\nLockInstrument=0\r\nLockShortcut=Ctrl+Alt+Shift+U\r\n"
                               "RelatedAngles=1\r\n\r\n"));
}

TEST(Options, QualityEncodingReadsAndWritesBack) {
    struct Case {
        const char* stored;
        bool low, high, smooth;
        int written;
    } cases[] = {{"0", true, false, false, 0}, {"1", false, false, false, 1}, {"2", false, true, false, 2},
                 {"3", false, true, true, 3},  {"7", false, false, false, 1}, {"x", false, false, false, 1}};
    for (const Case& c : cases) {
        Scratch s;
        Options o(s.write("Tarvel.ini", options(QByteArray("Quality=") + c.stored + "\r\n")));
        EXPECT_EQ(o.lowQuality, c.low) << c.stored;
        EXPECT_EQ(o.highQuality, c.high) << c.stored;
        EXPECT_EQ(o.smoothEdges, c.smooth) << c.stored;
        o.save();
        EXPECT_EQ(IniDocument(o.fileName()).readInteger("Options", "Quality", -1), c.written) << c.stored;
    }
}

// Low quality excludes the other two flags, so each setter clears what cannot hold beside it.
// Starting from 3 (high and smooth), turning low on clears both; turning smooth on later clears
// low.
TEST(Options, QualitySettersClearWhatContradictsThem) {
    Scratch s;
    Options o(s.write("Tarvel.ini", options("Quality=3\r\n")));
    o.setLowQuality(true);
    EXPECT_TRUE(o.lowQuality && !o.highQuality && !o.smoothEdges);
    o.setHighQuality(true);
    EXPECT_TRUE(!o.lowQuality && o.highQuality);
    o.setLowQuality(true);
    o.setSmoothEdges(true);
    EXPECT_TRUE(!o.lowQuality && o.smoothEdges);
    EXPECT_EQ(o.quality(), Quality::HighSmooth);
    o.setLowQuality(false);
    o.setHighQuality(false);
    o.setSmoothEdges(false);
    EXPECT_EQ(o.quality(), Quality::Normal);
}

// Integers accept the hex prefixes 0x and $ (0x10 is 16, $20 is 32), and key names ignore case. A
// value that cannot be read or is out of range gives the key's default, not the nearest limit:
// X=2147483647 becomes 200. Floats want a point, so 12,5 is damage, as are inf, nan and 1e30.
TEST(Options, ValuesReadByTheFileRulesAndDamageGivesDefaults) {
    struct Case {
        const char* line;
        qint32 x;
        float angleA;
        qint32 maxLength;
        bool stayOnTop;
    } cases[] = {
        {"X=0x10", 16, 0, 0, true},
        {"X=abc", 200, 0, 0, true},
        {"x=$20", 32, 0, 0, true},
        {"StayOnTop=2", 200, 0, 0, true},
        {"StayOnTop=0", 200, 0, 0, false},
        {"StayOnTop=yes", 200, 0, 0, true},
        {"AngleA=12.5", 200, 12.5f, 0, true},
        {"AngleA=12,5", 200, 0, 0, true},
        {"AngleA=1e30", 200, 0, 0, true},
        {"AngleA=inf", 200, 0, 0, true},
        {"AngleA=nan", 200, 0, 0, true},
        {"X=2147483647", 200, 0, 0, true},
        {"X=-5000", -5000, 0, 0, true},
        {"MaxLength=2000000000", 200, 0, 0, true},
        {"MaxLength=5000", 200, 0, 5000, true},
        {"MaxLength=-3", 200, 0, 0, true},
    };
    // Each file holds a single key, so the other three columns also show that one damaged value
    // leaves the rest at their defaults.
    for (const Case& c : cases) {
        Scratch s;
        Options o(s.write("Tarvel.ini", options(QByteArray(c.line) + "\r\n")));
        EXPECT_EQ(o.x, c.x) << c.line;
        EXPECT_EQ(o.angleA, c.angleA) << c.line;
        EXPECT_EQ(o.maxLength, c.maxLength) << c.line;
        EXPECT_EQ(o.stayOnTop, c.stayOnTop) << c.line;
    }
    Scratch s;
    Options o(s.write("Tarvel.ini", options("StayOnTop=2\r\n")));
    o.save();
    EXPECT_EQ(IniDocument(o.fileName()).readString("Options", "StayOnTop", ""), "1");
}

// 33.3f is really 33.299999237060546875, and the file gets it as a double with 15 significant
// digits. That is enough to name the same float again, which the last check proves by reading it
// back; 12.5 is exact and stays short.
TEST(Options, FloatsAreWrittenAsSinglesWidened) {
    Scratch s;
    Options o(s.write("Tarvel.ini", ""));
    o.angleA = 33.3f;
    o.lengthA = 12.5f;
    o.save();
    const IniDocument ini(o.fileName());
    EXPECT_EQ(ini.readString("Options", "AngleA", ""), "33.2999992370605");
    EXPECT_EQ(ini.readString("Options", "MeasurementA", ""), "12.5");
    EXPECT_EQ(Options(o.fileName()).angleA, 33.3f);
}

TEST(Options, SaveKeepsWhatItDoesNotOwnAndNeverClobbersAnUnreadableFile) {
    Scratch s;
    const QString file = s.write("Tarvel.ini", "[Options]\r\nUnitsCount=3\r\nX=1\r\n\r\n[Units3]\r\nName=Mine\r\n"
                                               "\r\n[Foreign]\r\nk=v\r\n");
    // Both objects load before either saves. Options saves last, from values read before
    // SelectedUnit existed, so it has to merge into the current file rather than write back what
    // it loaded.
    Options o(file);
    UnitTable u(file);
    // Units are indexed from 0 and sections from 1, so unit 2 is [Units3]. With two units locked
    // it is the first custom one, and a save writes the sections of custom units only.
    u.setName(2, "Renamed");
    u.setLockedCount(2);
    u.selectUnit(1);
    u.save();
    o.x = 42;
    o.save();
    const IniDocument ini(file);
    EXPECT_EQ(ini.readInteger("Options", "UnitsCount", 0), 3);
    EXPECT_EQ(ini.readInteger("Options", "SelectedUnit", 0), 1);
    EXPECT_EQ(ini.readInteger("Options", "X", 0), 42);
    EXPECT_EQ(ini.readString("Units3", "Name", ""), "Renamed");
    EXPECT_EQ(ini.readString("Foreign", "k", ""), "v");

    QDir().mkpath(s.path("dir.ini")); // exists, cannot be read as a file
    Options blocked(s.path("dir.ini"));
    EXPECT_FALSE(blocked.save());
    Options nowhere(s.path("no/such/folder/Tarvel.ini"));
    EXPECT_FALSE(nowhere.save()); // silent: the fields keep their values
    EXPECT_EQ(nowhere.x, 200);
}

TEST(Options, TwoProgramsOnOneFileKeepEachOthersChanges) {
    Scratch s;
    const QString file = s.write("Tarvel.ini", "[Options]\r\nFirstTime=0\r\nX=1\r\nStayOnTop=1\r\nLinkAngles=0\r\n"
                                               "UnitsCount=4\r\nUnitsLockedCount=2\r\n[Units3]\r\nName=Three\r\n"
                                               "[Units4]\r\nName=Four\r\n");
    // All four objects hold the file as it was at the start. A save overwrites only keys whose
    // value differs from what its object last loaded or saved: second still holds X=1 when it
    // saves, yet the 50 written by first stays.
    Options first(file), second(file);
    UnitTable firstUnits(file), secondUnits(file);
    first.stayOnTop = false;
    first.x = 50;
    firstUnits.setName(2, "Mine");
    ASSERT_TRUE(first.save());
    ASSERT_TRUE(firstUnits.save());
    second.linkAngles = true; // the second never touched StayOnTop, X or the third unit
    secondUnits.setName(3, "Yours");
    secondUnits.selectUnit(3);
    ASSERT_TRUE(second.save());
    ASSERT_TRUE(secondUnits.save());
    IniDocument ini(file);
    EXPECT_EQ(ini.readInteger("Options", "StayOnTop", -1), 0);
    EXPECT_EQ(ini.readInteger("Options", "X", -1), 50);
    EXPECT_EQ(ini.readInteger("Options", "LinkAngles", -1), 1);
    EXPECT_EQ(ini.readInteger("Options", "SelectedUnit", -1), 3);
    EXPECT_EQ(ini.readString("Units3", "Name", ""), "Mine");
    EXPECT_EQ(ini.readString("Units4", "Name", ""), "Yours");

    // A key the first wrote before and left since is the second's once the second changes it; what the first
    // changes again is its own once more.
    second.x = 70;
    ASSERT_TRUE(second.save());
    first.tooltips = false;
    ASSERT_TRUE(first.save());
    ini = IniDocument(file);
    EXPECT_EQ(ini.readInteger("Options", "X", -1), 70);
    EXPECT_EQ(ini.readInteger("Options", "Tooltips", -1), 0);
    EXPECT_EQ(ini.readInteger("Options", "LinkAngles", -1), 1);
    first.x = 90;
    ASSERT_TRUE(first.save());
    EXPECT_EQ(IniDocument(file).readInteger("Options", "X", -1), 90);
    // Every key is there once any program saved, as a new file needs them.
    for (const char* key : {"SystemTrayIcon", "MeasurementB", "LockShortcut", "FirstTime"})
        EXPECT_TRUE(ini.valueExists("Options", key)) << key;
}

TEST(Options, SavesOnAFullDiskFailAndLeaveTheFileAsItWas) {
    using Step = FailingFileSystem::Step;
    Scratch s;
    const QByteArray before = options("FirstTime=0\r\nX=5\r\nUnitsCount=2\r\nUnitsLockedCount=1\r\n") +
                              "\r\n[Units2]\r\nName=Mine\r\nPixelNum=3\r\n";
    const QString file = s.write("Tarvel.ini", before);
    Options o(file);
    UnitTable u(file);
    o.x = 99;
    u.setName(1, "Changed");
    for (Step step : {Step::FirstWrite, Step::LaterWrite, Step::Sync}) {
        // The failure lasts as long as this object lives, so each pass tries one step and the
        // saves after the loop reach the disk again.
        FailingFileSystem full(step);
        const SaveResult options = o.save();
        const SaveResult units = u.save();
        EXPECT_FALSE(options.ok || units.ok) << int(step);
        EXPECT_EQ(options.reason, "No space left on device") << int(step);
        // Even a failure after part of the data was written must leave the old bytes whole, which
        // rules out writing over the file in place.
        EXPECT_EQ(s.read("Tarvel.ini"), before) << int(step);
        EXPECT_EQ(o.x, 99); // the fields keep their values for the next save
    }
    ASSERT_TRUE(o.save() && u.save()); // room again
    EXPECT_EQ(IniDocument(file).readInteger("Options", "X", 0), 99);
    EXPECT_EQ(IniDocument(file).readString("Units2", "Name", ""), "Changed");
}

TEST(Options, UnitNamesSurviveStrayBytesAndUtf16Files) {
    // The last two bytes of the name are the degree sign in UTF-8. Read as Latin-1 they become two
    // characters, and every later save would encode those again and lengthen the name.
    const QByteArray grad = QByteArray("Name=Grad\xc2\xb0\r\n");
    const QString utf16Text = QString::fromUtf8(options("UnitsCount=2\r\nUnitsLockedCount=1\r\n") + "[Units2]\r\n" +
                                                grad + "PixelNum=9\r\nUnitNum=10\r\n");
    QStringEncoder le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    struct Case {
        const char* what;
        QByteArray file;
    } cases[] = {
        // A byte of another code page in a comment must not turn the whole file into Latin-1.
        {"stray byte", options("UnitsCount=2\r\nUnitsLockedCount=1\r\n; caf\xe9\r\n") + "[Units2]\r\n" + grad +
                           "PixelNum=9\r\nUnitNum=10\r\n"},
        {"UTF-16 LE", le(utf16Text)},
        {"UTF-16 BE", be(utf16Text)},
    };
    for (const Case& c : cases) {
        Scratch s;
        const QString file = s.write("Tarvel.ini", c.file);
        UnitTable u(file);
        ASSERT_EQ(u.count(), 2) << c.what;
        EXPECT_EQ(u.name(1), QString::fromUtf8("Grad\u00b0")) << c.what;
        Options o(file);
        EXPECT_TRUE(o.save()) << c.what;
        EXPECT_TRUE(u.save()) << c.what;
        for (int run = 0; run < 2; ++run) { // and again: the damage of a wrong reading would grow with each
            // The bytes are UTF-8 for the UTF-16 inputs too, so a save changes the encoding of the
            // file but not its text. The first pass looks at the saves above, the second at the
            // one made below.
            EXPECT_TRUE(s.read("Tarvel.ini").contains("\r\n" + grad + "PixelNum=9\r\nUnitNum=10\r\n")) << c.what;
            UnitTable again(file);
            EXPECT_EQ(again.name(1), QString::fromUtf8("Grad\u00b0")) << c.what;
            EXPECT_TRUE(again.save());
        }
    }
}

TEST(Units, FileWithoutUnitKeysGivesNineDefaultUnits) {
    Scratch s;
    UnitTable u(s.write("Tarvel.ini", options("X=1\r\n")));
    ASSERT_EQ(u.count(), 9);
    EXPECT_EQ(u.lockedCount(), 6);
    EXPECT_EQ(u.selectedUnit(), 0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(u.name(i), QString("Custom %1").arg(i));
        EXPECT_EQ(u.pixelNum(i), 1);
        EXPECT_EQ(u.unitNum(i), 1);
        EXPECT_EQ(u.decimals(i), 2);
    }
    // Indexes outside 0 to 8 are tolerated: reads give an empty name or 0, setters do nothing, and
    // a rejected selection keeps the old one.
    EXPECT_EQ(u.name(9), "");
    EXPECT_EQ(u.pixelNum(-1), 0);
    u.setName(9, "ignored");
    u.selectUnit(9);
    EXPECT_EQ(u.selectedUnit(), 0);
}

TEST(Units, ReadingFormatAndConversionBack) {
    // A reading is degrees times unit over pixel: 90 * 100000 / 1125000 = 8. A ratio of 0 to 0
    // leaves degrees unscaled, -3 decimals act as none (12.5 gives 13), and a huge number of
    // decimals still prints 1.5. The widened float 12.345f is slightly more than 12.345 and rounds
    // to 12.35.
    struct Case {
        qint32 pixel, unit, decimals;
        double degrees;
        const char* text;
    } cases[] = {
        {1, 1, 2, 12.5, "12.5"},
        {1, 1, 2, 12, "12"},
        {1, 1, 2, 12.345, "12.35"},
        {1, 1, 0, 12.5, "13"},
        {1, 1, 2, 0.125, "0.13"},
        {1, 1, 2, 359.996, "360"},
        {1, 1, 2, 45, "45"},
        {1, 1, 2, 0, "0"},
        {1, 1, 3, 0.0004, "0"},
        {1125000, 100000, 2, 90, "8"},
        {0, 0, 2, 30, "30"},
        {1, 1, -3, 12.5, "13"},
        {1, 1, 2000000000, 1.5, "1.5"},
        {1, 1, 2, double(12.345f), "12.35"},
    };
    for (const Case& c : cases) {
        Scratch s;
        UnitTable u(s.write("Tarvel.ini", options("UnitsCount=1\r\n") +
                                              QString("[Units1]\r\nPixelNum=%1\r\nUnitNum=%2\r\nDecimalNum=%3\r\n")
                                                  .arg(c.pixel)
                                                  .arg(c.unit)
                                                  .arg(c.decimals)
                                                  .toLatin1()));
        EXPECT_EQ(u.formatReading(c.degrees), c.text) << c.pixel << "/" << c.unit << " " << c.degrees;
    }
    Scratch s;
    UnitTable u(s.write("Tarvel.ini", options("UnitsCount=1\r\n[Units1]\r\nPixelNum=1125000\r\nUnitNum=100000\r\n")));
    EXPECT_DOUBLE_EQ(u.toDegrees(8), 90);
}

// A stored selection of 40 points past the nine default units. It names no unit, and the reading
// falls back to degrees without decimals, so 12.6 gives 13 where a default unit would give 12.6.
TEST(Units, SelectionOutsideTheListReadsInWholeDegrees) {
    Scratch s;
    UnitTable u(s.write("Tarvel.ini", options("SelectedUnit=40\r\n")));
    EXPECT_EQ(u.name(u.selectedUnit()), "");
    EXPECT_EQ(u.formatReading(12.6), "13");
}

// Locked units are not written back. In the first file all three are locked, so only SelectedUnit
// is added at the end of [Options]; in the second, unit 2 is custom and gets its own section, and
// SelectedUnit=0 is written though it was never set.
TEST(Units, SaveWritesOnlySelectionAndCustomUnits) {
    Scratch s;
    const QString file = s.write("Tarvel.ini", options("UnitsCount=3\r\nUnitsLockedCount=3\r\nX=9\r\n"));
    UnitTable all(file);
    all.selectUnit(2);
    all.save();
    EXPECT_EQ(s.read("Tarvel.ini"), QByteArray("[Options]\r\nUnitsCount=3\r\nUnitsLockedCount=3\r\nX=9\r\n"
                                               "SelectedUnit=2\r\n\r\n"));

    const QString file2 = s.write("T2.ini", options("UnitsCount=3\r\nUnitsLockedCount=2\r\n"));
    UnitTable one(file2);
    one.setName(2, "Spans");
    one.setPixelNum(2, 1125000);
    one.setUnitNum(2, 100000);
    one.setDecimals(2, 3);
    one.save();
    EXPECT_EQ(s.read("T2.ini"), QByteArray("[Options]\r\nUnitsCount=3\r\nUnitsLockedCount=2\r\nSelectedUnit=0\r\n\r\n"
                                           "[Units3]\r\nName=Spans\r\nPixelNum=1125000\r\nUnitNum=100000\r\n"
                                           "DecimalNum=3\r\n\r\n"));
}

// Counts are brought into range on loading: -4 gives no units, 2000000000 stops at nine, and a bad
// locked count leaves both units in place.
TEST(Units, DamagedCountsStayInsideTheList) {
    struct Case {
        const char* lines;
        qint32 count;
    } cases[] = {{"UnitsCount=-4\r\n", 0},
                 {"UnitsCount=2000000000\r\n", 9},
                 {"UnitsCount=2\r\nUnitsLockedCount=-5\r\n", 2},
                 {"UnitsCount=2\r\nUnitsLockedCount=50\r\n", 2}};
    for (const Case& c : cases) {
        Scratch s;
        UnitTable u(s.write("Tarvel.ini", options(c.lines)));
        EXPECT_EQ(u.count(), c.count) << c.lines;
        EXPECT_EQ(u.name(c.count - 1).isEmpty(), c.count == 0);
        EXPECT_TRUE(u.save());
        const IniDocument back(u.fileName());
        // Unit i is section i + 1, so a save that started from a locked count of -5 would create
        // [Units-4] and go on through [Units0].
        EXPECT_FALSE(back.sectionExists("Units0"));
        EXPECT_FALSE(back.sectionExists("Units-4"));
    }
}

// Only reads the installed file and does not save, so the source tree stays unchanged. The rows
// below follow the order of the units in the file, and custom units may come after the seven
// locked ones.
TEST(Units, InstalledFileDefinesTheBuiltInUnits) {
    UnitTable u(QStringLiteral(TARVEL_SOURCE_DIR "/data/Tarvel.ini"));
    ASSERT_GE(u.count(), 7);
    EXPECT_EQ(u.lockedCount(), 7);
    struct Case {
        const char* name;
        double degrees;
        const char* reading;
    } cases[] = {{"Degrees", 90, "90"}, {"Radians", 180, "3.1416"}, {"Revolutions", 90, "0.25"}, {"Grads", 90, "100"},
                 {"Mils", 90, "1600"},  {"Minutes", 1.5, "90"},     {"Seconds", 1, "3600"}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(u.name(i), cases[i].name);
        u.selectUnit(i);
        EXPECT_EQ(u.formatReading(cases[i].degrees), cases[i].reading) << cases[i].name;
    }
    u.selectUnit(1);
    // One degree is pi / 180 radians. This conversion skips the rounding to decimals, so it shows
    // the precision of the ratio itself, which a reading such as 3.1416 would hide.
    EXPECT_NEAR(u.toSelectedUnit(1), 0.017453292519943295, 1e-12); // the ratio holds better than 6 digits
}

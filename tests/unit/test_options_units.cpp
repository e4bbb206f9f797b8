#include "TestUtil.h"
#include "platform/IniDocument.h"
#include "settings/Measurements.h"
#include "settings/TarvelOptions.h"

#include <gtest/gtest.h>

namespace {
QByteArray options(const QByteArray& lines) { return "[Options]\r\n" + lines; }
} // namespace

TEST(Options, EmptyFileGivesDefaultsAndFirstSaveWritesFirstTimeZeroQualityOne) {
    Scratch s;
    const QString file = s.write("Tarvel.ini", "");
    TTarvelOptions o(file);
    EXPECT_TRUE(o.FirstTime);
    EXPECT_EQ(o.X, 200);
    EXPECT_EQ(o.Y, 150);
    EXPECT_EQ(o.AngleA, 0);
    EXPECT_EQ(o.AngleB, 10);
    EXPECT_EQ(o.MeasurementA, 200);
    EXPECT_EQ(o.MeasurementB, 200);
    EXPECT_FALSE(o.LowQuality || o.HighQuality || o.SmoothEdges);
    EXPECT_TRUE(o.StayOnTop && o.ColorBars && o.ThinColorBars && o.StickyAngle && o.SystemTrayIcon &&
                o.RightClickMenu && o.Tooltips);
    EXPECT_FALSE(o.RunAtStart || o.HideSplash || o.LinkAngles);
    EXPECT_EQ(o.skinPath, s.folder() + "default/default.ini");
    ASSERT_TRUE(o.Save());
    const QByteArray saved = s.read("Tarvel.ini");
    EXPECT_TRUE(saved.startsWith("[Options]\r\nFirstTime=0\r\nStayOnTop=1\r\nColorBars=1\r\nThinColorBars=1\r\n"));
    EXPECT_TRUE(saved.contains("\r\nQuality=1\r\n"));
    EXPECT_TRUE(saved.contains("\r\nAngleB=10\r\nMeasurementA=200\r\nMeasurementB=200\r\n"));
    EXPECT_TRUE(saved.endsWith("SelectedSlideBColor=0\r\n\r\n"));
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
        TTarvelOptions o(s.write("Tarvel.ini", options(QByteArray("Quality=") + c.stored + "\r\n")));
        EXPECT_EQ(o.LowQuality, c.low) << c.stored;
        EXPECT_EQ(o.HighQuality, c.high) << c.stored;
        EXPECT_EQ(o.SmoothEdges, c.smooth) << c.stored;
        o.Save();
        EXPECT_EQ(IniDocument(o.FileName).readInteger("Options", "Quality", -1), c.written) << c.stored;
    }
}

TEST(Options, QualitySettersClearWhatContradictsThem) {
    Scratch s;
    TTarvelOptions o(s.write("Tarvel.ini", options("Quality=3\r\n")));
    o.SetLowQuality(true);
    EXPECT_TRUE(o.LowQuality && !o.HighQuality && !o.SmoothEdges);
    o.SetHighQuality(true);
    EXPECT_TRUE(!o.LowQuality && o.HighQuality);
    o.SetLowQuality(true);
    o.SetSmoothEdges(true);
    EXPECT_TRUE(!o.LowQuality && o.SmoothEdges);
    EXPECT_EQ(o.QualityValue(), 3);
    o.SetLowQuality(false);
    o.SetHighQuality(false);
    o.SetSmoothEdges(false);
    EXPECT_EQ(o.QualityValue(), 1);
}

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
    for (const Case& c : cases) {
        Scratch s;
        TTarvelOptions o(s.write("Tarvel.ini", options(QByteArray(c.line) + "\r\n")));
        EXPECT_EQ(o.X, c.x) << c.line;
        EXPECT_EQ(o.AngleA, c.angleA) << c.line;
        EXPECT_EQ(o.MaxLength, c.maxLength) << c.line;
        EXPECT_EQ(o.StayOnTop, c.stayOnTop) << c.line;
    }
    Scratch s;
    TTarvelOptions o(s.write("Tarvel.ini", options("StayOnTop=2\r\n")));
    o.Save();
    EXPECT_EQ(IniDocument(o.FileName).readString("Options", "StayOnTop", ""), "1");
}

TEST(Options, FloatsAreWrittenAsSinglesWidened) {
    Scratch s;
    TTarvelOptions o(s.write("Tarvel.ini", ""));
    o.AngleA = 33.3f;
    o.MeasurementA = 12.5f;
    o.Save();
    const IniDocument ini(o.FileName);
    EXPECT_EQ(ini.readString("Options", "AngleA", ""), "33.2999992370605");
    EXPECT_EQ(ini.readString("Options", "MeasurementA", ""), "12.5");
    EXPECT_EQ(TTarvelOptions(o.FileName).AngleA, 33.3f);
}

TEST(Options, SaveKeepsWhatItDoesNotOwnAndNeverClobbersAnUnreadableFile) {
    Scratch s;
    const QString file = s.write("Tarvel.ini", "[Options]\r\nUnitsCount=3\r\nX=1\r\n\r\n[Units3]\r\nName=Mine\r\n"
                                               "\r\n[Foreign]\r\nk=v\r\n");
    TTarvelOptions o(file);
    TMeasurements u(file);
    u.SetName(2, "Renamed");
    u.UnitsLockedCount = 2;
    u.SelectUnit(1);
    u.Save();
    o.X = 42;
    o.Save();
    const IniDocument ini(file);
    EXPECT_EQ(ini.readInteger("Options", "UnitsCount", 0), 3);
    EXPECT_EQ(ini.readInteger("Options", "SelectedUnit", 0), 1);
    EXPECT_EQ(ini.readInteger("Options", "X", 0), 42);
    EXPECT_EQ(ini.readString("Units3", "Name", ""), "Renamed");
    EXPECT_EQ(ini.readString("Foreign", "k", ""), "v");

    QDir().mkpath(s.path("dir.ini")); // exists, cannot be read as a file
    TTarvelOptions blocked(s.path("dir.ini"));
    EXPECT_FALSE(blocked.Save());
    TTarvelOptions nowhere(s.path("no/such/folder/Tarvel.ini"));
    EXPECT_FALSE(nowhere.Save()); // silent: the fields keep their values
    EXPECT_EQ(nowhere.X, 200);
}

TEST(Units, FileWithoutUnitKeysGivesNineDefaultUnits) {
    Scratch s;
    TMeasurements u(s.write("Tarvel.ini", options("X=1\r\n")));
    ASSERT_EQ(u.UnitsCount, 9);
    EXPECT_EQ(u.UnitsLockedCount, 6);
    EXPECT_EQ(u.SelectedUnit, 0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(u.GetName(i), QString("Custom %1").arg(i));
        EXPECT_EQ(u.GetPixelNum(i), 1);
        EXPECT_EQ(u.GetUnitNum(i), 1);
        EXPECT_EQ(u.GetDecimalNum(i), 2);
    }
    EXPECT_EQ(u.GetName(9), "");
    EXPECT_EQ(u.GetPixelNum(-1), 0);
    u.SetName(9, "ignored");
    u.SelectUnit(9);
    EXPECT_EQ(u.SelectedUnit, 0);
}

TEST(Units, ReadingFormatAndConversionBack) {
    struct Case {
        qint32 pixel, unit, decimals;
        double degrees;
        const char* text;
    } cases[] = {
        {1, 1, 2, 12.5, "12.5"},      {1, 1, 2, 12, "12"},          {1, 1, 2, 12.345, "12.35"},
        {1, 1, 0, 12.5, "13"},        {1, 1, 2, 0.125, "0.13"},     {1, 1, 2, 359.996, "360"},
        {1, 1, 2, 45, "45"},          {1, 1, 2, 0, "0"},            {1, 1, 3, 0.0004, "0"},
        {1125000, 100000, 2, 90, "8"}, {0, 0, 2, 30, "30"},         {1, 1, -3, 12.5, "13"},
        {1, 1, 2000000000, 1.5, "1.5"}, {1, 1, 2, double(12.345f), "12.35"},
    };
    for (const Case& c : cases) {
        Scratch s;
        TMeasurements u(s.write("Tarvel.ini", options("UnitsCount=1\r\n") +
                                                  QString("[Units1]\r\nPixelNum=%1\r\nUnitNum=%2\r\nDecimalNum=%3\r\n")
                                                      .arg(c.pixel)
                                                      .arg(c.unit)
                                                      .arg(c.decimals)
                                                      .toLatin1()));
        EXPECT_EQ(u.FormatReading(c.degrees), c.text) << c.pixel << "/" << c.unit << " " << c.degrees;
    }
    Scratch s;
    TMeasurements u(s.write("Tarvel.ini", options("UnitsCount=1\r\n[Units1]\r\nPixelNum=1125000\r\nUnitNum=100000\r\n")));
    EXPECT_DOUBLE_EQ(u.ToDegrees(8), 90);
}

TEST(Units, SelectionOutsideTheListReadsInWholeDegrees) {
    Scratch s;
    TMeasurements u(s.write("Tarvel.ini", options("SelectedUnit=40\r\n")));
    EXPECT_EQ(u.GetName(u.SelectedUnit), "");
    EXPECT_EQ(u.FormatReading(12.6), "13");
}

TEST(Units, SaveWritesOnlySelectionAndCustomUnits) {
    Scratch s;
    const QString file = s.write("Tarvel.ini", options("UnitsCount=3\r\nUnitsLockedCount=3\r\nX=9\r\n"));
    TMeasurements all(file);
    all.SelectUnit(2);
    all.Save();
    EXPECT_EQ(s.read("Tarvel.ini"), QByteArray("[Options]\r\nUnitsCount=3\r\nUnitsLockedCount=3\r\nX=9\r\n"
                                               "SelectedUnit=2\r\n\r\n"));

    const QString file2 = s.write("T2.ini", options("UnitsCount=3\r\nUnitsLockedCount=2\r\n"));
    TMeasurements one(file2);
    one.SetName(2, "Spans");
    one.SetPixelNum(2, 1125000);
    one.SetUnitNum(2, 100000);
    one.SetDecimalNum(2, 3);
    one.Save();
    EXPECT_EQ(s.read("T2.ini"), QByteArray("[Options]\r\nUnitsCount=3\r\nUnitsLockedCount=2\r\nSelectedUnit=0\r\n\r\n"
                                           "[Units3]\r\nName=Spans\r\nPixelNum=1125000\r\nUnitNum=100000\r\n"
                                           "DecimalNum=3\r\n\r\n"));
}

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
        TMeasurements u(s.write("Tarvel.ini", options(c.lines)));
        EXPECT_EQ(u.UnitsCount, c.count) << c.lines;
        EXPECT_EQ(u.Names.size(), c.count);
        EXPECT_TRUE(u.Save());
        const IniDocument back(u.FileName);
        EXPECT_FALSE(back.sectionExists("Units0"));
        EXPECT_FALSE(back.sectionExists("Units-4"));
    }
}

TEST(Units, InstalledFileDefinesTheBuiltInUnits) {
    TMeasurements u(QStringLiteral(TARVEL_SOURCE_DIR "/data/Tarvel.ini"));
    ASSERT_GE(u.UnitsCount, 7);
    EXPECT_EQ(u.UnitsLockedCount, 7);
    struct Case {
        const char* name;
        double degrees;
        const char* reading;
    } cases[] = {{"Degrees", 90, "90"},      {"Radians", 180, "3.1416"}, {"Revolutions", 90, "0.25"},
                 {"Grads", 90, "100"},       {"Mils", 90, "1600"},      {"Minutes", 1.5, "90"},
                 {"Seconds", 1, "3600"}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(u.GetName(i), cases[i].name);
        u.SelectUnit(i);
        EXPECT_EQ(u.FormatReading(cases[i].degrees), cases[i].reading) << cases[i].name;
    }
    u.SelectUnit(1);
    EXPECT_NEAR(u.ToSelectedUnit(1), 0.017453292519943295, 1e-12); // the ratio holds better than 6 digits
}

#include "Scratch.h"
#include "formats/IniDocument.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(Ini, ReadsIntegersAndBooleansByTheFileRules) {
    struct Case {
        const char* text;
        qint32 integer; // with default -7
        bool boolean;   // with default false
    } cases[] = {
        {"12", 12, true},
        {"-12", -12, true},
        {"0", 0, false},
        {"2", 2, true},
        {"$10", 16, true},
        {"$ff", 255, true},
        {"0x10", 16, true},
        {"0X1f", 31, true},
        {"0x", -7, false},
        {"$", -7, false},
        {"abc", -7, false},
        {"12abc", -7, false},
        {"", -7, false},
        {"1.0", -7, false},
        {"2147483647", 2147483647, true},
        {"2147483648", -7, false},
        {"-2147483648", -2147483647 - 1, true},
        {"$FFFFFFFF", -1, true},
        {"$100000000", -7, false},
        {"99999999999999999999", -7, false},
    };
    for (const Case& c : cases) {
        IniDocument ini;
        ini.parse(QByteArray("[S]\r\nk=") + c.text + "\r\n");
        EXPECT_EQ(ini.readInteger("S", "k", -7), c.integer) << c.text;
        EXPECT_EQ(ini.readBool("S", "k", false), c.boolean) << c.text;
    }
}

TEST(Ini, NamesMatchWithoutCaseAndBlanksAreTrimmed) {
    IniDocument ini;
    ini.parse("[OpTiOnS]\r\n  X = 5  \r\nName=Two words\r\n");
    EXPECT_EQ(ini.readInteger("options", "x", 0), 5);
    EXPECT_EQ(ini.readString("OPTIONS", "NAME", ""), "Two words");
    EXPECT_FALSE(ini.valueExists("Options", "Y"));
    EXPECT_EQ(ini.readString("Nope", "X", "def"), "def");
}

TEST(Ini, RewriteDropsCommentsAndPreSectionLinesKeepsOrderAndAppendsNewKeys) {
    IniDocument ini;
    ini.parse("orphan=1\n; a comment\n[Units1]\nName=Degrees\n;inner comment\nPixelNum=1\n\n"
              "[Options]\nX=1\nloose line\n[Foreign]\nkeep=me\n");
    ini.writeInteger("options", "X", 2);     // existing key, changed in place with its own spelling
    ini.writeInteger("Options", "Y", 3);     // new key, appended to its section
    ini.writeString("NewSection", "k", "v"); // new section, appended to the file
    EXPECT_EQ(ini.serialize(), QByteArray("[Units1]\r\nName=Degrees\r\nPixelNum=1\r\n\r\n"
                                          "[Options]\r\nX=2\r\nloose line\r\nY=3\r\n\r\n"
                                          "[Foreign]\r\nkeep=me\r\n\r\n"
                                          "[NewSection]\r\nk=v\r\n\r\n"));
}

TEST(Ini, FloatsWriteFifteenDigitsInTheLocaleAndReadBackInIt) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {200, "200"},       {12.5, "12.5"},     {double(33.3f), "33.2999992370605"},
        {-0.25, "-0.25"},   {0, "0"},           {1e20, "1E20"},
        {0.0001, "0.0001"}, {1.5e-7, "1.5E-7"}, {123456789012345.0, "123456789012345"},
    };
    for (const Case& c : cases) {
        IniDocument ini;
        ini.writeFloat("S", "f", c.value);
        EXPECT_EQ(ini.readString("S", "f", ""), c.text);
        EXPECT_EQ(float(ini.readFloat("S", "f", -1)), float(c.value)) << c.text; // singles survive the trip
    }
    IniDocument ini;
    ini.parse("[S]\r\ncomma=12,5\r\nempty=\r\njunk=1.2.3\r\ngrouped=1,000\r\n");
    EXPECT_EQ(ini.readFloat("S", "comma", 7), 7);
    EXPECT_EQ(ini.readFloat("S", "empty", 7), 7);
    EXPECT_EQ(ini.readFloat("S", "junk", 7), 7);
    EXPECT_EQ(ini.readFloat("S", "grouped", 7), 7);

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ini.readFloat("S", "comma", 7), 12.5);
    ini.writeFloat("S", "w", 12.5);
    EXPECT_EQ(ini.readString("S", "w", ""), "12,5");
    QLocale::setDefault(QLocale::c());
}

TEST(Ini, ValuesCannotInjectLines) {
    IniDocument ini;
    ini.writeString("Options", "skinPath", "/tmp/a\r\n[Options]\r\nFirstTime=1");
    IniDocument back;
    back.parse(ini.serialize());
    EXPECT_EQ(back.sections(), QStringList{"Options"});
    EXPECT_EQ(back.keys("Options"), QStringList{"skinPath"});
}

TEST(Ini, HostileFilesReadAsWhatTheyHoldAndNeverCrash) {
    QByteArray junk;
    for (int i = 0; i < 70000; ++i) junk.append(char((i * 7919) % 256));
    QByteArray hugeLine = "[Options]\r\nX=" + QByteArray(2 * 1024 * 1024, '9') + "\r\nY=5\r\n";
    const QByteArray inputs[] = {junk,
                                 hugeLine,
                                 QByteArray("[\r\n]\r\n[]\r\n=\r\n==\r\n[Options\r\nX=1\r\n"),
                                 QByteArray(1000, '\0'),
                                 QByteArray("\xef\xbb\xbf[Options]\r\nX=3\r\n"),
                                 QByteArray("[Options]\r\nName=caf\xe9\r\n")};
    for (const QByteArray& in : inputs) {
        IniDocument ini;
        ini.parse(in);
        (void)ini.serialize();
        (void)ini.readInteger("Options", "X", 0);
    }
    IniDocument big;
    big.parse(hugeLine);
    EXPECT_EQ(big.readInteger("Options", "X", -1), -1);
    EXPECT_EQ(big.readInteger("Options", "Y", -1), 5);
    IniDocument bom;
    bom.parse(inputs[4]);
    EXPECT_EQ(bom.readInteger("Options", "X", 0), 3);
    IniDocument latin1;
    latin1.parse(inputs[5]);
    EXPECT_EQ(latin1.readString("Options", "Name", ""), QString::fromUtf8("caf\xc3\xa9"));
}

TEST(Ini, SaveIsAtomicAndReportsFailure) {
    Scratch s;
    IniDocument ini;
    ini.writeInteger("A", "k", 1);
    ASSERT_TRUE(ini.save(s.path("x.ini")));
    EXPECT_EQ(s.read("x.ini"), QByteArray("[A]\r\nk=1\r\n\r\n"));
    EXPECT_EQ(QDir(s.folder()).entryList(QDir::Files), QStringList{"x.ini"}); // no temporary left behind
    EXPECT_FALSE(ini.save(s.path("missing/dir/x.ini")));
    IniDocument loaded;
    EXPECT_FALSE(loaded.load(s.path("nothing.ini")));
    EXPECT_TRUE(loaded.load(s.path("x.ini")));
    EXPECT_EQ(loaded.readInteger("a", "K", 0), 1);
}

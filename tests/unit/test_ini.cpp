/*
 * Pins down how settings text is parsed, looked up, changed and written back. Most tests feed
 * bytes to parse, query or edit the document, and compare either single values or the whole of
 * serialize, whose exact line order and blank lines are part of the contract. Others go through
 * real files in a scratch folder to cover loading and saving. Several parse the serialized text
 * into a second document, since what counts is what the next reader will see.
 */
#include "Scratch.h"
#include "formats/IniDocument.h"

#include <QLocale>
#include <QStringEncoder>

#include <sys/stat.h>

#include <gtest/gtest.h>

TEST(Ini, ReadsIntegersAndBooleansByTheFileRules) {
    // Hexadecimal is marked by $ or 0x and may use the full 32 bits, so $FFFFFFFF wraps to -1,
    // while decimal must fit the signed range. Text that is not entirely a number gives the
    // default, never a partial value: 12abc is -7, not 12. A boolean is true for a nonzero
    // integer.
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
    // Blanks go from around the name and the value, but those inside a value stay.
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
    // Line ends become CRLF whatever the input had, and one blank line closes each section in
    // place of the original blank lines. A line without an equals sign is kept, and the new Y goes
    // after it.
    EXPECT_EQ(ini.serialize(), QByteArray("[Units1]\r\nName=Degrees\r\nPixelNum=1\r\n\r\n"
                                          "[Options]\r\nX=2\r\nloose line\r\nY=3\r\n\r\n"
                                          "[Foreign]\r\nkeep=me\r\n\r\n"
                                          "[NewSection]\r\nk=v\r\n\r\n"));
}

TEST(Ini, FloatsWriteFifteenDigitsInTheLocaleAndReadBackInIt) {
    // Fifteen significant digits are more than the nine a float needs, so 33.3f is written as its
    // widened double value and still reads back as the same float.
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
    // Under the locale in force here the comma is no decimal sign, and a grouped number is refused
    // rather than read as 1000.
    ini.parse("[S]\r\ncomma=12,5\r\nempty=\r\njunk=1.2.3\r\ngrouped=1,000\r\n");
    EXPECT_EQ(ini.readFloat("S", "comma", 7), 7);
    EXPECT_EQ(ini.readFloat("S", "empty", 7), 7);
    EXPECT_EQ(ini.readFloat("S", "junk", 7), 7);
    EXPECT_EQ(ini.readFloat("S", "grouped", 7), 7);

    // The default locale belongs to the whole process. The document asks for it at each call, so
    // the value parsed earlier now reads as 12.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ini.readFloat("S", "comma", 7), 12.5);
    ini.writeFloat("S", "w", 12.5);
    EXPECT_EQ(ini.readString("S", "w", ""), "12,5");
    // Put back at the end, or later tests in the same process would read and write decimal commas.
    QLocale::setDefault(QLocale::c());
}

TEST(Ini, ValuesCannotInjectLines) {
    IniDocument ini;
    // Written raw, this value would come back as three lines.
    ini.writeString("Options", "skinPath", "/tmp/a\r\n[Options]\r\nFirstTime=1");
    IniDocument back;
    back.parse(ini.serialize());
    EXPECT_EQ(back.sections(), QStringList{"Options"});
    // This is the telling check: a repeated [Options] merges into the first, so the section list
    // alone would not show an injected FirstTime key.
    EXPECT_EQ(back.keys("Options"), QStringList{"skinPath"});
}

TEST(Ini, HostileFilesReadAsWhatTheyHoldAndNeverCrash) {
    QByteArray junk;
    // 7919 is odd, so the pattern runs through all 256 byte values, NUL and line ends included,
    // before it repeats.
    for (int i = 0; i < 70000; ++i) junk.append(char((i * 7919) % 256));
    QByteArray hugeLine = "[Options]\r\nX=" + QByteArray(2 * 1024 * 1024, '9') + "\r\nY=5\r\n";
    // The order matters: the entries at 4 and 5 are picked out by index further down.
    const QByteArray inputs[] = {junk,
                                 hugeLine,
                                 QByteArray("[\r\n]\r\n[]\r\n=\r\n==\r\n[Options\r\nX=1\r\n"),
                                 QByteArray(1000, '\0'),
                                 QByteArray("\xef\xbb\xbf[Options]\r\nX=3\r\n"),
                                 QByteArray("[Options]\r\nName=caf\xe9\r\n")};
    // Nothing is compared in this loop; getting through parse, serialize and a look-up is the
    // test.
    for (const QByteArray& in : inputs) {
        IniDocument ini;
        ini.parse(in);
        (void)ini.serialize();
        (void)ini.readInteger("Options", "X", 0);
    }
    IniDocument big;
    big.parse(hugeLine);
    // Two million nines overflow, so the default is returned, and the line after them must still
    // be found.
    EXPECT_EQ(big.readInteger("Options", "X", -1), -1);
    EXPECT_EQ(big.readInteger("Options", "Y", -1), 5);
    IniDocument bom;
    bom.parse(inputs[4]);
    // If the byte order mark stayed in the text, the first line would not begin with a bracket and
    // X would be lost as a line before any section.
    EXPECT_EQ(bom.readInteger("Options", "X", 0), 3);
    IniDocument latin1;
    latin1.parse(inputs[5]);
    EXPECT_EQ(latin1.readString("Options", "Name", ""), QString::fromUtf8("caf\xc3\xa9"));
}

TEST(Ini, ReadsUtf8AndUtf16WithTheirMarksAndSingleByteLinesOnTheirOwn) {
    // The three signs take two, two and four bytes in UTF-8, and the last needs a surrogate pair
    // in UTF-16, so a decoder that handles only 16-bit characters fails here.
    const QString text = QString::fromUtf8("[Units8]\r\nName=Grad\u00b0 \u03c0 \U0001d70b\r\nPixelNum=9\r\n");
    const auto utf16 = [&](QStringEncoder::Encoding e) {
        QStringEncoder enc(e, QStringEncoder::Flag::WriteBom);
        return QByteArray(enc(text));
    };
    struct Case {
        const char* encoding;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with mark", "\xef\xbb\xbf" + text.toUtf8()},
        {"UTF-16 LE", utf16(QStringEncoder::Utf16LE)},
        {"UTF-16 BE", utf16(QStringEncoder::Utf16BE)},
        // One stray byte in a comment, another in a line of its own: the other lines stay UTF-8.
        {"stray bytes", "; caf\xe9\r\n" + text.toUtf8() + "Other=\xb0\r\n"},
    };
    for (const Case& c : cases) {
        IniDocument ini;
        ini.parse(c.bytes);
        EXPECT_EQ(ini.readString("units8", "name", ""), QString::fromUtf8("Grad\u00b0 \u03c0 \U0001d70b"))
            << c.encoding;
        EXPECT_EQ(ini.readInteger("Units8", "PixelNum", 0), 9) << c.encoding;
        // Saved as UTF-8, and read back the same.
        IniDocument back;
        back.parse(ini.serialize());
        // Saving must be stable: parsing the output and writing it again may not change a byte.
        EXPECT_EQ(back.serialize(), ini.serialize()) << c.encoding;
        EXPECT_TRUE(ini.serialize().contains("Name=Grad\xc2\xb0 \xcf\x80 \xf0\x9d\x9c\x8b\r\n")) << c.encoding;
    }
    IniDocument lone; // a surrogate without its partner reads as the replacement character, as a save writes it
    // The length is explicit because the literal contains NULs, where a plain C string would end.
    // It is nine 16-bit units: the mark, seven ordinary characters and, before the x, the lone
    // high surrogate D800.
    lone.parse(QByteArray("\xff\xfe[\0A\0]\0\n\0k\0=\0\x00\xd8x\0", 18));
    EXPECT_EQ(lone.readString("A", "k", ""), QString(QChar(QChar::ReplacementCharacter)) + 'x');
    IniDocument stray;
    stray.parse(cases[4].bytes);
    EXPECT_EQ(stray.readString("Units8", "Other", ""), QString::fromUtf8("\u00b0")); // the Latin-1 line, as Latin-1
}

TEST(Ini, NamesMatchAsTheCaseInsensitiveComparisonSaysInLargeFiles) {
    // Many sections and keys, so that look-ups go through the hash tables and not a short list.
    QByteArray text;
    for (int i = 0; i < 3000; ++i) text += "[S" + QByteArray::number(i) + "]\r\nk" + QByteArray::number(i) + "=v\r\n";
    // Names whose case folding goes beyond ASCII: the Kelvin sign folds to k, and U+10400 has its
    // small form outside the 16-bit range. A hash must give equal values for names that compare
    // equal, or the look-up misses them.
    const QString names[] = {"Options",
                             QString::fromUtf8("\u00c4rger"),
                             QString::fromUtf8("Stra\u00dfe"),
                             QString::fromUtf8("K\u212a"),
                             QString::fromUtf8("\U00010400x"),
                             "i",
                             ""};
    for (const QString& n : names) text += "[" + n.toUtf8() + "]\r\n" + n.toUtf8() + "=" + n.toUtf8() + "\r\n";
    IniDocument ini;
    ini.parse(text);
    // The count holds only if no two names merge and the empty name counts as a section too.
    EXPECT_EQ(ini.sections().size(), 3000 + int(std::size(names)));
    EXPECT_EQ(ini.readString("s2999", "K2999", ""), "v");
    // The key exists, but in the section before; a look-up must not cross over.
    EXPECT_FALSE(ini.valueExists("S2999", "k2998"));
    const QString probes[] = {"OPTIONS",
                              "options",
                              QString::fromUtf8("\u00e4RGER"),
                              QString::fromUtf8("STRASSE"),
                              QString::fromUtf8("kk"),
                              QString::fromUtf8("\U00010428X"),
                              "I",
                              QString::fromUtf8("\u0130"),
                              "Option",
                              ""};
    for (const QString& p : probes) {
        bool expected = false; // Qt's own comparison is the reference
        for (const QString& n : names) expected = expected || QString::compare(n, p, Qt::CaseInsensitive) == 0;
        EXPECT_EQ(ini.sectionExists(p), expected) << qPrintable(p);
        // Each named section holds a key spelled like itself, so one probe tests both the section
        // and the key look-up.
        EXPECT_EQ(ini.valueExists(p, p), expected) << qPrintable(p);
    }
}

TEST(Ini, DuplicatesErasedSectionsAndDeletedKeys) {
    IniDocument ini;
    ini.parse("[A]\r\nk=1\r\nk=2\r\nx=3\r\n[B]\r\ny=4\r\n[a]\r\nz=5\r\n");
    EXPECT_EQ(ini.readString("A", "k", ""), "1");       // the first of a key written twice
    EXPECT_EQ(ini.sections(), (QStringList{"A", "B"})); // a section written twice is one
    EXPECT_EQ(ini.keys("A"), (QStringList{"k", "k", "x", "z"}));
    // Changes only the first k and keeps its spelling; the second one stays at 2.
    ini.writeString("A", "K", "9");
    ini.deleteKey("a", "X");
    EXPECT_EQ(ini.serialize(), QByteArray("[A]\r\nk=9\r\nk=2\r\nz=5\r\n\r\n[B]\r\ny=4\r\n\r\n"));
    // Deleting removes both remaining lines named k, unlike writing, so no older duplicate can
    // surface as the value.
    ini.deleteKey("A", "k");
    EXPECT_FALSE(ini.valueExists("A", "k"));
    ini.eraseSection("b");
    EXPECT_FALSE(ini.sectionExists("B"));
    // An erased section leaves no trace, so writing to it makes a new one at the end.
    ini.writeString("B", "new", "1");
    EXPECT_EQ(ini.serialize(), QByteArray("[A]\r\nz=5\r\n\r\n[B]\r\nnew=1\r\n\r\n"));
}

TEST(Ini, OnlyRegularFilesAreRead) {
    Scratch s;
    // Opening a pipe for reading normally blocks until a writer comes, so a load that opened it
    // plainly would hang the test.
    ASSERT_EQ(::mkfifo(s.path("pipe.ini").toLocal8Bit().constData(), 0600), 0);
    QFile::link("/dev/zero", s.path("zero.ini"));
    QDir().mkpath(s.path("folder.ini"));
    // One byte over the limit.
    s.write("big.ini", QByteArray(IniDocument::MaxFileSize + 1, 'x'));
    s.write("ok.ini", "[A]\r\nk=1\r\n");
    QFile::link(s.path("ok.ini"), s.path("link.ini"));
    struct Case {
        const char* file;
        // A missing file fails to load but may be updated, as there is nothing in it to lose. The
        // others that fail to load exist, and refuse an update too. A link counts as what it
        // points to.
        bool loads, updatable;
    } cases[] = {{"pipe.ini", false, false}, {"zero.ini", false, false}, {"folder.ini", false, false},
                 {"big.ini", false, false},  {"none.ini", false, true},  {"ok.ini", true, true},
                 {"link.ini", true, true}};
    for (const Case& c : cases) {
        IniDocument ini; // neither waits for a writer nor reads on without end
        EXPECT_EQ(ini.load(s.path(c.file)), c.loads) << c.file;
        EXPECT_EQ(ini.loadForUpdate(s.path(c.file)), c.updatable) << c.file;
        // After a refusal the document holds no such key, so the default 0 comes back.
        EXPECT_EQ(ini.readInteger("A", "k", 0), c.loads ? 1 : 0) << c.file;
    }
}

TEST(Ini, SaveIsAtomicAndReportsFailure) {
    Scratch s;
    IniDocument ini;
    ini.writeInteger("A", "k", 1);
    ASSERT_TRUE(ini.save(s.path("x.ini")));
    EXPECT_EQ(s.read("x.ini"), QByteArray("[A]\r\nk=1\r\n\r\n"));
    EXPECT_EQ(QDir(s.folder()).entryList(QDir::Files), QStringList{"x.ini"}); // no temporary left behind
    // Saving does not create missing folders; it returns false.
    EXPECT_FALSE(ini.save(s.path("missing/dir/x.ini")));
    IniDocument loaded;
    EXPECT_FALSE(loaded.load(s.path("nothing.ini")));
    EXPECT_TRUE(loaded.load(s.path("x.ini")));
    EXPECT_EQ(loaded.readInteger("a", "K", 0), 1);
}

TEST(Ini, OnlyTextWithASectionOrNothingButBlanksMakesSense) {
    QByteArray noise(1 << 20, '\0');
    quint32 seed = 12345;
    // A fixed seed gives the same noise on each run. The product wraps modulo 2^32, which is
    // defined for unsigned numbers, and the top byte is taken because the low bits of such a
    // generator repeat quickly.
    for (char& c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* what;
        QByteArray bytes;
        // Blank or comment-only text passes, but other text needs a section. NULs are fine as
        // halves of UTF-16 units after a mark, not in single-byte text. The last case has a proper
        // section and fails by size alone.
        bool sense;
    } cases[] = {
        {"empty", "", true},
        {"blanks and comments", "\r\n  \r\n; a note\r\n", true},
        {"a section without keys", "[Options]\r\n", true},
        {"settings", "[Options]\r\nX=5\r\n", true},
        {"UTF-16 with its mark", QByteArray("\xff\xfe[\0O\0]\0\r\0\n\0", 12), true},
        {"random bytes", noise, false},
        {"text that is no settings file", "Dear diary,\r\ntoday I measured an angle.\r\n", false},
        {"a NUL in the middle", QByteArray("[Options]\r\nX=5\0\r\n", 16), false},
        {"larger than any settings file", "[Options]\r\n" + QByteArray(IniDocument::MaxFileSize, ' '), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IniDocument::makesSense(c.bytes), c.sense) << c.what;
}

/*
 * Exercises settings storage, login autostart and the choice of options file against real files in
 * scratch folders, checking results both through the classes' own calls and by reading the files
 * back. A store needs a successful openKey before it can write a value, and a second store on the
 * same path shows what reached the disk. Autostart turns a command line into a desktop entry and
 * back again, with execLineFor and argumentsFromExec as the two halves of that round trip. The
 * options file tests also depend on XDG_CONFIG_HOME, which is shared by the whole process.
 */
#include "Scratch.h"
#include "formats/IniDocument.h"
#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "platform/ConfigStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

TEST(ConfigStore, KeysAreCreatedOnRequestAndValuesPersist) {
    Scratch s;
    ConfigStore store(s.path("cfg/registry.ini"));
    // Without the create flag, a key that is not there is reported as false rather than made.
    EXPECT_FALSE(store.openKey("\\Software\\Ostrabel\\Tarvel", false));
    EXPECT_FALSE(store.writeString("InstalPath", "x")); // no key open
    ASSERT_TRUE(store.openKey("\\Software\\Ostrabel\\Tarvel", true));
    EXPECT_TRUE(store.writeString("InstalPath", "/opt/tarvel/tarvel"));
    EXPECT_FALSE(store.valueExists("Version"));
    EXPECT_EQ(store.readString("Version"), "");

    // A separate store on the same file sees the value while the first is still alive, so the
    // write is on disk without any closing step.
    ConfigStore again(s.path("cfg/registry.ini"));
    ASSERT_TRUE(again.openKey("software\\ostrabel\\tarvel\\", false)); // case and separators do not matter
    EXPECT_EQ(again.readString("instalpath"), "/opt/tarvel/tarvel");
    EXPECT_TRUE(again.deleteValue("InstalPath"));
    // The result tells whether something was removed, so deleting the same value twice gives true
    // and then false.
    EXPECT_FALSE(again.deleteValue("InstalPath"));
    EXPECT_FALSE(again.valueExists("InstalPath"));
}

TEST(ConfigStore, AStoreThatCannotBeReadIsNeverReplaced) {
    Scratch s;
    // The head is a well-formed store with another key's value in it, and the rest is 17 MiB of
    // semicolons. A store that treated the failed read as an empty file and saved over it would
    // lose keep=me.
    const QByteArray big =
        "[Keys]\r\nsoftware\\other=1\r\n[software\\other]\r\nkeep=me\r\n" + QByteArray(17 * 1024 * 1024, ';');
    const QString file = s.write("registry.ini", big);
    ConfigStore store(file);
    EXPECT_FALSE(store.openKey("\\Software\\Ostrabel\\Tarvel", true));
    EXPECT_FALSE(store.writeString("InstalPath", "x"));
    EXPECT_EQ(s.read("registry.ini"), big);

    // Readable when the key was opened, too large by the time of the write.
    s.write("registry.ini", "[Keys]\r\n");
    ASSERT_TRUE(store.openKey("\\Software\\Ostrabel\\Tarvel", true));
    s.write("registry.ini", big);
    // The key was opened while the file was small, so an earlier successful open must not be
    // enough to permit writing: the file's present state decides.
    EXPECT_FALSE(store.writeString("InstalPath", "x"));
    EXPECT_FALSE(store.deleteValue("keep"));
    EXPECT_EQ(s.read("registry.ini"), big);
}

TEST(Autostart, EntryIsADesktopFileWithAQuotedExecLine) {
    Scratch s;
    // The folder name has a space, which makes quoting necessary in Exec.
    const QString exe = s.write("My Apps/tarvel", "#!/bin/sh\n");
    Autostart autostart(s.path("autostart"));
    EXPECT_FALSE(autostart.disable("Tarvel")); // unchecking with nothing registered changes nothing
    // The command is handed over unquoted, so enable has to find where the program ends by itself:
    // the path's own space belongs to it, the one before /m does not.
    const QString command = exe + " /m m";
    ASSERT_TRUE(autostart.enable("Tarvel", command));

    const IniDocument entry(s.path("autostart/Tarvel.desktop"));
    EXPECT_EQ(entry.readString("Desktop Entry", "Type", ""), "Application");
    EXPECT_EQ(entry.readString("Desktop Entry", "Exec", ""), '"' + exe + "\" /m m");
    // TryExec holds one bare path, not a command line, so it carries neither quotes nor arguments.
    EXPECT_EQ(entry.readString("Desktop Entry", "TryExec", ""), exe);
    EXPECT_TRUE(autostart.isEnabled("Tarvel"));
    EXPECT_EQ(autostart.commandLine("Tarvel"), command);
    EXPECT_TRUE(autostart.disable("Tarvel"));
    EXPECT_FALSE(QFile::exists(s.path("autostart/Tarvel.desktop")));
}

TEST(Autostart, EntriesForHostilePathsValidateAndLaunchTheProgramAsItStands) {
    const QString gio = QStandardPaths::findExecutable("gio");
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    if (gio.isEmpty() || validate.isEmpty()) GTEST_SKIP() << "gio or desktop-file-validate missing: tools/deps.sh test";
    // Each name holds characters that some layer could take as syntax: spaces and quotes split
    // arguments, $ and backticks mean substitution to a shell, % starts a field code in Exec, and
    // ; or # can start a comment in INI text.
    const QString folders[] = {"plain",
                               "a b",
                               "$(touch pwned)",
                               "back\\slash `x` $HOME",
                               "100% \"q\" %f %%",
                               "semi;colon & 'single' #",
                               QString::fromUtf8("Jos\u00e9 \u03c0"),
                               "%"};
    for (const QString& folder : folders) {
        Scratch s;
        // A stand-in for the program that records how it was started.
        const QString program = s.write(folder + "/tarvel", "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$0.ran\"\n");
        // The launch needs the execute bit, since the entry starts this script directly.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Autostart autostart(s.path("autostart"));
        ASSERT_TRUE(autostart.enable("Tarvel", program + " /m m")) << qPrintable(folder);
        EXPECT_EQ(autostart.commandLine("Tarvel"), program + " /m m") << qPrintable(folder);
        const QString entry = s.path("autostart/Tarvel.desktop");

        QProcess check;
        check.start(validate, {entry});
        ASSERT_TRUE(check.waitForFinished());
        EXPECT_EQ(check.exitCode(), 0) << qPrintable(folder) << check.readAll().constData();
        QProcess launch;
        launch.start(gio, {"launch", entry});
        ASSERT_TRUE(launch.waitForFinished());
        EXPECT_EQ(launch.exitCode(), 0) << qPrintable(folder) << launch.readAllStandardError().constData();
        QByteArray ran;
        // The launcher may return before the script has written its record, so this polls for up
        // to 100 × 20 ms, about 2 seconds, and stops at the first non-empty read.
        for (int i = 0; i < 100 && ran.isEmpty(); ++i) {
            QThread::msleep(20);
            ran = s.read(folder + "/tarvel.ran");
        }
        // The script prints its own path and then one argument per line, so the path must arrive
        // whole and "/m m" as two arguments.
        EXPECT_EQ(QString::fromUtf8(ran), program + "\n/m\nm\n") << qPrintable(folder);
        // The relative name covers a command run in the test's own working directory, the other
        // one the scratch folder.
        EXPECT_FALSE(QFile::exists(s.path("pwned")) || QFile::exists("pwned")); // nothing of the path ran as a command
    }
}

TEST(Autostart, ExecValuesReadBackAsTheArgumentsWritten) {
    // Arguments are literal text here: "%f" must not turn into a field code, "50%%" must keep both
    // percent signs, and the empty argument must not vanish.
    const QStringList cases[] = {
        {"/opt/tarvel"},
        {"/opt/a b/tarvel", "/m", "m"},
        {"/x/100%/tarvel", "%f", "50%%", ""},
        {"/x/\"$`\\/t", "a\\b", "\"", "'", "=", "#;"},
        {"/bin/sh", "-c", "exec \"$0\" \"$@\"", "/x"}, // looks like the shell form, but is not one
        {"/x", QString::fromUtf8("a\u00a0"), QString::fromUtf8("\u3000")},
    };
    for (const QStringList& args : cases) {
        const std::optional<QString> exec = Autostart::execLineFor(args);
        ASSERT_TRUE(exec) << qPrintable(args.join('|'));
        IniDocument entry; // as the entry file carries it
        // Going through the INI parser puts its handling of backslashes, quotes and comment
        // characters into the round trip as well.
        entry.parse("[Desktop Entry]\nExec=" + exec->toUtf8() + "\n");
        EXPECT_EQ(Autostart::argumentsFromExec(entry.readString("Desktop Entry", "Exec", "")), args)
            << qPrintable(*exec);
    }
    // A round trip would also pass if writer and reader shared a private notation, so this pins
    // the exact text: only the argument with a space is quoted.
    EXPECT_EQ(*Autostart::execLineFor({"/opt/a b/tarvel", "/m", "m"}), "\"/opt/a b/tarvel\" /m m");
}

TEST(Autostart, ControlCharactersAreRefused) {
    Scratch s;
    Autostart autostart(s.path("autostart"));
    // Linux allows these characters in file names, so the program really exists and the refusal is
    // due to its name alone.
    for (const char* c : {"\x01", "\x0b", "\t", "\n", "\r", "\x7f"}) {
        const QString program = s.write(QString("bad") + c + "dir/tarvel", "#!/bin/sh\n");
        const SaveResult r = autostart.enable("Tarvel", program + " /m m");
        EXPECT_FALSE(r.ok) << int(*c);
        EXPECT_EQ(r.reason, Autostart::controlCharacters());
        EXPECT_FALSE(autostart.isEnabled("Tarvel"));
    }
    // The rule reaches beyond ASCII to U+0085, and beyond the program to its arguments. An empty
    // list has no program to name and gives no line either.
    EXPECT_FALSE(Autostart::execLineFor({QString::fromUtf8("/x/\u0085/t")}));
    EXPECT_FALSE(Autostart::execLineFor({"/x/t", QString("a\x1b")}));
    EXPECT_FALSE(Autostart::execLineFor({}));
}

TEST(Autostart, NamesCannotLeaveTheFolder) {
    Scratch s;
    Autostart autostart(s.path("autostart"));
    EXPECT_FALSE(autostart.enable("../evil", "/bin/true"));
    EXPECT_FALSE(autostart.enable("", "/bin/true"));
    // This is where "../evil" would land if joined to the autostart folder unchecked.
    EXPECT_FALSE(QFile::exists(s.path("evil.desktop")));
}

TEST(AppPaths, ReadOnlyInstallKeepsSettingsInTheUserFolderSeededOnce) {
    Scratch install, home;
    install.write("Tarvel.ini", "[Options]\r\nUnitsCount=7\r\n");
    // Points the user's configuration folder at a scratch one, so the real settings stay out of
    // the test.
    qputenv("XDG_CONFIG_HOME", home.dir.path().toUtf8());
    EXPECT_EQ(AppPaths::optionsFile(install.folder(), true), install.path("Tarvel.ini"));
    const QString user = AppPaths::optionsFile(install.folder(), false);
    EXPECT_EQ(user, home.path("Tarvel/Tarvel.ini"));
    EXPECT_EQ(home.read("Tarvel/Tarvel.ini"), "[Options]\r\nUnitsCount=7\r\n"); // seeded from the installed file
    home.write("Tarvel/Tarvel.ini", "[Options]\r\nX=5\r\n");                    // the user's own settings since
    // Called only for its side effect: a second call finds the user's file present and must leave
    // it as it is.
    AppPaths::optionsFile(install.folder(), false);
    EXPECT_EQ(home.read("Tarvel/Tarvel.ini"), "[Options]\r\nX=5\r\n"); // never seeded over
    // The variable outlives the test body while the scratch folder does not, so later tests must
    // not inherit it.
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(AppPaths, AFileThatCannotBeASettingsFileGoesAsideAndNothingElseDoes) {
    Scratch s;
    // The explicit length is needed because the data has zero bytes; taken as a plain C string it
    // would end after the first byte.
    const QByteArray noise("\x01\x00\xff[\x00garbage\x00\r\n", 14);
    struct Case {
        const char* what;
        QByteArray bytes; // empty: no file
        bool asideExpected;
    } cases[] = {{"missing", {}, false},
                 {"sound", "[Keys]\r\nsoftware\\ostrabel\\tarvel=1\r\n", false},
                 {"empty", "\r\n", false},
                 {"damaged", noise, true}};
    for (const Case& c : cases) {
        const QString file = s.path(QString("%1.ini").arg(c.what));
        if (!c.bytes.isEmpty()) s.write(QString("%1.ini").arg(c.what), c.bytes);
        const std::optional<QString> aside = AppPaths::setAsideIfDamaged(file);
        EXPECT_EQ(aside.has_value(), c.asideExpected) << c.what;
        // Only the damaged case gets past here, to check that the file was moved under its new
        // name with its bytes unchanged.
        if (!aside) continue;
        EXPECT_EQ(*aside, file + ".damaged");
        EXPECT_FALSE(QFileInfo::exists(file)) << c.what;
        EXPECT_EQ(s.read(QString("%1.ini.damaged").arg(c.what)), c.bytes);
    }
    // A link stays in place and so does the file it names; what it held goes aside as a copy.
    s.write("target.ini", noise);
    QFile::link(s.path("target.ini"), s.path("link.ini"));
    ASSERT_TRUE(AppPaths::setAsideIfDamaged(s.path("link.ini")));
    EXPECT_TRUE(QFileInfo(s.path("link.ini")).isSymLink());
    // The copy is named after the link, not after the target.
    EXPECT_EQ(s.read("link.ini.damaged"), noise);
    // Not a plain file: left alone.
    QDir().mkpath(s.path("folder.ini"));
    EXPECT_FALSE(AppPaths::setAsideIfDamaged(s.path("folder.ini")));
}

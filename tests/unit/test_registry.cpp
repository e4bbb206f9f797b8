#include "Scratch.h"
#include "formats/IniDocument.h"
#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "platform/ConfigStore.h"

#include <gtest/gtest.h>

TEST(ConfigStore, KeysAreCreatedOnRequestAndValuesPersist) {
    Scratch s;
    ConfigStore store(s.path("cfg/registry.ini"));
    EXPECT_FALSE(store.openKey("\\Software\\Ostrabel\\Tarvel", false));
    EXPECT_FALSE(store.writeString("InstalPath", "x")); // no key open
    ASSERT_TRUE(store.openKey("\\Software\\Ostrabel\\Tarvel", true));
    EXPECT_TRUE(store.writeString("InstalPath", "/opt/tarvel/tarvel"));
    EXPECT_FALSE(store.valueExists("Version"));
    EXPECT_EQ(store.readString("Version"), "");

    ConfigStore again(s.path("cfg/registry.ini"));
    ASSERT_TRUE(again.openKey("software\\ostrabel\\tarvel\\", false)); // case and separators do not matter
    EXPECT_EQ(again.readString("instalpath"), "/opt/tarvel/tarvel");
    EXPECT_TRUE(again.deleteValue("InstalPath"));
    EXPECT_FALSE(again.deleteValue("InstalPath"));
    EXPECT_FALSE(again.valueExists("InstalPath"));
}

TEST(ConfigStore, AStoreThatCannotBeReadIsNeverReplaced) {
    Scratch s;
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
    EXPECT_FALSE(store.writeString("InstalPath", "x"));
    EXPECT_FALSE(store.deleteValue("keep"));
    EXPECT_EQ(s.read("registry.ini"), big);
}

TEST(Autostart, EntryIsADesktopFileWithAQuotedExecLine) {
    Scratch s;
    const QString exe = s.write("My Apps/tarvel", "#!/bin/sh\n");
    Autostart autostart(s.path("autostart"));
    EXPECT_FALSE(autostart.disable("Tarvel")); // unchecking with nothing registered changes nothing
    const QString command = exe + " /m m";
    ASSERT_TRUE(autostart.enable("Tarvel", command));

    const IniDocument entry(s.path("autostart/Tarvel.desktop"));
    EXPECT_EQ(entry.readString("Desktop Entry", "Type", ""), "Application");
    EXPECT_EQ(entry.readString("Desktop Entry", "Exec", ""), '"' + exe + "\" /m m");
    EXPECT_TRUE(autostart.isEnabled("Tarvel"));
    EXPECT_EQ(autostart.commandLine("Tarvel"), command);
    EXPECT_TRUE(autostart.disable("Tarvel"));
    EXPECT_FALSE(QFile::exists(s.path("autostart/Tarvel.desktop")));
}

TEST(Autostart, ExecLineQuotingSurvivesHostilePaths) {
    Scratch s;
    const QString folders[] = {"plain", "a b", "$(rm -rf ~)", "back\\slash `x`", "100% \"q\"", "semi;colon"};
    for (const QString& folder : folders) {
        const QString p = s.write(folder + "/tarvel", "#!/bin/sh\n");
        const QString exec = Autostart::execLineFor(p + " /m m");
        EXPECT_TRUE(exec.startsWith('"')) << qPrintable(exec);
        EXPECT_TRUE(exec.endsWith("\" /m m")) << qPrintable(exec);
        EXPECT_EQ(Autostart::commandLineFromExec(exec), p + " /m m") << qPrintable(exec);
        EXPECT_FALSE(exec.contains("$(") && !exec.contains("\\$(")) << qPrintable(exec);
    }
}

TEST(Autostart, NamesCannotLeaveTheFolder) {
    Scratch s;
    Autostart autostart(s.path("autostart"));
    EXPECT_FALSE(autostart.enable("../evil", "/bin/true"));
    EXPECT_FALSE(autostart.enable("", "/bin/true"));
    EXPECT_FALSE(QFile::exists(s.path("evil.desktop")));
}

TEST(AppPaths, ReadOnlyInstallKeepsSettingsInTheUserFolderSeededOnce) {
    Scratch install, home;
    install.write("Tarvel.ini", "[Options]\r\nUnitsCount=7\r\n");
    qputenv("XDG_CONFIG_HOME", home.dir.path().toUtf8());
    EXPECT_EQ(AppPaths::optionsFile(install.folder(), true), install.path("Tarvel.ini"));
    const QString user = AppPaths::optionsFile(install.folder(), false);
    EXPECT_EQ(user, home.path("Tarvel/Tarvel.ini"));
    EXPECT_EQ(home.read("Tarvel/Tarvel.ini"), "[Options]\r\nUnitsCount=7\r\n"); // seeded from the installed file
    home.write("Tarvel/Tarvel.ini", "[Options]\r\nX=5\r\n");                    // the user's own settings since
    AppPaths::optionsFile(install.folder(), false);
    EXPECT_EQ(home.read("Tarvel/Tarvel.ini"), "[Options]\r\nX=5\r\n"); // never seeded over
    qunsetenv("XDG_CONFIG_HOME");
}

/*
 * Saves files through SafeFile and checks, on real files in a Scratch folder, that the target
 * afterwards holds either its old or its new content whole. One test makes a chosen step of the
 * save fail through FailingFileSystem, another kills a child process while it saves.
 * SafeFile::removeLeftovers is then expected to clear what killed saves leave behind, but to pass
 * over a save that still holds its lock.
 */
#include "FailingFileSystem.h"
#include "SaveLoop.h"
#include "Scratch.h"
#include "formats/SafeFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList filesIn(const Scratch& s) {
    // The temporaries begin with a dot, so without QDir::Hidden a leftover would go unseen.
    // Sorting by name lets the tests compare whole lists.
    return QDir(s.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(path.toLocal8Bit().constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(SafeFile, AnyFailingStepLeavesTheOldFileAndNoTemporary) {
    using Step = FailingFileSystem::Step;
    struct Case {
        Step step;
        int error;
        const char* reason;
    } cases[] = {
        {Step::FirstWrite, ENOSPC, "No space left on device"},
        {Step::LaterWrite, ENOSPC, "No space left on device"},
        {Step::Sync, EIO, "Input/output error"},
        {Step::Close, EDQUOT, "Disk quota exceeded"},
        {Step::Rename, EACCES, "Permission denied"},
    };
    for (const Case& c : cases) {
        Scratch s;
        const QString file = s.write("Tarvel.ini", "[Options]\r\nX=1\r\n");
        // Made after the old file is in place, so the failure meets the save under test and not
        // the set-up.
        FailingFileSystem disk(c.step, c.error);
        const SaveResult r = SafeFile::write(file, "[Options]\r\nX=2\r\nY=3\r\n");
        EXPECT_FALSE(r.ok) << int(c.step);
        EXPECT_EQ(r.reason, c.reason) << int(c.step);
        // One failure shows that the step was really reached and that the save gave up instead of
        // trying it again.
        EXPECT_EQ(disk.failures, 1) << int(c.step);
        EXPECT_EQ(s.read("Tarvel.ini"), "[Options]\r\nX=1\r\n") << int(c.step);
        EXPECT_EQ(filesIn(s), QStringList{"Tarvel.ini"}) << int(c.step);
    }
    Scratch s;
    ASSERT_TRUE(SafeFile::write(s.path("new.ini"), "x"));
    EXPECT_EQ(s.read("new.ini"), "x");
    EXPECT_EQ(filesIn(s), QStringList{"new.ini"});
    EXPECT_EQ(SafeFile::write(s.path("no/folder/x.ini"), "x").reason, "No such file or directory");
    EXPECT_FALSE(SafeFile::write(QString(), "x"));
}

TEST(SafeFile, LinksAreFollowedAndPermissionsKept) {
    Scratch s;
    const QString real = s.write("store/real.ini", "old");
    ::chmod(real.toLocal8Bit().constData(), 0640);
    QFile::link(real, s.path("Tarvel.ini"));
    ASSERT_TRUE(SafeFile::write(s.path("Tarvel.ini"), "new"));
    EXPECT_TRUE(QFileInfo(s.path("Tarvel.ini")).isSymLink()); // the link stays, the file it names changes
    EXPECT_EQ(s.read("store/real.ini"), "new");
    EXPECT_EQ(modeOf(real), mode_t(0640));

    QFile::link(s.path("store/later.ini"), s.path("dangling.ini"));
    ASSERT_TRUE(SafeFile::write(s.path("dangling.ini"), "x")); // a dangling link: the file it names is made
    EXPECT_EQ(s.read("store/later.ini"), "x");
    // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the new file must get 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(s.path("store/later.ini")), mode_t(0666 & ~mask));

    QFile::link(s.path("gone/x.ini"), s.path("nowhere.ini"));
    EXPECT_EQ(SafeFile::write(s.path("nowhere.ini"), "x").reason, "No such file or directory");
    QFile::link(s.path("loop2"), s.path("loop1"));
    QFile::link(s.path("loop1"), s.path("loop2"));
    EXPECT_EQ(SafeFile::write(s.path("loop1"), "x").reason, "Too many levels of symbolic links");
}

TEST(SafeFile, LeftoversOfKilledSavesGoButRunningSavesAndOtherFilesStay) {
    Scratch s;
    s.write("Tarvel.ini", "x");
    // A leftover is a dot, the file's name, ".saving-" and six characters. The name ending in
    // "short" has only five, and the others lack the dot or belong to registry.ini, so they stay.
    for (const char* name :
         {".Tarvel.ini.saving-a1B2c3", ".Tarvel.ini.saving-zzzzzz", ".Tarvel.ini.saving-held00", "Tarvel.ini.backup",
          "Tarvel.ini.a1B2c3", ".Tarvel.ini.saving-short", ".registry.ini.saving-a1B2c3"})
        s.write(name, "partial");
    // A save still running in another process holds its lock.
    const int held = ::open(s.path(".Tarvel.ini.saving-held00").toLocal8Bit().constData(), O_RDONLY);
    // flock ties a lock to the open file description, so this descriptor conflicts with a second
    // open even within one process and can play the other saver.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    SafeFile::removeLeftovers(s.path("Tarvel.ini"));
    EXPECT_EQ(filesIn(s),
              (QStringList{".Tarvel.ini.saving-held00", ".Tarvel.ini.saving-short", ".registry.ini.saving-a1B2c3",
                           "Tarvel.ini", "Tarvel.ini.a1B2c3", "Tarvel.ini.backup"}));
    ::close(held);
    SafeFile::removeLeftovers(s.path("Tarvel.ini"));
    EXPECT_FALSE(filesIn(s).contains(".Tarvel.ini.saving-held00"));
}

TEST(SafeFile, KilledSavesLeaveTheOldOrTheNewFileWholeAndTheNextStartClearsUp) {
    Scratch s;
    const QString file = s.write("Tarvel.ini", SaveLoop::text(0));
    int leftovers = 0;
    for (int trial = 0; trial < 30; ++trial) {
        QProcess saver;
        saver.start(QCoreApplication::applicationFilePath(), {SaveLoop::Switch, file});
        ASSERT_TRUE(saver.waitForReadyRead(10000));
        // A random wait below 20 ms spreads the kills over different moments of a save.
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        saver.kill();
        saver.waitForFinished();
        const QByteArray now = s.read("Tarvel.ini");
        EXPECT_TRUE(now == SaveLoop::text(0) || now == SaveLoop::text(1)) << "trial " << trial << ": " << now.size();
        // The one file taken off is Tarvel.ini itself. The sum is only printed, since how many
        // kills land in mid-save is chance.
        leftovers += int(filesIn(s).size()) - 1;
        SafeFile::removeLeftovers(file);
        EXPECT_EQ(filesIn(s), QStringList{"Tarvel.ini"}) << "trial " << trial;
    }
    std::printf("kill trials: %d temporary files left by killed saves, all removed\n", leftovers);
}

/*
 * Runs the file helpers against real files in temporary folders: copying, renaming, trashing, safe
 * writing and listing, along with the date, path and program-folder helpers. Most tests prepare
 * files with writeAll, call a helper and then read bytes, mode bits or a folder listing back, so a
 * damaged target or a forgotten temporary shows as a failure. The safe-write tests also limit the
 * file size, change the umask and kill a forked child in the middle of a write. Umask,
 * environment, current folder and short date format belong to the whole process, so what one test
 * changes can reach the tests after it.
 */
#include "platform/win/FileOps.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nb::win;

namespace {

// ASSERT_TRUE returns from this helper only, so after a failed open the calling test is marked as
// failed but goes on. The destructor of QFile closes the file, so the bytes have left Qt's buffer
// when the call returns.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty. Comparing with non-empty bytes therefore also
// proves that the file exists, while comparing with empty bytes would not.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives 0 when stat fails, a value no expected mode here has. The mask drops the file type:
// 0100600 & 07777 is 0600.
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

// The hidden files beside `dir`'s files: the temporaries of writes.
QStringList temporaries(const QString& dir) {
    // Names that start with a dot count as hidden on Unix and are listed only with QDir::Hidden.
    // Sorting by name lets the lists of two calls be compared directly.
    return QDir(dir).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Sets the umask for a scope.
struct Umask {
    // umask sets the new mask and returns the previous one in the same call, so the constructor
    // needs no separate read.
    mode_t before;
    explicit Umask(mode_t m) : before(::umask(m)) {}
    // Runs as well when a failed ASSERT leaves the test early, so later tests do not inherit the
    // mask.
    ~Umask() { ::umask(before); }
};

} // namespace

// With true as third argument an existing target is an error; with false it is replaced. The copy
// without that argument follows a delete, so it finds no target in its way.
TEST(FileOps, CopyRefusesAnExistingTarget) {
    QTemporaryDir dir;
    const QString seed = dir.filePath("DB_NOBELSA2006.FDB");
    const QString work = dir.filePath("DB_NOBELSA2012.FDB");
    writeAll(seed, QByteArray(3 << 20, 'S'));  // more than one copy block
    // Three days back, so that a copy stamped with the present time fails the comparison below.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    QFile s(seed);
    // Opened for reading and writing because WriteOnly alone would empty the seed before its time
    // is set.
    ASSERT_TRUE(s.open(QIODevice::ReadWrite));
    ASSERT_TRUE(s.setFileTime(old, QFileDevice::FileModificationTime));
    s.close();

    QString error;
    ASSERT_TRUE(copyFile(seed, work, true, &error)) << error.toStdString();
    EXPECT_EQ(readAll(work), readAll(seed));
    // Compared in whole seconds, since a file system may not keep the same fraction of a second
    // that currentDateTime delivers.
    EXPECT_EQ(lastWriteTime(work)->toSecsSinceEpoch(), old.toSecsSinceEpoch());

    // The working file now differs from the seed, so a refused copy that wrote anyway would be
    // seen.
    writeAll(work, "working data");
    EXPECT_FALSE(copyFile(seed, work, true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(work), "working data");
    // A missing source has to fail without leaving an empty target behind.
    EXPECT_FALSE(copyFile(dir.filePath("missing"), dir.filePath("x"), true));
    EXPECT_FALSE(fileExists(dir.filePath("x")));

    ASSERT_TRUE(copyFile(seed, work, false));  // explicit overwrite
    EXPECT_EQ(readAll(work), readAll(seed));
    // A read-only seed gives a working file its owner can write.
    ASSERT_TRUE(deleteFile(work));
    // The seed is now 0440. Taking over this mode unchanged would give a working file that its
    // owner cannot open for writing.
    QFile::setPermissions(seed, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(copyFile(seed, work));
    EXPECT_TRUE(QFileInfo(work).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(work), readAll(seed));
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"DB_NOBELSA2006.FDB", "DB_NOBELSA2012.FDB"}));
}

// The refused rename has to leave both files in place: the old content is checked at once, and the
// second rename needs TEMP_DB.FDB to be still there.
TEST(FileOps, RenameRefusesAnExistingTarget) {
    QTemporaryDir dir;
    writeAll(dir.filePath("TEMP_DB.FDB"), "restored");
    writeAll(dir.filePath("DB.FDB"), "old");
    EXPECT_FALSE(renameFile(dir.filePath("TEMP_DB.FDB"), dir.filePath("DB.FDB")));
    EXPECT_EQ(readAll(dir.filePath("DB.FDB")), "old");
    ASSERT_TRUE(deleteFile(dir.filePath("DB.FDB")));
    ASSERT_TRUE(renameFile(dir.filePath("TEMP_DB.FDB"), dir.filePath("DB.FDB")));
    EXPECT_EQ(readAll(dir.filePath("DB.FDB")), "restored");
    EXPECT_FALSE(fileExists(dir.filePath("TEMP_DB.FDB")));
    // The source has just been moved away and the target name is free, so only the missing source
    // can make this fail.
    EXPECT_FALSE(renameFile(dir.filePath("TEMP_DB.FDB"), dir.filePath("other")));
}

TEST(FileOps, MoveToTrashKeepsTheFileInTheTrash) {
    QTemporaryDir dir;
    // The desktop trash lies in the Trash folder below XDG_DATA_HOME. Setting it keeps the user's
    // own trash out of the test and makes the resulting path predictable.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    // The data home has to exist first: a missing one makes the move fail, as the next test
    // checks.
    QDir().mkpath(dir.filePath("data"));
    const QString file = dir.filePath("DB_NOBELSA2012.FDB");
    writeAll(file, "old working file");
    QString error;
    ASSERT_TRUE(moveToTrash(file, false, &error)) << error.toStdString();
    EXPECT_FALSE(fileExists(file));
    EXPECT_EQ(readAll(dir.filePath("data/Trash/files/DB_NOBELSA2012.FDB")), "old working file");
    EXPECT_FALSE(moveToTrash(file, true));  // nothing there any more
}

// Without a usable data home the platform's trash writes "files" and "info" below the
// current folder and says it worked: a copy of the data in the program folder. Such a move
// is refused and the file stays where it was.
TEST(FileOps, MoveToTrashRefusesAFolderThatIsNoTrash) {
    QTemporaryDir dir;
    const QString cwd = dir.filePath("program");
    QDir().mkpath(cwd);
    const QString before = QDir::currentPath();
    // Relative paths resolve against the current folder, so an empty folder is made current and
    // whatever is written there by mistake can be found.
    QDir::setCurrent(cwd);
    const QByteArray oldHome = qgetenv("HOME");
    struct Case {
        const char* what;
        QByteArray dataHome;
        QByteArray home;
    };
    // HOME is made unusable together with the data home, because $HOME/.local/share is the usual
    // fallback and a working one could let the move succeed.
    const Case cases[] = {
        {"data home missing", QFile::encodeName(dir.filePath("no-such-folder")), QFile::encodeName(dir.filePath("nohome"))},
        {"relative data home", "data", "relative-home"},
        {"data home is a file", QFile::encodeName(dir.filePath("afile")), QFile::encodeName(dir.filePath("nohome"))},
    };
    // The third case names this plain file as its data home, so it has to exist before the loop
    // starts.
    writeAll(dir.filePath("afile"), "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("XDG_DATA_HOME", c.dataHome);
        qputenv("HOME", c.home);
        const QString file = dir.filePath("DB_NOBELSA2012.FDB.old");
        writeAll(file, "old working file");
        QString error;
        EXPECT_FALSE(moveToTrash(file, false, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(file), "old working file");
        // Folders and hidden names are included, so a stray "files" or "info" folder would make
        // the list non-empty.
        EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
    // Has to happen before `dir` is destroyed, or later tests would run in a deleted folder.
    QDir::setCurrent(before);
    qputenv("HOME", oldHome);
}

// A missing parent folder is an error and is not created. The final listing shows that neither the
// two good writes nor the failed one left a temporary.
TEST(FileOps, SafeWriteReplacesWholeOrNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    ASSERT_TRUE(writeFileSafely(path, "first"));
    ASSERT_TRUE(writeFileSafely(path, "second"));
    EXPECT_EQ(readAll(path), "second");
    QString error;
    EXPECT_FALSE(writeFileSafely(dir.filePath("missing/out.txt"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.txt"}));
}

// A full disk (a file-size limit) at the first byte or inside the data: false with the reason
// in Japanese, an existing file byte for byte as it was, a new name not created, and no
// temporary file left; the same through the writer's device as the PDF writer uses it.
TEST(FileOps, SafeWriteOnAFullDiskKeepsWhatWasThere) {
    QTemporaryDir dir;
    const QString old = dir.filePath("registry.ini");
    const QByteArray before = "[Settings]\r\nMonth=202404\r\n";
    writeAll(old, before);
    // Sets the mode to 0600, which the last checks expect to find again after the replacement.
    ASSERT_TRUE(QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QByteArray data = QByteArray(4096, 'x') + "\r\nlast line\r\n";
    // The data has 4096 + 13 = 4109 bytes, so the limits stop it at the first byte, after one
    // byte, in the middle and, with 4108, one byte before the end.
    for (rlim_t cut : {rlim_t(0), rlim_t(1), rlim_t(2000), rlim_t(data.size() - 1)}) {
        SCOPED_TRACE(cut);
        for (const QString& path : {old, dir.filePath("SEIKYU.CSV")}) {
            QString error;
            // Starts as true so that only a false really returned by the write passes the check.
            bool written = true;
            {
                // The inner block ends the limit's lifetime before the checks run.
                nb::test::FileSizeLimit full(cut);
                written = writeFileSafely(path, data, &error);
            }
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("ディスクの空き容量が足りません"))) << error.toStdString();
            {
                nb::test::FileSizeLimit full(cut);
                SafeFileWriter w(path);
                ASSERT_TRUE(w.begin());
                // A failure has to stick, because failed() is asked only after the last piece.
                // 4109 bytes in steps of 100 make 42 calls, the last one with 9 bytes.
                for (int i = 0; i < data.size(); i += 100) w.write(data.mid(i, 100));  // results ignored
                EXPECT_TRUE(w.failed());
                EXPECT_FALSE(w.commit());
                EXPECT_TRUE(w.failure().contains(QStringLiteral("ディスクの空き容量が足りません")));
            }
        }
        EXPECT_EQ(readAll(old), before);
        EXPECT_FALSE(QFile::exists(dir.filePath("SEIKYU.CSV")));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"registry.ini"}));
    }
    // With room the file is replaced whole and keeps the permissions of the one it replaced.
    ASSERT_TRUE(writeFileSafely(old, data));
    EXPECT_EQ(readAll(old), data);
    // The mask leaves out Qt's user bits (0x0700), which describe the current user rather than the
    // owner, and compares owner, group and others.
    EXPECT_EQ(QFileInfo(old).permissions() & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"registry.ini"}));
}

TEST(FileOps, FolderListingAndSearch) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Data/b/deep"));
    QDir().mkpath(dir.filePath("Version/0003"));
    QDir().mkpath(dir.filePath("Version/0012"));
    writeAll(dir.filePath("Data/a.csv"), "");
    writeAll(dir.filePath("Data/B.CSV"), "");
    writeAll(dir.filePath("Data/c.txt"), "");
    writeAll(dir.filePath("Data/b/DB_NOBELSA2012.FDB"), "");
    writeAll(dir.filePath("Data/b/deep/db_nobelsa2012.fdb"), "");
    // Both the pattern and the order ignore case: a byte-wise sort would put "B.CSV" before
    // "a.csv".
    EXPECT_EQ(listFolder(dir.filePath("Data"), {"*.csv"}), QStringList({"a.csv", "B.CSV"}));
    EXPECT_EQ(listFolder(dir.filePath("Version"), {}, ListKind::Dirs), QStringList({"0003", "0012"}));
    // The search descends into subfolders, ignores case and returns full paths.
    EXPECT_EQ(findFilesRecursive(dir.filePath("Data"), "DB_NOBELSA2012.FDB"),
              QStringList({dir.filePath("Data/b/DB_NOBELSA2012.FDB"), dir.filePath("Data/b/deep/db_nobelsa2012.fdb")}));
    EXPECT_TRUE(listFolder(dir.filePath("none")).isEmpty());
}

TEST(FileOps, DateTimeAsDaysSince1899) {
    struct Case { QDateTime dt; double days; };
    // Whole days count from 30 December 1899 and the time is the fraction: 1 January 1900 at 6:00
    // is 2 days + 6/24 = 2.25.
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(6, 0)), 2.25},
        {QDateTime(QDate(2024, 4, 1), QTime(12, 0)), 45383.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(toSerialDays(c.dt), c.days) << c.dt.toString().toStdString();
        EXPECT_EQ(fromSerialDays(c.days), c.dt);
    }
    // The fraction of a day is not exact in a double, so a way back that cut instead of rounding
    // could lose a millisecond.
    const QDateTime t(QDate(2025, 7, 9), QTime(23, 59, 58, 123));
    EXPECT_EQ(fromSerialDays(toSerialDays(t)), t);
}

TEST(FileOps, PathHelpers) {
    struct Case { QString path, folder, name, fbk; };
    // Both slashes and backslashes separate folders, and the folder keeps its last separator. The
    // extension is sought in the name only: the dot in "/a.b/file" belongs to the folder, so .FBK
    // is appended.
    const Case cases[] = {
        {"/srv/Data/honsha/DB_NOBELSA2012.FDB", "/srv/Data/honsha/", "DB_NOBELSA2012.FDB", "/srv/Data/honsha/DB_NOBELSA2012.FBK"},
        {"C:\\Data\\x.fdb", "C:\\Data\\", "x.fdb", "C:\\Data\\x.FBK"},
        {"noext", "", "noext", "noext.FBK"},
        {"/a.b/file", "/a.b/", "file", "/a.b/file.FBK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ChangeFileExt(c.path, ".FBK"), c.fbk);
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x"), "/x/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x/"), "/x/");
}

TEST(FileOps, ProgramFolderCanBeNamedByTheEnvironment) {
    QTemporaryDir dir;
    // The slash at the end is deliberate: programDir has to return the folder without it.
    qputenv("NOBELSA_PROGRAM_DIR", QFile::encodeName(dir.path() + "/"));
    EXPECT_EQ(programDir(), QDir::cleanPath(dir.path()));
    EXPECT_EQ(programFilePath("nobelsa.ini"), dir.path() + "/nobelsa.ini");
    // Without the variable programDir has to find an existing folder by itself. Leaving it set
    // would point later tests to a folder deleted with `dir`.
    qunsetenv("NOBELSA_PROGRAM_DIR");
    EXPECT_TRUE(directoryExists(programDir()));
}

#include "platform/win/DateFormat.h"

TEST(DateFormat, ScopeSetsAndRestoresTheShortFormat) {
    EXPECT_EQ(ShortDateFormat(), "yyyy/MM/dd");
    EXPECT_EQ(DateToStr(QDate(2024, 4, 1)), "2024/04/01");
    {
        // Each scope puts back the format it found, not a fixed default, so after the inner block
        // the format is "dd.MM.yyyy" again.
        ShortDateFormatScope scope("dd.MM.yyyy");
        EXPECT_EQ(DateToStr(QDate(2024, 4, 1)), "01.04.2024");
        {
            ShortDateFormatScope inner("yyyy/MM/dd");
            EXPECT_EQ(DateToStr(QDate(2024, 4, 1)), "2024/04/01");
        }
        EXPECT_EQ(ShortDateFormat(), "dd.MM.yyyy");
    }
    EXPECT_EQ(ShortDateFormat(), "yyyy/MM/dd");
    struct Case { const char* text; QDate date; };
    for (const Case& c : {Case{"2024/04/01", QDate(2024, 4, 1)}, Case{"2024/4/1", QDate(2024, 4, 1)},
                          Case{"2024/02/30", QDate()}, Case{"abc", QDate()}, Case{"", QDate()}}) {
        // An empty optional becomes a null QDate, which is how the cases mark text that must be
        // refused, such as 30 February.
        const auto d = StrToDate(c.text);
        EXPECT_EQ(d.value_or(QDate()), c.date) << c.text;
    }
    EXPECT_EQ(DateToStr(QDate()), "");
}

// A file holding recipients' data is never readable by another user: its temporary is 0600
// before the first byte and while it is written, whatever the umask, and so is the file put
// in place; an existing target readable by others keeps only its owner's permissions.
TEST(FileOps, SafeWriteIsOwnerOnlyFromTheFirstByte) {
    QTemporaryDir dir;
    // A mask of 0 removes no bits, so a file created with 0666 and narrowed later would be caught
    // here.
    for (mode_t mask : {mode_t(0), mode_t(022)}) {
        SCOPED_TRACE(mask);
        Umask scope(mask);
        const QString path = dir.filePath("SEIKYU.CSV");
        // The second round has to start without the target left by the first.
        QFile::remove(path);
        SafeFileWriter w(path);
        ASSERT_TRUE(w.begin());
        QStringList temps = temporaries(dir.path());
        // Stops the test here, since temps[0] would be out of range on an empty list.
        ASSERT_EQ(temps.size(), 1);
        const QString temp = dir.filePath(temps[0]);
        EXPECT_EQ(modeOf(temp), 0600u);
        w.write("1,1,0,3\r\n");
        EXPECT_EQ(modeOf(temp), 0600u);
        ASSERT_TRUE(w.commit());
        EXPECT_EQ(modeOf(path), 0600u);

        // Makes the target 0644; the next safe write has to bring it back to 0600.
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                    | QFileDevice::ReadOther));
        ASSERT_TRUE(writeFileSafely(path, "again"));
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(readAll(path), "again");
        EXPECT_TRUE(temporaries(dir.path()).isEmpty());
    }
}

// A write killed before its end leaves its temporary (owner-only); the next write of the same
// target removes it. A temporary of another target, and the one of a write of the same target
// still under way, stay.
TEST(FileOps, SafeWriteRemovesTheTemporaryOfAKilledWriteOfTheSameFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("JISSEKI.CSV");
    writeAll(dir.filePath(".OTHER.CSV.0badf00d.tmp"), "another file's");
    SafeFileWriter running(path);
    // This writer stays open until the end of the test, so its temporary belongs to a live write
    // while the other writes come and go.
    ASSERT_TRUE(running.begin());
    running.write("still being written");
    const QStringList own = temporaries(dir.path());
    ASSERT_EQ(own.size(), 2);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGKILL runs no destructors, so neither `w` nor the child's copy of `running` can tidy up
    // and the child's temporary stays.
    if (child == 0) {
        SafeFileWriter w(path);
        if (w.begin()) w.write(QByteArray(100000, 'x'));
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // The child has to be gone before the folder is listed and the next write looks for leftovers.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    QStringList killed = temporaries(dir.path());
    // Taking away the two names known before the fork leaves the child's temporary alone in the
    // list.
    for (const QString& t : own) killed.removeAll(t);
    ASSERT_EQ(killed.size(), 1);
    EXPECT_EQ(modeOf(dir.filePath(killed[0])), 0600u);

    ASSERT_TRUE(writeFileSafely(path, "whole"));
    EXPECT_EQ(readAll(path), "whole");
    EXPECT_EQ(temporaries(dir.path()), own);
    // The last commit wins: this write began before "whole" was written but is put in place after
    // it.
    ASSERT_TRUE(running.commit());
    EXPECT_EQ(readAll(path), "still being written");
    EXPECT_EQ(temporaries(dir.path()), QStringList{QStringLiteral(".OTHER.CSV.0badf00d.tmp")});
}

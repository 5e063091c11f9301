// The recursive file search and its mask test.

#include "upgrader/FindFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using nb::upgrader::TFindFile;
using nb::upgrader::TSearchRec;

namespace {

// Each row runs as its own EXPECT, so one bad row doesn't hide the rest, and the message prints
// the name and mask that disagreed. The rows pin base and extension as separate comparisons split
// at the last dot: "DB_NOBELSA2012.FDB.BAK" has extension BAK, so the FDB mask rejects it.
TEST(FindFileMask, Table)
{
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // A mask without a dot asks for an empty extension: "file" rejects "file.txt" but accepts
    // "file.". The lone "*" is the exception, as it also passes "notes.txt". A star may stand for
    // nothing, so "DATA*.CSV" takes "DATA.CSV", while "?" must consume exactly one byte.
    const Case cases[] = {
        {"DB_NOBELSA2012.FDB", "DB_NOBELSA2012.FDB", true},
        {"db_nobelsa2012.fdb", "DB_NOBELSA2012.FDB", true},    // case ignored
        {"DB_NOBELSA2012.FDB.BAK", "DB_NOBELSA2012.FDB", false},  // extension is BAK
        {"DB_NOBELSA2012", "DB_NOBELSA2012.FDB", false},
        {"README", "*", true},
        {"notes.txt", "*", true},      // "*" passes files with an extension too
        {"a.b.c", "*.*", true},
        {".profile", "*", false},      // empty base never matches
        {".profile", "*.*", false},
        {".profile", "*.PROFILE", false},
        {"AB.TXT", "A*X*B.TXT", true},  // between the first and the last star: not examined
        {"AC.TXT", "A*X*B.TXT", false},
        {"AB", "*XAB", false},
        {"AB", "*AB", true},
        {"XAB", "*AB", true},
        {"DATA1.CSV", "DATA?.CSV", true},
        {"DATA.CSV", "DATA?.CSV", false},
        {"DATA12.CSV", "DATA?.CSV", false},
        {"DATA12.CSV", "DATA*.CSV", true},
        {"DATA.CSV", "DATA*.CSV", true},
        {"DATA.CSV", "D*A.C*V", true},
        {"file.csv", "*.txt", false},
        {"file", "*.txt", false},
        {"file.txt", "file", false},
        {"file.", "file", true},        // empty extension both sides
        {"ABC", ".*", false},           // mask with empty base
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, TFindFile::MatchesMask(c.name, c.mask)) << c.name << " against " << c.mask;
}

TEST(FindFileMask, QuestionMarkIsOneByte)
{
    // A two-byte Shift-JIS character needs two "?".
    const QByteArray name = QByteArray("A") + QByteArray("\x88\x9f", 2) + ".TXT";
    // The base is three bytes long (A, 0x88, 0x9f), so "A?" covers two of them and leaves one
    // over.
    EXPECT_FALSE(TFindFile::MatchesMask(name, "A?.TXT"));
    EXPECT_TRUE(TFindFile::MatchesMask(name, "A??.TXT"));
}

// Builds a fresh tree for each test; the QTemporaryDir member removes it when the fixture is
// destroyed. Changing the files in SetUp shifts the totals the tests expect.
class FindFileTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = QDir(tmp.path()).filePath(QStringLiteral("Data"));
        touch(QStringLiteral("DB_NOBELSA2012.FDB"));
        touch(QStringLiteral("office1/DB_NOBELSA2012.FDB"));
        touch(QStringLiteral("office1/deep/er/db_nobelsa2012.fdb"));
        touch(QStringLiteral("office1/DB_NOBELSA2012.FDB.BAK"));
        touch(QStringLiteral("office2/DB_NOBELSA2006.FDB"));
        touch(QStringLiteral(".cache/DB_NOBELSA2012.FDB"));
        touch(QStringLiteral("office2/.profile"));
    }
    // Creates a one-byte file at a path relative to root, with any missing parent folders; the
    // first call thereby creates root itself. It must return void because ASSERT_TRUE leaves the
    // function with a plain return.
    void touch(const QString& rel)
    {
        const QString p = QDir(root).filePath(rel);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Installs a handler that collects paths relative to root, then runs the search. The handler
    // stays on ff afterwards but refers to the local list here, so replace or clear OnFind before
    // calling Execute directly on the same object.
    QStringList run(TFindFile& ff, int* count = nullptr)
    {
        QStringList found;
        ff.OnFind = [&](const QString& name, const QString& path, const TSearchRec& rec, bool&) {
            EXPECT_TRUE(path.endsWith(QLatin1Char('/')));
            EXPECT_EQ(name, rec.Name);
            found << QDir(root).relativeFilePath(path + name);
        };
        const int n = ff.Execute();
        if (count)
            *count = n;
        // Sorting makes the result independent of the order in which folders are visited; expected
        // lists must therefore be written in sorted order, upper case before lower case.
        found.sort();
        return found;
    }
    QTemporaryDir tmp;
    QString root;
};

TEST_F(FindFileTree, FindsTheDatabaseAtAnyDepthButNotInDotFolders)
{
    TFindFile ff;
    ff.AddMask(QStringLiteral("DB_NOBELSA2012.FDB"));
    ff.FolderName = root;
    int n = 0;
    const QStringList found = run(ff, &n);
    EXPECT_EQ((QStringList{QStringLiteral("DB_NOBELSA2012.FDB"), QStringLiteral("office1/DB_NOBELSA2012.FDB"),
                           QStringLiteral("office1/deep/er/db_nobelsa2012.fdb")}),
              found);
    EXPECT_EQ(3, n);

    ff.FolderName = root + QLatin1Char('/');  // a trailing separator searches the same tree
    EXPECT_EQ(found, run(ff));

    // The mask added above still applies; only the descent is turned off, leaving the single match
    // directly in root.
    ff.IsFindSub = false;
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, run(ff));
}

TEST_F(FindFileTree, EmptyMaskListPassesEveryFileButDotFolders)
{
    TFindFile ff;
    ff.FolderName = root;
    const QStringList found = run(ff);
    // SetUp creates seven files and the one under .cache is skipped, which leaves six.
    EXPECT_EQ(6, found.size()) << found.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("office2/.profile")));  // no mask: no name test
    EXPECT_FALSE(found.contains(QStringLiteral(".cache/DB_NOBELSA2012.FDB")));
}

TEST_F(FindFileTree, FolderProblemsAndCancel)
{
    TFindFile ff;
    ff.FolderName.clear();
    // An empty folder name gives -1, whereas a folder that doesn't exist gives 0, like a search
    // with no hits.
    EXPECT_EQ(-1, ff.Execute());
    ff.FolderName = QDir(root).filePath(QStringLiteral("no-such-folder"));
    EXPECT_EQ(0, ff.Execute());

    ff.FolderName = root;
    int calls = 0;
    ff.OnFind = [&](const QString&, const QString&, const TSearchRec&, bool& cancel) {
        ++calls;
        cancel = true;
    };
    // The file whose handler sets cancel is still counted, so the result is 1 and not 0.
    EXPECT_EQ(1, ff.Execute());
    EXPECT_EQ(1, calls);
    // The next search starts afresh.
    ff.OnFind = nullptr;
    // With no handler Execute still counts, and the full six shows that the earlier cancel wasn't
    // kept.
    EXPECT_EQ(6, ff.Execute());
}

TEST_F(FindFileTree, TimeFilterIsStrict)
{
    const QString file = QDir(root).filePath(QStringLiteral("office1/DB_NOBELSA2012.FDB"));
    const QDateTime when = QDateTime::fromString(QStringLiteral("2024-04-01T10:20:30"), Qt::ISODate);
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = when.toSecsSinceEpoch();
    // Zero nanoseconds put the file time exactly on the whole second in "when", which the offset 0
    // rows need to test equality.
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), ts, 0));

    TFindFile ff;
    ff.FolderName = QDir(root).filePath(QStringLiteral("office1"));
    // Without subfolders and with "*.FDB", office1 offers exactly one candidate, since the .BAK
    // file fails the mask. Each result is therefore 1 or 0, decided by the time test alone.
    ff.IsFindSub = false;
    ff.AddMask(QStringLiteral("*.FDB"));
    ff.CheckTimeKind = nb::upgrader::tmLastWrite;
    struct Case {
        nb::upgrader::TTimeFunc func;
        // Added to the file's own time to give the limit: with -1 the limit lies one second before
        // the file, so tmNewer reports it and tmOlder doesn't. At 0 neither does.
        int offsetSeconds;
        bool reported;
    };
    const Case cases[] = {
        {nb::upgrader::tmNewer, 0, false}, {nb::upgrader::tmOlder, 0, false},
        {nb::upgrader::tmNewer, -1, true}, {nb::upgrader::tmOlder, -1, false},
        {nb::upgrader::tmOlder, 1, true},  {nb::upgrader::tmNewer, 1, false},
        {nb::upgrader::tmNone, 0, true},
    };
    for (const Case& c : cases) {
        ff.CheckTimeIs = c.func;
        ff.CheckedTime = when.addSecs(c.offsetSeconds);
        EXPECT_EQ(c.reported ? 1 : 0, ff.Execute()) << "func " << c.func << " offset " << c.offsetSeconds;
    }
}

} // namespace

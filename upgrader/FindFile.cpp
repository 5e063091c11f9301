/*
 * Walks a folder, and with IsFindSub the folders below it, and hands the files that pass a name
 * test and a time test to OnFind. Execute resets the counter and the cancel flag and encodes the
 * masks, then searchFolder calls itself for subfolders, so all its levels share that state. Masks
 * are compared as bytes in the file system's encoding, base name and extension separately.
 */
#include "upgrader/FindFile.h"

#include <QCoreApplication>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace nb::upgrader {

namespace {

// Changes only the bytes a to z, so the bytes of multi-byte characters stay intact; accented
// letters therefore still compare case-sensitively.
QByteArray upperAscii(QByteArray s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Splits at the last dot: "a.tar.gz" gives "a.tar" and "gz", ".profile" gives an empty base, and a
// name without a dot an empty extension.
void splitExt(const QByteArray& s, QByteArray& base, QByteArray& ext)
{
    const int dot = s.lastIndexOf('.');
    if (dot < 0) {
        base = s;
        ext.clear();
    } else {
        base = s.left(dot);
        ext = s.mid(dot + 1);
    }
}

// R against T, where T begins with "*": compared from the last bytes backwards.
bool tailMatch(const QByteArray& r, const QByteArray& t)
{
    int i = r.size() - 1;
    int j = t.size() - 1;
    for (;;) {
        if (j < 0 || t[j] == '*')
            return true;
        if (i < 0)
            return false;
        if (t[j] != '?' && t[j] != r[i])
            return false;
        --i;
        --j;
    }
}

// Compares one half of a name with the same half of a mask, where "?" stands for exactly one byte.
// For "ABCXYZ" and "AB*YZ" the loop consumes "AB", then tailMatch checks "CXYZ" against "*YZ" from
// the end and succeeds on reaching the star.
bool partMatch(const QByteArray& n, const QByteArray& m)
{
    if (!m.isEmpty() && m[0] == '*')
        return m.size() == 1 || tailMatch(n, m);
    int i = 0;
    int j = 0;
    while (i < n.size()) {
        if (j >= m.size())
            return false;
        const char c = m[j];
        if (c == '*') {
            if (j == m.size() - 1)
                return true;
            return tailMatch(n.mid(i), m.mid(j));
        }
        if (c != '?' && c != n[i])
            return false;
        ++i;
        ++j;
    }
    // The name is used up: "AB" fits "AB" and "AB*", but not "AB?".
    return j >= m.size() || m[j] == '*';
}

// A zero timestamp becomes an invalid QDateTime, which passesTime relies on; nanoseconds are cut
// to whole milliseconds.
QDateTime fromTimespec(const struct statx_timestamp& ts)
{
    if (ts.tv_sec == 0 && ts.tv_nsec == 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000,
                                          Qt::UTC);
}

} // namespace

TFindFile::TFindFile()
    : FolderName(QStringLiteral("/")), CheckedTime(QDateTime::currentDateTime())
{
    ProcessMessages = [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    };
}

bool TFindFile::MatchesMask(const QByteArray& fileName, const QByteArray& mask)
{
    QByteArray nb, ne, mb, me;
    splitExt(upperAscii(fileName), nb, ne);
    splitExt(upperAscii(mask), mb, me);
    // Runs before the wildcard shortcut, so ".profile" is refused even by "*".
    if (nb.isEmpty() || mb.isEmpty())
        return false;
    // Without this shortcut "*" would have an empty extension part and match only names without an
    // extension.
    const QByteArray um = upperAscii(mask);
    if (um == "*" || um == "*.*")
        return true;
    return partMatch(nb, mb) && partMatch(ne, me);
}

// Returns the number of files reported, or -1 without a start folder. A folder that cannot be
// opened adds nothing to the count.
int TFindFile::Execute()
{
    if (FolderName.isEmpty())
        return -1;
    count_ = 0;
    cancel_ = false;
    maskBytes_.clear();
    for (const QString& m : fileMask_)
        maskBytes_ << QFile::encodeName(m);
    searchFolder(QFile::encodeName(FolderName));
    return count_;
}

bool TFindFile::passesTime(const TSearchRec& rec) const
{
    if (CheckTimeIs == tmNone)
        return true;
    const QDateTime& t = CheckTimeKind == tmCreate      ? rec.CreationTime
                         : CheckTimeKind == tmLastAccess ? rec.LastAccessTime
                                                         : rec.LastWriteTime;
    // A time the file system does not keep counts as zero: earlier than any reference time.
    const qint64 ms = t.isValid() ? t.toMSecsSinceEpoch() : 0;
    const qint64 ref = CheckedTime.toMSecsSinceEpoch();
    // Both comparisons are strict, so a time equal to the reference passes neither.
    return CheckTimeIs == tmOlder ? ms < ref : ms > ref;
}

void TFindFile::searchFolder(const QByteArray& folder)
{
    QByteArray p = folder;
    if (p.endsWith('/') && p.size() > 1)
        p.chop(1);
    if (p != "/")
        p += '/';

    DIR* dir = ::opendir(p.constData());
    if (!dir)
        return;
    // Closes the directory on every way out, including a cancel. Each level keeps its own open
    // while deeper ones run.
    struct Closer {
        DIR* d;
        ~Closer() { ::closedir(d); }
    } closer{dir};

    while (struct dirent* e = ::readdir(dir)) {
        if (ProcessMessages)
            ProcessMessages();
        // After a cancel in a subfolder, each level above stops here at its next entry.
        if (cancel_)
            return;
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray full = p + name;
        struct statx sx {};
        // Looks at the link itself first, so that links can be told from real folders; a link
        // whose target is gone fails the second look and is skipped.
        if (::statx(AT_FDCWD, full.constData(), AT_SYMLINK_NOFOLLOW,
                    STATX_TYPE | STATX_SIZE | STATX_MODE | STATX_ATIME | STATX_MTIME | STATX_BTIME, &sx) != 0)
            continue;
        const bool isLink = S_ISLNK(sx.stx_mode);
        if (isLink) {
            // A link to a file is reported as that file; links to folders are not followed
            // (they could lead back up the tree).
            if (::statx(AT_FDCWD, full.constData(), 0,
                        STATX_TYPE | STATX_SIZE | STATX_MODE | STATX_ATIME | STATX_MTIME | STATX_BTIME, &sx) != 0)
                continue;
            if (S_ISDIR(sx.stx_mode))
                continue;
        }
        if (S_ISDIR(sx.stx_mode)) {
            // Folders are never reported themselves, and those whose name starts with a dot are
            // not entered.
            if (IsFindSub && !name.startsWith('.'))
                searchFolder(full + '/');
            continue;
        }
        if (!maskBytes_.isEmpty()) {
            bool any = false;
            for (const QByteArray& m : maskBytes_)
                if ((any = MatchesMask(name, m)))
                    break;
            if (!any)
                continue;
        }
        TSearchRec rec;
        rec.Name = QFile::decodeName(name);
        rec.Size = static_cast<std::int64_t>(sx.stx_size);
        // Reflects the owner's write bit, not whether the current user may write.
        rec.ReadOnly = (sx.stx_mode & S_IWUSR) == 0;
        rec.LastWriteTime = fromTimespec(sx.stx_mtime);
        rec.LastAccessTime = fromTimespec(sx.stx_atime);
        // Not every file system records a creation time; the last write time then stands in.
        rec.CreationTime = (sx.stx_mask & STATX_BTIME) ? fromTimespec(sx.stx_btime) : rec.LastWriteTime;
        if (!passesTime(rec))
            continue;
        ++count_;
        if (OnFind)
            OnFind(rec.Name, QFile::decodeName(p), rec, cancel_);
    }
}

} // namespace nb::upgrader

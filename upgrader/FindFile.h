#pragma once
// TFindFile: walks a folder tree and reports every file whose name matches one of its masks
// and, optionally, whose creation, write or access time lies before or after a reference
// time. Each file found goes to OnFind, which may stop the search.
//
// Masks are matched byte by byte against the file system's own name bytes, ignoring the case
// of ASCII letters: "?" stands for one byte, "*" for any run of bytes. A mask part with several
// "*" demands the text before its first "*" at the start and the text after its last "*" at
// the end of the name part; what stands between is not examined.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace nb::upgrader {

enum TTimeFunc { tmNone, tmOlder, tmNewer };
enum TTimeKind { tmCreate, tmLastWrite, tmLastAccess };

// What the enumeration knows of one file (times in UTC; invalid when the file system
// does not keep that time).
struct TSearchRec {
    QString Name;
    std::int64_t Size = 0;
    bool ReadOnly = false;
    QDateTime CreationTime;
    QDateTime LastWriteTime;
    QDateTime LastAccessTime;
};

// FileName: the name without folder; Path: the folder, always ending with "/".
using TOnFindEvent =
    std::function<void(const QString& FileName, const QString& Path, const TSearchRec& Search, bool& Cancel)>;

class TFindFile {
public:
    TFindFile();

    QString FolderName;            // where the search starts; a trailing "/" is allowed
    bool IsFindSub = true;         // descend into subfolders
    TTimeFunc CheckTimeIs = tmNone;
    TTimeKind CheckTimeKind = tmLastWrite;
    QDateTime CheckedTime;         // reference time of the filter (local); creation time by default
    TOnFindEvent OnFind;
    // Called at every folder entry so the application stays responsive; by default the
    // pending events of the running Qt application are processed.
    std::function<void()> ProcessMessages;

    const QStringList& FileMask() const { return fileMask_; }
    void SetFileMask(const QStringList& masks) { fileMask_ = masks; }
    void AddMask(const QString& mask) { fileMask_ << mask; }
    void ClearMasks() { fileMask_.clear(); }

    // -1 when FolderName is empty; otherwise the number of files reported.
    int Execute();

    // The test of one file name against one mask.
    static bool MatchesMask(const QByteArray& fileName, const QByteArray& mask);

private:
    void searchFolder(const QByteArray& folder);
    bool passesTime(const TSearchRec& rec) const;

    QStringList fileMask_;
    QList<QByteArray> maskBytes_;
    bool cancel_ = false;
    int count_ = 0;
};

} // namespace nb::upgrader

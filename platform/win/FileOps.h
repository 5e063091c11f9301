#pragma once
// File operations of the programs: the program folder, exists, copy that refuses an existing
// target, rename, delete to the desktop trash, last-write times, folder search, and writing
// a file safely. Failures return false / an empty result and, where asked, a Japanese text
// saying what went wrong.

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <optional>

namespace nb::win {

// The folder of the running program (no trailing separator). The environment variable
// NOBELSA_PROGRAM_DIR overrides it (tests).
QString programDir();
// A file beside the program: programDir() + "/" + fileName.
QString programFilePath(const QString& fileName);

bool fileExists(const QString& path);        // a file (not a folder)
bool directoryExists(const QString& path);
// Creates one folder level (the parent must exist). True when it exists afterwards.
bool createDirectory(const QString& path, QString* error = nullptr);

// Copies a file. With failIfExists (the default) an existing target is refused and left
// untouched; otherwise it is replaced. The copy is written to a temporary file beside the
// target and moved into place only when complete; the last-write time is kept.
bool copyFile(const QString& source, const QString& target, bool failIfExists = true,
              QString* error = nullptr);

// Renames/moves a file or folder; refuses an existing target.
bool renameFile(const QString& from, const QString& to, QString* error = nullptr);

// Moves `from` over `to` in one step: an existing `to` is replaced by the rename itself, so
// that at every moment one of the two complete files carries the name. The data of `from`
// is flushed to disk first.
bool replaceFile(const QString& from, const QString& to, QString* error = nullptr);

// Deletes a file for good.
bool deleteFile(const QString& path, QString* error = nullptr);

// Moves a file or folder to the desktop trash. Only a real trash folder takes it: the
// user's own (the data home's "Trash", the data home an existing absolute folder) or the
// per-user trash at the top of the file's volume; anything else leaves the file where it
// is. When the trash cannot take it and allowDeleteFallback is true the file is deleted
// instead; otherwise false.
bool moveToTrash(const QString& path, bool allowDeleteFallback = false, QString* error = nullptr);
// The user's home trash folder (data home + "/Trash"); empty when there is no usable data
// home (XDG_DATA_HOME, else HOME/.local/share, an existing absolute folder).
QString homeTrashFolder();

// Last-write time (local time); nothing when the file does not exist.
std::optional<QDateTime> lastWriteTime(const QString& path);

// Date-time as days since 30 December 1899 with the time of day as fraction (local time), the
// form the settings keep date-times in; and back.
double toSerialDays(const QDateTime& dt);
QDateTime fromSerialDays(double value);

enum class ListKind { Files, Dirs, FilesAndDirs };
// Names (not paths) of the folder's entries matching the wildcard patterns ("*.csv";
// an empty list matches all), sorted by name; letter case is ignored in the patterns.
QStringList listFolder(const QString& dir, const QStringList& patterns = {},
                       ListKind kind = ListKind::Files);
// Full paths of the files named `fileName` (letter case ignored) in the folder and all its
// sub-folders, sorted.
QStringList findFilesRecursive(const QString& dir, const QString& fileName);

// Writes a whole file safely through a SafeFileWriter: temporary file in the same folder,
// every write, the flush to disk and the close checked, renamed over the target, the folder
// flushed. On failure false with the reason in Japanese; the target is unchanged and no
// temporary file is left.
bool writeFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr);

// The reason of a failed file operation (an errno value): the usual ones in Japanese, the
// system's text after.
QString fileErrorReason(int err);

// The temporary file of a whole-file write of `target`, beside it: "." + name + "." + eight
// hex digits + ".tmp", created new, owner-only (0600) from its first byte whatever the umask,
// and locked (flock) for as long as the descriptor stays open, so that it can be told from
// the temporary of a write that was killed. Before it is made, the stale temporaries of
// earlier writes of the same target are removed (removeStaleTemporaries). Gives the
// descriptor to write through (close-on-exec) and the name in *tempPath, or -1 with errno set.
// *lockFd receives a second descriptor of the file that holds its lock: the writer closes it
// once the file has been renamed into place or removed (not before, or another write could
// take it for stale).
int createWriteTemporary(const QString& target, QString* tempPath, int* lockFd);
// Removes the temporaries that earlier writes of `target` left behind when they were killed
// before their end: regular files of this user named as createWriteTemporary names them whose
// lock nobody holds. A write still running keeps its lock and its file. Gives the number
// removed.
int removeStaleTemporaries(const QString& target);

// A file written whole or not at all. The bytes go to a new temporary file beside the target
// (createWriteTemporary: owner-only from the first byte, stale ones of the same target
// removed), straight through its descriptor; the first write that fails is remembered, so
// that writers which ignore what their writes return (the PDF writer) are still caught.
// commit() flushes the file to disk, closes it, renames it over the target in one step and
// flushes the folder; any failure leaves the target as it was and removes the temporary file,
// as does destroying an uncommitted writer. The files hold recipients' data: a new file is
// owner-only (0600), an existing target keeps its owner's permissions only (its group and
// other bits are dropped); a symbolic link is followed to the file it names.
class SafeFileWriter : public QIODevice {
public:
    explicit SafeFileWriter(QString path);
    ~SafeFileWriter() override;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file and opens the device for writing; false with failure().
    bool begin();
    // True once a step failed; failure() says why (Japanese, without the path).
    bool failed() const { return !failure_.isEmpty(); }
    QString failure() const { return failure_; }
    // Puts the written file in place; false with failure() (and nothing in place) otherwise.
    bool commit();
    // Drops what was written: the temporary file is removed, the target untouched.
    void discard();
    const QString& targetPath() const { return target_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool closeDescriptor();
    void releaseLock();
    void fail(int err);

    QString target_;
    QString temp_;
    int fd_ = -1;
    int lockFd_ = -1;  // holds the temporary's lock until it is renamed or removed
    QString failure_;
};

// Path helpers in the manner of the platform's: the folder part including its trailing
// separator ("/" or "\"), the name part, a trailing separator added when missing, and the
// extension replaced (newExt with its dot, e.g. ".FBK").
QString ExtractFilePath(const QString& path);
QString ExtractFileName(const QString& path);
QString IncludeTrailingPathDelimiter(const QString& path);
QString ChangeFileExt(const QString& path, const QString& newExt);

// The folder of a data entry's database name ("DatabaseName<n>" of nobelsa.ini): the part
// through the last "\", "/" or ":", ending in a separator. A local relative folder (as the
// default entry "Data/Office01/DB_NOBELSA2012.FDB") is taken relative to `programFolder`, and
// backslashes of a local path become "/". A server path ("host/port:path") or one with a
// drive letter is kept as it is.
QString DataFolderOf(const QString& databaseName, const QString& programFolder);

} // namespace nb::win

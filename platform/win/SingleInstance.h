#pragma once
// Single-instance guard standing in for a named mutex ("hMutex nobelsa 2007 system").
//
// Holding the mutex means holding an exclusive flock on a lock file in the user's runtime
// folder (XDG_RUNTIME_DIR, else a per-user folder under the temporary folder that must be a
// real folder of this user, owner-only). The lock goes
// with the process, also when it crashes; it is not inherited by programs the process starts.

#include <QString>

namespace nb::win {

class NamedMutex {
public:
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates (takes) the mutex. False when another holder has it (in this or another process),
    // or the lock file cannot be made; errorText() then says which (Japanese).
    bool tryCreate();
    // After a failed tryCreate(): true when another holder has the mutex, false when the lock
    // could not be made at all (its folder a link or another user's, say).
    bool heldElsewhere() const { return heldElsewhere_; }
    // Gives the mutex up (also done by the destructor and by the end of the process).
    void release();
    bool held() const { return fd_ >= 0; }
    const QString& errorText() const { return error_; }

    // True when some holder has the mutex now (the check takes and drops it when free); false
    // also when the lock cannot be made at all.
    static bool exists(const QString& name);
    // Path of the lock file that stands for the name; empty when its folder cannot be used.
    static QString lockFilePath(const QString& name);

private:
    QString name_;
    int fd_ = -1;
    bool heldElsewhere_ = false;
    QString error_;
};

// The main program's mutex name.
inline constexpr const char* kMainProgramMutex = "hMutex nobelsa 2007 system";

} // namespace nb::win

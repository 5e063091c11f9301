// Backup and restore over the Firebird services API (isc_service_attach / start / query).

#include "Quillock.h"

#include <ibase.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <future>
#include <map>
#include <cstdint>
#include <memory>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef QUILLOCK_WITH_NB_DB
#include "platform/db/Database.h"
#endif

QuillockError::QuillockError(const std::string& message) : std::runtime_error(message) {}
QuillockError::QuillockError(const std::string& message, const std::string& sqlState)
    : std::runtime_error(message), sqlState_(sqlState) {}
QuillockError::~QuillockError() = default;

namespace {

constexpr const char* kDefaultUser = "SYSDBA";
constexpr const char* kDefaultPassword = "plumtower";
constexpr auto kPollInterval = std::chrono::milliseconds(50);

std::mutex g_credMutex;
std::string g_user = kDefaultUser;
std::string g_password = kDefaultPassword;

thread_local std::string t_lastError;
// The database each hold attached to, for a drop through the hold to check that it is gone.
std::mutex g_heldMutex;
std::map<isc_db_handle, std::string> g_heldPaths;
// What the calling thread's last restore export saw of its job (QUILLOCK_RESTORE_* flags).
thread_local int t_lastRestore = 0;

// Seconds the calls that look at a database's state wait for the server (0: no limit).
std::atomic<int> g_waitLimit{0};

// Calls given up by withinLimit whose thread still waits for the server.
std::atomic<int> g_givenUp{0};

// Seconds a backup or restore job on a server may go without progress (0: no limit).
std::atomic<int> g_jobLimit{0};

// When the job run by this thread last made progress (an output line, backup data, or the
// service asking for the next part of the backup); null on a thread that runs no limited job.
thread_local std::atomic<std::int64_t>* t_progress = nullptr;

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void noteProgress()
{
    if (t_progress)
        *t_progress = nowMs();
}

// Runs `f` and gives up waiting for it after the wait limit: the call then fails with the
// text that the server did not answer, and its thread is left to end on its own (the
// attachments it makes carry the same limit as their connect timeout); until it has ended
// it counts in g_givenUp.
template <class F>
auto withinLimit(F f) -> decltype(f())
{
    const int limit = g_waitLimit.load();
    if (limit <= 0)
        return f();
    using R = decltype(f());
    enum : int { Running, Ended, GivenUp };
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
    auto state = std::make_shared<std::atomic<int>>(Running);
    std::future<R> done = task->get_future();
    std::thread([task, state] {
        (*task)();
        if (state->exchange(Ended) == GivenUp)
            --g_givenUp;
    }).detach();
    if (done.wait_for(std::chrono::seconds(limit)) != std::future_status::ready) {
        ++g_givenUp;
        int running = Running;
        if (!state->compare_exchange_strong(running, GivenUp))
            --g_givenUp;  // it ended just now
        throw QuillockError("the database server did not answer within " + std::to_string(limit) + " seconds");
    }
    return done.get();
}

void ensureLockFolder()
{
#ifdef QUILLOCK_WITH_NB_DB
    nb::db::ensureLockFolder();
#else
    // Without the database layer the engine's own lock folder applies (FIREBIRD_LOCK when
    // the caller set it).
#endif
}

std::string statusText(const ISC_STATUS* status)
{
    std::string text;
    const ISC_STATUS* p = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.empty())
            text += '\n';
        text += buf;
    }
    if (text.empty())
        text = "unknown error of the database server's service manager";
    return text;
}

// The SQLSTATE of a failed call's status ("" when it gives none).
std::string sqlStateOf(const ISC_STATUS* status)
{
    char state[6] = {};
    fb_sqlstate(state, status);
    return std::string(state, ::strnlen(state, 5));
}

// Whether a failed call's status holds the engine's code for a database that is shut down
// (or for an attachment ended by a shutdown).
bool holdsShutdown(const ISC_STATUS* status)
{
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        if (p[0] == isc_arg_gds && (p[1] == isc_shutdown || p[1] == isc_att_shutdown))
            return true;
        // Every item is a kind and a value, but for the interpreted string with its length.
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The failure of a call the server refused: `text` and what the status says.
QuillockError statusError(const std::string& text, const ISC_STATUS* status)
{
    QuillockError e(text, sqlStateOf(status));
    e.setDatabaseShutDown(holdsShutdown(status));
    return e;
}

// Where the job runs: the service manager's name and the paths as that manager sees them.
struct Target {
    std::string serviceName;
    std::string database;
    std::string backup;
    // A backup file on the caller's machine for a job on a server: the service streams the
    // backup to this program ("stdout") or reads it from it ("stdin").
    std::string localBackup;
};

bool isLocalPath(const std::string& p)
{
    if (p.empty() || p[0] == '/' || p[0] == '.' || p[0] == '\\')
        return true;
    // "C:\..." or "C:/..." (a drive letter): a local path as well.
    if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))
        && (p.size() == 2 || p[2] == '\\' || p[2] == '/'))
        return true;
    return p.find(':') == std::string::npos;
}

Target resolve(const std::string& database, const std::string& backup)
{
    Target t;
    if (isLocalPath(database)) {
        t.serviceName = "service_mgr";
        t.database = database;
        t.backup = backup;
        return t;
    }
    const auto colon = database.find(':');
    const std::string server = database.substr(0, colon);
    t.serviceName = server + ":service_mgr";
    t.database = database.substr(colon + 1);
    const std::string prefix = server + ":";
    if (backup.compare(0, prefix.size(), prefix) == 0) {
        t.backup = backup.substr(prefix.size());
    } else {
        t.localBackup = backup;
        t.backup = "stdout";  // "stdin" for a restore, set where the request is made
    }
    return t;
}

void putString(std::vector<char>& spb, char tag, const std::string& s)
{
    if (s.size() > 0xFFFF)
        throw QuillockError("path too long: " + s.substr(0, 80) + "...");
    spb.push_back(tag);
    spb.push_back(static_cast<char>(s.size() & 0xFF));
    spb.push_back(static_cast<char>((s.size() >> 8) & 0xFF));
    spb.insert(spb.end(), s.begin(), s.end());
}

void putInt(std::vector<char>& spb, char tag, std::uint32_t v)
{
    spb.push_back(tag);
    for (int i = 0; i < 4; ++i)
        spb.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putShortString(std::vector<char>& spb, char tag, const std::string& s)
{
    if (s.size() > 255)
        throw QuillockError("user name or password longer than 255 bytes");
    spb.push_back(tag);
    spb.push_back(static_cast<char>(s.size()));
    spb.insert(spb.end(), s.begin(), s.end());
}

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw QuillockError(std::string("cannot write the backup file: ") + std::strerror(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t readSome(int fd, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw QuillockError(std::string("cannot read the backup file: ") + std::strerror(errno));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Walks the items of one reply of the service manager: a tag byte, then the tag's value.
class ReplyItems {
public:
    ReplyItems(const char* data, std::size_t size) : p_(data), end_(data + size) {}

    // The next item's tag; false at the end of the reply.
    bool next(char& item)
    {
        if (p_ >= end_ || *p_ == isc_info_end)
            return false;
        item = *p_++;
        return true;
    }

    enum class Block { Ok, Cut, Bad };
    // A value of a two-byte length and that many bytes. Cut: the reply ends inside the
    // length; Bad: the length runs past the reply.
    Block block(const char*& data, std::size_t& size)
    {
        if (end_ - p_ < 2)
            return Block::Cut;
        const int len = isc_vax_integer(p_, 2);
        p_ += 2;
        if (len < 0 || len > end_ - p_)
            return Block::Bad;
        data = p_;
        size = static_cast<std::size_t>(len);
        p_ += len;
        return Block::Ok;
    }

    // A four-byte integer; false when the reply ends inside it.
    bool integer(std::uint32_t& value)
    {
        if (end_ - p_ < 4)
            return false;
        value = static_cast<std::uint32_t>(isc_vax_integer(p_, 4));
        p_ += 4;
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

// Adds one output line of the service to `output`; true when it had any text.
bool appendLine(std::string& output, const char* data, std::size_t size)
{
    if (size == 0)
        return false;
    output.append(data, size);
    output += '\n';
    return true;
}

class Service {
public:
    explicit Service(const std::string& name)
    {
        std::string user, password;
        {
            std::lock_guard<std::mutex> lock(g_credMutex);
            user = g_user;
            password = g_password;
        }
        std::vector<char> spb{static_cast<char>(isc_spb_version), static_cast<char>(isc_spb_current_version)};
        putShortString(spb, isc_spb_user_name, user);
        putShortString(spb, isc_spb_password, password);
        ISC_STATUS_ARRAY status{};
        if (isc_service_attach(status, 0, name.c_str(), &handle_, static_cast<unsigned short>(spb.size()),
                               spb.data()))
            throw QuillockError("cannot attach to the service manager " + name + ":\n" + statusText(status),
                                sqlStateOf(status));
    }
    ~Service() { detach(); }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void detach()
    {
        if (handle_) {
            ISC_STATUS_ARRAY status{};
            isc_service_detach(status, &handle_);
            handle_ = 0;
        }
    }

    void start(const std::vector<char>& request)
    {
        ISC_STATUS_ARRAY status{};
        if (isc_service_start(status, &handle_, nullptr, static_cast<unsigned short>(request.size()),
                              request.data()))
            throw statusError(statusText(status), status);
    }

    // Waits until the service has finished, asking every 50 ms. Collects the service's
    // output lines; an error status of any reply ends the wait with that error.
    void wait()
    {
        std::string& output = output_;
        output.clear();
        for (;;) {
            const char send[] = {isc_info_svc_timeout, 0, 0, 0, 0};  // do not block for output
            // The state first, then the output: once the service is seen stopped, the line
            // asked for after it holds whatever it still wrote.
            const char items[] = {isc_info_svc_running, isc_info_svc_line};
            char reply[8192];
            std::memset(reply, 0, sizeof reply);
            ISC_STATUS_ARRAY status{};
            if (isc_service_query(status, &handle_, nullptr, sizeof send, send, sizeof items, items,
                                  sizeof reply, reply))
                failed(status);
            bool gotLine = false;
            bool sawLineItem = false;
            bool notReady = false;
            bool running = true;
            bool runningKnown = false;
            ReplyItems replyItems(reply, sizeof reply);
            char item = 0;
            while (replyItems.next(item)) {
                if (item == isc_info_svc_line) {
                    const char* line = nullptr;
                    std::size_t len = 0;
                    if (replyItems.block(line, len) != ReplyItems::Block::Ok)
                        break;
                    sawLineItem = true;
                    gotLine = appendLine(output, line, len) || gotLine;
                    if (len > 0)
                        noteProgress();
                } else if (item == isc_info_svc_running) {
                    std::uint32_t value = 0;
                    if (!replyItems.integer(value))
                        break;
                    running = value != 0;
                    runningKnown = true;
                } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready
                           || item == isc_info_truncated) {
                    notReady = true;
                } else {
                    break;
                }
            }
            if (!runningKnown && !sawLineItem)
                throw QuillockError(withOutput("unexpected reply of the service manager", output));
            // Finished: the server says the service no longer runs (or, where it cannot say,
            // the output has ended) and no output is left to read.
            const bool finished = runningKnown ? !running : (sawLineItem && !notReady);
            if (finished && !gotLine) {
                ended_ = runningKnown;
                break;
            }
            if (!gotLine)
                std::this_thread::sleep_for(kPollInterval);
        }
    }

    // Whether the server said that the job no longer runs (it finished, or ended with the
    // error it reported); false when that was not seen (the connection to the service
    // manager was lost, for one).
    bool ended() const { return ended_; }

    // Receives the backup the service writes to its standard output and writes it to `fd`,
    // until the service has finished. An error status of any reply ends it with that error.
    void streamOut(int fd)
    {
        std::vector<char> reply(32768);
        for (;;) {
            // A one-second wait for data: the tag, a two-byte length and the four-byte value.
            const char send[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0, isc_info_end};
            const char items[] = {isc_info_svc_to_eof};
            std::fill(reply.begin(), reply.end(), 0);
            ISC_STATUS_ARRAY status{};
            if (isc_service_query(status, &handle_, nullptr, sizeof send, send, sizeof items, items,
                                  static_cast<unsigned short>(reply.size()), reply.data()))
                throw statusError(statusText(status), status);
            std::size_t got = 0;
            bool more = false;
            ReplyItems replyItems(reply.data(), reply.size());
            char item = 0;
            while (replyItems.next(item)) {
                if (item == isc_info_svc_to_eof) {
                    const char* data = nullptr;
                    std::size_t len = 0;
                    const auto block = replyItems.block(data, len);
                    if (block == ReplyItems::Block::Cut)
                        break;
                    if (block == ReplyItems::Block::Bad)
                        throw QuillockError("unexpected reply of the service manager");
                    writeAll(fd, data, len);
                    got += len;
                    if (len > 0)
                        noteProgress();
                } else if (item == isc_info_truncated || item == isc_info_svc_timeout
                           || item == isc_info_data_not_ready) {
                    more = true;
                } else {
                    throw QuillockError("unexpected reply of the service manager");
                }
            }
            if (got == 0 && !more)
                break;
        }
    }

    // Feeds the bytes of `fd` to the service's standard input as it asks for them, and
    // collects its output lines, until the service has finished.
    void streamIn(int fd)
    {
        std::string& output = output_;
        output.clear();
        std::size_t want = 0;
        std::vector<char> chunk;
        std::vector<char> reply(16384);
        for (;;) {
            std::vector<char> send{static_cast<char>(isc_info_svc_timeout), 4, 0, 1, 0, 0, 0};
            if (want > 0) {
                // The block's length is 16 bits: at most what fits beside the timeout.
                const std::size_t n = std::min<std::size_t>(want, 65000);
                chunk.resize(n);
                const std::size_t read = readSome(fd, chunk.data(), n);
                send.push_back(static_cast<char>(isc_info_svc_line));
                send.push_back(static_cast<char>(read & 0xFF));
                send.push_back(static_cast<char>((read >> 8) & 0xFF));
                send.insert(send.end(), chunk.data(), chunk.data() + read);
            }
            send.push_back(static_cast<char>(isc_info_end));
            // The state first, then the output: an empty answer only says that nothing came
            // within the timeout (a server under load can take longer than that between two
            // lines); the service has finished only once the server says it no longer runs.
            const char items[] = {isc_info_svc_running, isc_info_svc_line, isc_info_svc_stdin};
            std::fill(reply.begin(), reply.end(), 0);
            ISC_STATUS_ARRAY status{};
            if (isc_service_query(status, &handle_, nullptr, static_cast<unsigned short>(send.size()), send.data(),
                                  sizeof items, items, static_cast<unsigned short>(reply.size()), reply.data()))
                failed(status);
            want = 0;
            bool gotLine = false;
            bool notReady = false;
            bool running = true;
            bool runningKnown = false;
            ReplyItems replyItems(reply.data(), reply.size());
            char item = 0;
            while (replyItems.next(item)) {
                if (item == isc_info_svc_running) {
                    std::uint32_t value = 0;
                    if (!replyItems.integer(value))
                        break;
                    running = value != 0;
                    runningKnown = true;
                } else if (item == isc_info_svc_line) {
                    const char* line = nullptr;
                    std::size_t len = 0;
                    if (replyItems.block(line, len) != ReplyItems::Block::Ok)
                        break;
                    gotLine = appendLine(output, line, len) || gotLine;
                    if (len > 0)
                        noteProgress();
                } else if (item == isc_info_svc_stdin) {
                    std::uint32_t asked = 0;
                    if (!replyItems.integer(asked))
                        break;
                    want = static_cast<std::size_t>(asked);
                    if (want > 0)
                        noteProgress();
                } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready
                           || item == isc_info_truncated) {
                    notReady = true;
                } else {
                    break;
                }
            }
            if (want == 0 && !gotLine && (runningKnown ? !running : !notReady)) {
                ended_ = runningKnown;
                break;
            }
            if (want == 0 && !gotLine)
                std::this_thread::sleep_for(kPollInterval);
        }
    }

    const std::string& output() const { return output_; }


    static std::string withOutput(const std::string& err, const std::string& output)
    {
        if (output.empty() || output.find(err) != std::string::npos)
            return err;
        return err + "\n" + output;
    }

    // Ends a wait whose query failed. A status of the server's own (the job's error, gbak's
    // report that it exits on it) is the job's end; a connection to the service manager lost
    // on the way says nothing of the job, which may still run on the server.
    [[noreturn]] void failed(const ISC_STATUS* status)
    {
        if (!connectionLost(status[1]))
            ended_ = true;
        throw statusError(withOutput(statusText(status), output_), status);
    }

    static bool connectionLost(ISC_STATUS code)
    {
        switch (code) {
        case isc_network_error:
        case isc_net_connect_err:
        case isc_net_connect_listen_err:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_bad_svc_handle:
            return true;
        default:
            return false;
        }
    }

private:
    isc_svc_handle handle_ = 0;
    std::string output_;
    bool ended_ = false;
};

std::string argText(const char* p, const char* what)
{
    if (!p || !*p)
        throw QuillockError(std::string("no ") + what + " given");
    return std::string(p);
}

enum class Job { Backup, Restore, ForceRestore };

// The last line of a restore's verbose output that the service writes only when the whole
// backup file was read and the database finished; a restore whose output lacks it did not
// complete, whatever the service's status says (an engine that runs out of backup data
// asks for the next volume, reads an empty answer and just stops).
constexpr const char* kRestoreEndLine = "finishing, closing, and going home";
// The line of the verbose output once the restore has created the database.
constexpr const char* kRestoreCreatedLine = "created database";

// While a restore runs, the process's standard input reads /dev/null: when the backup file
// ends early, the embedded engine prompts for the next volume on the terminal and reads the
// answer from standard input; it must get end-of-file at once instead of waiting there.
class QuietStdin {
public:
    QuietStdin()
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (count()++ > 0)
            return;
        saved() = ::dup(STDIN_FILENO);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
    }
    ~QuietStdin()
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (--count() > 0)
            return;
        if (saved() >= 0) {
            ::dup2(saved(), STDIN_FILENO);
            ::close(saved());
        } else {
            ::close(STDIN_FILENO);
        }
        saved() = -1;
    }
    QuietStdin(const QuietStdin&) = delete;
    QuietStdin& operator=(const QuietStdin&) = delete;

private:
    static std::mutex& mutex() { static std::mutex m; return m; }
    static int& count() { static int c = 0; return c; }
    static int& saved() { static int fd = -1; return fd; }
};

bool localFileExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// An empty folder that only its owner enters, made anew under `path` (whatever a killed
// run left there goes first) and removed with what is left in it at the end of its scope.
class PrivateFolder {
public:
    explicit PrivateFolder(std::string path) : path_(std::move(path))
    {
        clear();
        struct stat st;
        if (::mkdir(path_.c_str(), 0700) != 0 || ::lstat(path_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)
            || ::chmod(path_.c_str(), 0700) != 0)
            throw QuillockError("cannot make the folder " + path_ + ": " + std::strerror(errno));
    }
    ~PrivateFolder() { clear(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    // Removes the folder and the files in it (a file or a link under its name as well).
    void clear() const
    {
        struct stat st;
        if (::lstat(path_.c_str(), &st) != 0)
            return;
        if (!S_ISDIR(st.st_mode)) {
            ::unlink(path_.c_str());
            return;
        }
        if (DIR* d = ::opendir(path_.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    ::unlink((path_ + "/" + n).c_str());
            }
            ::closedir(d);
        }
        ::rmdir(path_.c_str());
    }
    std::string path_;
};

// The last lines of the service's output, for a message that says how far it came.
std::string lastLines(const std::string& output, int lines)
{
    std::size_t pos = output.size();
    while (pos > 0 && output[pos - 1] == '\n')
        --pos;
    const std::size_t end = pos;
    for (int n = 0; pos > 0 && n < lines; ) {
        --pos;
        if (output[pos] == '\n' && ++n == lines) {
            ++pos;
            break;
        }
    }
    return output.substr(pos, end - pos);
}

// Opens the restored database once: a file the engine cannot attach to is no restore.
void checkOpens(const std::string& database)
{
    std::string user, password;
    {
        std::lock_guard<std::mutex> lock(g_credMutex);
        user = g_user;
        password = g_password;
    }
    std::vector<char> dpb{static_cast<char>(isc_dpb_version1)};
    putShortString(dpb, isc_dpb_user_name, user);
    putShortString(dpb, isc_dpb_password, password);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data()))
        throw statusError("the restored database cannot be opened:\n" + statusText(status), status);
    ISC_STATUS_ARRAY ignored{};
    isc_detach_database(ignored, &db);
}

// A file descriptor closed at the end of its scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Flushes the file to disk and closes it; throws when either fails.
    void syncAndClose(const std::string& path)
    {
        const int fd = fd_;
        fd_ = -1;
        if (::fsync(fd) != 0 || ::close(fd) != 0)
            throw QuillockError("cannot write the backup file " + path + ": " + std::strerror(errno));
    }
private:
    int fd_;
};

std::vector<char> loginBlock()
{
    std::string user, password;
    {
        std::lock_guard<std::mutex> lock(g_credMutex);
        user = g_user;
        password = g_password;
    }
    std::vector<char> dpb{static_cast<char>(isc_dpb_version1)};
    putShortString(dpb, isc_dpb_user_name, user);
    putShortString(dpb, isc_dpb_password, password);
    const int limit = g_waitLimit.load();
    if (limit > 0) {
        dpb.push_back(static_cast<char>(isc_dpb_connect_timeout));
        dpb.push_back(4);
        for (int i = 0; i < 4; ++i)
            dpb.push_back(static_cast<char>((static_cast<std::uint32_t>(limit) >> (8 * i)) & 0xFF));
    }
    return dpb;
}

// True when the database opens (it exists and is a database).
bool opens(const std::string& database)
{
    const std::vector<char> dpb = loginBlock();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data()))
        return false;
    ISC_STATUS_ARRAY ignored{};
    isc_detach_database(ignored, &db);
    return true;
}

// Drops the database when it opens: 1 dropped, 0 there was none that opens; throws when the
// drop itself failed (another attachment, for one). With `waitMs`, a database that exists
// but does not open yet (the server's restore of it still ending) is tried again until it
// opens or the time is up.
// Makes `database` and attaches to it in single-user shutdown: from its first moment this
// attachment is its only one. `overwrite` makes it anew over a file that is there.
isc_db_handle createHeld(const std::string& database, bool overwrite)
{
    std::vector<char> dpb = loginBlock();
    dpb.push_back(static_cast<char>(isc_dpb_shutdown));
    dpb.push_back(1);
    dpb.push_back(static_cast<char>(isc_dpb_shut_attachment | isc_dpb_shut_single));
    dpb.push_back(static_cast<char>(isc_dpb_shutdown_delay));
    dpb.push_back(2);
    dpb.push_back(0);
    dpb.push_back(0);
    if (overwrite) {
        dpb.push_back(static_cast<char>(isc_dpb_overwrite));
        dpb.push_back(1);
        dpb.push_back(1);
    }
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_create_database(status, 0, database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data(), 0))
        throw QuillockError(statusText(status));
    return db;
}

bool headerReport(const std::string& database, std::string& out);

// The header report's refusal of a file whose on-disk structure version is 0: the mark a
// drop puts on the header before it removes the files.
bool markedDropped(const std::string& text)
{
    const std::string mark = "Wrong ODS version, expected ";
    const std::size_t at = text.find(mark);
    if (at == std::string::npos)
        return false;
    const std::string found = "encountered 0";
    const std::size_t end = text.find(found, at + mark.size());
    if (end == std::string::npos)
        return false;
    const std::size_t after = end + found.size();
    return after == text.size() || !std::isdigit(static_cast<unsigned char>(text[after]));
}

// The server reports a drop done and yet keeps the file, its header marked as dropped,
// when another PC's look at the database (an attempt to attach, a header read) had it open
// at that moment: the server removes the files only when the drop ends the database's last
// use. What such a drop left is made anew, held, and dropped again until the file is gone,
// for 5 s and at least 60 tries (a loaded server PC takes a second or more to make the file
// anew, and among PCs that look again and again most tries may meet another look); a file still left then is no database
// anyone opens, and whoever makes the file next makes it over it. A file in any other state
// is left as it is.
void removeWhatTheDropLeft(const std::string& database)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    for (int tries = 0;; ++tries) {
        try {
            std::string out;
            headerReport(database, out);
            return;  // gone, or a database that another PC has made since
        } catch (const QuillockError& e) {
            if (!markedDropped(e.what()))
                return;  // not what a drop left (or no answer): not this drop's to remove
        }
        if (tries >= 60 && std::chrono::steady_clock::now() >= until)
            return;
        try {
            isc_db_handle db = createHeld(database, true);
            ISC_STATUS_ARRAY status{};
            if (isc_drop_database(status, &db)) {
                ISC_STATUS_ARRAY ignored{};
                isc_detach_database(ignored, &db);
            }
        } catch (const QuillockError&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int drop(const std::string& database, int waitMs = 0)
{
    const std::vector<char> dpb = loginBlock();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    while (isc_attach_database(status, 0, database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data())) {
        // No such file, or no server to ask: nothing to wait for.
        if (status[1] == isc_io_error || status[1] == isc_network_error || status[1] == isc_login ||
            std::chrono::steady_clock::now() >= until)
            return 0;
        db = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (isc_drop_database(status, &db)) {
        const std::string text = statusText(status);
        ISC_STATUS_ARRAY ignored{};
        isc_detach_database(ignored, &db);
        throw QuillockError("cannot remove the database " + database + ":\n" + text);
    }
    removeWhatTheDropLeft(database);
    return 1;
}

// The service manager and the path as it sees them, for a job on a database alone.
Target databaseTarget(const std::string& database)
{
    return resolve(database, std::string("-"));
}

// Sets a property of a database through the service manager (gfix's work) and waits until
// the service has finished; throws with the server's text when it refuses.
void setProperty(const std::string& database, const std::vector<char>& items)
{
    const Target t = databaseTarget(database);
    std::vector<char> request;
    request.push_back(isc_action_svc_properties);
    putString(request, isc_spb_dbname, t.database);
    request.insert(request.end(), items.begin(), items.end());
    Service svc(t.serviceName);
    svc.start(request);
    svc.wait();
    svc.detach();
    if (!svc.output().empty())
        throw QuillockError(svc.output());
}

void putByte(std::vector<char>& spb, char tag, char value)
{
    spb.push_back(tag);
    spb.push_back(value);
}

// The shutdown mode and read-only flag of an attached database, from its monitoring table.
bool readState(isc_db_handle& db, short& shutdownMode, short& readOnly)
{
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr))
        return false;
    XSQLDA* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(2)));
    out->version = SQLDA_VERSION1;
    out->sqln = 2;
    out->sqld = 2;
    short nulls[2] = {0, 0};
    short* values[2] = {&shutdownMode, &readOnly};
    for (int i = 0; i < 2; ++i) {
        out->sqlvar[i].sqltype = SQL_SHORT + 1;
        out->sqlvar[i].sqllen = sizeof(short);
        out->sqlvar[i].sqldata = reinterpret_cast<char*>(values[i]);
        out->sqlvar[i].sqlind = &nulls[i];
    }
    const char* sql = "SELECT MON$SHUTDOWN_MODE, MON$READ_ONLY FROM MON$DATABASE";
    const bool ok = isc_dsql_exec_immed2(status, &db, &tr, 0, sql, 1, nullptr, out) == 0;
    std::free(out);
    ISC_STATUS_ARRAY ignored{};
    isc_commit_transaction(ignored, &tr);
    return ok;
}

// The header page report of `database` from the service manager (gstat's work, without an
// attachment); false when there is no such file.
bool headerReport(const std::string& database, std::string& out)
{
    const Target t = databaseTarget(database);
    std::vector<char> request;
    request.push_back(isc_action_svc_db_stats);
    putString(request, isc_spb_dbname, t.database);
    putInt(request, isc_spb_options, isc_spb_sts_hdr_pages);
    const auto missing = [](const std::string& text) {
        return text.find("Can't open database file") != std::string::npos
            || text.find("No such file") != std::string::npos;
    };
    Service svc(t.serviceName);
    try {
        svc.start(request);
        svc.wait();
    } catch (const QuillockError& e) {
        if (missing(e.what()))
            return false;
        throw;
    }
    svc.detach();
    out = svc.output();
    if (missing(out))
        return false;
    if (out.find("header page") == std::string::npos && out.find("Attributes") == std::string::npos)
        throw QuillockError("unexpected header report of the service manager:\n" + lastLines(out, 3));
    return true;
}

// The value of the header report's line that begins with `name`, or "" when it has none.
std::string headerValue(const std::string& out, const char* name)
{
    const std::size_t at = out.find(name);
    if (at == std::string::npos)
        return std::string();
    const std::size_t end = out.find('\n', at);
    std::string value = out.substr(at + std::strlen(name),
                                   end == std::string::npos ? std::string::npos : end - at - std::strlen(name));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!value.empty() && blank(value.front()))
        value.erase(value.begin());
    while (!value.empty() && blank(value.back()))
        value.pop_back();
    return value;
}

int headerState(const std::string& database)
{
    std::string out;
    if (!headerReport(database, out))
        return QUILLOCK_DB_MISSING;
    int state = QUILLOCK_DB_EXISTS;
    const std::string line = headerValue(out, "Attributes");
    if (line.find("read only") != std::string::npos)
        state |= QUILLOCK_DB_READONLY;
    if (line.find("maintenance") != std::string::npos || line.find("shutdown") != std::string::npos)
        state |= QUILLOCK_DB_SHUT;
    return state;
}

// The SQLSTATE of the server's refusal of a login.
constexpr const char* kLoginRefused = "28000";

int checkLogin(const std::string& database)
{
    if (isLocalPath(database))
        return 1;
    try {
        Service svc(databaseTarget(database).serviceName);
    } catch (const QuillockError& e) {
        if (e.sqlState() == kLoginRefused)
            return 0;
        throw;
    }
    return 1;
}

int probe(const std::string& database)
{
    const std::vector<char> dpb = loginBlock();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data())) {
        if (status[1] == isc_shutdown)
            return QUILLOCK_DB_SHUT;
        if (status[1] == isc_io_error)
            return QUILLOCK_DB_MISSING;
        throw QuillockError(statusText(status));
    }
    short mode = 0, readOnly = 0;
    const bool known = readState(db, mode, readOnly);
    ISC_STATUS_ARRAY ignored{};
    isc_detach_database(ignored, &db);
    if (!known)
        throw QuillockError("cannot read the state of the database " + database);
    return QUILLOCK_DB_OPENS | (mode != 0 ? QUILLOCK_DB_SHUT : 0) | (readOnly != 0 ? QUILLOCK_DB_READONLY : 0);
}

void runServiceNow(const Target& t, Job job, const std::string& restoreInto)
{
    const bool streamed = !t.localBackup.empty();
    std::unique_ptr<Fd> local;
    if (streamed) {
        // The backup file lies on this machine: the service hands the bytes over the
        // connection. A backup is written into the file the caller made (owner-only) or
        // into a new owner-only one.
        const int fd = job == Job::Backup
            ? ::open(t.localBackup.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
            : ::open(t.localBackup.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw QuillockError("cannot open the backup file " + t.localBackup + ": " + std::strerror(errno));
        local = std::make_unique<Fd>(fd);
    }
    std::vector<char> request;
    if (job == Job::Backup) {
        request.push_back(isc_action_svc_backup);
        putString(request, isc_spb_dbname, t.database);
        putString(request, isc_spb_bkp_file, streamed ? std::string("stdout") : t.backup);
    } else {
        request.push_back(isc_action_svc_restore);
        putString(request, isc_spb_bkp_file, streamed ? std::string("stdin") : t.backup);
        putString(request, isc_spb_dbname, restoreInto);
        request.push_back(isc_spb_verbose);
        std::uint32_t options = isc_spb_res_create;
        if (job == Job::ForceRestore)
            options |= isc_spb_res_replace;
        putInt(request, isc_spb_options, options);
    }

    std::unique_ptr<QuietStdin> quiet;
    if (job != Job::Backup && !streamed)
        quiet = std::make_unique<QuietStdin>();
    Service svc(t.serviceName);
    // What the caller may know of a restore's job: whether the server said it ended, and how
    // far its report came (also when it failed).
    const auto report = [&svc, job] {
        if (job == Job::Backup)
            return;
        t_lastRestore = (svc.ended() ? QUILLOCK_RESTORE_ENDED : 0)
            | (svc.output().find(kRestoreCreatedLine) != std::string::npos ? QUILLOCK_RESTORE_CREATED : 0)
            | (svc.output().find(kRestoreEndLine) != std::string::npos ? QUILLOCK_RESTORE_FINISHED : 0);
    };
    try {
        svc.start(request);
        if (streamed && job == Job::Backup)
            svc.streamOut(local->get());
        else if (streamed)
            svc.streamIn(local->get());
        else
            svc.wait();
    } catch (...) {
        report();
        throw;
    }
    report();
    svc.detach();
    if (job == Job::Backup) {
        if (streamed) {
            local->syncAndClose(t.localBackup);
            struct stat st;
            if (::stat(t.localBackup.c_str(), &st) != 0 || st.st_size == 0)
                throw QuillockError("the server sent no backup data");
            return;
        }
        // Without verbose output the service writes only its errors; anything it wrote
        // means the job did not succeed.
        if (!svc.output().empty())
            throw QuillockError(svc.output());
        return;
    }
    if (svc.output().find(kRestoreEndLine) == std::string::npos) {
        std::string text = "the restore did not complete: the backup file is incomplete or damaged";
        if (svc.output().find(kRestoreCreatedLine) == std::string::npos)
            text += "\n" QUILLOCK_NOTHING_CREATED;
        const std::string tail = lastLines(svc.output(), 3);
        if (!tail.empty())
            text += "\n" + tail;
        throw QuillockError(text);
    }
}

// Runs a job on a server, and gives up waiting for it once it has made no progress for the
// job limit (a server that does not answer, or a job that the server no longer moves on):
// the call then fails with the text that the server did not answer, as withinLimit's do,
// the job's end is not seen (QuillockLastRestore), and its thread is left to end on its own,
// counted in g_givenUp until then. Jobs of the embedded engine are never limited.
void runService(const Target& t, Job job, const std::string& restoreInto)
{
    const int limit = g_jobLimit.load();
    if (limit <= 0 || t.serviceName == "service_mgr") {
        runServiceNow(t, job, restoreInto);
        return;
    }
    enum : int { Running, Ended, GivenUp };
    auto progress = std::make_shared<std::atomic<std::int64_t>>(nowMs());
    auto seen = std::make_shared<std::atomic<int>>(0);
    auto state = std::make_shared<std::atomic<int>>(Running);
    auto task = std::make_shared<std::packaged_task<void()>>([t, job, restoreInto, progress, seen] {
        t_progress = progress.get();
        t_lastRestore = 0;
        try {
            runServiceNow(t, job, restoreInto);
        } catch (...) {
            *seen = t_lastRestore;
            t_progress = nullptr;
            throw;
        }
        *seen = t_lastRestore;
        t_progress = nullptr;
    });
    std::future<void> done = task->get_future();
    std::thread([task, state] {
        (*task)();
        if (state->exchange(Ended) == GivenUp)
            --g_givenUp;
    }).detach();
    const std::int64_t limitMs = std::int64_t(limit) * 1000;
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (nowMs() - progress->load() < limitMs)
            continue;
        ++g_givenUp;
        int running = Running;
        if (!state->compare_exchange_strong(running, GivenUp))
            --g_givenUp;  // it ended just now
        t_lastRestore = 0;
        throw QuillockError("the database server did not answer within " + std::to_string(limit) + " seconds");
    }
    t_lastRestore = seen->load();
    done.get();
}

void run(Job job, const char* databaseArg, const char* backupArg)
{
    t_lastError.clear();
    t_lastRestore = 0;
    try {
        const std::string database = argText(databaseArg, "database path");
        const std::string backup = argText(backupArg, "backup file path");
        ensureLockFolder();
        const Target t = resolve(database, backup);
        if (job == Job::Backup) {
            // A backup holds every recipient's personal data: a new local backup file is
            // made readable by its owner only (the service keeps the mode of the file it
            // writes into). Through a server the server's own account writes it.
            // A backup streamed from a server lands on this machine the same way.
            const std::string file = t.localBackup.empty() ? t.backup : t.localBackup;
            bool created = false;
            if ((isLocalPath(database) || !t.localBackup.empty()) && !localFileExists(file)) {
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (fd >= 0) {
                    ::close(fd);
                    created = true;
                }
            }
            try {
                runService(t, job, std::string());
            } catch (...) {
                if (created)
                    ::unlink(file.c_str());
                throw;
            }
            return;
        }

        const bool local = isLocalPath(database);
        if (job == Job::ForceRestore && local) {
            // Restored beside the target and moved over it only once complete, so that a
            // backup file cut short never costs the database it was to replace. The engine
            // gives the file it creates mode 0660: it is built in a folder only the owner
            // enters, and takes the target's mode (owner-only for a new one) before it moves.
            const std::size_t slash = t.database.find_last_of('/');
            const std::string folder = slash == std::string::npos ? std::string() : t.database.substr(0, slash + 1);
            const std::string name = slash == std::string::npos ? t.database : t.database.substr(slash + 1);
            const PrivateFolder work(folder + "." + name + ".restoring");
            const std::string temp = work.path() + "/" + name + ".part";
            struct stat target;
            const mode_t mode = ::stat(t.database.c_str(), &target) == 0 ? (target.st_mode & 07777) : 0600;
            try {
                runService(t, Job::Restore, temp);
                checkOpens(temp);
                if (::chmod(temp.c_str(), mode) != 0 || ::rename(temp.c_str(), t.database.c_str()) != 0)
                    throw QuillockError("cannot replace " + t.database + ": " + std::strerror(errno));
            } catch (...) {
                ::unlink(temp.c_str());
                throw;
            }
            return;
        }

        // A create-only restore makes its file; when it fails, what it left is removed (a
        // file that was there before is never touched: the service refuses it).
        // Through a server the file is dropped through the server: a failed attempt must not
        // leave a half database behind that refuses the next one.
        const bool existed = local ? localFileExists(t.database) : opens(database);
        try {
            runService(t, job, t.database);
            withinLimit([database] { checkOpens(database); });
        } catch (...) {
            if (!existed && job == Job::Restore) {
                if (local) {
                    ::unlink(t.database.c_str());
                } else {
                    // The reason the restore failed is what the user is told; a file
                    // that cannot be dropped now is dropped by the next restore first.
                    try {
                        drop(database, 10000);
                    } catch (const std::exception&) {
                    }
                }
            }
            throw;
        }
    } catch (const QuillockError& e) {
        t_lastError = e.what();
        throw;
    } catch (const std::exception& e) {
        t_lastError = e.what();
        throw QuillockError(t_lastError);
    }
}

} // namespace

extern "C" {

void QUILLOCK_CALL FireBuckup(const char* database, const char* backupFile)
{
    run(Job::Backup, database, backupFile);
}

void QUILLOCK_CALL FireRestore(const char* database, const char* backupFile)
{
    run(Job::Restore, database, backupFile);
}

void QUILLOCK_CALL FireForceRestore(const char* database, const char* backupFile)
{
    run(Job::ForceRestore, database, backupFile);
}

int QUILLOCK_CALL QuillockDropDatabase(const char* database)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        ensureLockFolder();
        return withinLimit([path] { return drop(path); });
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return -1;
    }
}

int QUILLOCK_CALL QuillockCheckLogin(const char* database)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        ensureLockFolder();
        return withinLimit([path] { return checkLogin(path); });
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return -1;
    }
}

int QUILLOCK_CALL QuillockProbeDatabase(const char* database)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        ensureLockFolder();
        return withinLimit([path] { return probe(path); });
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return -1;
    }
}

int QUILLOCK_CALL QuillockDatabaseHeader(const char* database)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        ensureLockFolder();
        return withinLimit([path] { return headerState(path); });
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return -1;
    }
}

int QUILLOCK_CALL QuillockShutDown(const char* database)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        ensureLockFolder();
        std::vector<char> items;
        putByte(items, isc_spb_prp_shutdown_mode, isc_spb_prp_sm_single);
        // New attachments are refused at once; the shutdown itself fails when one exists.
        putInt(items, isc_spb_prp_attachments_shutdown, 0);
        withinLimit([path, items] { setProperty(path, items); });
        return 0;
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return -1;
    }
}

int QUILLOCK_CALL QuillockBringOnline(const char* database)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        ensureLockFolder();
        std::vector<char> items;
        putByte(items, isc_spb_prp_online_mode, isc_spb_prp_sm_normal);
        return withinLimit([path, items] {
            try {
                setProperty(path, items);
            } catch (const QuillockError& e) {
                // The engine's answer for a database that is online already.
                if (std::string(e.what()).find("shutdown mode is invalid") != std::string::npos)
                    return 0;
                throw;
            }
            return 1;
        });
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return -1;
    }
}

int QUILLOCK_CALL QuillockSetReadOnly(const char* database, int readOnly)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        ensureLockFolder();
        std::vector<char> items;
        putByte(items, isc_spb_prp_access_mode,
                static_cast<char>(readOnly ? isc_spb_prp_am_readonly : isc_spb_prp_am_readwrite));
        withinLimit([path, items] { setProperty(path, items); });
        return 0;
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return -1;
    }
}

unsigned QUILLOCK_CALL QuillockHold(const char* database)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        ensureLockFolder();
        const std::vector<char> dpb = loginBlock();
        ISC_STATUS_ARRAY status{};
        isc_db_handle db = 0;
        if (isc_attach_database(status, 0, path.c_str(), &db, static_cast<short>(dpb.size()), dpb.data()))
            throw QuillockError(statusText(status));
        std::lock_guard<std::mutex> lock(g_heldMutex);
        g_heldPaths[db] = path;
        return db;
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return 0;
    }
}

int QUILLOCK_CALL QuillockRelease(unsigned hold, int dropDatabase)
{
    t_lastError.clear();
    isc_db_handle db = hold;
    if (!db)
        return 0;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(g_heldMutex);
        const auto at = g_heldPaths.find(db);
        if (at != g_heldPaths.end()) {
            path = at->second;
            g_heldPaths.erase(at);
        }
    }
    try {
        // The attachment ends (or is dropped) on a thread of its own where the server does
        // not answer: the handle is this call's alone from here on.
        withinLimit([db, path, dropDatabase]() mutable {
            ISC_STATUS_ARRAY status{};
            if (dropDatabase) {
                if (isc_drop_database(status, &db) == 0) {
                    if (!path.empty())
                        removeWhatTheDropLeft(path);
                    return;
                }
                const std::string text = statusText(status);
                ISC_STATUS_ARRAY ignored{};
                isc_detach_database(ignored, &db);
                throw QuillockError(text);
            }
            if (isc_detach_database(status, &db))
                throw QuillockError(statusText(status));
        });
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return -1;
    }
    return 0;
}

const char* QUILLOCK_CALL QuillockLastError(void) { return t_lastError.c_str(); }

int QUILLOCK_CALL QuillockLastRestore(void)
{
    const int flags = t_lastRestore;
    t_lastRestore = 0;
    return flags;
}

int QUILLOCK_CALL QuillockCreationDate(const char* database, char* text, int size)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        if (!text || size <= 0)
            throw QuillockError("no room for the creation date given");
        ensureLockFolder();
        const std::string date = withinLimit([path] {
            std::string out;
            if (!headerReport(path, out))
                return std::string();
            const std::string value = headerValue(out, "Creation date");
            if (value.empty())
                throw QuillockError("the header report of the service manager gives no creation date:\n"
                                    + lastLines(out, 3));
            return value;
        });
        if (date.empty())
            return 0;
        std::snprintf(text, static_cast<std::size_t>(size), "%s", date.c_str());
        return 1;
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return -1;
    }
}

unsigned QUILLOCK_CALL QuillockHoldNew(const char* database, int overwrite)
{
    t_lastError.clear();
    try {
        const std::string path = argText(database, "database path");
        ensureLockFolder();
        const isc_db_handle db = createHeld(path, overwrite != 0);
        std::lock_guard<std::mutex> lock(g_heldMutex);
        g_heldPaths[db] = path;
        return db;
    } catch (const std::exception& e) {
        t_lastError = e.what();
        return 0;
    }
}

void QUILLOCK_CALL QuillockSetCredentials(const char* user, const char* password)
{
    std::lock_guard<std::mutex> lock(g_credMutex);
    g_user = user ? user : kDefaultUser;
    g_password = password ? password : kDefaultPassword;
}

void QUILLOCK_CALL QuillockSetWaitLimit(int seconds)
{
    g_waitLimit = seconds > 0 ? seconds : 0;
}

void QUILLOCK_CALL QuillockSetJobLimit(int seconds)
{
    g_jobLimit = seconds > 0 ? seconds : 0;
}

int QUILLOCK_CALL QuillockCallsGivenUp(void)
{
    return g_givenUp.load();
}

}

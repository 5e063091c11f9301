/*
 * Keeps typed settings in one UTF-8 text file, with a [key] section for each key and a
 * name=type:payload line for each value. OpenKey selects the section that the later reads and
 * writes of a TRegistry work on. Nothing is cached: a read parses the file again, while a write
 * takes the lock, rereads the file, changes the list in memory and replaces the file. On top of
 * this sit the database login and two timeouts, which fall back to defaults when nothing usable is
 * stored.
 */
#include "platform/win/Registry.h"

#include "platform/win/FileOps.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QtEndian>
#include <cstring>
#include <optional>
#include <vector>

namespace nb::win {

namespace {

struct Value {
    QString name;
    QString data;  // "type:payload" as in the file
};

// The vectors hold sections and values in file order, so a rewrite keeps that order.
struct Section {
    QString key;
    std::vector<Value> values;
};

using Store = std::vector<Section>;

// Gives a key one spelling whether or not it is written with outer backslashes: "\SOFTWARE\X\"
// becomes "SOFTWARE\X". Letter case is left alone, as the lookups ignore it.
QString normalizeKey(const QString& key) {
    QString k = key.trimmed();
    while (k.startsWith('\\')) k.remove(0, 1);
    while (k.endsWith('\\')) k.chop(1);
    return k;
}

// Keeps a text on one line of the file: parse splits at every line feed and drops a carriage
// return at the line's end, so neither may appear raw in a payload. The backslash is doubled so
// that unescapeText can tell a real one from an escape.
QString escapeText(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case 0: out += QStringLiteral("\\0"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeText(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        // A single backslash at the very end has nothing to escape and is kept as it is.
        if (c == '\\' && i + 1 < s.size()) {
            QChar n = s[++i];
            switch (n.unicode()) {
            case 'n': out += QChar('\n'); break;
            case 'r': out += QChar('\r'); break;
            case 't': out += QChar('\t'); break;
            case '0': out += QChar(0); break;
            // Also turns a doubled backslash back into one; an unknown escape gives just its
            // character.
            default: out += n;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Lines that are neither a section header nor name=data under a header are skipped. They are not
// held in the store, so the next write leaves them out, comments included.
Store parse(const QByteArray& bytes) {
    Store store;
    const QString text = QString::fromUtf8(bytes);
    Section* current = nullptr;
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(';') || t.startsWith('#')) continue;
        if (t.startsWith('[') && t.endsWith(']')) {
            store.push_back(Section{normalizeKey(t.mid(1, t.size() - 2)), {}});
            // Taken anew after each push_back, since growing the vector may move the sections and
            // leave an older pointer dangling.
            current = &store.back();
            continue;
        }
        const int eq = line.indexOf('=');
        if (eq <= 0 || !current) continue;
        // The split is at the first '=', so a payload may hold more of them. The name is trimmed
        // but the data is not: "Title=sz: a " keeps both blanks of its text.
        current->values.push_back(Value{line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return store;
}

QByteArray serialize(const Store& store) {
    QString out;
    for (const Section& s : store) {
        if (!out.isEmpty()) out += '\n';
        out += '[' + s.key + "]\n";
        for (const Value& v : s.values) out += v.name + '=' + v.data + '\n';
    }
    return out.toUtf8();
}

// With no file yet the store is empty: values read as missing and the first write starts from
// nothing.
Store readStore() {
    QFile f(settingsFilePath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return parse(f.readAll());
}

// The first match wins if a section appears twice. The pointer goes into the store's vector and is
// good only while the store lives and no section is added.
Section* findSection(Store& store, const QString& key) {
    for (Section& s : store)
        if (s.key.compare(key, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const Section* findSection(const Store& store, const QString& key) {
    // The cast selects the overload above, which only compares names; the result becomes pointer
    // to const again.
    return findSection(const_cast<Store&>(store), key);
}

// Accepts a null section, so the result of findSection can be passed straight in.
const Value* findValue(const Section* s, const QString& name) {
    if (!s) return nullptr;
    for (const Value& v : s->values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

// Read-modify-write of the whole file under a lock shared by every process.
template <typename Fn>
void modifyStore(Fn&& fn) {
    const QString dir = settingsDir();
    if (!QDir().mkpath(dir))
        throw RegistryError(QStringLiteral("設定フォルダを作成できません: %1").arg(dir));
    // The lock file lies in the settings folder, so the folder has to be created first.
    QLockFile lock(settingsFilePath() + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    // Waits up to ten seconds (the argument is in milliseconds) for another holder to finish.
    if (!lock.tryLock(10000))
        throw RegistryError(QStringLiteral("設定ファイルがロックされています: %1").arg(settingsFilePath()));
    // Read only once the lock is held; a store read earlier could miss another process's change
    // and overwrite it.
    Store store = readStore();
    // The callback returns false when it changed nothing, and the file is then not rewritten.
    if (!fn(store)) return;
    QString error;
    if (!writeFileSafely(settingsFilePath(), serialize(store), &error))
        throw RegistryError(QStringLiteral("設定ファイルに書き込めません: %1").arg(error));
    // The file holds the database login: readable by its owner only.
    QFile::setPermissions(settingsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Refuses names that parse would not give back: '=' would end the name early, a line break would
// split the line, a leading ';' or '#' would make it a comment, a leading '[' could make it a
// header, and outer blanks would be trimmed off.
void checkName(const QString& name) {
    if (name.isEmpty() || name.contains('=') || name.contains('\n') || name.contains('\r')
        || name.startsWith('[') || name.startsWith(';') || name.startsWith('#') || name.trimmed() != name)
        throw RegistryError(QStringLiteral("設定値の名前が正しくありません: %1").arg(name));
}

QString typeMismatch(const QString& name) {
    return QStringLiteral("設定値 '%1' のデータ型が正しくありません。").arg(name);
}

} // namespace

QString settingsDir() {
    const QByteArray env = qgetenv("NOBELSA_SETTINGS_DIR");
    // A variable that is set but empty counts as not set.
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/nobelsa");
}

QString settingsFilePath() {
    return settingsDir() + QStringLiteral("/registry.ini");
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const QString k = normalizeKey(key);
    // These characters would break the [key] header line that the key is stored in.
    if (k.isEmpty() || k.contains(']') || k.contains('\n') || k.contains('\r')) return false;
    // On any failure key_ is left alone, so a key opened before stays open.
    if (KeyExists(k)) {
        key_ = k;
        return true;
    }
    if (!canCreate) return false;
    try {
        modifyStore([&](Store& store) {
            // Looks again under the lock, as another process may have added the key since
            // KeyExists. Returning false only skips the write; the key still counts as opened.
            if (findSection(store, k)) return false;
            store.push_back(Section{k, {}});
            return true;
        });
    } catch (const RegistryError&) {
        return false;
    }
    key_ = k;
    return true;
}

void TRegistry::CloseKey() { key_.clear(); }

bool TRegistry::KeyExists(const QString& key) const {
    const Store store = readStore();
    return findSection(store, normalizeKey(key)) != nullptr;
}

bool TRegistry::ValueExists(const QString& name) const {
    if (key_.isEmpty()) return false;
    // The store needs a name of its own here, because the section and value pointers point into
    // it.
    const Store store = readStore();
    return findValue(findSection(store, key_), name) != nullptr;
}

QStringList TRegistry::GetValueNames() const {
    QStringList names;
    if (key_.isEmpty()) return names;
    const Store store = readStore();
    if (const Section* s = findSection(store, key_))
        for (const Value& v : s->values) names << v.name;
    return names;
}

namespace {
// The payload of a value of the given type, or nothing when missing / of another type.
std::optional<QString> readTyped(const QString& key, const QString& name, const char* type,
                                 bool* missing) {
    const Store store = readStore();
    const Value* v = key.isEmpty() ? nullptr : findValue(findSection(store, key), name);
    if (missing) *missing = (v == nullptr);
    if (!v) return std::nullopt;
    const QString prefix = QString::fromLatin1(type) + ':';
    // The type must match exactly, letter case included: data "dword:5" read as "dword" gives "5",
    // read as "sz" gives nothing.
    if (!v->data.startsWith(prefix)) return std::nullopt;
    return v->data.mid(prefix.size());
}
} // namespace

// Unlike ReadString, throws for a missing value as well as for one of the wrong type; callers that
// allow a gap ask ValueExists first.
int TRegistry::ReadInteger(const QString& name) const {
    const auto payload = readTyped(key_, name, "dword", nullptr);
    if (!payload) throw RegistryError(typeMismatch(name));
    bool ok = false;
    const qlonglong v = payload->trimmed().toLongLong(&ok);
    // Takes both the signed and the unsigned 32-bit range. The upper half wraps to negative:
    // 4294967295 is returned as -1.
    if (!ok || v < INT32_MIN || v > UINT32_MAX) throw RegistryError(typeMismatch(name));
    return static_cast<int>(static_cast<qint32>(static_cast<quint32>(v)));
}

QString TRegistry::ReadString(const QString& name) const {
    bool missing = false;
    const auto payload = readTyped(key_, name, "sz", &missing);
    // Only a missing value gives an empty string; one of another type throws below.
    if (missing) return {};
    if (!payload) throw RegistryError(typeMismatch(name));
    return unescapeText(*payload);
}

QByteArray TRegistry::ReadBinaryData(const QString& name) const {
    const auto payload = readTyped(key_, name, "hex", nullptr);
    if (!payload) throw RegistryError(typeMismatch(name));
    // "01,0a,ff" becomes "010aff", six digits for three bytes. An empty payload passes both checks
    // and gives an empty array.
    const QString compact = QString(*payload).remove(',').trimmed();
    if (compact.size() % 2 != 0) throw RegistryError(typeMismatch(name));
    QByteArray bytes = QByteArray::fromHex(compact.toLatin1());
    // fromHex skips characters that are not hex digits, so bad input shows as too few bytes:
    // "01zz" gives one byte where two are due.
    if (bytes.size() * 2 != compact.size()) throw RegistryError(typeMismatch(name));
    return bytes;
}

double TRegistry::ReadFloat(const QString& name) const {
    const QByteArray bytes = ReadBinaryData(name);
    if (bytes.size() != 8) throw RegistryError(typeMismatch(name));
    // The bytes are little-endian in the file whatever the machine's own order; memcpy then takes
    // the bits over unchanged, without a numeric conversion.
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

namespace {
// All typed writes end here. An existing value is replaced where it stands, whatever type it had,
// and keeps the spelling of its name; a new one goes to the end of the section.
void writeTyped(const QString& key, const QString& name, const QString& data) {
    if (key.isEmpty()) throw RegistryError(QStringLiteral("設定のキーが開かれていません。"));
    checkName(name);
    modifyStore([&](Store& store) {
        Section* s = findSection(store, key);
        // The section may have gone from the file since OpenKey, so it is created again if needed.
        if (!s) {
            store.push_back(Section{key, {}});
            s = &store.back();
        }
        for (Value& v : s->values) {
            if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
                v.data = data;
                return true;
            }
        }
        s->values.push_back(Value{name, data});
        return true;
    });
}
} // namespace

void TRegistry::WriteInteger(const QString& name, int value) {
    writeTyped(key_, name, QStringLiteral("dword:") + QString::number(value));
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    writeTyped(key_, name, QStringLiteral("sz:") + escapeText(value));
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value) {
    writeTyped(key_, name, QStringLiteral("hex:") + QString::fromLatin1(value.toHex(',')));
}

void TRegistry::WriteFloat(const QString& name, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    // For example 1.0 is stored as "hex:00,00,00,00,00,00,f0,3f".
    qToLittleEndian<quint64>(bits, bytes.data());
    WriteBinaryData(name, bytes);
}

// False when no key is open or the value is not there, and the file is then not rewritten. Failing
// to lock or write throws RegistryError.
bool TRegistry::DeleteValue(const QString& name) {
    if (key_.isEmpty()) return false;
    bool removed = false;
    modifyStore([&](Store& store) {
        Section* s = findSection(store, key_);
        if (!s) return false;
        for (auto it = s->values.begin(); it != s->values.end(); ++it) {
            if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
                s->values.erase(it);
                removed = true;
                // Leaves the loop at once, since erase has made the iterator invalid.
                return true;
            }
        }
        return false;
    });
    return removed;
}

namespace {
constexpr const char* kDatabaseKey = "SOFTWARE\\NOBELSA\\Database";
constexpr const char* kDefaultUser = "SYSDBA";
constexpr const char* kDefaultPassword = "plumtower";
} // namespace

// Starts from the built-in login and replaces each part that is stored. A UserName of the wrong
// type throws before Password is read, so both defaults stay.
DatabaseCredentials databaseCredentials() {
    DatabaseCredentials c{QString::fromLatin1(kDefaultUser), QString::fromLatin1(kDefaultPassword)};
    TRegistry reg;
    // Opened without creating, so merely reading the login never writes the file.
    if (!reg.OpenKey(QString::fromLatin1(kDatabaseKey), false)) return c;
    try {
        if (reg.ValueExists(QStringLiteral("UserName"))) {
            const QString u = reg.ReadString(QStringLiteral("UserName"));
            if (!u.isEmpty()) c.userName = u;
        }
        if (reg.ValueExists(QStringLiteral("Password")))
            c.password = reg.ReadString(QStringLiteral("Password"));
    } catch (const RegistryError&) {
        // A value of the wrong type counts as missing: the shipped login is used.
    }
    return c;
}

namespace {

// A count of seconds under the database key; `fallback` where it is missing, negative or of
// the wrong type.
int databaseSeconds(const QString& name, int fallback) {
    TRegistry reg;
    if (!reg.OpenKey(QString::fromLatin1(kDatabaseKey), false)) return fallback;
    try {
        if (reg.ValueExists(name)) {
            const int v = reg.ReadInteger(name);
            // Zero is passed on as stored; only negative numbers fall through to the fallback, and
            // with them 4294967295, which ReadInteger returns as -1.
            if (v >= 0) return v;
        }
    } catch (const RegistryError&) {
        // A value of the wrong type counts as missing.
    }
    return fallback;
}

} // namespace

int databaseQueryTimeout() { return databaseSeconds(QStringLiteral("QueryTimeout"), kDefaultQueryTimeout); }

int databaseServiceJobTimeout() {
    return databaseSeconds(QStringLiteral("ServiceJobTimeout"), kDefaultServiceJobTimeout);
}

void setDatabaseCredentials(const DatabaseCredentials& credentials) {
    TRegistry reg;
    // OpenKey turns a failed write into false, so the error is raised again here for the caller.
    if (!reg.OpenKey(QString::fromLatin1(kDatabaseKey), true))
        throw RegistryError(QStringLiteral("設定ファイルに書き込めません: %1").arg(settingsFilePath()));
    reg.WriteString(QStringLiteral("UserName"), credentials.userName);
    reg.WriteString(QStringLiteral("Password"), credentials.password);
}

} // namespace nb::win

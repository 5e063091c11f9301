/*
 * Reads and edits an ini file held in memory as a list of lines, each with its raw CP932 bytes and
 * its decoded text. The constructor loads the file once; lookups then scan the lines for a section
 * header and a key below it, ignoring letter case and outer blanks. Writes and deletions change
 * the list and save the whole file at once through writeFileSafely(). Untouched lines go out with
 * their original bytes, so comments, order and undecodable lines survive an edit.
 */
#include "platform/win/IniFile.h"

#include "platform/text/Cp932.h"
#include "platform/win/FileOps.h"

#include <QFile>

namespace nb::win {

namespace {

QString trimBlanks(const QString& s) {
    int b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.mid(b, e - b);
}

bool sameName(const QString& a, const QString& b) {
    return trimBlanks(a).compare(trimBlanks(b), Qt::CaseInsensitive) == 0;
}

// Text after the first "]" is ignored: "[ Main ] x" gives the name "Main". A "[" without a closing
// bracket is no header.
bool isSectionLine(const QString& text, QString* name) {
    const QString t = trimBlanks(text);
    if (!t.startsWith('[')) return false;
    const int close = t.indexOf(']');
    if (close < 0) return false;
    if (name) *name = trimBlanks(t.mid(1, close - 1));
    return true;
}

// Turns a codec error into IniFileError, so that a character CP932 lacks reaches callers as the
// same type as other write errors.
QByteArray encode(const QString& text) {
    try {
        return nb::text::toCp932(text);
    } catch (const nb::text::CodecError& e) {
        throw IniFileError(QStringLiteral("設定ファイルに書けない文字があります: %1").arg(e.userMessage()));
    }
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) { load(); }

void TIniFile::load() {
    lines_.clear();
    loadError_.clear();
    QFile f(fileName_);
    // A file that can't be opened counts as empty: reads give their defaults and loadError_ stays
    // empty.
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty()) return;
    // One line end serves the whole file. If any CRLF occurs, or no line feed at all, save() joins
    // the lines with CRLF, so mixed files become uniform.
    lineEnd_ = bytes.contains("\r\n") || !bytes.contains('\n') ? QByteArray("\r\n") : QByteArray("\n");
    endsWithNewline_ = bytes.endsWith('\n');
    const QList<QByteArray> parts = bytes.split('\n');
    // A final line feed leaves an empty last part: "a\nb\n" splits into three parts but holds two
    // lines.
    const int count = endsWithNewline_ ? parts.size() - 1 : parts.size();
    for (int i = 0; i < count; ++i) {
        Line line;
        line.raw = parts[i];
        if (line.raw.endsWith('\r')) line.raw.chop(1);
        QString text, error;
        if (nb::text::tryFromCp932(std::string_view(line.raw.constData(), line.raw.size()), text, &error)) {
            line.text = text;
        } else {
            // The raw bytes stay for save(), while lookups skip the line. Only the first such
            // error is kept, with its line number counted from 1.
            line.ok = false;
            if (loadError_.isEmpty())
                loadError_ = QStringLiteral("%1 の %2 行目: %3").arg(fileName_).arg(i + 1).arg(error);
        }
        lines_.push_back(std::move(line));
    }
}

// Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". Lines with an empty key or a
// leading ";" are refused. One pair of matching outer quotes is removed from the value.
bool TIniFile::parseKeyLine(const QString& text, QString& key, QString& value) {
    const int eq = text.indexOf('=');
    if (eq < 0) return false;
    key = trimBlanks(text.left(eq));
    if (key.isEmpty() || key.startsWith(';')) return false;
    value = trimBlanks(text.mid(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

int TIniFile::findSection(const QString& section) const {
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        QString name;
        if (lines_[i].ok && isSectionLine(lines_[i].text, &name) && sameName(name, section)) return i;
    }
    return -1;
}

// Index just past the section's last line: the next readable header, or the line count for the
// last section.
int TIniFile::sectionEnd(int sectionLine) const {
    int i = sectionLine + 1;
    for (; i < static_cast<int>(lines_.size()); ++i)
        if (lines_[i].ok && isSectionLine(lines_[i].text, nullptr)) break;
    return i;
}

// Accepts the -1 of findSection(), so the two calls can be chained. Of duplicate keys the first
// one counts.
int TIniFile::findKey(int sectionLine, const QString& key) const {
    if (sectionLine < 0) return -1;
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        QString k, v;
        if (lines_[i].ok && parseKeyLine(lines_[i].text, k, v) && sameName(k, key)) return i;
    }
    return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const int line = findKey(findSection(section), key);
    if (line < 0) return def;
    QString k, v;
    parseKeyLine(lines_[line].text, k, v);
    return v;
}

// Accepts decimal, or hexadecimal after "$" or "0x": "$1F" gives 31. An empty, malformed or
// out-of-range value gives the default.
int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const QString s = ReadString(section, key, QString());
    if (s.isEmpty()) return def;
    bool ok = false;
    int v = 0;
    if (s.startsWith('$')) v = s.mid(1).toInt(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) v = s.mid(2).toInt(&ok, 16);
    else v = s.toInt(&ok, 10);
    return ok ? v : def;
}

// Nonzero numbers are true. Text such as "yes" is not a number and gives the default.
bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section) const { return findSection(section) >= 0; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return findKey(findSection(section), key) >= 0;
}

QStringList TIniFile::ReadSections() const {
    QStringList out;
    for (const Line& l : lines_) {
        QString name;
        if (l.ok && isSectionLine(l.text, &name)) out << name;
    }
    return out;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    // A key ends at the first "=" of its line, so the key is the text before it.
    QStringList keys = ReadSectionValues(section);
    for (QString& k : keys) k.truncate(k.indexOf('='));
    return keys;
}

// Rebuilds each entry from its parsed parts, so blanks around "=" and outer quotes are gone from
// the result.
QStringList TIniFile::ReadSectionValues(const QString& section) const {
    QStringList out;
    const int s = findSection(section);
    if (s < 0) return out;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        QString k, v;
        if (lines_[i].ok && parseKeyLine(lines_[i].text, k, v)) out << k + '=' + v;
    }
    return out;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const QString sec = trimBlanks(section);
    const QString k = trimBlanks(key);
    // These would not read back: a key is cut at its first "=" and a section name at its first
    // "]".
    if (sec.isEmpty() || k.isEmpty() || k.contains('=') || sec.contains(']'))
        throw IniFileError(QStringLiteral("設定ファイルのセクション名またはキー名が正しくありません。"));
    if (value.contains('\n') || value.contains('\r'))
        throw IniFileError(QStringLiteral("設定ファイルの値に改行は書けません。"));
    // Taken before a new header is appended, so that a failed save() undoes the header together
    // with the key.
    const auto saved = lines_;
    const bool savedDirty = dirty_;
    int s = findSection(sec);
    if (s < 0) {
        const QString header = QStringLiteral("[") + sec + ']';
        lines_.push_back(Line{encode(header), header, true});
        s = static_cast<int>(lines_.size()) - 1;
    }
    const int existing = findKey(s, k);
    // Keep the key's spelling as the file has it.
    QString keyText = k;
    if (existing >= 0) {
        QString oldKey, oldValue;
        parseKeyLine(lines_[existing].text, oldKey, oldValue);
        keyText = oldKey;
    }
    const QString text = keyText + '=' + value;
    Line line{encode(text), text, true};
    if (existing >= 0) {
        lines_[existing] = line;
    } else {
        // After the section's last non-blank line.
        int pos = sectionEnd(s);
        while (pos - 1 > s && trimBlanks(lines_[pos - 1].text).isEmpty() && lines_[pos - 1].ok) --pos;
        lines_.insert(lines_.begin() + pos, line);
    }
    dirty_ = true;
    try {
        save();
    } catch (...) {
        lines_ = saved;
        dirty_ = savedDirty;
        throw;
    }
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
    const int line = findKey(findSection(section), key);
    if (line < 0) return;
    lines_.erase(lines_.begin() + line);
    dirty_ = true;
    save();
}

// Removes the header and all lines up to the next one, comments and blank lines included. Only the
// first section of that name goes.
void TIniFile::EraseSection(const QString& section) {
    const int s = findSection(section);
    if (s < 0) return;
    lines_.erase(lines_.begin() + s, lines_.begin() + sectionEnd(s));
    dirty_ = true;
    save();
}

void TIniFile::UpdateFile() {
    if (dirty_) save();
}

void TIniFile::save() {
    QByteArray out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        // The last line gets a line end only if endsWithNewline_ is set, which keeps the ending
        // the loaded file had.
        if (i + 1 < lines_.size() || endsWithNewline_) out += lineEnd_;
    }
    QString error;
    if (!writeFileSafely(fileName_, out, &error))
        throw IniFileError(QStringLiteral("設定ファイル %1 に書き込めません: %2").arg(fileName_, error));
    // Reached only after a successful write; until then UpdateFile() still sees unsaved changes.
    dirty_ = false;
}

} // namespace nb::win

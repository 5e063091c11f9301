#pragma once
// Ini files in the Windows manner, read and written in CP932 (the program's "nobelsa.ini"
// data list, the merge tool's folder settings).
//
// Sections and keys are matched without regard to letter case; blanks around keys and values
// are ignored and a value enclosed in matching quotes is read without them, as the platform's
// profile functions did. Lines the program does not touch (comments, other sections) are kept
// byte for byte when the file is written. Writes go to the file at once (temporary file in
// the same folder, flushed, renamed into place).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace nb::win {

// A write that failed (file not writable, a value CP932 cannot hold). userMessage() is
// Japanese, for a message box.
class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& userMessage() const { return message_; }
private:
    QString message_;
};

class TIniFile {
public:
    // Reads the file when it exists; a missing file reads as empty.
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return fileName_; }

    // Reads. A missing file, section or key gives the default.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // The value as a decimal integer (also "0x.." / "$.." hexadecimal); default when missing
    // or not a number.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    // Key names of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    // "key=value" texts of a section, in file order.
    QStringList ReadSectionValues(const QString& section) const;

    // Writes (to the file at once). Throw IniFileError when the value cannot be held in CP932
    // or the file cannot be written; the file is then unchanged.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // Writes pending changes (there are none after a successful write; kept for callers that
    // write a batch and flush it). Throws IniFileError on failure.
    void UpdateFile();

    // Lines of the file that are not valid CP932 are ignored for lookups; this names the
    // first of them ("" when the file read cleanly).
    const QString& loadError() const { return loadError_; }

private:
    struct Line {
        QByteArray raw;      // the line's bytes without its line end
        QString text;        // decoded text (empty when undecodable)
        bool ok = true;      // decoded cleanly
    };
    void load();
    void save();
    int findSection(const QString& section) const;              // line index or -1
    int sectionEnd(int sectionLine) const;                      // first line after the section
    int findKey(int sectionLine, const QString& key) const;     // line index or -1
    static bool parseKeyLine(const QString& text, QString& key, QString& value);

    QString fileName_;
    std::vector<Line> lines_;
    QByteArray lineEnd_ = "\r\n";
    bool endsWithNewline_ = true;
    bool dirty_ = false;
    QString loadError_;
};

} // namespace nb::win

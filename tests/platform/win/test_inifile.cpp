/*
 * Checks TIniFile by comparing raw bytes on disk with what its reading methods return. Files are
 * either laid down with writeAll or built by WriteString, whose changes are expected on disk as
 * soon as it returns, while the object is still alive. Reading is lenient and falls back to the
 * caller's default; writing is strict and throws IniFileError without touching the file.
 */
#include "platform/win/IniFile.h"

#include "platform/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nb::win;

namespace {

// The test of the file operations has helpers with the same names; the unnamed namespace keeps
// them apart when both are linked into one program.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(IniFile, JapaneseValuesAreWrittenAndReadAsCp932) {
    QTemporaryDir dir;
    const QString path = dir.filePath("nobelsa.ini");
    {
        TIniFile ini(path);
        // 髙 and ① are in CP932 but not in the basic JIS X 0208 set, so a plain Shift JIS codec
        // would fail here.
        ini.WriteString("Database", "Name0", QString::fromUtf8("本社（髙橋）①"));
        ini.WriteString("Database", "DatabaseName0", "/srv/data/honsha/DB_NOBELSA2012.FDB");
    }
    const QByteArray expected = "[Database]\r\nName0=" + nb::text::toCp932(QString::fromUtf8("本社（髙橋）①"))
                                + "\r\nDatabaseName0=/srv/data/honsha/DB_NOBELSA2012.FDB\r\n";
    EXPECT_EQ(readAll(path), expected);
    TIniFile again(path);
    // Section and key are found regardless of case.
    EXPECT_EQ(again.ReadString("database", "NAME0", "x"), QString::fromUtf8("本社（髙橋）①"));
    EXPECT_TRUE(again.loadError().isEmpty());
}

TEST(IniFile, ReadsInTheWindowsManner) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    // Blanks around the key and the value are dropped, while quotes protect those inside: Name1
    // keeps its two trailing blanks and loses the quotes.
    const QByteArray text = "; comment\r\n[Database]\r\n  Name0 = " + nb::text::toCp932(QString::fromUtf8("事業所Ａ"))
                            + "  \r\nName1=\"quoted  \"\r\nNum=42\r\nHex=0x1F\r\nBad=4x\r\n[Other]\r\nName0=o\r\n";
    writeAll(path, text);
    TIniFile ini(path);
    struct Case { const char* section; const char* key; QString expected; };
    const Case cases[] = {
        {"Database", "Name0", QString::fromUtf8("事業所Ａ")},
        {"DATABASE", "name1", "quoted  "},
        {"Database", "Name2", "def"},      // missing key
        {"Nowhere", "Name0", "def"},       // missing section
        {"Other", "Name0", "o"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "def"), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(ini.ReadInteger("Database", "Num", -1), 42);
    // 0x1F is 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("Database", "Hex", -1), 31);
    // "4x" is not read as 4: a value that is no number as a whole gives the default.
    EXPECT_EQ(ini.ReadInteger("Database", "Bad", -1), -1);
    EXPECT_EQ(ini.ReadSection("Database"), QStringList({"Name0", "Name1", "Num", "Hex", "Bad"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"Database", "Other"}));
    EXPECT_EQ(TIniFile(dir.filePath("missing.ini")).ReadString("Database", "Name0", "d"), "d");
}

TEST(IniFile, WritingKeepsTheRestOfTheFileByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    const QByteArray sjisComment = "; " + nb::text::toCp932(QString::fromUtf8("データ一覧"));
    // The blanks around the equals sign and the blank line before [Other] are there to show what a
    // write changes: only the edited line is rebuilt, as "name0=new".
    writeAll(path, sjisComment + "\r\n[Database]\r\nname0 = old\r\nDatabaseName0=x\r\n\r\n[Other]\r\nk=v\r\n");
    TIniFile ini(path);
    ini.WriteString("DATABASE", "Name0", "new");     // the key keeps its spelling
    ini.WriteString("Database", "Name1", "added");   // goes after the section's last key
    ini.WriteString("Third", "k", "3");
    EXPECT_EQ(readAll(path), sjisComment
                                 + "\r\n[Database]\r\nname0=new\r\nDatabaseName0=x\r\nName1=added\r\n\r\n"
                                   "[Other]\r\nk=v\r\n[Third]\r\nk=3\r\n");
}

TEST(IniFile, RefusedWritesLeaveTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    TIniFile ini(path);
    ini.WriteString("S", "k", "v");
    const QByteArray before = readAll(path);
    // The emoji has no CP932 code, so it is refused instead of being replaced by a question mark.
    EXPECT_THROW(ini.WriteString("S", "k", QString::fromUtf8("絵文字😀")), IniFileError);
    EXPECT_THROW(ini.WriteString("S", "k", "two\nlines"), IniFileError);
    // An equals sign inside a key could not be told from the one that ends it.
    EXPECT_THROW(ini.WriteString("S", "a=b", "v"), IniFileError);
    EXPECT_EQ(readAll(path), before);
    // The refused values must not remain in the object's memory either.
    EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
    // A file in a folder that does not exist cannot be written.
    TIniFile lost(dir.filePath("no/such/folder/a.ini"));
    EXPECT_THROW(lost.WriteString("S", "k", "v"), IniFileError);
}

TEST(IniFile, UndecodableLinesAreReportedAndSkipped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    // 0x82 is the first half of a two-byte CP932 character and a carriage return cannot be the
    // second, so this line does not decode.
    writeAll(path, "[S]\r\nbad=\x82\r\ngood=1\r\n");
    TIniFile ini(path);
    EXPECT_FALSE(ini.loadError().isEmpty());
    EXPECT_EQ(ini.ReadString("S", "bad", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("S", "good", 0), 1);
    ini.WriteString("S", "good", "2");  // the broken line itself is kept as it was
    EXPECT_EQ(readAll(path), QByteArray("[S]\r\nbad=\x82\r\ngood=2\r\n"));
}

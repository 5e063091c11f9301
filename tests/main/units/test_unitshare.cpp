/*
 * Pins the shared date, text, number, record and ini helpers to exact results, mostly by looping
 * over small tables of input and expected output. Days travel as yyyymmdd integers, so 20240401
 * stands for 1 April 2024, and entered text has to turn into such a number and back without
 * changing the day. Loops stream the input into the failure message, which is how a failing row is
 * found. The tests share no objects, but the ini test sets an environment variable that stays set
 * for the rest of the process.
 */
#include "UnitShare.h"

#include "platform/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(UnitShareDates, IntegerAndDateValues) {
    EXPECT_EQ(DateToYmd(QDate(2024, 4, 1)), 20240401);
    EXPECT_EQ(YmdToDate(20240229), QDate(2024, 2, 29));
    // Each value breaks the calendar in its own way: 30 February, 29 February outside a leap year,
    // month 13, month and day zero, no date at all, a negative number and 31 April. The throwing
    // form has to refuse them all rather than roll over to a nearby day.
    for (int bad : {20240230, 20230229, 20241301, 20240000, 0, -20240401, 20240431})
        EXPECT_THROW(YmdToDate(bad), EConvertError) << bad;
    EXPECT_FALSE(TryYmdToDate(20240230).has_value());
    // 2024 is a leap year, so February ends on the 29th. A date already on the last day of its
    // month comes back unchanged.
    EXPECT_EQ(EndOfMonthDate(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(EndOfMonthDate(QDate(2024, 12, 31)), QDate(2024, 12, 31));

    struct Split { int count; int q; int r; };
    // 135 minutes is 2 * 60 + 15, giving 2 and 15. A negative count gives 0 and 0, not a negative
    // hour or remainder.
    for (const Split& c : {Split{0, 0, 0}, Split{59, 0, 59}, Split{60, 1, 0}, Split{135, 2, 15}, Split{-30, 0, 0}}) {
        // Starting at -1 shows up a call that leaves its outputs unset, even in the rows that
        // expect 0.
        int q = -1, r = -1;
        SplitMinutes(c.count, q, r);
        EXPECT_EQ(q, c.q) << c.count;
        EXPECT_EQ(r, c.r) << c.count;
    }
}

TEST(UnitShareDates, DateEntryReading) {
    struct Case { const char* typed; int ymd; };
    // An era year adds to the year before the era began: H18 is 1988 + 18 = 2006, R6 is 2018 + 6 =
    // 2024, S64 is 1925 + 64 = 1989. The rows around 1989, 2019 and 1912 sit on the first or last
    // day of an era, and R99 is 2117, the last year with two era digits.
    const Case accepted[] = {
        {"2006/10/1", 20061001}, {"2006.10.1", 20061001}, {"2006-10-01", 20061001}, {"20061001", 20061001},
        {"H18/10/1", 20061001}, {"h18.10.1", 20061001}, {"H18/10/01", 20061001}, {"R6.4.1", 20240401},
        {"R06/04/01", 20240401}, {"S64/01/07", 19890107}, {"H01/01/08", 19890108}, {"H31/4/30", 20190430},
        {"R1/5/1", 20190501}, {"R元/5/1", 20190501}, {"令和6年4月1日", 20240401}, {"2024年4月1日", 20240401},
        {"Ｈ１８／１０／１", 20061001}, {"  2024/2/29 ", 20240229}, {"M45/7/29", 19120729}, {"T1/7/30", 19120730},
        {"1900/1/1", 19000101}, {"M33/1/1", 19000101}, {"2117/12/31", 21171231}, {"R99/12/31", 21171231},
    };
    for (const Case& c : accepted) {
        QString error;
        const auto ymd = ParseDateText(QString::fromUtf8(c.typed), &error);
        // ASSERT rather than EXPECT, because the next line dereferences the result, which is
        // undefined for an empty optional. A refused row therefore ends the whole test.
        ASSERT_TRUE(ymd.has_value()) << c.typed << ": " << error.toStdString();
        EXPECT_EQ(*ymd, c.ymd) << c.typed;
    }
    const char* refused[] = {
        "", "abc", "2024/2/30", "2023/2/29", "2024/13/1", "H18/10", "X6/4/1", "R0/4/1",
        "H31/5/1",   // already Reiwa
        "S64/1/8",   // already Heisei
        "R1/4/30",   // still Heisei
        "2024/4/1/1", "24/4/1", "0999/1/1", "2024/4/-1",
        // Outside what the field can show again: blank before 1900, three era digits from 2118.
        "1899/12/31", "1000/1/1", "M32/12/31", "2118/1/1", "9999/12/31",
    };
    for (const char* t : refused) {
        QString error;
        EXPECT_FALSE(ParseDateText(QString::fromUtf8(t), &error).has_value()) << t;
        // A refusal has to come with a reason, also for the empty entry.
        EXPECT_FALSE(error.isEmpty()) << t;
    }
    // The result is the field's own form, an era letter with year, month and day in two digits. A
    // refused entry and an empty one both give an empty text, so the result alone doesn't tell
    // them apart.
    EXPECT_EQ(NormalizeDateEntry("h18.10.1"), "H18/10/01");
    EXPECT_EQ(NormalizeDateEntry("2006/10/1"), "H18/10/01");
    EXPECT_EQ(NormalizeDateEntry("R06/04/01"), "R06/04/01");  // what the field shows reads back
    EXPECT_EQ(NormalizeDateEntry("2024/2/30"), "");
    // Whatever is accepted shows as a text that reads back to the same day.
    for (const int ymd : {19000101, 19120730, 20190501, 21171231}) {
        const QString shown = FormatEraDate(ymd);
        ASSERT_FALSE(shown.isEmpty()) << ymd;
        EXPECT_EQ(ParseDateText(shown), ymd) << shown.toStdString();
    }
    EXPECT_EQ(NormalizeDateEntry(""), "");
}

TEST(UnitShareText, ComboItems) {
    // The code is what stands before the first tab. Without a tab there is no code, even though
    // the item has text.
    EXPECT_EQ(CodeOfItem(QString::fromUtf8("12\t名前")), "12");
    EXPECT_EQ(CodeOfItem("no tab"), "");
    EXPECT_EQ(CodeOfItem("\tname"), "");
    const QStringList items = {"1\tA", "x\tB", "3\tC", "3\tD"};
    // Of the two items with code 3 the first wins, at index 2. The last argument is the index
    // returned when no item matches, and the item whose code isn't a number is passed over.
    EXPECT_EQ(ComboIndexByCode(items, 3, 0), 2);
    EXPECT_EQ(ComboIndexByCode(items, 4, 1), 1);
    EXPECT_EQ(ComboIndexByCode(items, 4, -1), -1);
    EXPECT_EQ(ComboIndexByCode({}, 1, -1), -1);
}

TEST(UnitShareText, CsvFields) {
    struct Case { const char* sep; int index; const char* text; const char* field; };
    // Fields count from 0, and an index that is negative or past the last field gives an empty
    // text instead of an error.
    const Case cases[] = {
        {",", 0, "a,\"b\",c", "a"},
        {",", 1, "a,\"b\",c", "b"},
        {",", 2, "a,\"b\",c", "c"},
        {",", 3, "a,\"b\",c", ""},
        {",", 1, "x,\"y,z\"", "y"},      // quotes do not protect the separator
        {",", 2, "x,\"y,z\"", "z"},
        {",", 1, "a,,c", ""},
        {",", 2, "a,,c", "c"},
        {",", 1, "a, \t b \r\n,c", "b"},  // blanks and control characters trimmed
        {",", 0, "", ""},
        {",", 1, "only", ""},
        {",", -1, "a,b", ""},
        {"\t", 1, "1\t名前\t3", "名前"},
        {",;", 1, "a;b,c", "c"},          // the separator's first character only
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCsvField(QString::fromUtf8(c.sep), c.index, QString::fromUtf8(c.text)), QString::fromUtf8(c.field))
            << c.text << " #" << c.index;

    // Over CP932 bytes: ｿ (one byte) and 表 (95 5C) whose trail byte is "\"; with "\" as
    // separator the double-byte character must not split.
    const QByteArray line = nb::text::toCp932(QString::fromUtf8("表示\\2\\\"3\""));
    EXPECT_EQ(nb::text::fromCp932(GetCsvField('\\', 0, line)), QString::fromUtf8("表示"));
    EXPECT_EQ(GetCsvField('\\', 1, line), "2");
    EXPECT_EQ(GetCsvField('\\', 2, line), "3");
    EXPECT_EQ(GetCsvField('\\', 3, line), "");
    // A lone lead byte at the end is kept as a byte, not read past the end.
    EXPECT_EQ(GetCsvField(',', 1, QByteArray("a,b\x95")), QByteArray("b\x95"));
}

TEST(UnitShareText, SearchAndReplace) {
    // Positions count from 1, so "ca" at offset 2 gives 3 and 0 is left to mean not found, which
    // is also the answer for an empty search text.
    EXPECT_EQ(TextPos("abcabc", "ca"), 3);
    EXPECT_EQ(TextPos("abc", "x"), 0);
    EXPECT_EQ(TextPos("abc", ""), 0);
    EXPECT_EQ(TextPos(QString("ab") + QChar(0) + "cd", "cd"), 0);  // search ends at NUL

    struct Case { const char* text; const char* from; const char* to; const char* result; };
    const Case cases[] = {
        {"a\"b\"c", "\"", "", "abc"},
        {"aabb", "ab", "", ""},          // the joined "ab" goes as well
        {"xyz", "q", "", "xyz"},
        {"abab", "ab", "x", "xx"},
        {"aaa", "a", "aa", "aaaaaa"},    // replacement holding the old text: one pass, ends
        {"abc", "", "x", "abc"},
    };
    for (const Case& c : cases) {
        QString t = c.text;
        // The text is changed in place. An empty search text leaves it as it was, since it would
        // otherwise match everywhere.
        ReplaceAll(t, c.from, c.to);
        EXPECT_EQ(t, QString(c.result)) << c.text;
    }
}

TEST(UnitShareText, PaddingAndNumbers) {
    EXPECT_EQ(ZeroPad(5, 2), "05");
    EXPECT_EQ(ZeroPad(123, 2), "123");
    // The sign counts as a character and the zeros go in front of it: "-5" is two long, so width 3
    // adds one zero. The width is a minimum, and longer numbers aren't cut.
    EXPECT_EQ(ZeroPad(-5, 3), "0-5");
    EXPECT_EQ(ZeroPad(7, 0), "7");
    // Zero becomes a single blank whatever the width, not five blanks.
    EXPECT_EQ(PadNumLeft(0, 5), " ");
    EXPECT_EQ(PadNumLeft(42, 5), "   42");
    EXPECT_EQ(PadNumLeft(-42, 2), "-42");
    EXPECT_EQ(PadStrLeft("abcdef", 4), "abcdef");
    EXPECT_EQ(PadStrLeft(QString::fromUtf8("山田"), 6), QString::fromUtf8("  山田"));  // 4 bytes
    EXPECT_EQ(PadStrLeft(QString::fromUtf8("ｱｲ"), 4), QString::fromUtf8("  ｱｲ"));      // 2 bytes

    struct Int { const char* text; int value; };
    // Only ASCII digits and minus signs are kept, then the rest is read as a number. Full-width
    // digits are dropped, not converted, so "１２-3" leaves "-3". A minus after a digit, a doubled
    // one or a value beyond 32 bits gives 0.
    for (const Int& c : {Int{"１２-3", -3}, Int{"12-3", 0}, Int{"", 0}, Int{"-", 0}, Int{"a1b2", 12},
                         Int{"-45", -45}, Int{"--4", 0}, Int{"99999999999", 0}, Int{"2147483647", 2147483647},
                         Int{"-2147483648", -2147483647 - 1}, Int{"1,234", 1234}})
        EXPECT_EQ(StrToIntDigits(QString::fromUtf8(c.text)), c.value) << c.text;

    struct Curr { const char* text; std::int64_t raw; };
    // The raw value counts ten-thousandths, so 1,234.5 is 12345000. 1.23456 goes up to 12346,
    // while 1.23445 lies halfway and lands on the even 12344.
    for (const Curr& c : {Curr{"1,234.5円", 12345000}, Curr{"-0.25", -2500}, Curr{"1.2.3", 0}, Curr{"", 0},
                          Curr{".5", 5000}, Curr{"1.23456", 12346}, Curr{"1.23445", 12344}, Curr{"-", 0}})
        EXPECT_EQ(StrToCurrDigits(QString::fromUtf8(c.text)).raw(), c.raw) << c.text;

    // One character goes to each item and the list has exactly the requested length: short texts
    // are filled up with empty items, long ones cut.
    EXPECT_EQ(SpreadTextToItems("123", 5), QStringList({"1", "2", "3", "", ""}));
    EXPECT_EQ(SpreadTextToItems("123456", 3), QStringList({"1", "2", "3"}));
    EXPECT_EQ(IntToStrOrEmpty(0), "");
    EXPECT_EQ(IntToStrOrEmpty(-7), "-7");
}

TEST(UnitShareText, CompareAsInteger) {
    const QStringList list = {"10", "9", "10", "x", "-3"};
    EXPECT_EQ(CompareAsInteger(list, 0, 1), 1);   // numerically, not as text
    EXPECT_EQ(CompareAsInteger(list, 1, 0), -1);
    EXPECT_EQ(CompareAsInteger(list, 0, 2), 0);
    EXPECT_EQ(CompareAsInteger(list, 4, 1), -1);
    // Text that isn't a number and an index past the list raise the same error type.
    EXPECT_THROW(CompareAsInteger(list, 0, 3), EConvertError);
    EXPECT_THROW(CompareAsInteger(list, 0, 9), EConvertError);
}

TEST(UnitShareRecords, ClearingKeepsTheLaterFields) {
    TRiyousyaInfo r;
    // Values that differ from the cleared ones are needed here, as a field that was zero all along
    // couldn't show whether clearing touched it.
    r.RiyousyaId = 1; r.HistoryNo = 2; r.JyukyusyaNo = "0000000001"; r.RiyousyaName = "A"; r.HouKubun = 3;
    r.JidouName = "B"; r.SichosonId = 4; r.HukusiJimusyoCode = 5; r.SichosonName = "C"; r.HonninGendoYen = 9300;
    r.GimusyaGendoYen = 37200; r.SyougaiTeidoKubun = 6; r.FutanJigyousyo = 7; r.Tatemono = 2;
    ClearRiyousyaInfo(r);
    EXPECT_EQ(r.RiyousyaId, 0);
    EXPECT_TRUE(r.JyukyusyaNo.isEmpty());
    EXPECT_TRUE(r.SichosonName.isEmpty());
    EXPECT_EQ(r.GimusyaGendoYen, 0);
    // These three survive clearing, so a record used again still carries them from its previous
    // use.
    EXPECT_EQ(r.SyougaiTeidoKubun, 6);
    EXPECT_EQ(r.FutanJigyousyo, 7);
    EXPECT_EQ(r.Tatemono, 2);

    TKeiyakuInfo k;
    k.RiyousyaHistoryNo = 1; k.JigyosyaId = 2; k.JigyosyaName = "X"; k.TiikiKubunId = 3; k.TiikiWariai = 1000;
    k.TokuteiKasan = 1; k.SupplyStart = 20240401; k.ExtraValue1 = 5; k.EndDate = 20250331; k.ExtraValue2 = 6;
    k.JigyoServiceNaiyouId = 1; k.JigyoServiceId = 11; k.SupplyTotal = 100; k.KeiyakuAmount[1] = 10;
    k.SupplyAmount[5] = 50; k.ExtraValue3 = 7; k.ExtraValue4 = 8; k.SyoguKaizen = 1; k.CareerPath = 2;
    ClearKeiyakuInfo(k);
    EXPECT_EQ(k.RiyousyaHistoryNo, 0);
    EXPECT_TRUE(k.JigyosyaName.isEmpty());
    EXPECT_EQ(k.SupplyStart, 0);
    EXPECT_EQ(k.ExtraValue1, 0);
    EXPECT_EQ(k.JigyoServiceNaiyouId, 0);
    EXPECT_EQ(k.KeiyakuAmount[1], 0);
    EXPECT_EQ(k.SupplyAmount[5], 0);
    EXPECT_EQ(k.ExtraValue4, 0);
    // Kept fields lie between cleared ones here: TiikiWariai and TokuteiKasan stay although
    // SupplyStart, set after them, goes.
    EXPECT_EQ(k.TiikiWariai, 1000);
    EXPECT_EQ(k.TokuteiKasan, 1);
    EXPECT_EQ(k.JigyoServiceId, 11);
    EXPECT_EQ(k.SyoguKaizen, 1);
    EXPECT_EQ(k.CareerPath, 2);
    // Both arrays count from 1, and SupplyAmount ends at 5. Index 0 is an error, not the first
    // element.
    EXPECT_THROW(k.KeiyakuAmount[0], std::out_of_range);
    EXPECT_THROW(k.SupplyAmount[6], std::out_of_range);
}

TEST(UnitShareRecords, Tables) {
    int units = 0;
    for (const TClassTime& t : ClassTimes) units += t.Units;
    EXPECT_EQ(units, 48);  // the whole day in half hours
    // End times name the last minute included, so this class covers ten hours, up to but not
    // including 18:00.
    EXPECT_EQ(ClassTimes[2].StartTime, "08:00");
    EXPECT_EQ(ClassTimes[2].EndTime, "17:59");
    EXPECT_EQ(WeekNames[0].Name, QString::fromUtf8("日"));
    EXPECT_EQ(ColorToRgb(WeekNames[0].Color), 0xFF0000u);
    EXPECT_EQ(ColorToRgb(WeekNames[6].Color), 0x0000FFu);
    EXPECT_EQ(WeekNames[3].Color, clBlack);
}

TEST(UnitShareIni, ReadsTheDataList) {
    QTemporaryDir dir;
    // Has to come before the first read, as the reader looks for nobelsa.ini in this folder. The
    // read below also runs before the file exists, so a missing file must not be remembered as
    // such.
    qputenv("NOBELSA_PROGRAM_DIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(ReadIniString("Database", "Name0", "none"), "none");  // no file
    QFile f(dir.filePath("nobelsa.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Database]\r\nName0=" + nb::text::toCp932(QString::fromUtf8("本社")) + "\r\nDatabaseName0 = /d/a.fdb \r\n"
            "Name3=\"third\"\r\n[Other]\r\nName1=other\r\n");
    // Closing flushes what QFile still buffers; the reads below open the file on their own.
    f.close();
    EXPECT_EQ(ReadIniString("Database", "Name0", ""), QString::fromUtf8("本社"));
    // Section and key match without regard to case, and the blanks around the equals sign and
    // after the value are dropped.
    EXPECT_EQ(ReadIniString("database", "DATABASENAME0", ""), "/d/a.fdb");
    EXPECT_EQ(ReadIniString("Database", "Name3", ""), "third");
    EXPECT_EQ(ReadIniString("Database", "Name1", "-"), "-");  // only in another section
    EXPECT_EQ(ReadIniString("Nothing", "Name0", "-"), "-");
}

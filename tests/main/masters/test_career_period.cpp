// The period rules of the career-path history: existing periods x entered period, and the
// rates of the office master read exactly.

#include "UnitCareerPathMaster.h"
#include "UnitJigyosyaMaster.h"

#include <gtest/gtest.h>

using namespace nb::masters;

namespace {
// Runs table-driven checks on three pure rules, with no form or database. CheckCareerEntry judges
// an entered period against an office's existing rows and gives back the first refusal, or
// nothing. CareerEntryClassNotice judges a row by its class and months. ParseRate and FormatRate
// turn a typed rate into whole hundredths and back. Each table row carries a text that names it
// when a comparison fails.
struct Case {
    const char* why;
    std::vector<TCareerRow> rows;
    TCareerEntry entry;
    const char* message;  // "" passes
};
// Only the id and the two months vary. The fifth value is the class, fixed at 1, because the
// overlap check is about months alone.
TCareerRow row(int id, int s, int e) { return TCareerRow{id, 1, s, e, 1, {}, {}}; }
// Id 0 matches no existing row, so the entry counts as new. An id found among the rows marks an
// edit of that row. Passing std::nullopt leaves the class unchosen.
TCareerEntry entry(int id, const char* s, const char* e, std::optional<int> kbn = 1)
{
    return {id, QString::fromUtf8(s), QString::fromUtf8(e), kbn};
}
} // namespace

// The two stored rows touch without a gap, 2012/04 to 2015/03 and 2015/04 to 2017/03, so the cases
// can probe both edges. Both end months belong to their row: an open entry from 2017/03 overlaps,
// one from 2017/04 does not.
TEST(CareerPeriod, ExistingPeriodsTimesEnteredPeriod)
{
    const std::vector<TCareerRow> two = {row(1, 201204, 201503), row(2, 201504, 201703)};
    const Case cases[] = {
        {"no rows, open", {}, entry(0, "2012/04", "9999/99"), ""},
        {"empty start", {}, entry(0, "", "9999/99"), "開始年月が入力されていません。"},
        {"start not a month", {}, entry(0, "2012/13", "9999/99"), "開始年月が正しくありません。"},
        {"2009-09 too early", {}, entry(0, "2009/09", "9999/99"), "2009年10月以前の年月は入力できません。"},
        {"2009-10 accepted, no class needed", {}, entry(0, "2009.10", "9999/99", std::nullopt), ""},
        {"start inside a row", two, entry(0, "2015/01", "2015/02"), "期間が重複しています。"},
        {"open start before a later row", two, entry(0, "2017/03", "9999/99"), "期間が重複しています。"},
        {"open after the latest end", two, entry(0, "2017/04", "9999/99"), ""},
        {"end inside a row", two, entry(0, "2011/01", "2012/04"), "期間が重複しています。"},
        {"a row strictly inside", {row(1, 201301, 201302)}, entry(0, "2012/01", "2013/12"), "期間が重複しています。"},
        {"start after end", {}, entry(0, "2013/04", "2013/03"), "開始年月が終了年月より大きいです。"},
        {"start equals end", {}, entry(0, "2013/04", "2013/04"), ""},
        {"empty end", {}, entry(0, "2013/04", ""), "終了年月が正しくありません。"},
        {"end too early", {}, entry(0, "2009/10", "2009/09"), "開始年月が終了年月より大きいです。"},
        {"edited row never overlaps itself", two, entry(1, "2011/01", "2015/03"), ""},
        {"widened over the other row", two, entry(1, "2011/01", "2015/06"), "期間が重複しています。"},
        {"open row moved back over another", {row(1, 201501, 201512), row(2, 201601, 999999)}, entry(2, "2014/01", "9999/99"),
         "期間が重複しています。"},
        {"end by 2010-09 needs no class", {}, entry(0, "2010/01", "2010/09", std::nullopt), ""},
        {"class required later", {}, entry(0, "2010/01", "2010/10", std::nullopt), "キャリアパス区分が選択されていません。"},
        {"open from 2010-10 needs a class", {}, entry(0, "2010/10", "9999/99", std::nullopt), "キャリアパス区分が選択されていません。"},
    };
    for (const Case& c : cases) {
        const auto f = CheckCareerEntry(c.rows, c.entry);
        // No finding is compared as an empty string, so one comparison covers both passing and
        // refused entries.
        EXPECT_EQ(QString::fromUtf8(c.message).toStdString(), f ? f->message.toStdString() : std::string()) << c.why;
    }
}

// The notice of a saved row whose class ends before the row does: the class, its last month
// and the row's first month it no longer prices.
TEST(CareerPeriod, ClassEndingBeforeItsRowIsTold)
{
    // The notice names two months: the last one the class is valid for and the one after it, here
    // 2025-03 (令和07年03月) and 2025-04.
    const QString v1 = QStringLiteral("処遇改善加算の区分「加算Ⅴ１」は令和07年03月で終了しています。処遇改善加算を算定するには、"
                                      "キャリアパス・履歴に令和07年04月を含む期間と有効な区分を登録してください。");
    const QString v = QStringLiteral("処遇改善加算の区分「加算Ⅴ」は令和04年03月で終了しています。処遇改善加算を算定するには、"
                                     "キャリアパス・履歴に令和04年04月を含む期間と有効な区分を登録してください。");
    // Code 2 names a different class depending on the start month: a row from 202406 is told as
    // 加算Ⅴ１, one from 202104 as 加算Ⅴ.
    const struct {
        const char* why;
        int start, end, kbn;
        QString told;  // empty: nothing
    } cases[] = {
        {"Ⅴ１ open", 202406, 999999, 2, v1},
        {"Ⅴ１ a month past its end", 202406, 202504, 2, v1},
        {"Ⅴ１ started in its last month", 202503, 999999, 2, v1},
        {"Ⅴ１ within its months", 202406, 202503, 2, {}},
        {"Ⅰ open", 202406, 999999, 6, {}},
        {"Ⅲ open from 2022-10 runs on into the 2024-06 classes", 202210, 999999, 1, {}},
        {"Ⅴ of 2021-04 ends with 2022-03", 202104, 999999, 2, v},
        {"no class", 201004, 201009, 0, {}},
    };
    for (const auto& c : cases) {
        const auto told = CareerEntryClassNotice(TCareerRow{0, 1, c.start, c.end, c.kbn, {}, {}});
        EXPECT_EQ(c.told.toStdString(), told.value_or(QString()).toStdString()) << c.why;
    }
}

// The value is held in hundredths, so 10.6 becomes 1060. A third decimal is refused, not rounded.
// 9.99 parses to 999 here, since the lower limit of ten belongs to the form's save.
TEST(OfficeRates, TypedHundredthsAreExact)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"10.05", 1005}, {"10.13", 1013}, {"10.6", 1060}, {"10", 1000}, {"9.99", 999},
        {"", std::nullopt}, {"10.123", std::nullopt}, {"abc", std::nullopt}, {"-1", std::nullopt}};
    for (const auto& [text, want] : cases) EXPECT_EQ(want, ParseRate(QString::fromUtf8(text))) << text;
    EXPECT_EQ("10.60", FormatRate(1060).toStdString());
    // Zero and null both show as an empty box.
    EXPECT_EQ("", FormatRate(0).toStdString());
    EXPECT_EQ("", FormatRate(QVariant()).toStdString());
}

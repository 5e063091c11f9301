// Claims of a recipient whose register row changes within the month, on a real embedded
// database: the claim file, the service provision record file and the upper-limit result
// file of one run, and the printed benefit statement, name the same municipality and
// certificate number for the same totals, each statement with its own lines, contracts and
// management result.

#include "claims/UnitJissekiFile.h"
#include "claims/UnitJougenFile.h"
#include "claims/UnitSeikyuList.h"
#include "claims/UnitSeikyuReader.h"
#include "UnitSeikyuRead.h"
#include "UnitSichosonSeikyuRead.h"
#include "merge/UnitMerge.h"
#include "platform/text/Cp932.h"
#include "UnitKyufuMeisai.h"
#include "UnitKyufuMeisaiQuery.h"
#include "tests/support/WorkingDatabase.h"

#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <ostream>
#include <type_traits>
#include <vector>

// Keys as their text in a failure.
void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace nb::claims;

namespace {

constexpr int kOffice = 901;
constexpr int kMonth = 202305;

struct TRow {
    int Sichoson;
    const char* Number;
};

int contractEntry = 0;

// A contract of kind `kind` entered under the recipient's register row `history`.
void addContract(nb::test::WorkingDatabase& wdb, int rid, int kind, int history) {
    wdb.exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                            "KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, "
                            "USED_SERVICE_SU, HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG) "
                            "VALUES (%1, %2, %3, 1, %4, 901, 600, 20230401, 0, 0, 1, %5, 0)")
                 .arg(rid).arg(history).arg(kind).arg(++contractEntry).arg(kind));
}

// Office 901 (also the upper-limit management office where `managed`) with two recipients:
// 901 stays on one register row; 950 ('MOVED') has row 1 and row 2 as given, its home-care
// total (kind 1, days 1 and 2) saved under row 1 and its kind-2 total (day 20) under row 2.
// Each recipient has a contract of kind 1 under its first row.
void addMonth(nb::test::WorkingDatabase& wdb, TRow row1, TRow row2, bool managed = false) {
    wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, 'A')"));
    wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (132012, 'B')"));
    wdb.exec(QStringLiteral(
        "INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, TIIKI_KUBUN_ID, "
        "TIIKI_KUBUN_WARIAI_4, NOT_USE, TAJIGYOUSYO, FUTAN_JOUGEN_JIGYOUSYO) "
        "VALUES (901, '1310000901', 'OFFICE', 1, 3, 1072, 0, 0, 1)"));
    for (const char* code : {"111111", "121111"})
        wdb.exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_SIKAKU, "
                                "CHAR_SERVICE_CODE) VALUES (%1, 20210401, %1, 1, '%1')")
                     .arg(QString::fromLatin1(code)));
    const QString futan = managed ? QStringLiteral("901") : QStringLiteral("NULL");
    auto recipient = [&](int id, int history, const QString& name, const QString& number, int sichoson) {
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE, "
                                "RIYOUSYA_FUTAN_JIGYOUSYO, HONNIN_GENDO_YEN) "
                                "VALUES (%1, %2, '%3', '%4', 'KANA%1', %5, 3, 20230401, %6, 9300)")
                     .arg(id).arg(history).arg(name, number).arg(sichoson).arg(futan));
    };
    recipient(901, 1, QStringLiteral("STAYS"), QStringLiteral("1000000901"), 131016);
    recipient(950, 1, QStringLiteral("MOVED"), QString::fromLatin1(row1.Number), row1.Sichoson);
    recipient(950, 2, QStringLiteral("MOVED"), QString::fromLatin1(row2.Number), row2.Sichoson);
    auto total = [&](int id, int rid, int kind, int history, int days, int units) {
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, "
                                "SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                                "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                                "VALUES (%1, 901, %2, %3, %4, 202305, %5, %6, %7, %8, 0, 0, 9300, %9, 0)")
                     .arg(id).arg(kind).arg(rid).arg(history).arg(days).arg(units)
                     .arg(units * 1072 / 100).arg(units * 1072 / 100 * 9 / 10).arg(managed ? 1 : 0));
    };
    total(9001, 901, 1, 1, 2, 400);
    total(9501, 950, 1, 1, 2, 400);
    total(9502, 950, 2, 2, 1, 100);
    int line = 95000;
    auto visit = [&](int rid, int kind, int history, int day, int code) {
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                "SERVICE_NAME, SERVICE_POINT, START_JIKAN, END_JIKAN, HELPER_NUMBER, SERVICE_JIKAN_TANI, "
                                "SERVICE_JIKANTAI, UNTEN) VALUES (%1, 901, %2, %3, %4, %5, 1, %6, 'X', %7, '10:00', "
                                "'11:00', 1, 4, 1, 0)")
                     .arg(++line).arg(kind).arg(rid).arg(history).arg(20230500 + day).arg(code)
                     .arg(kind == 1 ? 200 : 100));
    };
    for (const int rid : {901, 950}) {
        visit(rid, 1, 1, 1, 111111);
        visit(rid, 1, 1, 2, 111111);
    }
    visit(950, 2, 2, 20, 121111);
    for (const int rid : {901, 950}) addContract(wdb, rid, 1, 1);
    if (managed) {
        // One result per recipient and month, saved under the recipient's first row.
        for (const int rid : {901, 950}) {
            wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, "
                                    "KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (%1, 1, 202305, 1, 1, 5000, 500, 500)")
                         .arg(rid));
            wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                    "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (%1, 202305, 1, '1310000901', 5000, 500, 500)")
                         .arg(rid));
        }
    }
}

// The data records of a transmission file, cells without their quotes.
std::vector<QStringList> dataRecords(const std::string& bytes) {
    std::vector<QStringList> out;
    const QString text = nb::text::fromCp932(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        QStringList cells = line.split(QLatin1Char(','));
        for (QString& c : cells) c.remove(QLatin1Char('"'));
        if (cells.value(0) == QStringLiteral("2")) out.push_back(cells);
    }
    return out;
}

// What the files and the printed statement hold for one statement, by "municipality/number".
struct TSide {
    int Statements = 0;
    int Days = 0;        // claimed days (claim: its totals; record file: its lines' days)
    QStringList Codes;   // detail codes
    QStringList Contracts;
    QStringList Results; // upper-limit results: the result, in the claim the basic record's cell
    bool operator==(const TSide&) const = default;
};
using TSides = std::map<QString, TSide>;

void PrintTo(const TSide& s, std::ostream* os) {
    *os << "{statements " << s.Statements << ", days " << s.Days << ", codes " << s.Codes.join(QLatin1Char(' ')).toStdString()
        << ", contracts " << s.Contracts.join(QLatin1Char(' ')).toStdString() << ", results "
        << s.Results.join(QLatin1Char(' ')).toStdString() << "}";
}

QString key(const QString& municipality, const QString& number) {
    return municipality.trimmed() + QLatin1Char('/') + number.trimmed();
}

TSides claimSides(const std::string& bytes) {
    TSides out;
    for (const QStringList& c : dataRecords(bytes)) {
        if (c[2] != QStringLiteral("J121")) continue;
        TSide& s = out[key(c[5], c[7])];
        if (c[3] == QStringLiteral("01")) {
            ++s.Statements;
            if (!c[17].isEmpty()) s.Results << c[17];
        }
        if (c[3] == QStringLiteral("03")) s.Codes << c[8];
        if (c[3] == QStringLiteral("04")) s.Days += c[10].toInt();
        if (c[3] == QStringLiteral("05")) s.Contracts << c[8];
    }
    return out;
}

TSides recordSides(const std::string& bytes) {
    TSides out;
    std::map<QString, QSet<QString>> days;
    for (const QStringList& c : dataRecords(bytes)) {
        if (c[2] != QStringLiteral("J611")) continue;
        if (c[3] == QStringLiteral("01")) ++out[key(c[5], c[7])].Statements;
        if (c[3] == QStringLiteral("02")) days[key(c[5], c[7])].insert(c[10]);
    }
    for (const auto& [k, d] : days) out[k].Days = static_cast<int>(d.size());
    return out;
}

TSides resultSides(const std::string& bytes) {
    TSides out;
    for (const QStringList& c : dataRecords(bytes))
        if (c[2] == QStringLiteral("J411") && c[3] == QStringLiteral("01")) out[key(c[6], c[8])].Results << c[12];
    return out;
}

// Statements and days of each side, without what the other file does not carry.
TSides statementsAndDays(TSides sides) {
    for (auto& [k, s] : sides) s = TSide{s.Statements, s.Days, {}, {}, {}};
    return sides;
}

const QStringList kBothRows{QStringLiteral("1000000901"), QStringLiteral("1000000904"), QStringLiteral("1000000944")};

} // namespace

// A certificate number changed within the month in one municipality: every selection of the
// list gives the claim file and the service provision record file the same statements, each
// under its totals' own number; with only the new number checked the claim holds the kind
// saved under it. Both ways of reading give the same file.
TEST(ClaimHistoryChange, NumberChangedWithinTheMonthIsClaimedUnderEachTotalsOwnNumber) {
    nb::test::WorkingDatabase wdb;
    addMonth(wdb, {131016, "1000000904"}, {131016, "1000000944"});
    const std::vector<QStringList> selections{
        kBothRows,
        {QStringLiteral("1000000904")},
        {QStringLiteral("1000000944")},
    };
    for (const QStringList& checked : selections) {
        SCOPED_TRACE(checked.join(QLatin1Char(' ')).toStdString());
        std::vector<std::string> bytes;
        for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
            const TSeikyuRunResult claim =
                CreateSeikyuFile(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked, TSeikyuForm::Claim, way));
            ASSERT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
            EXPECT_TRUE(claim.LeftOut.empty());
            bytes.push_back(claim.FileBytes);
        }
        EXPECT_EQ(bytes[0], bytes[1]);
        const TSeikyuRunResult record = CreateJissekiFile(ReadJissekiInput(wdb.connection(), kMonth, 20230601, kOffice, checked));
        ASSERT_TRUE(record.ok()) << record.StopMessage.toStdString();
        EXPECT_EQ(statementsAndDays(claimSides(bytes[0])), recordSides(record.FileBytes));
    }
    const TSides both = claimSides(
        CreateSeikyuFile(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, kBothRows)).FileBytes);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both.at(QStringLiteral("131016/1000000904")).Codes, QStringList{QStringLiteral("111111")});
    EXPECT_EQ(both.at(QStringLiteral("131016/1000000944")).Codes, QStringList{QStringLiteral("121111")});
    EXPECT_EQ(both.at(QStringLiteral("131016/1000000944")).Days, 1);
}

// A split statement's contracts: each kind's from the register row of its total, else from
// the recipient's other rows of the month (here the kind-2 contract entered under row 1
// before the move goes with the kind-2 statement of row 2, in both claim forms). Without
// any contract of a kind the statement is written without contract records and the clerk is
// told the kind.
TEST(ClaimHistoryChange, SplitStatementTakesEachKindsContractsFromTheRecipientsRowsOfTheMonth) {
    nb::test::WorkingDatabase wdb;
    addMonth(wdb, {131016, "1000000950"}, {132012, "1000000950"});
    addContract(wdb, 950, 2, 1);
    const QStringList checked{QStringLiteral("1000000901"), QStringLiteral("1000000950")};
    for (const TSeikyuForm form : {TSeikyuForm::Claim, TSeikyuForm::Older}) {
        SCOPED_TRACE(form == TSeikyuForm::Claim ? "claim form" : "older form");
        const auto create = form == TSeikyuForm::Claim ? &CreateSeikyuFile : &CreateSeikyuFile_Old;
        std::vector<std::string> bytes;
        for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
            const TSeikyuRunResult run =
                create(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked, form, way));
            ASSERT_TRUE(run.ok()) << run.StopMessage.toStdString();
            EXPECT_TRUE(run.Notes.isEmpty()) << run.Notes.join(QLatin1Char('\n')).toStdString();
            bytes.push_back(run.FileBytes);
        }
        EXPECT_EQ(bytes[0], bytes[1]);
        const TSides sides = claimSides(bytes[0]);
        ASSERT_EQ(sides.size(), 3u);
        const QStringList stays = sides.at(QStringLiteral("131016/1000000901")).Contracts;
        const QStringList before = sides.at(QStringLiteral("131016/1000000950")).Contracts;
        const QStringList after = sides.at(QStringLiteral("132012/1000000950")).Contracts;
        ASSERT_EQ(stays.size(), 1);
        EXPECT_EQ(before, stays);  // the kind-1 contract alone
        ASSERT_EQ(after.size(), 1);
        EXPECT_NE(after, stays);
        const TSeikyuRunResult record = CreateJissekiFile(ReadJissekiInput(wdb.connection(), kMonth, 20230601, kOffice, checked));
        EXPECT_EQ(statementsAndDays(sides), recordSides(record.FileBytes));
    }

    // No contract of kind 2 on any row of the month.
    wdb.exec(QStringLiteral("DELETE FROM M_KEIYAKU WHERE RIYOUSYA_ID = 950 AND JIGYO_SERVICE_NAIYOU_ID = 2"));
    for (const TSeikyuForm form : {TSeikyuForm::Claim, TSeikyuForm::Older}) {
        const auto create = form == TSeikyuForm::Claim ? &CreateSeikyuFile : &CreateSeikyuFile_Old;
        const TSeikyuRunResult run = create(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked, form));
        ASSERT_TRUE(run.ok()) << run.StopMessage.toStdString();
        EXPECT_EQ(run.Notes, QStringList{QStringLiteral("MOVED さんの 身体障害者デイサービス の契約情報が見つからないため、"
                                                        "契約の記録を書けませんでした。")});
        EXPECT_TRUE(run.LeftOut.empty());
        EXPECT_EQ(run.StatementCount, 3);
        const TSides sides = claimSides(run.FileBytes);
        EXPECT_TRUE(sides.at(QStringLiteral("132012/1000000950")).Contracts.isEmpty());
        EXPECT_EQ(sides.at(QStringLiteral("132012/1000000950")).Codes, QStringList{QStringLiteral("121111")});
        EXPECT_EQ(sides.at(QStringLiteral("131016/1000000950")).Contracts.size(), 1);
    }
}

// A recipient whose month rows name two municipalities or two certificate numbers, under
// upper-limit management: its one result of the month cannot follow two statements, so it is
// left out of the claim file, the service provision record file and the upper-limit result
// file alike, with one message each (the move's where the municipality changed, with or
// without the number), and none of its totals is marked; the recipient who stayed is written
// in all three, with its result.
TEST(ClaimHistoryChange, RecipientWithTwoRowsUnderUpperLimitManagementIsLeftOutOfEveryFile) {
    const QString moved = QStringLiteral("MOVED さんは月の途中で市町村が変わり、上限額管理も受けているため、"
                                         "請求データに含めませんでした。この利用者は手作業で請求してください。");
    const QString renumbered = QStringLiteral("MOVED さんは月の途中で受給者証番号が変わり、上限額管理も受けているため、"
                                              "請求データに含めませんでした。この利用者は手作業で請求してください。");
    struct TCase {
        const char* Name;
        TRow Row1, Row2;
        QString Message;
    };
    const std::vector<TCase> cases{
        {"municipality changed", {131016, "1000000950"}, {132012, "1000000950"}, moved},
        {"number changed", {131016, "1000000904"}, {131016, "1000000944"}, renumbered},
        {"municipality and number changed", {131016, "1000000904"}, {132012, "1000000944"}, moved},
    };
    const TSides stays{{QStringLiteral("131016/1000000901"), TSide{1, 2, {}, {}, {}}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        nb::test::WorkingDatabase wdb;
        addMonth(wdb, c.Row1, c.Row2, true);
        const QStringList checked{QStringLiteral("1000000901"), QString::fromLatin1(c.Row1.Number),
                                  QString::fromLatin1(c.Row2.Number)};
        for (const TSeikyuForm form : {TSeikyuForm::Claim, TSeikyuForm::Older})
            for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
                const auto create = form == TSeikyuForm::Claim ? &CreateSeikyuFile : &CreateSeikyuFile_Old;
                const TSeikyuRunResult claim =
                    create(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked, form, way));
                ASSERT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
                ASSERT_EQ(claim.LeftOut.size(), 1u);
                EXPECT_EQ(claim.LeftOut[0].Message(), c.Message);
                EXPECT_EQ(claim.TotalIds, std::vector<int>{9001});
                const TSides sides = claimSides(claim.FileBytes);
                EXPECT_EQ(statementsAndDays(sides), stays);
                EXPECT_EQ(sides.at(QStringLiteral("131016/1000000901")).Results, QStringList{QStringLiteral("1")});
            }
        const TSeikyuRunResult record =
            CreateJissekiFile(ReadJissekiInput(wdb.connection(), kMonth, 20230601, kOffice, checked));
        ASSERT_TRUE(record.ok()) << record.StopMessage.toStdString();
        ASSERT_EQ(record.LeftOut.size(), 1u);
        EXPECT_EQ(record.LeftOut[0].Message(), c.Message);
        EXPECT_EQ(recordSides(record.FileBytes), stays);
        const TSeikyuRunResult result =
            CreateJougenFile(ReadJougenInput(wdb.connection(), kMonth, 20230601, kOffice, checked));
        ASSERT_TRUE(result.ok()) << result.StopMessage.toStdString();
        ASSERT_EQ(result.LeftOut.size(), 1u);
        EXPECT_EQ(result.LeftOut[0].Message(), c.Message);
        EXPECT_EQ(resultSides(result.FileBytes),
                  (TSides{{QStringLiteral("131016/1000000901"), TSide{0, 0, {}, {}, {QStringLiteral("1")}}}}));

        // Without management the recipient is claimed under each of its rows.
        wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = NULL WHERE RIYOUSYA_ID = 950"));
        wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JOGEN_KANRI_KEKKA = 0 WHERE RIYOUSYA_ID = 950"));
        const TSeikyuRunResult claim = CreateSeikyuFile(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked));
        EXPECT_TRUE(claim.LeftOut.empty());
        EXPECT_EQ(claim.StatementCount, 3);
    }
}

// The printed benefit statement of a recipient whose month rows name two municipalities or
// two certificate numbers: one statement per claim statement, with the municipality and
// number of its totals' rows and only their lines; with a municipality chosen only that
// municipality's statement. The recipient who stayed prints as it is claimed.
TEST(ClaimHistoryChange, PrintedStatementsOfARecipientWithTwoRowsAreTheClaimsStatements) {
    struct TCase {
        const char* Name;
        TRow Row1, Row2;
    };
    const TCase cases[] = {
        {"moved", {131016, "1000000950"}, {132012, "1000000950"}},
        {"number changed", {131016, "1000000904"}, {131016, "1000000944"}},
    };
    const UnitKyufuMeisai::TMeisaiProfile* profile =
        UnitKyufuMeisai::FindMeisaiProfile(QStringLiteral("TRepKyotakuKyufuMeisai_R0304"));
    ASSERT_TRUE(profile);
    // The printed statements as sides: municipality and number of the header, the days of the
    // kinds, the line codes.
    auto printed = [&](nb::db::Connection& db, int sichoson) {
        TSides out;
        for (UnitKyufuMeisai::TMeisaiInput& in : UnitKyufuMeisai::LoadKyufuMeisai(db, *profile, kMonth, kOffice, sichoson)) {
            const UnitKyufuMeisai::TMeisaiStatement st = UnitKyufuMeisai::BuildMeisai(*profile, std::move(in));
            const UnitKyufuMeisai::TMeisaiSheet sheet = UnitKyufuMeisai::MeisaiSheet(st, 0);
            TSide& s = out[key(sheet.text(QStringLiteral("itmSichoson")), sheet.text(QStringLiteral("itmJukyusya")))];
            ++s.Statements;
            for (int n = 0; n < 3; ++n) s.Days += sheet.text(QStringLiteral("itmRiyouNisuu.%1").arg(n)).trimmed().toInt();
            for (int n = 0; n < UnitKyufuMeisai::MeisaiLinesPerSheet; ++n) {
                const QString code = sheet.text(QStringLiteral("itmServiceCode.%1").arg(n)).trimmed();
                if (!code.isEmpty()) s.Codes << code;
            }
        }
        return out;
    };
    auto claimed = [](TSides sides) {
        for (auto& [k, s] : sides) s = TSide{s.Statements, s.Days, s.Codes, {}, {}};
        return sides;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        nb::test::WorkingDatabase wdb;
        addMonth(wdb, c.Row1, c.Row2);
        const TSeikyuRunResult claim = CreateSeikyuFile(ReadSeikyuInput(
            wdb.connection(), kMonth, 20230601, kOffice,
            {QStringLiteral("1000000901"), QString::fromLatin1(c.Row1.Number), QString::fromLatin1(c.Row2.Number)}));
        ASSERT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
        const TSides sides = claimed(claimSides(claim.FileBytes));
        ASSERT_EQ(sides.size(), 3u);
        EXPECT_EQ(printed(wdb.connection(), 0), sides);

        // Only the second row's municipality.
        TSides second;
        for (const auto& [k, s] : sides)
            if (k.startsWith(QString::number(c.Row2.Sichoson) + QLatin1Char('/')) &&
                k.endsWith(QString::fromLatin1(c.Row2.Number)))
                second[k] = s;
        if (c.Row1.Sichoson != c.Row2.Sichoson) {
            ASSERT_EQ(second.size(), 1u);
            EXPECT_EQ(printed(wdb.connection(), c.Row2.Sichoson), second);
        }
    }
}

namespace {

// --- one recipient's month at several offices ---------------------------------------------

constexpr int kMobility = 903;  // the mobility-support office

struct TRegisterRow {
    int Sichoson;
    const char* Number;
    const char* Mobility;  // the mobility number
};

// A month total of 'MOVED' (950): its office, kind, register row and days.
struct TOfficeTotal {
    int Office, Kind, History;
    std::vector<int> Days;
};

// Offices 901 (the upper-limit management office of both recipients) and 902 with visits of
// kind 1, and 903, a mobility-support office; 'STAYS' (901) on one register row at all three,
// 'MOVED' (950) on rows 1 and 2 as given, with the totals given. Every total at 901 and 902
// holds management result 1 (none at 903, whose statements carry none); each recipient has
// one stored result, with a line of 901.
void addOffices(nb::test::WorkingDatabase& wdb, TRegisterRow row1, TRegisterRow row2,
                const std::vector<TOfficeTotal>& moved, int month = kMonth) {
    wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, 'A')"));
    wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (132012, 'B')"));
    for (const int office : {901, 902, kMobility})
        wdb.exec(QStringLiteral(
                     "INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, JIGYO_SERVICE_ID, "
                     "TIIKI_KUBUN_ID, TIIKI_KUBUN_WARIAI_4, NOT_USE, TAJIGYOUSYO, FUTAN_JOUGEN_JIGYOUSYO) "
                     "VALUES (%1, '1310000%1', 'OFFICE%1', %2, 1, 3, 1072, 0, 0, %3)")
                     .arg(office)
                     .arg(office == kMobility ? 2 : 1)
                     .arg(office == 901 ? 1 : 0));
    for (const char* code : {"111111", "121111"})
        wdb.exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_SIKAKU, "
                                "CHAR_SERVICE_CODE) VALUES (%1, 20060401, %1, 1, '%1')")
                     .arg(QString::fromLatin1(code)));
    auto recipient = [&](int id, int history, const QString& name, TRegisterRow row) {
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, "
                                "GAISYUTU_JYUKYUSYA_NO, KANA, SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, "
                                "KYOTAKU_SUPPLY_START_DATE, RIYOUSYA_FUTAN_JIGYOUSYO, HONNIN_GENDO_YEN) "
                                "VALUES (%1, %2, '%3', '%4', '%5', 'KANA%1', %6, 3, 20060401, 901, 9300)")
                     .arg(id)
                     .arg(history)
                     .arg(name, QString::fromLatin1(row.Number), QString::fromLatin1(row.Mobility))
                     .arg(row.Sichoson));
    };
    recipient(901, 1, QStringLiteral("STAYS"), {131016, "1000000901", "2000000901"});
    recipient(950, 1, QStringLiteral("MOVED"), row1);
    recipient(950, 2, QStringLiteral("MOVED"), row2);
    int id = 9000, line = 95000;
    auto total = [&](int rid, const TOfficeTotal& t) {
        const int units = 200 * static_cast<int>(t.Days.size());
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, "
                                "SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                                "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, 0, 0, 9300, %11, 0)")
                     .arg(++id).arg(t.Office).arg(t.Kind).arg(rid).arg(t.History).arg(month)
                     .arg(t.Days.size()).arg(units).arg(units * 1072 / 100).arg(units * 1072 / 100 * 9 / 10)
                     .arg(t.Office == kMobility ? 0 : 1));
        for (const int day : t.Days)
            wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                    "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                    "SERVICE_NAME, SERVICE_POINT, START_JIKAN, END_JIKAN, HELPER_NUMBER, "
                                    "SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, UNTEN) VALUES (%1, %2, %3, %4, %5, %6, 1, %7, "
                                    "'X', 200, '10:00', '11:00', 1, 4, 1, 0)")
                         .arg(++line).arg(t.Office).arg(t.Kind).arg(rid).arg(t.History).arg(month * 100 + day)
                         .arg(t.Kind == 1 ? 111111 : 121111));
    };
    total(901, {901, 1, 1, {1, 2}});
    total(901, {902, 1, 1, {1, 2}});
    total(901, {kMobility, 2, 1, {5}});
    for (const TOfficeTotal& t : moved) total(950, t);
    for (const int rid : {901, 950}) {
        wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, "
                                "KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (%1, 1, %2, 1, 1, 5000, 500, 500)")
                     .arg(rid).arg(month));
        wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (%1, %2, 1, '1310000901', 5000, 500, 500)")
                     .arg(rid).arg(month));
    }
}

// The statements of a claim file of either identifier (J121, or L121 at a mobility-support
// office), by "municipality/number": statements, days and management results.
TSides statementSides(const std::string& bytes) {
    TSides out;
    for (const QStringList& c : dataRecords(bytes)) {
        if (c[2] != QStringLiteral("J121") && c[2] != QStringLiteral("L121")) continue;
        TSide& s = out[key(c[5], c[7])];
        if (c[3] == QStringLiteral("01")) {
            ++s.Statements;
            if (!c[17].isEmpty()) s.Results << c[17];
        }
        if (c[3] == QStringLiteral("04")) s.Days += c[10].toInt();
    }
    return out;
}

// The messages of the recipients a run left out.
QStringList leftOutMessages(const TSeikyuRunResult& run) {
    QStringList out;
    for (const TSeikyuLeftOut& l : run.LeftOut) out << l.Message();
    return out;
}

// What one office's claim and record files hold of the month, and what they left out.
struct TOfficeFiles {
    TSides Claim, Record;
    QStringList ClaimLeftOut, RecordLeftOut;
    bool operator==(const TOfficeFiles&) const = default;
};

void PrintTo(const TOfficeFiles& f, std::ostream* os) {
    auto sides = [&](const TSides& s) {
        for (const auto& [k, side] : s) {
            *os << k.toStdString() << " ";
            PrintTo(side, os);
            *os << "; ";
        }
    };
    *os << "claim ";
    sides(f.Claim);
    *os << "left out " << f.ClaimLeftOut.join(QLatin1Char('|')).toStdString() << "\nrecord ";
    sides(f.Record);
    *os << "left out " << f.RecordLeftOut.join(QLatin1Char('|')).toStdString();
}

const QStringList kAllNumbers{QStringLiteral("1000000901"), QStringLiteral("2000000901"), QStringLiteral("1000000950"),
                              QStringLiteral("1000000904"), QStringLiteral("1000000944"), QStringLiteral("2000000950"),
                              QStringLiteral("2000000951"), QStringLiteral("2000000952")};

// One office's claim file (both read ways give the same bytes) and record file of the month.
TOfficeFiles officeFiles(nb::db::Connection& db, int office, int month = kMonth,
                         TSeikyuForm form = TSeikyuForm::Claim) {
    TOfficeFiles f;
    std::vector<std::string> bytes;
    for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
        const TSeikyuRunInput in = ReadSeikyuInput(db, month, month * 100 + 28, office, kAllNumbers, form, way);
        const TSeikyuRunResult claim = form == TSeikyuForm::Claim ? CreateSeikyuFile(in) : CreateSeikyuFile_Old(in);
        EXPECT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
        bytes.push_back(claim.FileBytes);
        f.ClaimLeftOut = leftOutMessages(claim);
    }
    EXPECT_EQ(bytes[0], bytes[1]) << "office " << office;
    f.Claim = statementSides(bytes[0]);
    const TSeikyuRunResult record = CreateJissekiFile(ReadJissekiInput(db, month, month * 100 + 28, office, kAllNumbers));
    EXPECT_TRUE(record.ok()) << record.StopMessage.toStdString();
    f.Record = recordSides(record.FileBytes);
    f.RecordLeftOut = leftOutMessages(record);
    return f;
}

} // namespace

// A recipient under upper-limit management whose register row changes within the month where
// only its totals at several offices show it: the claim and record files of every office whose
// statements carry a management result, and the result file of the managing office, leave it
// out alike, with the one message; a mobility-support office claims and records it as any
// recipient, split by its own rows, whatever the others hold. Without management the recipient
// is claimed at each office under the rows of its totals there.
TEST(ClaimHistoryChange, ManagedRecipientWhoseRowsDifferOnlyAcrossOfficesIsLeftOutAtEveryOfficeAlike) {
    const QString moved = QStringLiteral("MOVED さんは月の途中で市町村が変わり、上限額管理も受けているため、"
                                         "請求データに含めませんでした。この利用者は手作業で請求してください。");
    const QString renumbered = QStringLiteral("MOVED さんは月の途中で受給者証番号が変わり、上限額管理も受けているため、"
                                              "請求データに含めませんでした。この利用者は手作業で請求してください。");
    const QString kStays = QStringLiteral("131016/1000000901");
    const QString kStaysMobility = QStringLiteral("131016/2000000901");
    struct TExpected {
        TSides Claim901, Claim902, Claim903;  // MOVED's statements in each office's claim
    };
    struct TCase {
        const char* Name;
        TRegisterRow Row1, Row2;
        std::vector<TOfficeTotal> Totals;
        QString Message;     // managed: the message of every office but 903; empty: claimed everywhere
        TExpected Managed;   // the statements of MOVED when managed
        TExpected Unmanaged; // and without management
    };
    // A statement at 901 or 902 (two days, management result 1), and one at the mobility-support
    // office (one day, its result cell "0").
    const TSide one{1, 2, {}, {}, {QStringLiteral("1")}};
    const TSide oneDay{1, 1, {}, {}, {QStringLiteral("0")}};
    auto plain = [](TSide s) {
        s.Results.clear();
        return s;
    };
    const std::vector<TCase> cases{
        {"moved between the rows of two offices",
         {131016, "1000000950", "2000000950"},
         {132012, "1000000950", "2000000950"},
         {{901, 1, 1, {1, 2}}, {902, 1, 2, {3, 4}}, {kMobility, 2, 2, {20}}},
         moved,
         {{}, {}, {{QStringLiteral("132012/2000000950"), oneDay}}},
         {{{QStringLiteral("131016/1000000950"), plain(one)}},
          {{QStringLiteral("132012/1000000950"), plain(one)}},
          {{QStringLiteral("132012/2000000950"), oneDay}}}},
        {"number changed between the rows of two offices",
         {131016, "1000000904", "2000000950"},
         {131016, "1000000944", "2000000950"},
         {{901, 1, 1, {1, 2}}, {902, 1, 2, {3, 4}}},
         renumbered,
         {},
         {{{QStringLiteral("131016/1000000904"), plain(one)}}, {{QStringLiteral("131016/1000000944"), plain(one)}}, {}}},
        {"split at the other office only",
         {131016, "1000000950", "2000000950"},
         {132012, "1000000950", "2000000950"},
         {{901, 1, 1, {1, 2}}, {902, 1, 1, {1, 2}}, {902, 2, 2, {20}}},
         moved,
         {},
         {{{QStringLiteral("131016/1000000950"), plain(one)}},
          {{QStringLiteral("131016/1000000950"), plain(one)}, {QStringLiteral("132012/1000000950"), TSide{1, 1, {}, {}, {}}}},
          {}}},
        {"mobility number changed at the mobility-support office",
         {131016, "1000000950", "2000000951"},
         {131016, "1000000950", "2000000952"},
         {{901, 1, 1, {1, 2}}, {kMobility, 1, 1, {5}}, {kMobility, 2, 2, {20}}},
         QString(),
         {{{QStringLiteral("131016/1000000950"), one}},
          {},
          {{QStringLiteral("131016/2000000951"), oneDay}, {QStringLiteral("131016/2000000952"), oneDay}}},
         {{{QStringLiteral("131016/1000000950"), plain(one)}},
          {},
          {{QStringLiteral("131016/2000000951"), oneDay}, {QStringLiteral("131016/2000000952"), oneDay}}}},
    };
    // MOVED in the record file of an office: each total a basic record under the certificate
    // number of its row, with its days (the days of the cases' totals differ).
    auto recordOf = [](int office, const std::vector<TOfficeTotal>& totals, const TRegisterRow& row1,
                       const TRegisterRow& row2) {
        TSides out;
        for (const TOfficeTotal& t : totals) {
            if (t.Office != office) continue;
            const TRegisterRow& row = t.History == 1 ? row1 : row2;
            TSide& s = out[key(QString::number(row.Sichoson), QString::fromLatin1(row.Number))];
            ++s.Statements;
            s.Days += static_cast<int>(t.Days.size());
        }
        return out;
    };
    for (const TCase& c : cases)
        for (const bool managed : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (managed ? ", managed" : ", not managed"));
            nb::test::WorkingDatabase wdb;
            addOffices(wdb, c.Row1, c.Row2, c.Totals);
            if (!managed) {
                wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = NULL WHERE RIYOUSYA_ID = 950"));
                wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JOGEN_KANRI_KEKKA = 0 WHERE RIYOUSYA_ID = 950"));
            }
            const TExpected& moves = managed ? c.Managed : c.Unmanaged;
            const bool leftOut = managed && !c.Message.isEmpty();
            const QStringList message = leftOut ? QStringList{c.Message} : QStringList{};
            const std::map<int, const TSides*> claimed{{901, &moves.Claim901}, {902, &moves.Claim902}, {kMobility, &moves.Claim903}};
            for (const auto& [office, movedSides] : claimed) {
                SCOPED_TRACE("office " + std::to_string(office));
                TOfficeFiles expected;
                expected.Claim = *movedSides;
                expected.Claim[office == kMobility ? kStaysMobility : kStays] = office == kMobility ? oneDay : one;
                expected.Record[kStays] = TSide{1, office == kMobility ? 1 : 2, {}, {}, {}};
                if (!leftOut || office == kMobility)
                    for (const auto& [k, s] : recordOf(office, c.Totals, c.Row1, c.Row2)) expected.Record[k] = s;
                const bool holds = std::any_of(c.Totals.begin(), c.Totals.end(),
                                               [&](const TOfficeTotal& t) { return t.Office == office; });
                if (leftOut && office != kMobility && holds) {
                    expected.ClaimLeftOut = message;
                    expected.RecordLeftOut = message;
                }
                EXPECT_EQ(officeFiles(wdb.connection(), office), expected);
            }
            const TSeikyuRunResult result =
                CreateJougenFile(ReadJougenInput(wdb.connection(), kMonth, 20230601, 901, kAllNumbers));
            ASSERT_TRUE(result.ok()) << result.StopMessage.toStdString();
            EXPECT_EQ(leftOutMessages(result), message);
            TSides results{{kStays, TSide{0, 0, {}, {}, {QStringLiteral("1")}}}};
            if (managed && !leftOut)
                results[key(QString::number(c.Row1.Sichoson), QString::fromLatin1(c.Row1.Number))] =
                    TSide{0, 0, {}, {}, {QStringLiteral("1")}};
            EXPECT_EQ(resultSides(result.FileBytes), results);
        }
}

// An unsplit recipient (two register rows of one municipality and number) whose home-care
// total lies under row 1 and its kind-2 total under row 2: each claimed kind takes its
// contracts from the row of its total, else from the recipient's other row of the month, else
// the clerk is told, in both claim forms and both read ways. The recipient on one row reads
// the contracts of its row as before: the claim form those of its delivered kinds, the older
// form every one.
TEST(ClaimHistoryChange, UnsplitRecipientOnTwoRowsTakesEachClaimedKindsContract) {
    const QString kind1 = QStringLiteral("111000"), kind2 = QStringLiteral("711100");
    struct TCase {
        const char* Name;
        int Kind2ContractRow;  // 0: none
        QStringList Contracts;
        QStringList Notes;
    };
    const std::vector<TCase> cases{
        {"kind-2 contract under the row of its total", 2, {kind1, kind2}, {}},
        {"kind-2 contract under the other row", 1, {kind1, kind2}, {}},
        {"no kind-2 contract", 0, {kind1},
         {QStringLiteral("MOVED さんの 身体障害者デイサービス の契約情報が見つからないため、契約の記録を書けませんでした。")}},
    };
    const QStringList checked{QStringLiteral("1000000901"), QStringLiteral("1000000950")};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        nb::test::WorkingDatabase wdb;
        addMonth(wdb, {131016, "1000000950"}, {131016, "1000000950"});
        if (c.Kind2ContractRow != 0) addContract(wdb, 950, 2, c.Kind2ContractRow);
        addContract(wdb, 901, 2, 1);  // the one-row recipient's contract of a kind without lines
        for (const TSeikyuForm form : {TSeikyuForm::Claim, TSeikyuForm::Older}) {
            SCOPED_TRACE(form == TSeikyuForm::Claim ? "claim form" : "older form");
            const auto create = form == TSeikyuForm::Claim ? &CreateSeikyuFile : &CreateSeikyuFile_Old;
            std::vector<std::string> bytes;
            for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
                const TSeikyuRunResult run =
                    create(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked, form, way));
                ASSERT_TRUE(run.ok()) << run.StopMessage.toStdString();
                EXPECT_EQ(run.Notes, c.Notes);
                bytes.push_back(run.FileBytes);
            }
            EXPECT_EQ(bytes[0], bytes[1]);
            const TSides sides = claimSides(bytes[0]);
            ASSERT_EQ(sides.size(), 2u);
            EXPECT_EQ(sides.at(QStringLiteral("131016/1000000950")).Contracts, c.Contracts);
            EXPECT_EQ(sides.at(QStringLiteral("131016/1000000950")).Statements, 1);
            EXPECT_EQ(sides.at(QStringLiteral("131016/1000000901")).Contracts,
                      form == TSeikyuForm::Claim ? QStringList{kind1} : (QStringList{kind1, kind2}));
        }
    }
}

// The older claim data form in 2007-08 at a mobility-support office: each total goes to the
// statement of its row's municipality and mobility number, the statements the printed
// benefit statement shows, whether the rows differ in the mobility number or only in the
// certificate number; the claim, the record file of the office and the result file of the
// managing office leave nobody out (the office's statements carry no management result).
TEST(ClaimHistoryChange, OlderFormAtAMobilityOfficeKeysStatementsByTheMobilityNumber) {
    constexpr int month = 200708;
    struct TCase {
        const char* Name;
        TRegisterRow Row1, Row2;
        TSides Moved;    // MOVED's statements
        TSides Records;  // MOVED in the record file: each total under its certificate number
    };
    const std::vector<TCase> cases{
        {"mobility number changed", {131016, "1000000950", "2000000951"}, {131016, "1000000950", "2000000952"},
         {{QStringLiteral("131016/2000000951"), TSide{1, 1, {QStringLiteral("111111")}, {}, {}}},
          {QStringLiteral("131016/2000000952"), TSide{1, 1, {QStringLiteral("121111")}, {}, {}}}},
         {{QStringLiteral("131016/1000000950"), TSide{2, 2, {}, {}, {}}}}},
        {"certificate number changed", {131016, "1000000904", "2000000950"}, {131016, "1000000944", "2000000950"},
         {{QStringLiteral("131016/2000000950"), TSide{1, 2, {QStringLiteral("111111"), QStringLiteral("121111")}, {}, {}}}},
         {{QStringLiteral("131016/1000000904"), TSide{1, 1, {}, {}, {}}},
          {QStringLiteral("131016/1000000944"), TSide{1, 1, {}, {}, {}}}}},
    };
    // The statements of the older form's unframed lines.
    auto olderSides = [](const std::string& bytes) {
        TSides out;
        const QString text = nb::text::fromCp932(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            QStringList c = line.split(QLatin1Char(','));
            for (QString& cell : c) cell.remove(QLatin1Char('"'));
            if (c.value(0) != QStringLiteral("J121")) continue;
            TSide& s = out[key(c[3], c[5])];
            if (c[1] == QStringLiteral("01")) ++s.Statements;
            if (c[1] == QStringLiteral("03")) s.Codes << c[6];
            if (c[1] == QStringLiteral("04")) s.Days += c[8].toInt();
        }
        return out;
    };
    const UnitKyufuMeisai::TMeisaiProfile* profile =
        UnitKyufuMeisai::FindMeisaiProfile(QStringLiteral("TRepKyotakuKyufuMeisai_H1904"));
    ASSERT_TRUE(profile);
    auto printed = [&](nb::db::Connection& db) {
        TSides out;
        for (UnitKyufuMeisai::TMeisaiInput& in : UnitKyufuMeisai::LoadKyufuMeisai(db, *profile, month, kMobility, 0)) {
            const UnitKyufuMeisai::TMeisaiStatement st = UnitKyufuMeisai::BuildMeisai(*profile, std::move(in));
            const UnitKyufuMeisai::TMeisaiSheet sheet = UnitKyufuMeisai::MeisaiSheet(st, 0);
            TSide& s = out[key(sheet.text(QStringLiteral("itmSichoson")), sheet.text(QStringLiteral("itmJukyusya")))];
            ++s.Statements;
            for (int n = 0; n < 3; ++n) s.Days += sheet.text(QStringLiteral("itmRiyouNisuu.%1").arg(n)).trimmed().toInt();
            for (int n = 0; n < UnitKyufuMeisai::MeisaiLinesPerSheet; ++n) {
                const QString code = sheet.text(QStringLiteral("itmServiceCode.%1").arg(n)).trimmed();
                if (!code.isEmpty()) s.Codes << code;
            }
        }
        return out;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        nb::test::WorkingDatabase wdb;
        addOffices(wdb, c.Row1, c.Row2, {{kMobility, 1, 1, {6}}, {kMobility, 2, 2, {20}}}, month);
        TSides expected = c.Moved;
        expected[QStringLiteral("131016/2000000901")] = TSide{1, 1, {QStringLiteral("121111")}, {}, {}};
        std::vector<std::string> bytes;
        for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
            const TSeikyuRunResult claim = CreateSeikyuFile_Old(
                ReadSeikyuInput(wdb.connection(), month, 0, kMobility, kAllNumbers, TSeikyuForm::Older, way));
            ASSERT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
            EXPECT_EQ(leftOutMessages(claim), QStringList{});
            bytes.push_back(claim.FileBytes);
        }
        EXPECT_EQ(bytes[0], bytes[1]);
        EXPECT_EQ(olderSides(bytes[0]), expected);
        EXPECT_EQ(printed(wdb.connection()), expected);

        const TSeikyuRunResult record =
            CreateJissekiFile(ReadJissekiInput(wdb.connection(), month, 20070910, kMobility, kAllNumbers));
        ASSERT_TRUE(record.ok()) << record.StopMessage.toStdString();
        EXPECT_EQ(leftOutMessages(record), QStringList{});
        TSides records = c.Records;
        records[QStringLiteral("131016/1000000901")] = TSide{1, 1, {}, {}, {}};
        EXPECT_EQ(recordSides(record.FileBytes), records);
        const TSeikyuRunResult result =
            CreateJougenFile(ReadJougenInput(wdb.connection(), month, 20070910, 901, kAllNumbers));
        ASSERT_TRUE(result.ok()) << result.StopMessage.toStdString();
        EXPECT_EQ(leftOutMessages(result), QStringList{});
        EXPECT_EQ(resultSides(result.FileBytes).size(), 2u);
    }
}

// At a mobility-support office the older form keys a recipient whose rows differ only in the
// certificate number as one statement, while its list shows each row's certificate number:
// a tick on either number claims that statement, the same bytes as both ticked.
TEST(ClaimHistoryChange, OlderFormAtAMobilityOfficeClaimsAStatementTickedByAnyOfItsNumbers) {
    constexpr int month = 200708;
    nb::test::WorkingDatabase wdb;
    addOffices(wdb, {131016, "1000000904", "2000000950"}, {131016, "1000000944", "2000000950"},
               {{kMobility, 1, 1, {6}}, {kMobility, 2, 2, {20}}}, month);
    const std::vector<std::pair<const char*, QStringList>> ticks{
        {"both numbers", {QStringLiteral("1000000904"), QStringLiteral("1000000944")}},
        {"first row's number", {QStringLiteral("1000000904")}},
        {"second row's number", {QStringLiteral("1000000944")}},
    };
    std::string both;
    for (const auto& [name, checked] : ticks) {
        for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
            SCOPED_TRACE(std::string(name) + (way == TSeikyuReadWay::ByOffice ? " by office" : " by recipient"));
            const TSeikyuRunResult claim = CreateSeikyuFile_Old(
                ReadSeikyuInput(wdb.connection(), month, 0, kMobility, checked, TSeikyuForm::Older, way));
            ASSERT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
            EXPECT_EQ(leftOutMessages(claim), QStringList{});
            if (both.empty()) {
                both = claim.FileBytes;
                // Both totals in the one statement of the mobility number.
                EXPECT_NE(both.find("2000000950"), std::string::npos);
                EXPECT_EQ(both.find("2000000901"), std::string::npos);
            }
            EXPECT_EQ(claim.FileBytes, both);
        }
    }
    // A number of no row of the statement still claims nothing.
    const TSeikyuRunResult none = CreateSeikyuFile_Old(ReadSeikyuInput(
        wdb.connection(), month, 0, kMobility, {QStringLiteral("1000000950")}, TSeikyuForm::Older, TSeikyuReadWay::ByRecipient));
    EXPECT_FALSE(none.ok());
}

namespace {

// --- the claim data form's files merged back by the merge tool ------------------------------

namespace fs = std::filesystem;

// A month total of `rid` at `office` (kind, register row, days, management result) with a visit
// line on each of its days.
void addTotal(nb::test::WorkingDatabase& wdb, int id, int rid, int office, int kind, int history,
              const std::vector<int>& days, int result) {
    const int units = 200 * static_cast<int>(days.size());
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                            "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, "
                            "SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                            "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                            "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, 0, 0, 9300, %11, 0)")
                 .arg(id).arg(office).arg(kind).arg(rid).arg(history).arg(kMonth)
                 .arg(days.size()).arg(units).arg(units * 1072 / 100).arg(units * 1072 / 100 * 9 / 10).arg(result));
    int line = id * 100;
    for (const int day : days)
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                "SERVICE_NAME, SERVICE_POINT, START_JIKAN, END_JIKAN, HELPER_NUMBER, "
                                "SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, UNTEN) VALUES (%1, %2, %3, %4, %5, %6, 1, %7, "
                                "'X', 200, '10:00', '11:00', 1, 4, 1, 0)")
                     .arg(++line).arg(office).arg(kind).arg(rid).arg(history).arg(kMonth * 100 + day)
                     .arg(kind == 1 ? 111111 : 121111));
}

// The offices of addOffices with, besides STAYS (kinds 1 at 901 and 902, kind 2 at the
// mobility-support office) and MOVED (managed, 131016 at 901, 132012 at 902 and the
// mobility-support office): TWOKINDS (930), managed, with totals of kinds 1 and 2 at 901 and a
// result that holds a line of another office besides 901's; UNMANAGED (960), not managed, who
// moved from 131016 to 132012 within the month, its kind-1 total at 901 under the first row
// and its kind-2 total there under the second (and a kind-1 total at 902 under the second);
// LATER (955), managed, of 132012. The kana order (by id) lists the results of 131016 before
// those of 132012 and meets the claim kinds of each municipality in code order, and each half
// of every office's list writes something.
void addMergeMonth(nb::test::WorkingDatabase& wdb) {
    addOffices(wdb, {131016, "1000000950", "2000000950"}, {132012, "1000000950", "2000000950"},
               {{901, 1, 1, {1, 2}}, {902, 1, 2, {3, 4}}, {kMobility, 2, 2, {20}}});
    auto recipient = [&](int id, int history, const char* name, int sichoson, const char* futan) {
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, "
                                "GAISYUTU_JYUKYUSYA_NO, KANA, SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, "
                                "KYOTAKU_SUPPLY_START_DATE, RIYOUSYA_FUTAN_JIGYOUSYO, HONNIN_GENDO_YEN) "
                                "VALUES (%1, %2, '%3', '1000000%1', '2000000%1', 'KANA%1', %4, 3, 20060401, %5, 9300)")
                     .arg(id).arg(history).arg(QString::fromLatin1(name)).arg(sichoson)
                     .arg(QString::fromLatin1(futan)));
    };
    recipient(930, 1, "TWOKINDS", 131016, "901");
    recipient(960, 1, "UNMANAGED", 131016, "NULL");
    recipient(960, 2, "UNMANAGED", 132012, "NULL");
    recipient(955, 1, "LATER", 132012, "901");
    addTotal(wdb, 9501, 930, 901, 1, 1, {6, 7}, 1);
    addTotal(wdb, 9502, 930, 901, 2, 1, {8}, 1);
    addTotal(wdb, 9503, 960, 901, 1, 1, {9}, 0);
    addTotal(wdb, 9504, 960, 901, 2, 2, {21}, 0);
    addTotal(wdb, 9505, 960, 902, 1, 2, {23}, 0);
    addTotal(wdb, 9506, 955, 901, 1, 1, {10}, 1);
    // Every recipient is listed: its supply periods cover the month.
    wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET KYOTAKU_SUPPLY_START_DATE = 20060401, KYOTAKU_SUPPLY_END_DATE = 20991231, "
                            "GAISYUTU_SUPPLY_START_DATE = 20060401, GAISYUTU_SUPPLY_END_DATE = 20991231"));
    wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, "
                            "KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (930, 1, %1, 1, 2, 9000, 900, 600)")
                 .arg(kMonth));
    int line = 0;
    for (const char* office : {"1310000901", "1320000950"})
        wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (930, %1, %2, '%3', 4500, 450, 300)")
                     .arg(kMonth).arg(++line).arg(QString::fromLatin1(office)));
    wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, "
                            "KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (955, 1, %1, 1, 1, 2144, 214, 214)")
                 .arg(kMonth));
    wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                            "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (955, %1, 1, '1310000901', 2144, 214, 214)")
                 .arg(kMonth));
}

enum class TFormFile { Claim, Record, Result };

// One run of the claim data form writing `file` of `office` for the ticked recipients: the
// bytes written.
std::string writtenFile(nb::db::Connection& db, TFormFile file, int office, const QStringList& ticked,
                        const fs::path& path) {
    const auto choose = [&] { return QString::fromStdString(path.string()); };
    const int claimDate = 20230610;
    const TSeikyuWriteOutcome o = file == TFormFile::Claim    ? WriteSeikyuFile(db, kMonth, claimDate, office, ticked, choose)
                                  : file == TFormFile::Record ? WriteJissekiFile(db, kMonth, claimDate, office, ticked, choose)
                                                              : WriteJougenFile(db, kMonth, claimDate, office, ticked, choose);
    EXPECT_TRUE(o.Kind == TSeikyuWriteOutcome::Written) << o.Kind << " " << o.Message.toStdString();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files merged as the merge tool merges them: each checked as the main window checks a
// file before it lists it, merged in list order, and written. The merged file's bytes, and the
// warnings shown.
std::string mergedByTheTool(TFormFile file, const std::vector<fs::path>& sources, const fs::path& out,
                            std::vector<std::string>* warnings) {
    namespace m = nb::merge;
    const m::TMergeKind kind = file == TFormFile::Claim    ? m::TMergeKind::Seikyu
                               : file == TFormFile::Record ? m::TMergeKind::Jisseki
                                                           : m::TMergeKind::Jougen;
    const char* kindName = file == TFormFile::Claim    ? "請求情報"
                           : file == TFormFile::Record ? "サービス実績記録票情報"
                                                       : "利用者負担上限額管理結果票情報";
    m::TCsvFile csv;
    csv.SetCSVFlags(m::coDelimi | m::coDelStr | m::coAutoLoad | m::coStrData | m::co24Time | m::coYYYYDate);
    m::TMergeSources src;
    for (const fs::path& p : sources) {
        const m::TSourceCheckResult r = m::CheckSourceFile(kind, kindName, src.files, p.string(), csv);
        EXPECT_TRUE(r.accepted) << r.message;
        if (!r.claimId.empty() && src.files.empty()) {
            src.claimId = r.claimId;
            src.statementId = r.statementId;
        }
        src.files.push_back(p.string());
    }
    src.warning = [&](const std::string& w) { warnings->push_back(w); };
    try {
        m::WriteMergedFile(out.string(), m::RunMerge(kind, src, csv));
    } catch (const m::EMergeError& e) {
        ADD_FAILURE() << e.what();
        return {};
    }
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first line where two files differ, for a failure.
std::string firstDifference(const std::string& got, const std::string& expected) {
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    const std::size_t from = got.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t begin = from == std::string::npos ? 0 : from + 1;
    auto lineAt = [&](const std::string& s) { return s.substr(begin, s.find('\r', begin) - begin); };
    return "\n  got:      " + lineAt(got) + "\n  expected: " + lineAt(expected);
}

// The recipients' numbers of a list in its (kana) order, each once.
template <class TRow>
QStringList listNumbers(const std::vector<TRow>& rows, bool mobility) {
    QStringList out;
    for (const TRow& r : rows) {
        QString n = r.JyukyusyaNo;
        if constexpr (std::is_same_v<TRow, TSeikyuListRow>)
            if (mobility) n = r.GaisyutuJyukyusyaNo;
        if (!out.contains(n.trimmed())) out << n.trimmed();
    }
    return out;
}

} // namespace

// Every file the claim data form writes for a month comes back from the merge tool as itself:
// the claim, service provision record and upper-limit result files of each office, merged
// alone, are byte for byte the file written; and the month written in two runs (the first
// half of the list ticked in the first run, the rest in the second, the first run's file
// listed first) merges into the file of one run with everything ticked. The month holds a
// recipient with two kinds at one office, recipients who moved within the month (managed and
// not), a managed recipient with another office's result, and a mobility-support office.
TEST(ClaimHistoryChange, EveryFileOfTheClaimDataFormMergesBackAsItselfAndTwoRunsAsOne) {
    nb::test::WorkingDatabase wdb;
    addMergeMonth(wdb);
    char tmpl[] = "/tmp/claims-merge-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    struct TRun {
        TFormFile File;
        int Office;
    };
    const TRun runs[] = {{TFormFile::Claim, 901},  {TFormFile::Record, 901}, {TFormFile::Result, 901},
                         {TFormFile::Claim, 902},  {TFormFile::Record, 902}, {TFormFile::Claim, kMobility}};
    int n = 0;
    std::map<std::pair<int, int>, std::string> written;
    for (const TRun& run : runs) {
        const char* fileName = run.File == TFormFile::Claim ? "claim" : run.File == TFormFile::Record ? "record" : "result";
        SCOPED_TRACE(std::string(fileName) + " file of office " + std::to_string(run.Office));
        const bool mobility = run.Office == kMobility;
        const QStringList list = run.File == TFormFile::Result
                                     ? listNumbers(ReadJougenList(wdb.connection(), kMonth, run.Office), false)
                                     : listNumbers(ReadSeikyuList(wdb.connection(), kMonth, run.Office), mobility);
        ASSERT_GE(list.size(), 2) << list.join(QLatin1Char(' ')).toStdString();
        const std::string tag = std::to_string(++n);
        const std::string whole = writtenFile(wdb.connection(), run.File, run.Office, list, dir / (tag + "-all.CSV"));
        ASSERT_FALSE(whole.empty());
        written[std::make_pair(static_cast<int>(run.File), run.Office)] = whole;

        std::vector<std::string> warnings;
        const std::string alone = mergedByTheTool(run.File, {dir / (tag + "-all.CSV")}, dir / (tag + "-alone-merged.CSV"), &warnings);
        EXPECT_TRUE(alone == whole) << "merged alone differs from the file written" << firstDifference(alone, whole);
        EXPECT_TRUE(warnings.empty()) << warnings.front();

        const qsizetype half = (list.size() + 1) / 2;
        const QStringList first = list.mid(0, half), second = list.mid(half);
        writtenFile(wdb.connection(), run.File, run.Office, first, dir / (tag + "-first.CSV"));
        writtenFile(wdb.connection(), run.File, run.Office, second, dir / (tag + "-second.CSV"));
        warnings.clear();
        const std::string two = mergedByTheTool(run.File, {dir / (tag + "-first.CSV"), dir / (tag + "-second.CSV")},
                                                dir / (tag + "-two-merged.CSV"), &warnings);
        EXPECT_TRUE(two == whole) << "two runs merged differ from the file of one run" << firstDifference(two, whole);
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    // The month shows what it is for: office 901's record file holds TWOKINDS' two basic
    // records (one per kind) and UNMANAGED's under each municipality; its claim file holds
    // UNMANAGED's two statements, and its result file TWOKINDS' line of the other office.
    auto fileOf = [&](TFormFile file, int office) { return written[std::make_pair(static_cast<int>(file), office)]; };
    const TSides records = recordSides(fileOf(TFormFile::Record, 901));
    EXPECT_EQ(records.at(QStringLiteral("131016/1000000930")).Statements, 2);
    EXPECT_EQ(records.at(QStringLiteral("131016/1000000960")).Statements, 1);
    EXPECT_EQ(records.at(QStringLiteral("132012/1000000960")).Statements, 1);
    const TSides claims = claimSides(fileOf(TFormFile::Claim, 901));
    EXPECT_EQ(claims.at(QStringLiteral("131016/1000000930")).Statements, 1);
    EXPECT_EQ(claims.at(QStringLiteral("131016/1000000960")).Statements, 1);
    EXPECT_EQ(claims.at(QStringLiteral("132012/1000000960")).Statements, 1);
    EXPECT_NE(fileOf(TFormFile::Result, 901).find("1320000950"), std::string::npos);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

namespace {

// MOVED's month result head moved to its register row 2 (addOffices saves it under row 1).
void resultUnderRow2(nb::test::WorkingDatabase& wdb) {
    wdb.exec(QStringLiteral("UPDATE R_JOUGEN_KANRI_MONTH SET HISTORY_NO = 2 WHERE RIYOUSYA_ID = 950"));
}

// The managing office's result file of the month, and whom it left out.
std::pair<TSides, QStringList> resultFile(nb::db::Connection& db) {
    const TSeikyuRunResult result = CreateJougenFile(ReadJougenInput(db, kMonth, 20230601, 901, kAllNumbers));
    EXPECT_TRUE(result.ok()) << result.StopMessage.toStdString();
    return {resultSides(result.FileBytes), leftOutMessages(result)};
}

const QString kMovedMessage = QStringLiteral("MOVED さんは月の途中で市町村が変わり、上限額管理も受けているため、"
                                             "請求データに含めませんでした。この利用者は手作業で請求してください。");
const QString kRenumberedMessage = QStringLiteral("MOVED さんは月の途中で受給者証番号が変わり、上限額管理も受けているため、"
                                                  "請求データに含めませんでした。この利用者は手作業で請求してください。");

} // namespace

// A managed recipient whose month result is saved under another register row than its
// totals: where the two rows name two municipalities or two certificate numbers, it is left
// out of the claim and record files of every office whose statements carry a management
// result and of the managing office's result file, with the one message; the mobility-support
// office claims and records it as today. A result under a row of the same municipality and
// number changes no byte of any office's files.
TEST(ClaimHistoryChange, ResultUnderAnotherRowThanTheTotalsDecidesWithThem) {
    const QString kStays = QStringLiteral("131016/1000000901");
    const TSide one{1, 2, {}, {}, {QStringLiteral("1")}};
    const TSide oneDay{1, 1, {}, {}, {QStringLiteral("0")}};
    const TSide result{0, 0, {}, {}, {QStringLiteral("1")}};
    struct TCase {
        const char* Name;
        TRegisterRow Row1, Row2;
        std::vector<TOfficeTotal> Totals;
        QString Message;
        TSides Mobility;  // MOVED's statements and records at the mobility-support office
    };
    const std::vector<TCase> cases{
        {"moved, home care under row 1 only", {131016, "1000000950", "2000000950"}, {132012, "1000000950", "2000000950"},
         {{901, 1, 1, {1, 2}}}, kMovedMessage, {}},
        {"moved, a mobility total under row 2", {131016, "1000000950", "2000000950"}, {132012, "1000000950", "2000000950"},
         {{901, 1, 1, {1, 2}}, {kMobility, 2, 2, {20}}}, kMovedMessage,
         {{QStringLiteral("132012/2000000950"), oneDay}}},
        {"number changed, home care under row 1 only", {131016, "1000000904", "2000000950"},
         {131016, "1000000944", "2000000950"}, {{901, 1, 1, {1, 2}}, {902, 1, 1, {3, 4}}}, kRenumberedMessage, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        nb::test::WorkingDatabase wdb;
        addOffices(wdb, c.Row1, c.Row2, c.Totals);
        resultUnderRow2(wdb);
        for (const int office : {901, 902, kMobility}) {
            SCOPED_TRACE("office " + std::to_string(office));
            TOfficeFiles expected;
            expected.Claim[office == kMobility ? QStringLiteral("131016/2000000901") : kStays] =
                office == kMobility ? oneDay : one;
            expected.Record[kStays] = TSide{1, office == kMobility ? 1 : 2, {}, {}, {}};
            if (office == kMobility) {
                for (const auto& [k, s] : c.Mobility) {
                    expected.Claim[k] = s;
                    expected.Record[QStringLiteral("132012/1000000950")] = TSide{1, 1, {}, {}, {}};
                }
            } else if (std::any_of(c.Totals.begin(), c.Totals.end(), [&](const TOfficeTotal& t) { return t.Office == office; })) {
                expected.ClaimLeftOut = expected.RecordLeftOut = QStringList{c.Message};
            }
            EXPECT_EQ(officeFiles(wdb.connection(), office), expected);
        }
        EXPECT_EQ(resultFile(wdb.connection()),
                  std::make_pair(TSides{{kStays, result}}, QStringList{c.Message}));
    }

    // One municipality and number on both rows: the result under either row, the same bytes.
    std::map<int, std::string> before;
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "result under row 2" : "result under row 1");
        nb::test::WorkingDatabase wdb;
        addOffices(wdb, {131016, "1000000950", "2000000950"}, {131016, "1000000950", "2000000950"},
                   {{901, 1, 1, {1, 2}}, {902, 1, 2, {3, 4}}, {kMobility, 2, 2, {20}}});
        if (second) resultUnderRow2(wdb);
        nb::db::Connection& db = wdb.connection();
        std::map<int, std::string> files;
        for (const int office : {901, 902, kMobility}) {
            for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
                const TSeikyuRunResult claim =
                    CreateSeikyuFile(ReadSeikyuInput(db, kMonth, 20230601, office, kAllNumbers, TSeikyuForm::Claim, way));
                EXPECT_TRUE(claim.LeftOut.empty());
                files[office * 10 + static_cast<int>(way)] = claim.FileBytes;
            }
            const TSeikyuRunResult record = CreateJissekiFile(ReadJissekiInput(db, kMonth, 20230601, office, kAllNumbers));
            EXPECT_TRUE(record.LeftOut.empty());
            files[office * 10 + 9] = record.FileBytes;
        }
        const TSeikyuRunResult jougen = CreateJougenFile(ReadJougenInput(db, kMonth, 20230601, 901, kAllNumbers));
        EXPECT_TRUE(jougen.LeftOut.empty());
        files[0] = jougen.FileBytes;
        EXPECT_EQ(claimSides(files[9011]).at(QStringLiteral("131016/1000000950")).Results, QStringList{QStringLiteral("1")});
        EXPECT_EQ(resultSides(files[0]).at(QStringLiteral("131016/1000000950")).Results, QStringList{QStringLiteral("1")});
        if (second) {
            EXPECT_EQ(files, before);
        }
        before = std::move(files);
    }
}

// The printed benefit statements of every office leave out whom its claim run leaves out for
// upper-limit management meeting a change of register row, and name them with the claim
// run's messages; the mobility-support office prints them as it claims them. Without
// management the recipient prints at each office as it is claimed there.
TEST(ClaimHistoryChange, PrintedStatementsLeaveOutWhomTheClaimLeavesOut) {
    struct TCase {
        const char* Name;
        std::vector<TOfficeTotal> Totals;
    };
    const std::vector<TCase> cases{
        {"moved between the rows of two offices", {{901, 1, 1, {1, 2}}, {902, 1, 2, {3, 4}}, {kMobility, 2, 2, {20}}}},
        {"split at the other office only", {{901, 1, 1, {1, 2}}, {902, 1, 1, {1, 2}}, {902, 2, 2, {20}}}},
    };
    auto profileOf = [](int office) {
        return UnitKyufuMeisai::FindMeisaiProfile(office == kMobility ? QStringLiteral("TRepKyotakuKyufuMeisai_H2110")
                                                                      : QStringLiteral("TRepKyotakuKyufuMeisai_R0304"));
    };
    // The printed statements by the municipality and number of their header, and the names.
    auto printed = [&](nb::db::Connection& db, int office, int sichoson, QStringList* leftOut) {
        const UnitKyufuMeisai::TMeisaiProfile* profile = profileOf(office);
        EXPECT_TRUE(profile);
        QStringList keys;
        for (UnitKyufuMeisai::TMeisaiInput& in :
             UnitKyufuMeisai::LoadKyufuMeisai(db, *profile, kMonth, office, sichoson, leftOut)) {
            const UnitKyufuMeisai::TMeisaiStatement st = UnitKyufuMeisai::BuildMeisai(*profile, std::move(in));
            const UnitKyufuMeisai::TMeisaiSheet sheet = UnitKyufuMeisai::MeisaiSheet(st, 0);
            keys << key(sheet.text(QStringLiteral("itmSichoson")), sheet.text(QStringLiteral("itmJukyusya")));
        }
        keys.sort();
        return keys;
    };
    for (const TCase& c : cases)
        for (const bool managed : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (managed ? ", managed" : ", not managed"));
            nb::test::WorkingDatabase wdb;
            addOffices(wdb, {131016, "1000000950", "2000000950"}, {132012, "1000000950", "2000000950"}, c.Totals);
            if (!managed) {
                wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = NULL WHERE RIYOUSYA_ID = 950"));
                wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JOGEN_KANRI_KEKKA = 0 WHERE RIYOUSYA_ID = 950"));
            }
            for (const int office : {901, 902, kMobility}) {
                SCOPED_TRACE("office " + std::to_string(office));
                const TOfficeFiles files = officeFiles(wdb.connection(), office);
                EXPECT_EQ(files.ClaimLeftOut.isEmpty(), !managed || office == kMobility);
                QStringList claimed;
                for (const auto& [k, s] : files.Claim)
                    for (int n = 0; n < s.Statements; ++n) claimed << k;
                QStringList leftOut;
                EXPECT_EQ(printed(wdb.connection(), office, 0, &leftOut), claimed);
                EXPECT_EQ(leftOut, files.ClaimLeftOut);
                // With a municipality chosen: the left-out recipient is named only where it
                // would have printed.
                for (const int sichoson : {131016, 132012}) {
                    SCOPED_TRACE("municipality " + std::to_string(sichoson));
                    QStringList inIt;
                    for (const QString& k : claimed)
                        if (k.startsWith(QString::number(sichoson) + QLatin1Char('/'))) inIt << k;
                    const bool printsThere = std::any_of(c.Totals.begin(), c.Totals.end(), [&](const TOfficeTotal& t) {
                        return t.Office == office && (t.History == 1 ? 131016 : 132012) == sichoson;
                    });
                    QStringList named;
                    EXPECT_EQ(printed(wdb.connection(), office, sichoson, &named), inIt);
                    EXPECT_EQ(named, printsThere ? files.ClaimLeftOut : QStringList{});
                }
            }
        }
}

// A month row whose amount after upper-limit management the record form's close refuses (no
// amount under a result 1..3, an amount above the month's co-payment, for result 2 another
// amount than it, a charge that is not the amount), whether or not the recipient's row still
// names a managing office: the claim, record and result runs, the printed statement, the
// invoice and the municipality lists leave the recipient out, naming him with the close's
// sentence, and the claim list tells it in its remark column. A row the close takes (a stored
// 0 too) is claimed as it is.
// A recipient whose month row holds a result without its amount and whose month also changed
// register rows: the runs name the refused amount, and the billing prints, which leave out by
// that reason, leave him out as the runs do.
TEST(ClaimHistoryChange, ARefusedMonthRowBesideAChangeOfRowIsLeftOutOfTheRunsAndTheBilling) {
    nb::test::WorkingDatabase wdb;
    addMonth(wdb, {131016, "1000000950"}, {132012, "1000000950"}, true);
    wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET USED_FLAG = 1 WHERE HISTORY_NO = 1"));
    wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET KYOTAKU_SUPPLY_END_DATE = 20240331"));
    wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JOGEN_KANRI_KEKKA = 3, JOGEN_KANRI_GAKU = NULL, "
                            "HONNIN_RIYOUSYA_HUTAN = 0 WHERE RIYOUSYA_ID = 950"));
    const QStringList checked{QStringLiteral("1000000901"), QStringLiteral("1000000950")};
    const TSeikyuRunResult claim = CreateSeikyuFile(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked));
    ASSERT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
    ASSERT_EQ(claim.LeftOut.size(), 1u);
    EXPECT_EQ(claim.LeftOut[0].Message(),
              QStringLiteral("MOVEDさんのデータに異常があります。確認してください。\n\r上限管理後調整額が空です。"));
    std::set<int> invoiced;
    for (const nb::billing::TSeikyuMonthRow& r : nb::billing::ReadSeikyuMonthRows(wdb.connection(), kMonth, kOffice))
        invoiced.insert(r.RiyousyaId);
    EXPECT_EQ(invoiced, std::set<int>{901});
}

TEST(ClaimHistoryChange, MonthRowWithAnAmountTheCloseRefusesIsLeftOutOfEveryRunAndPrint) {
    const std::optional<int> none;
    struct TCase {
        const char* Name;
        int Result;
        std::optional<int> Amount;
        int Charge;
        bool Managed;
        const char* Reason;  // empty: claimed
    };
    // The home-care row of 4,288 yen: co-payment 428 within the ceiling of 9,300.
    const TCase cases[] = {
        {"result 3 without an amount", 3, none, 0, true, "上限管理後調整額が空です。"},
        {"result 1 without an amount, no managing office", 1, none, 0, false, "上限管理後調整額が空です。"},
        {"result 1 above the month's co-payment", 1, 9300, 4288, true,
         "上限管理後調整額が今月の利用者負担額（428円）を超えています。"},
        {"result 2 other than the co-payment", 2, 400, 400, true,
         "上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（428円）と同じにしてください。"},
        {"result 3 beside another charge", 3, 300, 0, true, "上限管理後調整額（300円）と利用者負担額（0円）が一致しません。"},
        {"result 3 with an amount below 0 charged", 3, -300, -300, true, "上限管理後調整額が 0 円未満です。"},
        {"result 3 with its amount", 3, 300, 300, true, ""},
        {"result 3 with a stored 0", 3, 0, 0, true, ""},
        {"result 2 with the co-payment", 2, 428, 428, true, ""},
    };
    const UnitKyufuMeisai::TMeisaiProfile* profile =
        UnitKyufuMeisai::FindMeisaiProfile(QStringLiteral("TRepKyotakuKyufuMeisai_R0304"));
    ASSERT_TRUE(profile);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        nb::test::WorkingDatabase wdb;
        // One register row for both recipients: nothing is left out for a change of row.
        addMonth(wdb, {131016, "1000000950"}, {131016, "1000000950"}, true);
        wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET USED_FLAG = 1 WHERE HISTORY_NO = 1"));
        wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET KYOTAKU_SUPPLY_END_DATE = 20240331"));
        if (!c.Managed)
            wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = NULL WHERE RIYOUSYA_ID = 950"));
        wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JOGEN_KANRI_KEKKA = %1, JOGEN_KANRI_GAKU = %2, "
                                "HONNIN_RIYOUSYA_HUTAN = %3, SIENHI_SEIKYU_YEN = 4288 - %3, RIYOUSYA_HUTAN_DEFAULT = 428 "
                                "WHERE R_SERVICE_TOTAL_ID = 9501")
                     .arg(c.Result)
                     .arg(c.Amount ? QString::number(*c.Amount) : QStringLiteral("NULL"))
                     .arg(c.Charge));
        const QString reason = QString::fromUtf8(c.Reason);
        const bool left = !reason.isEmpty();
        const QString message = QStringLiteral("MOVEDさんのデータに異常があります。確認してください。\n\r") + reason;
        const QStringList checked{QStringLiteral("1000000901"), QStringLiteral("1000000950")};
        auto leftOutOf = [](const TSeikyuRunResult& r) {
            QStringList m;
            for (const TSeikyuLeftOut& l : r.LeftOut) m << l.Message();
            return m;
        };
        const QStringList expected = left ? QStringList{message} : QStringList{};
        for (const TSeikyuForm form : {TSeikyuForm::Claim, TSeikyuForm::Older})
            for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
                const auto create = form == TSeikyuForm::Claim ? &CreateSeikyuFile : &CreateSeikyuFile_Old;
                const TSeikyuRunResult claim =
                    create(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked, form, way));
                ASSERT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
                EXPECT_EQ(leftOutOf(claim), expected);
                EXPECT_EQ(claim.StatementCount, left ? 1 : 2);
            }
        const TSeikyuRunResult record =
            CreateJissekiFile(ReadJissekiInput(wdb.connection(), kMonth, 20230601, kOffice, checked));
        ASSERT_TRUE(record.ok()) << record.StopMessage.toStdString();
        EXPECT_EQ(leftOutOf(record), expected);
        EXPECT_EQ(recordSides(record.FileBytes).size(), left ? 1u : 2u);
        if (c.Managed) {
            const TSeikyuRunResult result =
                CreateJougenFile(ReadJougenInput(wdb.connection(), kMonth, 20230601, kOffice, checked));
            ASSERT_TRUE(result.ok()) << result.StopMessage.toStdString();
            EXPECT_EQ(leftOutOf(result), expected);
            EXPECT_EQ(resultSides(result.FileBytes).size(), left ? 1u : 2u);
        }
        // The printed statement.
        QStringList printedLeftOut;
        std::set<int> printed;
        for (const UnitKyufuMeisai::TMeisaiInput& in :
             UnitKyufuMeisai::LoadKyufuMeisai(wdb.connection(), *profile, kMonth, kOffice, 0, &printedLeftOut))
            printed.insert(in.Recipient.RiyousyaId);
        EXPECT_EQ(printedLeftOut, expected);
        EXPECT_EQ(printed, (left ? std::set<int>{901} : std::set<int>{901, 950}));
        // The invoice and receipt.
        std::set<int> invoiced;
        for (const nb::billing::TSeikyuMonthRow& r : nb::billing::ReadSeikyuMonthRows(wdb.connection(), kMonth, kOffice))
            invoiced.insert(r.RiyousyaId);
        EXPECT_EQ(invoiced, (left ? std::set<int>{901} : std::set<int>{901, 950}));
        // The municipality list and its breakdown.
        const std::vector<nb::billing::TSichosonRow> groups = nb::billing::ReadSichosonRows(wdb.connection(), kMonth);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].RiyouSu, left ? 1 : 3);
        EXPECT_EQ(groups[0].SienhiTotalYen, left ? 4288 : 4288 * 2 + 1072);
        EXPECT_EQ(groups[0].HonninHutan, left ? 0 : c.Charge);
        QStringList lines;
        for (const nb::billing::TSichosonLine& l : nb::billing::ReadSichosonLines(wdb.connection(), kMonth, groups[0]))
            lines << l.RiyousyaName;
        const QStringList stays{QStringLiteral("STAYS")};
        EXPECT_EQ(lines, (left ? stays : stays + QStringList{QStringLiteral("MOVED"), QStringLiteral("MOVED")}));
        // The claim list's remark of the row.
        QStringList remarks;
        for (const TSeikyuListRow& row : ReadSeikyuList(wdb.connection(), kMonth, kOffice))
            if (row.RiyousyaName == QStringLiteral("MOVED"))
                remarks << SeikyuListCells(row, 1).value(SeikyuColRemark);
        ASSERT_EQ(remarks.size(), 2);
        const QString remark = remarks[0];
        EXPECT_EQ(remark, reason);
    }
}

// The proxy-receipt notice tells the recipient what the office received for him from the
// municipality (the total cost less his charge): a month row the claim leaves out (its
// amount after management missing or refused by the close) claims nothing yet, so no notice
// names it; a row the claim takes is noticed as before.
TEST(ClaimHistoryChange, ProxyReceiptNoticeLeavesOutWhomTheClaimLeavesOut) {
    const std::optional<int> none;
    struct TCase {
        const char* Name;
        int Result;
        std::optional<int> Amount;
        int Charge;
        bool Noticed;
    };
    const TCase cases[] = {
        {"result 3 without an amount", 3, none, 0, false},
        {"result 1 above the month's co-payment", 1, 9300, 4288, false},
        {"result 3 beside another charge", 3, 300, 0, false},
        {"result 3 with its amount", 3, 300, 300, true},
        {"result 2 with the co-payment", 2, 428, 428, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        nb::test::WorkingDatabase wdb;
        addMonth(wdb, {131016, "1000000950"}, {131016, "1000000950"}, true);
        wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET USED_FLAG = 1 WHERE HISTORY_NO = 1"));
        wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JOGEN_KANRI_KEKKA = %1, JOGEN_KANRI_GAKU = %2, "
                                "HONNIN_RIYOUSYA_HUTAN = %3, SIENHI_SEIKYU_YEN = 4288 - %3, RIYOUSYA_HUTAN_DEFAULT = 428 "
                                "WHERE R_SERVICE_TOTAL_ID = 9501")
                     .arg(c.Result)
                     .arg(c.Amount ? QString::number(*c.Amount) : QStringLiteral("NULL"))
                     .arg(c.Charge));
        std::map<int, long long> received;
        for (const nb::billing::TDairiMonthRow& r : nb::billing::ReadDairiMonthRows(wdb.connection(), kMonth, kOffice))
            for (const nb::billing::TDairiTotal& t : r.Totals)
                received[r.RiyousyaId] += t.SienhiTotalYen - t.HonninRiyousyaHutan;
        EXPECT_EQ(received.count(901), 1u);
        EXPECT_EQ(received.count(950), c.Noticed ? 1u : 0u);
        // Its home-care row of 4,288 less the charge, and its kind-2 row of 1,072 charging 0.
        if (c.Noticed) {
            EXPECT_EQ(received[950], 4288 - c.Charge + 1072);
        }
    }
}

// A month row the claim takes though it counts no delivered day (a kind whose month holds
// only lines that count no day, beside another kind of the recipient's that does) is judged
// as every other row it claims: under result 3 without its amount after management the
// recipient is left out, never claimed with a charge of 0 and the whole cost.
TEST(ClaimHistoryChange, MonthRowWithoutDaysTheClaimTakesIsJudgedAsTheOthers) {
    nb::test::WorkingDatabase wdb;
    addMonth(wdb, {131016, "1000000950"}, {131016, "1000000950"}, true);
    wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET USED_FLAG = 1 WHERE HISTORY_NO = 1"));
    wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET KYOTAKU_SUPPLY_END_DATE = 20240331"));
    wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JISSEKI_USED_SU = 0, JOGEN_KANRI_KEKKA = 3, JOGEN_KANRI_GAKU = NULL, "
                            "HONNIN_RIYOUSYA_HUTAN = 0, SIENHI_SEIKYU_YEN = 4288, RIYOUSYA_HUTAN_DEFAULT = 428 "
                            "WHERE R_SERVICE_TOTAL_ID = 9501"));
    const QStringList checked{QStringLiteral("1000000901"), QStringLiteral("1000000950")};
    const QStringList expected{QStringLiteral("MOVEDさんのデータに異常があります。確認してください。\n\r上限管理後調整額が空です。")};
    for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
        const TSeikyuRunResult claim =
            CreateSeikyuFile(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked, TSeikyuForm::Claim, way));
        ASSERT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
        QStringList leftOut;
        for (const TSeikyuLeftOut& l : claim.LeftOut) leftOut << l.Message();
        EXPECT_EQ(leftOut, expected);
        EXPECT_EQ(claim.StatementCount, 1);
    }
}

// A month row of the mobility-support office is judged as every other row: its amount after
// management above the month's total cost (a row stored before the mobility form refused it)
// leaves the recipient out of that office's claim and record runs, its printed statement,
// its invoice and its group of the municipality list, as the claim list's remark of the row
// tells (the home-care office, whose runs judge their own rows, claims him as before); a row whose amount the close takes
// is claimed there as before. Its statements carry no management result, so no change of
// register row leaves anyone out there.
TEST(ClaimHistoryChange, MobilityOfficeRowWithAnAmountAboveItsCostIsLeftOut) {
    struct TCase {
        const char* Name;
        int Amount;
        const char* Reason;  // empty: claimed
    };
    // The mobility row of 2,144 yen (200 units at 10.72), charging the amount within the cost.
    const TCase cases[] = {
        {"an amount above the cost", 5000, "上限管理後調整額は総費用（2,144円）以下の金額を入力してください。"},
        {"an amount within the cost", 300, ""},
    };
    const UnitKyufuMeisai::TMeisaiProfile* profile =
        UnitKyufuMeisai::FindMeisaiProfile(QStringLiteral("TRepKyotakuKyufuMeisai_H2110"));
    ASSERT_TRUE(profile);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        nb::test::WorkingDatabase wdb;
        addOffices(wdb, {131016, "1000000950", "2000000950"}, {131016, "1000000950", "2000000950"},
                   {{901, 1, 1, {1, 2}}, {kMobility, 2, 1, {20}}});
        wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET USED_FLAG = 1, KYOTAKU_SUPPLY_END_DATE = 20240331 WHERE HISTORY_NO = 1"));
        wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JOGEN_KANRI_GAKU = %1, HONNIN_RIYOUSYA_HUTAN = %2, "
                                "SIENHI_SEIKYU_YEN = 2144 - %2 WHERE RIYOUSYA_ID = 950 AND JIGYOSYA_ID = %3")
                     .arg(c.Amount)
                     .arg(std::min(c.Amount, 2144))
                     .arg(kMobility));
        const QString reason = QString::fromUtf8(c.Reason);
        const bool left = !reason.isEmpty();
        const QStringList expected =
            left ? QStringList{QStringLiteral("MOVEDさんのデータに異常があります。確認してください。\n\r") + reason} : QStringList{};
        auto leftOutOf = [](const TSeikyuRunResult& r) {
            QStringList m;
            for (const TSeikyuLeftOut& l : r.LeftOut) m << l.Message();
            return m;
        };
        for (const TSeikyuForm form : {TSeikyuForm::Claim, TSeikyuForm::Older})
            for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
                const auto create = form == TSeikyuForm::Claim ? &CreateSeikyuFile : &CreateSeikyuFile_Old;
                const TSeikyuRunResult claim =
                    create(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kMobility, kAllNumbers, form, way));
                ASSERT_TRUE(claim.ok()) << claim.StopMessage.toStdString();
                EXPECT_EQ(leftOutOf(claim), expected);
                EXPECT_EQ(claim.StatementCount, left ? 1 : 2);
            }
        const TSeikyuRunResult record =
            CreateJissekiFile(ReadJissekiInput(wdb.connection(), kMonth, 20230601, kMobility, kAllNumbers));
        ASSERT_TRUE(record.ok()) << record.StopMessage.toStdString();
        EXPECT_EQ(leftOutOf(record), expected);
        QStringList printedLeftOut;
        std::set<int> printed;
        for (const UnitKyufuMeisai::TMeisaiInput& in :
             UnitKyufuMeisai::LoadKyufuMeisai(wdb.connection(), *profile, kMonth, kMobility, 0, &printedLeftOut))
            printed.insert(in.Recipient.RiyousyaId);
        EXPECT_EQ(printedLeftOut, expected);
        EXPECT_EQ(printed, (left ? std::set<int>{901} : std::set<int>{901, 950}));
        std::set<int> invoiced;
        for (const nb::billing::TSeikyuMonthRow& r : nb::billing::ReadSeikyuMonthRows(wdb.connection(), kMonth, kMobility))
            invoiced.insert(r.RiyousyaId);
        EXPECT_EQ(invoiced, (left ? std::set<int>{901} : std::set<int>{901, 950}));
        // The municipality list's group of the mobility-support office and its breakdown; the
        // home-care office's group counts the recipient as before.
        for (const nb::billing::TSichosonRow& g : nb::billing::ReadSichosonRows(wdb.connection(), kMonth)) {
            SCOPED_TRACE("office " + std::to_string(g.JigyosyaId));
            const bool atMobility = g.JigyosyaId == kMobility;
            const bool counted = g.JigyosyaId == 901 || (atMobility && !left);
            const QStringList expectedNames =
                counted ? QStringList{QStringLiteral("MOVED"), QStringLiteral("STAYS")} : QStringList{QStringLiteral("STAYS")};
            EXPECT_EQ(g.RiyouSu, expectedNames.size());
            EXPECT_EQ(g.HonninHutan, atMobility && !left ? 300 : 0);
            QStringList names;
            for (const nb::billing::TSichosonLine& l : nb::billing::ReadSichosonLines(wdb.connection(), kMonth, g))
                names << l.RiyousyaName;
            names.sort();
            EXPECT_EQ(names, expectedNames);
        }
        QStringList remarks;
        for (const TSeikyuListRow& row : ReadSeikyuList(wdb.connection(), kMonth, kMobility))
            if (row.RiyousyaName == QStringLiteral("MOVED"))
                remarks << SeikyuListCells(row, 1).value(SeikyuColRemark);
        EXPECT_EQ(remarks, QStringList{reason});
    }
}

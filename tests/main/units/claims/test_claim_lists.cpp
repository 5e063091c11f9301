// The claim data forms' pure parts: the proposed claim month, the claim list's remarks and
// amount, and the upper-limit result file's refusals and cuts.

#include "claims/UnitJougenFile.h"
#include "claims/UnitSeikyuList.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

using namespace nb::claims;

TEST(ClaimSelect, ProposedClaimMonthByDay) {
    struct Case { QDate today; int month; };
    const Case cases[] = {
        {QDate(2023, 6, 10), 202307}, {QDate(2023, 6, 11), 202306}, {QDate(2023, 6, 24), 202306},
        {QDate(2023, 6, 25), 202307}, {QDate(2023, 12, 31), 202401},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultSeikyuMonth(c.today), c.month) << c.today.toString().toStdString();
}

TEST(ClaimList, RemarksAndAmount) {
    TSeikyuListRow base;
    base.JyukyusyaNo = QStringLiteral("1000000001");
    base.SienKubunId = 1;
    base.JigyoServiceId = 1;
    base.ServiceTotalYen = 1000;
    base.KyotakuTokuteiPoint = 100;
    base.SyoguKaizenPoint = 20;
    base.TokuteiSyoguKaizenPoint = 3;
    base.BaseupKasanPoint = 4;
    base.HonninRiyousyaHutan = 900;
    base.HuyoRiyousyaHutan = 200;
    QStringList c = SeikyuListCells(base, 1);
    EXPECT_EQ(c[4].toStdString(), "1,127");  // the base-up addition is claimed too
    EXPECT_EQ(c[5].toStdString(), "1,100");
    EXPECT_EQ(c[8].toStdString(), "");

    TSeikyuListRow noResult = base;
    noResult.RiyousyaFutanJigyousyo = 5;
    EXPECT_EQ(SeikyuListCells(noResult, 1)[8], QStringLiteral("上限管理結果異常"));
    TSeikyuListRow subsidy = noResult;
    subsidy.JogenKanriKekka = 1;
    subsidy.JoseiJititai = 1;
    subsidy.JoseiRiyousyaFutan = 0;
    EXPECT_EQ(SeikyuListCells(subsidy, 1)[8], QStringLiteral("助成管理結果異常"));
    subsidy.JoseiSeikyu = 0;
    EXPECT_EQ(SeikyuListCells(subsidy, 1)[8], QString());
    TSeikyuListRow mobility = noResult;
    mobility.SienKubunId = 2;
    mobility.GaisyutuJyukyusyaNo = QStringLiteral("2000000001");
    c = SeikyuListCells(mobility, 2);
    EXPECT_EQ(c[8], QString());
    EXPECT_EQ(c[0], QStringLiteral("2000000001"));

    // A ticked row with a remark refuses the claim; an unticked one does not.
    std::vector<QStringList> rows{SeikyuListCells(noResult, 1)};
    EXPECT_TRUE(CheckSeikyuRemarks(rows).isEmpty());
    rows[0][SeikyuColCreate] = QStringLiteral("1");
    EXPECT_FALSE(CheckSeikyuRemarks(rows).isEmpty());
    EXPECT_EQ(CheckedRecipients(rows, SeikyuColCreate), QStringList{QStringLiteral("1000000001")});
}

namespace {
TJougenRunInput jougenInput() {
    TJougenRunInput in;
    in.Month = 202305;
    in.ClaimDate = 20230601;
    TSeikyuOffice o;
    o.JigyosyaId = 1;
    o.JigyosyaNo1 = QStringLiteral("1310000001");
    in.Office = o;
    for (int i = 1; i <= 2; ++i) {
        TJougenResult r;
        r.JyukyusyaNo = QStringLiteral("100000000%1").arg(i);
        r.RiyousyaName = QStringLiteral("利用者%1").arg(i);
        r.Kana = QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋ");  // 28 bytes
        r.SikyuSichosonId = 131016;
        r.ManagingOfficeNo = QStringLiteral("1310000001");
        r.Sakusei = 1;
        r.Lines.push_back({1, QStringLiteral("1310000001"), 100, 10, 10});
        in.Results.push_back(r);
    }
    in.Checked = {QStringLiteral("1000000001"), QStringLiteral("1000000002")};
    return in;
}
} // namespace

TEST(JougenFile, WritesCheckedResultsAndStopsOnAnAbnormalOffice) {
    TJougenRunInput in = jougenInput();
    TSeikyuRunResult r = CreateJougenFile(in);
    ASSERT_TRUE(r.ok()) << r.StopMessage.toStdString();
    EXPECT_EQ(r.DataCount, 4);
    const QString text = nb::text::fromCp932(QByteArray::fromStdString(r.FileBytes));
    EXPECT_TRUE(text.startsWith(QStringLiteral("1,1,0,4,\"J41\",0,1310000001,0,\"1\",202306,\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉ\"")));  // cut at 25 bytes
    EXPECT_TRUE(text.endsWith(QStringLiteral("3,6\r\n")));

    // The second checked recipient's managing office has no number: nothing at all.
    in.Results[1].ManagingOfficeNo.clear();
    r = CreateJougenFile(in);
    EXPECT_EQ(r.StopMessage, JougenOfficeMessage(QStringLiteral("利用者2")));
    EXPECT_TRUE(r.FileBytes.empty());
    // Unchecked, it does not matter.
    in.Checked = {QStringLiteral("1000000001")};
    EXPECT_TRUE(CreateJougenFile(in).ok());

    // No checked recipient with lines: no file of control and end record only.
    in = jougenInput();
    for (auto& j : in.Results) j.Lines.clear();
    r = CreateJougenFile(in);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.FileBytes.empty());
    // A recipient number longer than its field is refused, not cut.
    in = jougenInput();
    in.Results[0].JyukyusyaNo = QStringLiteral("10000000011");
    in.Checked << QStringLiteral("10000000011");
    r = CreateJougenFile(in);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.LeftOut.size(), 1u);
    EXPECT_EQ(r.StatementCount, 1);
}

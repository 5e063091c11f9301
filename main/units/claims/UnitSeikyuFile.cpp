#include "claims/UnitSeikyuFile.h"

#include "claims/UnitSeikyuSummary.h"
#include "densou/UnitDensouFrame.h"
#include "UnitStrConv.h"

namespace nb::claims {

QString TSeikyuLeftOut::Message() const {
    return Name + QStringLiteral("さんのデータに異常があります。確認してください。\n\r") + Reason;
}

QString NoCheckedMessage() {
    return QStringLiteral("データ作成する受給者の作成欄に一つ以上チェックしてください。");
}

QString NoDataMessage(int m) {
    return StrConv(QStringLiteral("%1年%2月分の請求するデータは見つかりませんでした。").arg(m / 100).arg(m % 100), SC_WIDE);
}

TSeikyuRunResult CreateSeikyuFile(const TSeikyuRunInput& in) {
    TSeikyuRunResult res;
    if (in.Checked.isEmpty()) {
        res.StopMessage = NoCheckedMessage();
        return res;
    }
    if (!in.Office || in.Office->JigyosyaId == 0) {
        res.StopMessage = QStringLiteral("事業所が選択されていません。請求データは事業所ごとに作成してください。");
        return res;
    }
    const TSeikyuOffice& office = *in.Office;
    const QByteArray officeNo = office.JigyosyaNo1.toLatin1();
    if (office.JigyosyaNo1.isEmpty() || office.JigyosyaNo1.size() > 10 ||
        officeNo.contains(',') || officeNo.contains('"') || officeNo.contains('?')) {
        res.StopMessage = QStringLiteral("事業所「%1」の事業所番号「%2」が正しくありません（10 桁以内で設定してください）。")
                              .arg(office.JigyosyaName, office.JigyosyaNo1);
        return res;
    }
    const TSeikyuLayout layout = SelectSeikyuLayout(in.ServiceMonth, office.SienKubunId);
    if (!IsSeikyuLayoutBuilt(layout)) {
        res.StopMessage = QStringLiteral("サービス提供年月 %1 の請求データは、このバージョンでは作成できません。")
                              .arg(in.ServiceMonth);
        return res;
    }
    if (layout == TSeikyuLayout::J121 && in.ServiceMonth >= 201204 && !office.MonthWariai) {
        res.StopMessage = QStringLiteral("事業所「%1」のサービス提供年月 %2 の地域区分割合が設定されていません。"
                                         "事業所マスタを確認してください。")
                              .arg(office.JigyosyaName)
                              .arg(in.ServiceMonth);
        return res;
    }

    const TSeikyuContext ctx{in.ServiceMonth, office};
    std::vector<TStatementRecords> statements;
    for (const TStatementInput& r : in.Recipients) {
        const QString number = office.SienKubunId == 2 ? r.Recipient.GaisyutuJyukyusyaNo : r.Recipient.JyukyusyaNo;
        if (!in.Checked.contains(number) || r.Meisai.empty()) continue;
        try {
            statements.push_back(BuildStatement(ctx, r));
        } catch (const EStatementError& e) {
            res.LeftOut.push_back({number, r.Recipient.RiyousyaName, e.text()});
        }
    }
    if (statements.empty()) {
        res.StopMessage = NoDataMessage(in.ServiceMonth);
        return res;
    }

    res.StatementCount = static_cast<int>(statements.size());
    for (const auto& s : statements) res.TotalIds.insert(res.TotalIds.end(), s.TotalIds.begin(), s.TotalIds.end());
    if (layout == TSeikyuLayout::J121_H1904 || layout == TSeikyuLayout::J121_H1810) {
        // Unframed: the statement lines alone, each followed by CR LF.
        for (const auto& s : statements)
            for (const std::string& line : s.Lines()) {
                res.FileBytes.append(line);
                res.FileBytes.append("\r\n");
            }
        return res;
    }

    nb::densou::TOutputLines lines;
    for (const TSeikyuSummary& claim : SummariseSeikyu(statements)) {
        lines.Add(FormatSeikyuKihon(claim.Kihon));
        for (const auto& d : claim.Syurui) lines.Add(FormatSeikyuSyurui(d));
        for (std::size_t i : claim.Statements)
            for (const std::string& line : statements[i].Lines()) lines.Add(line);
    }
    if (layout == TSeikyuLayout::J121 && BuildsSyoguSummary(in.ServiceMonth)) {
        for (const TSeikyuSummary& grant : SummariseSyogu(statements)) {
            lines.Add(FormatSeikyuKihon(grant.Kihon));
            for (const auto& d : grant.Syurui) lines.Add(FormatSeikyuSyurui(d));
        }
    }
    const char* id = layout == TSeikyuLayout::L121 ? "L111" : "J111";
    res.FileBytes = nb::densou::FramedFileText(
        nb::densou::MakeControlRecord(lines.Count(), id, officeNo.toStdString(), in.ClaimDate / 100), lines);
    res.DataCount = lines.Count();
    return res;
}

} // namespace nb::claims

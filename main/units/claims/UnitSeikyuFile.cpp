/*
 * Turns the ticked recipients of one office and service month into the bytes of a claim file,
 * through two entry points: CreateSeikyuFile and, for the older form, CreateSeikyuFile_Old. Both
 * first run checkRun, then pick a layout by month, build one statement per matching input and
 * gather the result in a TSeikyuRunResult. A recipient that is refused or throws EStatementError
 * is recorded in LeftOut while the run goes on; a run-wide problem sets StopMessage and returns
 * before any file bytes exist. Unframed layouts write the statement lines alone, and framed ones
 * put claim summaries before their statements and wrap the whole with a control record that needs
 * the final line count.
 */
#include "claims/UnitSeikyuFile.h"

#include "claims/UnitSeikyuSummary.h"
#include "densou/UnitDensouFrame.h"
#include "UnitStrConv.h"

#include <QSet>

#include <algorithm>

namespace nb::claims {

// With Whole set, the reason already is the complete message for the clerk, so the name and the
// data-fault sentence are left off.
QString TSeikyuLeftOut::Message() const {
    if (Whole) return Reason;
    return Name + QStringLiteral("さんのデータに異常があります。確認してください。\n\r") + Reason;
}

QString NoCheckedMessage() {
    return QStringLiteral("データ作成する受給者の作成欄に一つ以上チェックしてください。");
}

// The month is YYYYMM: 201804 gives year 2018 and month 4 without a leading zero, and SC_WIDE then
// makes the digits full-width.
QString NoDataMessage(int m) {
    return StrConv(QStringLiteral("%1年%2月分の請求するデータは見つかりませんでした。").arg(m / 100).arg(m % 100), SC_WIDE);
}

QString SplitUnderJougenMessage(const QString& name, bool moved) {
    return (moved ? QStringLiteral("%1 さんは月の途中で市町村が変わり、上限額管理も受けているため、請求データに含めませんでした。"
                                   "この利用者は手作業で請求してください。")
                  : QStringLiteral("%1 さんは月の途中で受給者証番号が変わり、上限額管理も受けているため、"
                                   "請求データに含めませんでした。この利用者は手作業で請求してください。"))
        .arg(name);
}

// An empty Reason stands for the case of a split statement under upper-limit management, where
// Moved picks the wording; any other reason is wrapped in the usual data-fault message.
QString JougenLeftOutMessage(const QString& name, const TJougenLeftOut& why) {
    if (why.Reason.isEmpty()) return SplitUnderJougenMessage(name, why.Moved);
    return TSeikyuLeftOut{QString(), name, why.Reason, false}.Message();
}

namespace {

// The checks every run makes before building: something checked, an office with a number
// the files can carry. Gives the stop message, empty when the run may go on.
QString checkRun(const TSeikyuRunInput& in) {
    // The order matters: Office is dereferenced below, and again by both callers, on the strength
    // of the test that follows this one.
    if (in.Checked.isEmpty()) return NoCheckedMessage();
    if (!in.Office || in.Office->JigyosyaId == 0)
        return QStringLiteral("事業所が選択されていません。請求データは事業所ごとに作成してください。");
    const TSeikyuOffice& office = *in.Office;
    // toLatin1 puts '?' in place of a character outside Latin-1, so the search for '?' below
    // rejects full-width digits, for example. A comma or a double quote would break the cells of a
    // line. Numbers shorter than 10 characters pass.
    const QByteArray officeNo = office.JigyosyaNo1.toLatin1();
    if (office.JigyosyaNo1.isEmpty() || office.JigyosyaNo1.size() > 10 || officeNo.contains(',') ||
        officeNo.contains('"') || officeNo.contains('?'))
        return QStringLiteral("事業所「%1」の事業所番号「%2」が正しくありません（10 桁以内で設定してください）。")
            .arg(office.JigyosyaName, office.JigyosyaNo1);
    return {};
}

// A recipient whose statements cannot be split by municipality: left out once, with the
// reason, however many of its statements are checked.
bool leaveOutRefused(const TStatementInput& r, const QString& number, QSet<int>& refused, TSeikyuRunResult& res) {
    // The result tells the caller to skip this statement. It is true for every refused one, while
    // the set of recipient ids lets only the first add an entry to LeftOut.
    if (r.Refusal.isEmpty()) return false;
    if (!refused.contains(r.Recipient.RiyousyaId)) {
        refused.insert(r.Recipient.RiyousyaId);
        res.LeftOut.push_back({number, r.Recipient.RiyousyaName, r.Refusal, r.RefusalIsMessage});
    }
    return true;
}

// A written statement whose kinds' contracts were not found: the clerk is told, per kind.
void noteMissingContracts(const TStatementInput& r, TSeikyuRunResult& res) {
    for (const QString& kind : r.MissingContracts)
        res.Notes << QStringLiteral("%1 さんの %2 の契約情報が見つからないため、契約の記録を書けませんでした。")
                         .arg(r.Recipient.RiyousyaName, kind);
}

// Each line gets its own CR LF, the last one included, and statements keep the order in which they
// were built.
void appendUnframed(const std::vector<TStatementRecords>& statements, std::string& bytes) {
    for (const auto& s : statements)
        for (const std::string& line : s.Lines()) {
            bytes.append(line);
            bytes.append("\r\n");
        }
}

} // namespace

TSeikyuRunResult CreateSeikyuFile(const TSeikyuRunInput& in) {
    TSeikyuRunResult res;
    res.StopMessage = checkRun(in);
    if (!res.ok()) return res;
    const TSeikyuOffice& office = *in.Office;
    const QByteArray officeNo = office.JigyosyaNo1.toLatin1();
    const TSeikyuLayout layout = SelectSeikyuLayout(in.ServiceMonth, office.SienKubunId);
    // Without this ratio no statement of the month could be priced, so the whole run stops here
    // with one message instead of leaving out recipient after recipient.
    if (layout == TSeikyuLayout::J121 && in.ServiceMonth >= 201204 && !office.MonthWariai) {
        res.StopMessage = QStringLiteral("事業所「%1」のサービス提供年月 %2 の地域区分割合が設定されていません。"
                                         "事業所マスタを確認してください。")
                              .arg(office.JigyosyaName)
                              .arg(in.ServiceMonth);
        return res;
    }

    const TSeikyuContext ctx{in.ServiceMonth, office, in.ClaimDate};
    std::vector<TStatementRecords> statements;
    const QSet<QString> checked(in.Checked.begin(), in.Checked.end());
    QSet<int> refused;
    for (const TStatementInput& r : in.Recipients) {
        // The ticks are compared with the number that fits the office: the mobility number for
        // support kind 2, otherwise the certificate number. The same number goes into LeftOut.
        const QString number = office.SienKubunId == 2 ? r.Recipient.GaisyutuJyukyusyaNo : r.Recipient.JyukyusyaNo;
        if (!checked.contains(number)) continue;
        // Tested before the check for delivered lines, so a refused recipient is reported even
        // when it has none; one without lines and without a refusal is passed over silently.
        if (leaveOutRefused(r, number, refused, res)) continue;
        if (r.Meisai.empty()) continue;
        try {
            // BuildStatement either returns a whole statement or throws, so a failure adds nothing
            // to the list. The contract note comes after it so that only a statement that will be
            // written gets one.
            statements.push_back(BuildStatement(ctx, r));
            // The layouts with contract records.
            if (layout != TSeikyuLayout::L121 && layout != TSeikyuLayout::S002) noteMissingContracts(r, res);
        } catch (const EStatementError& e) {
            res.LeftOut.push_back({number, r.Recipient.RiyousyaName, e.text()});
        }
    }
    // LeftOut keeps its entries here, so the caller can still show why the ticked recipients
    // dropped out.
    if (statements.empty()) {
        res.StopMessage = NoDataMessage(in.ServiceMonth);
        return res;
    }

    res.StatementCount = static_cast<int>(statements.size());
    // Only rows behind statements that were built are collected; those of left-out recipients stay
    // out.
    for (const auto& s : statements) res.TotalIds.insert(res.TotalIds.end(), s.TotalIds.begin(), s.TotalIds.end());
    if (layout == TSeikyuLayout::J121_H1904 || layout == TSeikyuLayout::J121_H1810 || layout == TSeikyuLayout::S002) {
        // Unframed: the statement lines alone, each followed by CR LF.
        appendUnframed(statements, res.FileBytes);
        return res;
    }

    nb::densou::TOutputLines lines;
    // Each claim writes its basic record, its per-kind records, then its statements.
    // claim.Statements holds indexes into the vector, so statements must not be reordered or
    // trimmed once summarised.
    for (const TSeikyuSummary& claim : SummariseSeikyu(statements)) {
        lines.Add(FormatSeikyuKihon(claim.Kihon));
        for (const auto& d : claim.Syurui) lines.Add(FormatSeikyuSyurui(d));
        for (std::size_t i : claim.Statements)
            for (const std::string& line : statements[i].Lines()) lines.Add(line);
    }
    // Grant summaries follow all the claims and carry no statement lines of their own.
    if (layout == TSeikyuLayout::J121 && BuildsSyoguSummary(in.ServiceMonth)) {
        for (const TSeikyuSummary& grant : SummariseSyogu(statements)) {
            lines.Add(FormatSeikyuKihon(grant.Kihon));
            for (const auto& d : grant.Syurui) lines.Add(FormatSeikyuSyurui(d));
        }
    }
    const char* id = layout == TSeikyuLayout::L121 ? "L111" : "J111";
    // Made only now because the control record takes the count of all lines added above. Dividing
    // the YYYYMMDD claim date by 100 leaves its month: 20180510 becomes 201805.
    res.FileBytes = nb::densou::FramedFileText(
        nb::densou::MakeControlRecord(lines.Count(), id, officeNo.toStdString(), in.ClaimDate / 100), lines);
    res.DataCount = lines.Count();
    return res;
}

// The bounds are the first month of the next layout, so 200709 still gives Old1904 and 200710 the
// framed Old1910. Unlike SelectSeikyuLayout, the support kind plays no part.
TOldSeikyuLayout SelectOldSeikyuLayout(int m) {
    if (m < 200610) return TOldSeikyuLayout::S002;
    if (m < 200704) return TOldSeikyuLayout::J121_H1810;
    if (m < 200710) return TOldSeikyuLayout::Old1904;
    return TOldSeikyuLayout::Old1910;
}

// Gives the first day of the month after the service month as YYYYMMDD: 200709 becomes 20071001,
// and December rolls into the next year, 200712 becoming 20080101.
int OldClaimDate(int m) {
    const int y = m / 100, mo = m % 100;
    return mo == 12 ? (y + 1) * 10000 + 101 : y * 10000 + (mo + 1) * 100 + 1;
}

TSeikyuRunResult CreateSeikyuFile_Old(const TSeikyuRunInput& in) {
    TSeikyuRunResult res;
    res.StopMessage = checkRun(in);
    if (!res.ok()) return res;
    const TSeikyuOffice& office = *in.Office;
    const TOldSeikyuLayout layout = SelectOldSeikyuLayout(in.ServiceMonth);
    // A claim date of 0 means none was given, and the first of the following month is used in its
    // place.
    const TSeikyuContext ctx{in.ServiceMonth, office, in.ClaimDate != 0 ? in.ClaimDate : OldClaimDate(in.ServiceMonth)};
    std::vector<TStatementRecords> statements;
    const QSet<QString> checked(in.Checked.begin(), in.Checked.end());
    QSet<int> refused;
    for (const TStatementInput& r : in.Recipients) {
        // The older form's list always shows the certificate number; a statement of rows
        // under two certificate numbers is claimed when either is ticked.
        if (!checked.contains(r.Recipient.JyukyusyaNo) &&
            std::none_of(r.OtherListNumbers.begin(), r.OtherListNumbers.end(),
                         [&](const QString& n) { return checked.contains(n); }))
            continue;
        if (leaveOutRefused(r, r.Recipient.JyukyusyaNo, refused, res)) continue;
        if (r.Meisai.empty()) continue;
        try {
            // Thrown inside the try so that a recipient without total rows ends up in LeftOut with
            // this reason, like any other failed statement, and the run continues.
            if (r.Totals.empty()) throw EStatementError(QStringLiteral("月の実績集計がありません。"));
            switch (layout) {
            case TOldSeikyuLayout::S002: statements.push_back(BuildStatement_S002(ctx, r)); break;
            case TOldSeikyuLayout::J121_H1810: statements.push_back(BuildStatement_H1810(ctx, r)); break;
            case TOldSeikyuLayout::Old1904:
                statements.push_back(BuildStatement_Old(ctx, r, TOldLineStyle::H1904));
                break;
            case TOldSeikyuLayout::Old1910:
                statements.push_back(BuildStatement_Old(ctx, r, TOldLineStyle::H1910));
                break;
            }
            // The S002 statement consists of basic and detail lines only, so a missing contract
            // takes nothing from it and no note is due.
            if (layout != TOldSeikyuLayout::S002) noteMissingContracts(r, res);
        } catch (const EStatementError& e) {
            res.LeftOut.push_back({r.Recipient.JyukyusyaNo, r.Recipient.RiyousyaName, e.text()});
        }
    }
    if (statements.empty()) {
        res.StopMessage = NoDataMessage(in.ServiceMonth);
        return res;
    }
    res.StatementCount = static_cast<int>(statements.size());
    for (const auto& s : statements) res.TotalIds.insert(res.TotalIds.end(), s.TotalIds.begin(), s.TotalIds.end());
    // Old1910 is the one layout of the older form with summaries and a control record; the other
    // three end here, with DataCount left unset.
    if (layout != TOldSeikyuLayout::Old1910) {
        appendUnframed(statements, res.FileBytes);
        return res;
    }
    const std::string officeNo = office.JigyosyaNo1.toStdString();
    nb::densou::TOutputLines lines;
    // As in the newer run, the indexes in claim.Statements refer to the order of the vector. No
    // grant summaries follow, since the older form's statements hold no grant records.
    for (const TOldSeikyuSummary& claim : SummariseSeikyu_Old(statements, in.ServiceMonth, officeNo)) {
        lines.Add(FormatSeikyuKihon(claim.Kihon));
        for (const auto& k : claim.Syurui) lines.Add(FormatOldSeikyuSyurui(k));
        for (std::size_t i : claim.Statements)
            for (const std::string& line : statements[i].Lines()) lines.Add(line);
    }
    // The older form has no claim month: its control record carries the service month.
    res.FileBytes = nb::densou::FramedFileText(
        nb::densou::MakeControlRecord(lines.Count(), "J111", officeNo, in.ServiceMonth), lines);
    res.DataCount = lines.Count();
    return res;
}

} // namespace nb::claims

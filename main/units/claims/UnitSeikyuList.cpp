/*
 * Turns what is typed in the selection dialog and the rows of the list queries into the messages
 * and cell texts the claim forms show. Each query row becomes a list of strings in column order,
 * and the grid comes back as strings, from which the ticked recipients and their remarks are read
 * again. The order of the cells must therefore agree with the column sets here and with the column
 * numbers in the header. The two column sets are the only data this code keeps between calls.
 */
#include "claims/UnitSeikyuList.h"

#include "UnitJigyo.h"
#include "UnitStrConv.h"
#include "my_year.h"

#include <QLocale>

namespace nb::claims {

int DefaultSeikyuMonth(const QDate& today) {
    const int ym = today.year() * 100 + today.month();
    const int d = today.day();
    // 10 October 2007 gives 200711, 11 October stays at 200710 and 25 October gives 200711 again.
    // Adding 1 would turn 200712 into 200713, so the step goes through NextYm.
    return (d >= 25 || d <= 10) ? NextYm(ym) : ym;
}

TSeikyuSelectCheck CheckSeikyuSelect(const TSeikyuSelectInput& in) {
    TSeikyuSelectCheck r;
    bool okYear = false, okMonth = false;
    const int month = in.SeikyuMonthText.trimmed().toInt(&okMonth);
    const int year = in.SeikyuYearText.trimmed().toInt(&okYear);
    // QDate refuses a month such as 13; the lower bound is needed because an era year typed as 19
    // would still make a valid date.
    if (!okYear || !okMonth || !QDate(year, month, 1).isValid() || year < 1900) {
        r.Message = QStringLiteral("請求年月日を西暦で入力して下さい。");
        r.FocusSeikyuYear = true;
        return r;
    }
    // The first day stands for the month: 2007 and 10 give 20071001, and dividing by 100 below
    // gives 200710 back, so a provision month of 200709 passes and 200710 is refused.
    const int seikyuDate = year * 10000 + month * 100 + 1;
    if (in.Kubun == SeikyuKubunNone) {
        r.Message = QStringLiteral("請求データの選択を行ってください。");
        return r;
    }
    if (in.JigyosyaId == 0) {
        // No office in use: a writer would run over every office under one number.
        r.Message = QStringLiteral("使用中の事業者がありません。事業者マスタで事業者を登録してください。");
        return r;
    }
    if (in.TeikyouMonth >= seikyuDate / 100) {
        r.Message = QStringLiteral("請求年月日は提供年月以降で入力して下さい。");
        r.FocusSeikyuYear = true;
        return r;
    }
    // Set only after the last check, so a refused choice leaves it at 0.
    r.SeikyuDate = seikyuDate;
    return r;
}

const std::vector<TListColumn>& SeikyuListColumns() {
    static const std::vector<TListColumn> c = {
        {QStringLiteral("受給者番号"), 72, 0, false}, {QStringLiteral("受給者名"), 112, 0, false},
        {QStringLiteral("市町村名"), 100, 0, false},   {QStringLiteral("サービス内容"), 176, 0, false},
        {QStringLiteral("サービス金額"), 81, 1, false}, {QStringLiteral("負担額"), 83, 1, false},
        {QStringLiteral("提出"), 50, 0, false},        {QStringLiteral("作成"), 40, 0, true},
        {QStringLiteral("備考"), 160, 0, false},
    };
    return c;
}

const std::vector<TListColumn>& JougenListColumns() {
    static const std::vector<TListColumn> c = {
        {QStringLiteral("受給者番号"), 72, 0, false}, {QStringLiteral("受給者名"), 110, 0, false},
        {QStringLiteral("市町村名"), 100, 0, false},   {QStringLiteral("新規"), 36, 0, false},
        {QStringLiteral("修正"), 36, 0, false},        {QStringLiteral("取消"), 36, 0, false},
        {QStringLiteral("管理結果"), 60, 0, false},    {QStringLiteral("総費用"), 94, 2, false},
        {QStringLiteral("負担額"), 94, 2, false},      {QStringLiteral("管理後負担額"), 94, 2, false},
        {QStringLiteral("作成"), 40, 0, true},
    };
    return c;
}

// The fixed English locale keeps the grouping the same whatever the PC's settings: 1234567 becomes
// 1,234,567.
QString FormatAmount(long long v) { return QLocale(QLocale::English).toString(v); }

QStringList SeikyuListCells(const TSeikyuListRow& row, int formSienKubun) {
    QStringList c;
    c << (formSienKubun == 2 ? row.GaisyutuJyukyusyaNo : row.JyukyusyaNo) << row.RiyousyaName << row.SichosonName;
    QString service = UnitJigyo::GetServiceJigyouKubunName(row.SienKubunId);
    const QString name = UnitJigyo::GetServiceJigyouName(row.SienKubunId, row.JigyoServiceId);
    if (!name.isEmpty()) service += QStringLiteral("（") + name + QStringLiteral("）");
    c << service;
    c << FormatAmount(row.ServiceTotalYen + row.KyotakuTokuteiPoint + row.SyoguKaizenPoint +
                      row.TokuteiSyoguKaizenPoint + row.BaseupKasanPoint);
    c << FormatAmount(row.HonninRiyousyaHutan + row.HuyoRiyousyaHutan);
    c << (row.OutputFlag != 0 ? QStringLiteral("提出済") : QString());
    c << QString();  // create
    QString remark;
    if (row.SienKubunId != 2) {
        const int k = row.JogenKanriKekka.value_or(0);
        // A missing result was read as 0, so a recipient with a managing office and no result is
        // flagged like one with a result outside 1 to 3. The first matching reason wins, since the
        // cell holds one remark.
        if (row.RiyousyaFutanJigyousyo > 0 && !(k >= 1 && k <= 3))
            remark = QStringLiteral("上限管理結果異常");
        else if (!row.MonthRowLeftOut.isEmpty())
            remark = row.MonthRowLeftOut;
        else if (row.JoseiJititai == 1 && (!row.JoseiSeikyu || !row.JoseiRiyousyaFutan))
            remark = QStringLiteral("助成管理結果異常");
    } else {
        // A mobility-support office's statements carry no management result; a row its claim
        // run leaves out is told all the same.
        remark = row.MonthRowLeftOut;
    }
    c << remark;
    return c;
}

QStringList OldSeikyuListCells(const TSeikyuListRow& row) {
    // Passing 1 picks the certificate number whatever the office; cells 4 and 5 are then replaced
    // by position, so a change in the cell order above must be followed here.
    QStringList c = SeikyuListCells(row, 1);
    c[4] = QString::number(row.ServiceTotalYen);
    c[5] = QString::number(row.HonninRiyousyaHutan + row.HuyoRiyousyaHutan);
    c.removeLast();  // no remark column
    return c;
}

QString OldFormLaterMonthQuestion(int m) {
    return StrConv(QStringLiteral("%1年%2月分").arg(m / 100).arg(m % 100), SC_WIDE) +
           QStringLiteral("の請求データは、メニューの「国保連請求データ作成」で作成してください。"
                          "この画面では加算や処遇改善の明細が作成されません。\n\rこの画面で作成しますか？");
}

QStringList JougenListCells(const TJougenListRow& row) {
    QStringList c;
    c << row.JyukyusyaNo << row.RiyousyaName << row.SichosonName;
    // At most one of the three columns is marked; a value outside 1 to 3 leaves them all blank.
    for (int s = 1; s <= 3; ++s) c << (row.Sakusei == s ? QStringLiteral("◎") : QString());
    c << QString::number(row.KanriKekka) << FormatAmount(row.Souhiyou) << FormatAmount(row.Futan)
      << FormatAmount(row.KekkaFutan) << QString();
    return c;
}

bool IsRecipientCell(const QString& numberCell) {
    const QString t = numberCell.trimmed();
    if (t.isEmpty() || t.size() > 10) return false;
    // isDigit also accepts full-width digits, so the code limit is what keeps the number to ASCII.
    for (QChar ch : t)
        if (!ch.isDigit() || ch.unicode() > 0x7f) return false;
    return true;
}

QStringList CheckedRecipients(const std::vector<QStringList>& rows, int createCol) {
    QStringList out;
    // The size test passes over rows too short to have the create column. A recipient with two
    // ticked rows is returned twice.
    for (const QStringList& r : rows)
        if (r.size() > createCol && IsRecipientCell(r.value(0)) && r.value(createCol) == QLatin1String("1"))
            out << r.value(0).trimmed();
    return out;
}

QString CheckSeikyuRemarks(const std::vector<QStringList>& rows) {
    for (const QStringList& r : rows)
        if (IsRecipientCell(r.value(0)) && r.value(SeikyuColCreate) == QLatin1String("1") &&
            !r.value(SeikyuColRemark).isEmpty())
            return QStringLiteral("上限管理または自治体助成の異常を検出しています。実績を確認を行ってください。");
    return {};
}

QString SeikyuKubunTitle(int kubun) {
    switch (kubun) {
    case SeikyuKubunSeikyu: return QStringLiteral("介護給付費等請求書");
    case SeikyuKubunJisseki: return QStringLiteral("サービス提供実績記録票");
    case SeikyuKubunJougen: return QStringLiteral("利用者負担上限額管理結果票");
    case SeikyuKubunKeikaku: return QStringLiteral("サービス利用計画作成費請求書");
    default: return {};
    }
}

QString SeikyuMonthLabel(int ymd) {
    TEraDateRec rec;
    // Needs a full date, not a YYYYMM month, because an era can begin within a year; the day is
    // then left out of the label.
    DateToEraRec(ymd, rec);
    return StrConv(rec.EraName + rec.EraYear + QStringLiteral("年") + rec.Month + QStringLiteral("月分"), SC_WIDE);
}

} // namespace nb::claims

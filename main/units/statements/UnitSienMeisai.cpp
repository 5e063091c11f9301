/*
 * Turns one month total and its detail lines into the finished cell texts of a single printed
 * sheet. SienSheet works out the sheet count itself and keeps nothing between calls, so sheets can
 * be built in any order from index 0. The profile only decides the titles and figures of the
 * co-payment rows here; its other fields are plain data for whoever holds it. Amounts pass through
 * MaskHash or MaskZero, which share the digit grouping.
 */
#include "UnitSienMeisai.h"

#include "my_year.h"

#include <algorithm>

namespace UnitSienMeisai {

namespace {

// The order of the entries matters: GetSienProfile picks entry 0 for First and entry 1 for the
// other revision by position.
const std::array<TSienProfile, 2>& profiles()
{
    static const std::array<TSienProfile, 2> table = {{
        {TSienRevision::First, QStringLiteral("TRepKyotakuSienMeisai2"), QStringLiteral("居宅生活支援費明細書（居宅介護）"), true,
         QStringLiteral("居宅介護30分当たり利用者負担額単価\n\r⑤"), false},
        {TSienRevision::H1804, QStringLiteral("TRepKyotakuSienMeisai2_H1804"),
         QStringLiteral("居宅生活支援費明細書（居宅介護）"), false, QStringLiteral("利用者負担額等などの内訳\n\r⑤"), true},
    }};
    return table;
}

// Tens digit (a blank for 0) and units digit of a two-digit number.
void Digits(int v, QString& tens, QString& units)
{
    // Anything above the tens is dropped: 18 gives "1" and "8", 5 gives a blank and "5".
    tens = v / 10 % 10 == 0 ? QStringLiteral(" ") : QString::number(v / 10 % 10);
    units = QString::number(v % 10);
}

QString Grouped(long long v)
{
    // The commas go in from the right while the sign is still off, so -123456 becomes "123,456"
    // first and "-123,456" last, and no comma can follow the sign.
    QString s = QString::number(v < 0 ? -v : v);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(i, QLatin1Char(','));
    return v < 0 ? QLatin1Char('-') + s : s;
}

} // namespace

const TSienProfile& GetSienProfile(TSienRevision revision)
{
    return revision == TSienRevision::First ? profiles()[0] : profiles()[1];
}

QString MaskHash(long long v) { return v == 0 ? QString() : Grouped(v); }
QString MaskZero(long long v) { return Grouped(v); }

int SienSheetCount(const TSienInput& input)
{
    // Ten lines give (10 + 8) / 9 = 2 sheets; no lines give 0, which the maximum lifts to one
    // sheet.
    const int n = int(input.Lines.size());
    return std::max(1, (n + SienLinesPerSheet - 1) / SienLinesPerSheet);
}

TSienSheet SienSheet(const TSienProfile& profile, const TSienInput& in, int sheetIndex)
{
    TSienSheet s;
    s.SheetNo = sheetIndex + 1;
    s.SheetCount = SienSheetCount(in);
    s.Last = s.SheetNo >= s.SheetCount;

    // A day is appended because the era is looked up for a full date: 200604 becomes 20060401. The
    // result is then taken apart as year, month and day, two digits each.
    const TEraDate service = DateToEra(in.ServiceYM * 100 + 1);
    s.EraService = EraTable[service.Row].EraNameText();
    Digits(service.EraDate / 10000, s.ServiceY1, s.ServiceY2);
    Digits(service.EraDate / 100 % 100, s.ServiceM1, s.ServiceM2);
    // The claim date gets its own lookup, so it can carry another era than the service month.
    const TEraDate claim = DateToEra(NextYm(in.ServiceYM) * 100 + 10);
    s.EraClaim = EraTable[claim.Row].EraNameText();
    Digits(claim.EraDate / 10000, s.ClaimE1, s.ClaimE2);
    Digits(claim.EraDate / 100 % 100, s.ClaimM1, s.ClaimM2);
    Digits(claim.EraDate % 100, s.ClaimD1, s.ClaimD2);

    s.CircledCategory = in.HouKubun >= 1 && in.HouKubun <= 3 ? in.HouKubun : 0;
    if (in.SichosonFound) {
        s.SichosonNo = QString::number(in.SichosonId).rightJustified(6, QLatin1Char('0')).left(6);
        s.SichosonName = in.SichosonName;
        s.HukusiJimusyo = in.HukusiJimusyoCode;
    }
    if (in.OfficeFound) {
        bool ok = false;
        // A branch that is no number prints as two blanks, while 3 prints as "03", which keeps the
        // branch two places wide.
        const int branch = in.JigyosyaNo2.trimmed().toInt(&ok);
        s.JigyosyaNo = in.JigyosyaNo1.left(14).rightJustified(14, QLatin1Char('0'))
                       + (ok ? QString::number(branch).rightJustified(2, QLatin1Char('0')).right(2) : QStringLiteral("  "));
        s.JigyosyaName = in.JigyosyaName;
    }
    s.JukyusyaNo = in.JyukyusyaNo;
    s.RiyousyaName = in.RiyousyaName;
    s.JidouName = in.JidouName;

    for (int i = 0; i < SienLinesPerSheet; ++i) {
        const int idx = sheetIndex * SienLinesPerSheet + i;
        // The rows after the last detail line keep their empty texts.
        if (idx >= int(in.Lines.size()))
            break;
        const TSienLine& l = in.Lines[idx];
        TSienSheet::Line& out = s.Lines[i];
        out.Code = QString::number(l.ServiceCode % 1000000).rightJustified(6, QLatin1Char(' '));
        out.Name = l.ServiceName;
        // A zero unit, sum or adjustment leaves its cell empty, but the count is printed even when
        // it is 0.
        out.Tanka = MaskHash(l.ServicePoint);
        out.Count = QString::number(l.ServiceCount);
        out.Gokei = MaskHash(l.ServiceSum);
        out.Chosei = MaskHash(l.ChouseiYen);
        out.Tekiyou = l.Tekiyou;
    }
    if (s.Last) {
        s.ServiceSoGokei = MaskZero(in.ServiceTotalYen);
        if (profile.Revision == TSienRevision::First) {
            s.Futan[0] = {QStringLiteral("本　人　分"), MaskZero(in.HonninTanka), MaskZero(in.HonninHutan)};
            s.Futan[1] = {QStringLiteral("扶養義務者分"), MaskZero(in.HuyoTanka), MaskZero(in.HuyoHutan)};
        } else {
            s.Futan[0] = {QStringLiteral("利用者負担額"), MaskZero(in.HonninTanka), MaskZero(in.HonninHutan)};
            s.Futan[1] = {QStringLiteral("社会福祉法人等による軽減額"), MaskZero(0), MaskZero(0)};
        }
        // Widened before adding, so large int amounts can't overflow. With a total of 50000 and
        // shares of 3000 and 2000 the cells read "5,000" and "45,000 円".
        s.TogetuRiyoFutanKei = MaskZero(static_cast<long long>(in.HonninHutan) + in.HuyoHutan);
        s.SienhiSeikyuGaku = MaskZero(static_cast<long long>(in.ServiceTotalYen) - in.HonninHutan - in.HuyoHutan)
                             + QStringLiteral(" 円");
    }
    return s;
}

} // namespace UnitSienMeisai

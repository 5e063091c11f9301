/*
 * Fills one benefit statement's input in memory, so a report can be laid out without a database.
 * The caller chooses month, recipient id and number of details; the id also goes into the
 * recipient's name and ten-digit number, which tests look up on the sheets.
 */
#pragma once
// Plain rows of benefit statements for the report tests and the benchmark: one recipient at
// one office with the given number of detail lines.
#include "UnitKyufuMeisai.h"

namespace statementtest {

inline UnitKyufuMeisai::TMeisaiInput recipient(int ym, int id, int details)
{
    using namespace UnitKyufuMeisai;
    TMeisaiInput in;
    in.ServiceYM = ym;
    in.Recipient.RiyousyaId = id;
    in.Recipient.RiyousyaName = QStringLiteral("利用者　%1").arg(id);
    in.Recipient.JyukyusyaNo = QStringLiteral("%1").arg(1000000000 + id);
    in.Recipient.SikyuSichosonId = 132012;
    TMeisaiTotal t;
    t.TotalId = id;
    t.JigyoServiceId = 1;
    // The sums follow the detail lines below, 250 points x 10 = 2500 each. Five details give 12500
    // here, and 140000 yen of cost splits into 126000 claimed and 14000 borne by the recipient.
    // Change the factors together.
    t.ServiceTotalYen = 2500 * details;
    t.SienhiTotalYen = 28000 * details;
    t.SienhiSeikyuYen = 25200 * details;
    t.HonninRiyousyaHutan = 2800 * details;
    t.RiyousyaHutanDefault = 2800 * details;
    t.RiyousyaJougenGaku = 9300;
    t.JissekiUsedSu = details;
    t.KyotakuTokuteiCode = 116010;
    t.KyotakuTokuteiPoint = 250;
    t.KyotakuSupplyStartDate = 20210401;
    in.Totals.push_back(t);
    for (int i = 0; i < details; ++i) {
        TMeisaiDetail d;
        d.ServiceCode = 111100 + i;
        d.CharServiceCode = QString::number(111100 + i);
        d.ServiceName = QStringLiteral("居介身体%1・日中").arg(i + 1);
        d.ServicePoint = 250;
        d.ServiceCount = 10;
        d.ServiceSum = 2500;
        in.Details.push_back(d);
    }
    in.Kinds.push_back({1, 11});
    in.Office.Found = true;
    in.Office.JigyosyaId = 1;
    in.Office.JigyosyaNo1 = QStringLiteral("1310000123");
    in.Office.JigyosyaName = QStringLiteral("ひまわり訪問介護事業所");
    in.Office.SienKubunId = 1;
    in.Office.JigyoServiceId = 1;
    in.Office.TiikiKubunId = 3;
    in.Office.WariaiOfMonth = 1120;
    return in;
}

} // namespace statementtest

#pragma once
// The recipient ledger "受給者一覧表" without widgets: which report revision and which law
// classes a provision month uses, the captions of a column's rows and the texts a recipient
// prints in them, and the count texts of the selection form.

#include "UnitRiyousya.h"

#include <QString>
#include <vector>

namespace nb::recipients {

enum class LedgerRevision { First, H1804 };

// Before 200604 the first revision (with the person liable's rows), else the April 2006 one.
LedgerRevision LedgerRevisionFor(int yyyymm);

// A law class of the selection form's filter.
struct TLedgerClass {
    int code = 0;
    QString name;     // the filter's text ("身体障害")
    QString mark;     // the count panel's caption ("身体")
    QString heading;  // the report's heading ("法別【身体】")
};
// From 200610 the four classes of the register of that month (身体, 知的, 精神, 障害児);
// before, the three of the older registers (身体, 知的, 児童).
std::vector<TLedgerClass> LedgerClasses(int yyyymm);

// The captions of a data column's rows, top to bottom.
const std::vector<QString>& LedgerCaptions(LedgerRevision rev);
// The texts of one recipient in the same rows. `row` holds the columns of M_RIYOUSYA and
// SICHOSON_NAME.
std::vector<QString> LedgerValues(LedgerRevision rev, const TRiyousyaRow& row);

// A supply in minutes a month: "%3d時間%3d分/月" (90 -> "  1時間 30分/月"); empty for 0.
QString LedgerTimeText(qlonglong minutes);
// A count in full-width digits followed by " 人".
QString LedgerCountText(int count);

} // namespace nb::recipients

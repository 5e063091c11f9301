// Record-form profile of the first revision (months before 2006-04): the 2006-04 band form
// with two payers. The kind is the contract's (1 home care, 2 day service, 3 short stay, 4
// community living, which has no page of its own);
// the nineteen-column line list shows both payers' over flags and burdens; the totals and the
// month row are the two-payer line sums; each payer has its cap-reached day.
#include "UnitRecordFormProfile.h"

namespace nb::records {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

QString RecordSheetFirst(int, int) { return QStringLiteral("TRepKyotakuSienJissekiKiroku2"); }
const TEntryDialogProfile& DialogFirst(int, int) { return EntryProfileFirst(); }

// The 2006-04 band form's row with what the first revision changes: its period, the mobility
// contents' older names, day and short-stay contracts counted in visits, both payers' columns
// in place of the one over flag and burden, its sheet, dialogs and band rules.
TRecordFormProfile MakeFirst()
{
    TRecordFormProfile p = RecordFormProfileH1804();
    p.Name = "First";
    p.FirstYMonth = 0;
    p.LastYMonth = 200603;
    p.PeriodRefusal = S("平成18年3月以前のデータのみ操作できます。");
    TKindPage& homon = p.Pages[0];
    homon.Rows[2].Caption = S("移動援助");
    homon.Rows[3].Caption = S("移動援助（身体伴う）");
    // Day service and short stay (pages 1 and 2) are counted in visits; community living (4)
    // has no sheet, as on the 2006-04 form.
    for (int i : {1, 2})
        for (auto& c : p.Pages[static_cast<std::size_t>(i)].Rows) c.Unit = S("回");
    p.ColumnWidths = {0, 26, 26, 42, 42, 0, 54, 180, 42, 42, 28, 38, 54, 20, 54, 20, 54, 100, 0};
    // The header is the 2006-04 one up to the amount column.
    while (!p.Header.empty() && p.Header.back().Column != BcPoint) p.Header.pop_back();
    p.Header.insert(p.Header.end(), {
        {0, FcHonninOver, 1, 2, S("負担金")}, {1, FcHonninOver, 1, 2, S("（本人）")},
        {0, FcHuyouOver, 1, 2, S("負担金")}, {1, FcHuyouOver, 1, 2, S("（扶養者）")},
        {0, FcHelperName, 2, 1, S("ヘルパー名")},
    });
    p.RecordSheet = &RecordSheetFirst;
    p.Dialog = &DialogFirst;
    p.GendoDialog = "First";
    p.HouKubunNames = {QString(), S("身障"), S("知的"), S("児童"), QString()};
    p.Band = &BandRulesFirst();
    return p;
}

} // namespace

const TRecordFormProfile& RecordFormProfileFirst()
{
    static const TRecordFormProfile p = MakeFirst();
    return p;
}

} // namespace nb::records

#pragma once
// The visit-entry dialog of the first revision (the record form of months before 2006-04,
// home care): the dialog engine with the first revision's profile: band-by-band coding with
// the start addition of the period's tables, and two burden groups, "本人負担額" and
// "扶養義務者負担額", each with its "上限" box. No transfer amount. The record form creates it
// into FormEntKyotaku when that is empty; it frees itself when it closes and empties the
// global. Named as the first revision names it, in nb::records_first (the engine's class
// outside the namespace has the same name).

#include "Form_Ent_Kyotaku.h"

namespace nb::records_first {

class TFormEntKyotaku : public ::TFormEntKyotaku {
    Q_OBJECT
public:
    TFormEntKyotaku(const nb::records::TVisitEntryContext& ctx, QWidget* owner = nullptr);
    ~TFormEntKyotaku() override;
    // Line id 0 enters new visits on the picked days; a positive line id edits the visit of the
    // day, start, end, content and worker count. 1 saved, 2 cancelled or refused.
    int ExecuteEntry(int lineId, int day, const QString& startText, const QString& endText, int contentId,
                     int helperNumber);
};

extern TFormEntKyotaku* FormEntKyotaku;

} // namespace nb::records_first

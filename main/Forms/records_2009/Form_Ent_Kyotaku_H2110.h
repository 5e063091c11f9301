#pragma once
// The visit-entry dialog of the 2009-10 rules (as 2009-04; the 2009-10 record form).
// The engine is TFormEntKyotaku with the profile EntryProfileH2110; the record form that opens
// it hands in its state as one TVisitEntryContext. The caller creates it into
// FormEntKyotaku_H2110 when that is empty; it frees itself when it closes and empties the global.

#include "Form_Ent_Kyotaku.h"

class TFormEntKyotaku_H2110 : public TFormEntKyotaku {
    Q_OBJECT
public:
    TFormEntKyotaku_H2110(const nb::records::TVisitEntryContext& ctx, QWidget* owner = nullptr);
    ~TFormEntKyotaku_H2110() override;
    // mode 0 new on the picked days (day the first), -1 the stored visit of day, start, end,
    // content and worker count; keepLists keeps the previous call's lists and choices.
    // 1 saved, 2 cancelled or refused.
    int ExecuteEntry(int mode, int day, const QString& startText, const QString& endText, int contentId,
                     int helperNumber, int keepLists = 0);
};

extern TFormEntKyotaku_H2110* FormEntKyotaku_H2110;

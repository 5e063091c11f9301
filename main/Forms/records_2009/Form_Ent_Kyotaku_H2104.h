#pragma once
// The visit-entry dialog of the 2009-04 rules (the first-visit and emergency boxes; the 2009-04 record form).
// The engine is TFormEntKyotaku with the profile EntryProfileH2104; the record form that opens
// it hands in its state as one TVisitEntryContext. The caller creates it into
// FormEntKyotaku_H2104 when that is empty; it frees itself when it closes and empties the global.

#include "Form_Ent_Kyotaku.h"

class TFormEntKyotaku_H2104 : public TFormEntKyotaku {
    Q_OBJECT
public:
    TFormEntKyotaku_H2104(const nb::records::TVisitEntryContext& ctx, QWidget* owner = nullptr);
    ~TFormEntKyotaku_H2104() override;
    // mode 0 new on the picked days (day the first), -1 the stored visit of day, start, end,
    // content and worker count; keepLists keeps the previous call's lists and choices.
    // 1 saved, 2 cancelled or refused.
    int ExecuteEntry(int mode, int day, const QString& startText, const QString& endText, int contentId,
                     int helperNumber, int keepLists = 0);
};

extern TFormEntKyotaku_H2104* FormEntKyotaku_H2104;

#pragma once
// The visit-entry dialog of the 2007-10 rules (driving lines, no contract-period check; the 2007-10 record form, also for mobility up to 2012-03).
// The engine is TFormEntKyotaku with the profile EntryProfileH1910; the record form that opens
// it hands in its state as one TVisitEntryContext. The caller creates it into
// FormEntKyotaku_H1910 when that is empty; it frees itself when it closes and empties the global.

#include "Form_Ent_Kyotaku.h"

class TFormEntKyotaku_H1910 : public TFormEntKyotaku {
    Q_OBJECT
public:
    TFormEntKyotaku_H1910(const nb::records::TVisitEntryContext& ctx, QWidget* owner = nullptr);
    ~TFormEntKyotaku_H1910() override;
    // mode 0 new on the picked days (day the first), -1 the stored visit of day, start, end,
    // content and worker count; keepLists keeps the previous call's lists and choices.
    // 1 saved, 2 cancelled or refused.
    int ExecuteEntry(int mode, int day, const QString& startText, const QString& endText, int contentId,
                     int helperNumber, int keepLists = 0);
};

extern TFormEntKyotaku_H1910* FormEntKyotaku_H1910;

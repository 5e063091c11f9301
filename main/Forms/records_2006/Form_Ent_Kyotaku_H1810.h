#pragma once
// The visit-entry dialog of the 2006-10 rules (30-minute units; the 2006-10 record form).
// The engine is TFormEntKyotaku with the profile EntryProfileH1810; the record form that opens
// it hands in its state as one TVisitEntryContext. The caller creates it into
// FormEntKyotaku_H1810 when that is empty; it frees itself when it closes and empties the global.

#include "Form_Ent_Kyotaku.h"

class TFormEntKyotaku_H1810 : public TFormEntKyotaku {
    Q_OBJECT
public:
    TFormEntKyotaku_H1810(const nb::records::TVisitEntryContext& ctx, QWidget* owner = nullptr);
    ~TFormEntKyotaku_H1810() override;
    // mode 0 new on the picked days (day the first), -1 the stored visit of day, start, end,
    // content and worker count; keepLists keeps the previous call's lists and choices.
    // 1 saved, 2 cancelled or refused.
    int ExecuteEntry(int mode, int day, const QString& startText, const QString& endText, int contentId,
                     int helperNumber, int keepLists = 0);
};

extern TFormEntKyotaku_H1810* FormEntKyotaku_H1810;

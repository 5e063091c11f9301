#pragma once
// The visit-entry dialog of the 2006-04 rules (band-by-band coding, start additions; the
// 2006-04 record form). The engine is TFormEntKyotaku with the profile EntryProfileH1804; the
// record form hands in its state as one TVisitEntryContext. The caller creates it into
// FormEntKyotaku_H1804 when that is empty; it frees itself when it closes and empties the global.

#include "Form_Ent_Kyotaku.h"

class TFormEntKyotaku_H1804 : public TFormEntKyotaku {
    Q_OBJECT
public:
    TFormEntKyotaku_H1804(const nb::records::TVisitEntryContext& ctx, QWidget* owner = nullptr);
    ~TFormEntKyotaku_H1804() override;
    // mode 0 new on the picked days, -1 the stored visit of day, start and end texts (as
    // stored), content and worker count. 1 saved, 2 cancelled or refused.
    int ExecuteEntry(int mode, int day, const QString& startText, const QString& endText, int contentId,
                     int helperNumber);
};

extern TFormEntKyotaku_H1804* FormEntKyotaku_H1804;

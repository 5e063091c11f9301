#pragma once
// The visit-entry dialog of the 2021-04 rules (home care from 2021-04): Escape cancels, F12 saves; care workers not displayed are not offered.
// The engine is TFormEntKyotaku; this entry selects its profile and keeps the period's
// ExecuteEntry. The caller creates it into FormEntKyotaku_R0304 when that is empty; it frees
// itself when it closes and empties the global.

#include "Form_Ent_Kyotaku.h"

class TFormEntKyotaku_R0304 : public TFormEntKyotaku {
    Q_OBJECT
public:
    TFormEntKyotaku_R0304(const nb::records::TVisitEntryContext& ctx, QWidget* owner = nullptr);
    ~TFormEntKyotaku_R0304() override;
    // 1 saved, 2 cancelled or refused.
    int ExecuteEntry(int mode, int day, const QString& startText, const QString& endText, int contentId, int helperNumber, int keepLists, int beginner);
};

extern TFormEntKyotaku_R0304* FormEntKyotaku_R0304;

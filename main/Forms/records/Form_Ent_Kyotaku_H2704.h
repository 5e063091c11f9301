#pragma once
// The visit-entry dialog of the 2015-04 rules (home care 2015-04 .. 2021-03, mobility from 2015-04): building kind and beginner flag.
// The engine is TFormEntKyotaku; this entry selects its profile and keeps the period's
// ExecuteEntry. The caller creates it into FormEntKyotaku_H2704 when that is empty; it frees
// itself when it closes and empties the global.

#include "Form_Ent_Kyotaku.h"

class TFormEntKyotaku_H2704 : public TFormEntKyotaku {
    Q_OBJECT
public:
    TFormEntKyotaku_H2704(const nb::records::TVisitEntryContext& ctx, QWidget* owner = nullptr);
    ~TFormEntKyotaku_H2704() override;
    // 1 saved, 2 cancelled or refused.
    int ExecuteEntry(int mode, int day, const QString& startText, const QString& endText, int contentId, int helperNumber, int keepLists, int buildingKind, int beginner);
};

extern TFormEntKyotaku_H2704* FormEntKyotaku_H2704;

#pragma once
// The visit-entry dialog of the 2012-04 rules (before 2015-04, and mobility from the 2007-10 form): the overlap question per line, no beginner or building.
// The engine is TFormEntKyotaku; this entry selects its profile and keeps the period's
// ExecuteEntry. The caller creates it into FormEntKyotaku_H2404 when that is empty; it frees
// itself when it closes and empties the global.

#include "Form_Ent_Kyotaku.h"

class TFormEntKyotaku_H2404 : public TFormEntKyotaku {
    Q_OBJECT
public:
    TFormEntKyotaku_H2404(const nb::records::TVisitEntryContext& ctx, QWidget* owner = nullptr);
    ~TFormEntKyotaku_H2404() override;
    // 1 saved, 2 cancelled or refused.
    int ExecuteEntry(int mode, int day, const QString& startText, const QString& endText, int contentId, int helperNumber, int keepLists);
};

extern TFormEntKyotaku_H2404* FormEntKyotaku_H2404;

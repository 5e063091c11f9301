/*
 * Binds the visit-entry engine to the 2009-10 profile, with a global that points to the dialog
 * while it exists.
 */
#include "Form_Ent_Kyotaku_H2110.h"

using namespace nb::records;

TFormEntKyotaku_H2110* FormEntKyotaku_H2110 = nullptr;

TFormEntKyotaku_H2110::TFormEntKyotaku_H2110(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileH2110(), ctx, owner)
{
    // Without this a closed dialog would stay in memory and the global would stay set.
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_H2110 = this;
}

TFormEntKyotaku_H2110::~TFormEntKyotaku_H2110()
{
    if (FormEntKyotaku_H2110 == this)
        FormEntKyotaku_H2110 = nullptr;
}

int TFormEntKyotaku_H2110::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber, int keepLists)
{
    // The engine's two trailing arguments are always 0 from here.
    return Execute(mode, day, startText, endText, contentId, helperNumber, keepLists, 0, 0);
}

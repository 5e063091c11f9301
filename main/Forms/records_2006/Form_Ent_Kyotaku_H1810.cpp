/*
 * Runs the shared entry engine with the 2006-10 profile and tracks the open dialog in a global.
 */
#include "Form_Ent_Kyotaku_H1810.h"

using namespace nb::records;

TFormEntKyotaku_H1810* FormEntKyotaku_H1810 = nullptr;

TFormEntKyotaku_H1810::TFormEntKyotaku_H1810(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileH1810(), ctx, owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_H1810 = this;
}

TFormEntKyotaku_H1810::~TFormEntKyotaku_H1810()
{
    if (FormEntKyotaku_H1810 == this)
        FormEntKyotaku_H1810 = nullptr;
}

int TFormEntKyotaku_H1810::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber, int keepLists)
{
    // Passing keepLists through is the one difference from the 2006-04 call; the last two
    // arguments stay 0 here.
    return Execute(mode, day, startText, endText, contentId, helperNumber, keepLists, 0, 0);
}

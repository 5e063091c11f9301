/*
 * Binds the visit-entry engine to the 2009-04 profile and keeps the open dialog in a global from
 * construction to destruction.
 */
#include "Form_Ent_Kyotaku_H2104.h"

using namespace nb::records;

TFormEntKyotaku_H2104* FormEntKyotaku_H2104 = nullptr;

TFormEntKyotaku_H2104::TFormEntKyotaku_H2104(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileH2104(), ctx, owner)
{
    // The close deletes the dialog, and its destructor then empties the global.
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_H2104 = this;
}

TFormEntKyotaku_H2104::~TFormEntKyotaku_H2104()
{
    if (FormEntKyotaku_H2104 == this)
        FormEntKyotaku_H2104 = nullptr;
}

int TFormEntKyotaku_H2104::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber, int keepLists)
{
    // The two trailing engine arguments are not offered to callers and stay 0.
    return Execute(mode, day, startText, endText, contentId, helperNumber, keepLists, 0, 0);
}

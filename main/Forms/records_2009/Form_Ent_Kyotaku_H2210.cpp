/*
 * Binds the visit-entry engine to the H2210 profile and tracks the open dialog in a global set by
 * the constructor.
 */
#include "Form_Ent_Kyotaku_H2210.h"

using namespace nb::records;

TFormEntKyotaku_H2210* FormEntKyotaku_H2210 = nullptr;

TFormEntKyotaku_H2210::TFormEntKyotaku_H2210(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileH2210(), ctx, owner)
{
    // Closing deletes the dialog; the destructor then resets the global for the next opening.
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_H2210 = this;
}

TFormEntKyotaku_H2210::~TFormEntKyotaku_H2210()
{
    if (FormEntKyotaku_H2210 == this)
        FormEntKyotaku_H2210 = nullptr;
}

int TFormEntKyotaku_H2210::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber, int keepLists)
{
    // Callers cannot set the engine's last two arguments, which stay 0.
    return Execute(mode, day, startText, endText, contentId, helperNumber, keepLists, 0, 0);
}

/*
 * Binds the visit-entry engine to the 2007-10 profile; the constructor publishes the dialog in its
 * global and the destructor withdraws it.
 */
#include "Form_Ent_Kyotaku_H1910.h"

using namespace nb::records;

TFormEntKyotaku_H1910* FormEntKyotaku_H1910 = nullptr;

TFormEntKyotaku_H1910::TFormEntKyotaku_H1910(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileH1910(), ctx, owner)
{
    // Closing also deletes the dialog, so the global empties without the caller's help.
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_H1910 = this;
}

TFormEntKyotaku_H1910::~TFormEntKyotaku_H1910()
{
    if (FormEntKyotaku_H1910 == this)
        FormEntKyotaku_H1910 = nullptr;
}

int TFormEntKyotaku_H1910::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber, int keepLists)
{
    // This dialog passes 0 for the engine's last two arguments.
    return Execute(mode, day, startText, endText, contentId, helperNumber, keepLists, 0, 0);
}

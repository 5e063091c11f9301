/*
 * Binds the visit-entry engine to the 2007-04 profile and tracks the open dialog in a global that
 * the constructor sets and the destructor clears.
 */
#include "Form_Ent_Kyotaku_H1904.h"

using namespace nb::records;

TFormEntKyotaku_H1904* FormEntKyotaku_H1904 = nullptr;

TFormEntKyotaku_H1904::TFormEntKyotaku_H1904(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileH1904(), ctx, owner)
{
    // Closing deletes the dialog, which in turn empties the global.
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_H1904 = this;
}

TFormEntKyotaku_H1904::~TFormEntKyotaku_H1904()
{
    if (FormEntKyotaku_H1904 == this)
        FormEntKyotaku_H1904 = nullptr;
}

int TFormEntKyotaku_H1904::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber, int keepLists)
{
    // The engine's last two arguments are fixed at 0 here.
    return Execute(mode, day, startText, endText, contentId, helperNumber, keepLists, 0, 0);
}

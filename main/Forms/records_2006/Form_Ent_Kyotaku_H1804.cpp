/*
 * Runs the shared entry engine with the 2006-04 profile and tracks the open dialog in a global.
 */
#include "Form_Ent_Kyotaku_H1804.h"

using namespace nb::records;

TFormEntKyotaku_H1804* FormEntKyotaku_H1804 = nullptr;

TFormEntKyotaku_H1804::TFormEntKyotaku_H1804(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileH1804(), ctx, owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_H1804 = this;
}

TFormEntKyotaku_H1804::~TFormEntKyotaku_H1804()
{
    if (FormEntKyotaku_H1804 == this)
        FormEntKyotaku_H1804 = nullptr;
}

int TFormEntKyotaku_H1804::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber)
{
    // The first trailing 0 is the engine's keepLists argument, so lists and choices are not
    // carried over between calls.
    return Execute(mode, day, startText, endText, contentId, helperNumber, 0, 0, 0);
}

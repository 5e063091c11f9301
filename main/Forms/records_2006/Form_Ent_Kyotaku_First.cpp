/*
 * Ties the first revision's profile to the shared entry engine and translates a line id into the
 * engine's mode.
 */
#include "Form_Ent_Kyotaku_First.h"

namespace nb::records_first {

TFormEntKyotaku* FormEntKyotaku = nullptr;

TFormEntKyotaku::TFormEntKyotaku(const nb::records::TVisitEntryContext& ctx, QWidget* owner)
    : ::TFormEntKyotaku(nb::records::EntryProfileFirst(), ctx, owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku = this;
}

TFormEntKyotaku::~TFormEntKyotaku()
{
    if (FormEntKyotaku == this)
        FormEntKyotaku = nullptr;
}

int TFormEntKyotaku::ExecuteEntry(int lineId, int day, const QString& startText, const QString& endText, int contentId,
                                  int helperNumber)
{
    // Just the sign of the id counts: 57 gives mode -1, 0 gives mode 0.
    return Execute(lineId > 0 ? -1 : 0, day, startText, endText, contentId, helperNumber, 0, 0, 0);
}

} // namespace nb::records_first

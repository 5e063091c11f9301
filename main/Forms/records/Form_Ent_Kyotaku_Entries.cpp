/*
 * Binds three entry dialogs to the shared engine, each through its own rule profile. A constructor
 * passes the profile to TFormEntKyotaku and puts the dialog into a global pointer, which the
 * destructor empties again. ExecuteEntry forwards to Execute and fills in 0 for arguments its
 * signature doesn't have. The dialogs delete themselves on close, so they must be created with new
 * and not be used after a showing has ended.
 */
#include "Form_Ent_Kyotaku_H2404.h"
#include "Form_Ent_Kyotaku_H2704.h"
#include "Form_Ent_Kyotaku_R0304.h"

using namespace nb::records;

TFormEntKyotaku_R0304* FormEntKyotaku_R0304 = nullptr;
TFormEntKyotaku_H2704* FormEntKyotaku_H2704 = nullptr;
TFormEntKyotaku_H2404* FormEntKyotaku_H2404 = nullptr;

// The base class keeps a reference to the profile, so the object returned by EntryProfileR0304()
// must outlive the dialog.
TFormEntKyotaku_R0304::TFormEntKyotaku_R0304(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileR0304(), ctx, owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_R0304 = this;
}
TFormEntKyotaku_R0304::~TFormEntKyotaku_R0304()
{
    // A newer dialog may have taken over the pointer by now; the test keeps this destructor from
    // emptying it.
    if (FormEntKyotaku_R0304 == this)
        FormEntKyotaku_R0304 = nullptr;
}
int TFormEntKyotaku_R0304::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber, int keepLists, int beginner)
{
    // The 0 stands in the place of buildingKind.
    return Execute(mode, day, startText, endText, contentId, helperNumber, keepLists, 0, beginner);
}

TFormEntKyotaku_H2704::TFormEntKyotaku_H2704(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileH2704(), ctx, owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_H2704 = this;
}
TFormEntKyotaku_H2704::~TFormEntKyotaku_H2704()
{
    if (FormEntKyotaku_H2704 == this)
        FormEntKyotaku_H2704 = nullptr;
}
int TFormEntKyotaku_H2704::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber, int keepLists, int buildingKind, int beginner)
{
    return Execute(mode, day, startText, endText, contentId, helperNumber, keepLists, buildingKind, beginner);
}

TFormEntKyotaku_H2404::TFormEntKyotaku_H2404(const TVisitEntryContext& ctx, QWidget* owner)
    : TFormEntKyotaku(EntryProfileH2404(), ctx, owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FormEntKyotaku_H2404 = this;
}
TFormEntKyotaku_H2404::~TFormEntKyotaku_H2404()
{
    if (FormEntKyotaku_H2404 == this)
        FormEntKyotaku_H2404 = nullptr;
}
int TFormEntKyotaku_H2404::ExecuteEntry(int mode, int day, const QString& startText, const QString& endText,
                                        int contentId, int helperNumber, int keepLists)
{
    return Execute(mode, day, startText, endText, contentId, helperNumber, keepLists, 0, 0);
}

// The three revisions of the contract form and how the menu opens them.

#include "Form_Jukyusya_Keiyaku.h"
#include "Form_Jukyusya_Keiyaku_H1804.h"
#include "Form_Jukyusya_Keiyaku_H1810.h"

#include "FormHost.h"

using namespace nb::contracts;

// Each of these three points to the living form of its revision or is null: Open fills it and the
// form's destructor empties it.
TFormRiyousyaKeiyaku* FormRiyousyaKeiyaku = nullptr;
TFormRiyousyaKeiyaku_H1804* FormRiyousyaKeiyaku_H1804 = nullptr;
TFormRiyousyaKeiyaku_H1810* FormRiyousyaKeiyaku_H1810 = nullptr;

// A revision differs from the others in nothing but the profile it hands to the engine, which
// builds the whole form from it.
TFormRiyousyaKeiyaku::TFormRiyousyaKeiyaku(QWidget* owner) : TFormKeiyakuEngine(owner, KeiyakuProfileFirst()) {}
TFormRiyousyaKeiyaku::~TFormRiyousyaKeiyaku()
{
    // The test keeps a second instance, if one is destroyed, from clearing the pointer to the
    // registered one.
    if (FormRiyousyaKeiyaku == this) FormRiyousyaKeiyaku = nullptr;
}

TFormRiyousyaKeiyaku_H1804::TFormRiyousyaKeiyaku_H1804(QWidget* owner) : TFormKeiyakuEngine(owner, KeiyakuProfileH1804()) {}
TFormRiyousyaKeiyaku_H1804::~TFormRiyousyaKeiyaku_H1804()
{
    if (FormRiyousyaKeiyaku_H1804 == this) FormRiyousyaKeiyaku_H1804 = nullptr;
}

TFormRiyousyaKeiyaku_H1810::TFormRiyousyaKeiyaku_H1810(QWidget* owner) : TFormKeiyakuEngine(owner, KeiyakuProfileH1810()) {}
TFormRiyousyaKeiyaku_H1810::~TFormRiyousyaKeiyaku_H1810()
{
    if (FormRiyousyaKeiyaku_H1810 == this) FormRiyousyaKeiyaku_H1810 = nullptr;
}

namespace {
// The pointer is passed by reference so that Open can store the new form in the global itself. A
// second choice from the menu then finds the living form and shows it again.
template <class F>
void Open(TFormHost* m, F*& global, nb::win::Placement placement)
{
    if (!global) global = new F(m);
    // The mark is set on a reused form as well, and before it is shown.
    global->markOpenedByMenu();
    m->ShowChild(global, placement);
}
} // namespace

void RegisterKeiyakuOpeners()
{
    // The first revision opens centred on the frame; the later ones at its top left.
    TFormHost::RegisterFormOpener(QStringLiteral("TFormRiyousyaKeiyaku"), [](TFormHost* m, int) {
        Open(m, FormRiyousyaKeiyaku, nb::win::Placement::FrameCentre);
    });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormRiyousyaKeiyaku_H1804"), [](TFormHost* m, int) {
        Open(m, FormRiyousyaKeiyaku_H1804, nb::win::Placement::FrameTopLeft);
    });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormRiyousyaKeiyaku_H1810"), [](TFormHost* m, int) {
        Open(m, FormRiyousyaKeiyaku_H1810, nb::win::Placement::FrameTopLeft);
    });
}

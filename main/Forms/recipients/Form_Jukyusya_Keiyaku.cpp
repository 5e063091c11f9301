// The three revisions of the contract form and how the menu opens them.

#include "Form_Jukyusya_Keiyaku.h"
#include "Form_Jukyusya_Keiyaku_H1804.h"
#include "Form_Jukyusya_Keiyaku_H1810.h"

#include "Form_Menu.h"

using namespace nb::contracts;

TFormRiyousyaKeiyaku* FormRiyousyaKeiyaku = nullptr;
TFormRiyousyaKeiyaku_H1804* FormRiyousyaKeiyaku_H1804 = nullptr;
TFormRiyousyaKeiyaku_H1810* FormRiyousyaKeiyaku_H1810 = nullptr;

TFormRiyousyaKeiyaku::TFormRiyousyaKeiyaku(QWidget* owner) : TFormKeiyakuEngine(owner, KeiyakuProfileFirst()) {}
TFormRiyousyaKeiyaku::~TFormRiyousyaKeiyaku()
{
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
template <class F>
void Open(TFormMenu* m, F*& global, nb::win::Placement placement)
{
    if (!global) global = new F(m);
    global->markOpenedByMenu();
    m->ShowChild(global, placement);
}
} // namespace

void RegisterKeiyakuOpeners()
{
    // The first revision opens centred on the frame; the later ones at its top left.
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormRiyousyaKeiyaku"), [](TFormMenu* m, int) {
        Open(m, FormRiyousyaKeiyaku, nb::win::Placement::FrameCentre);
    });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormRiyousyaKeiyaku_H1804"), [](TFormMenu* m, int) {
        Open(m, FormRiyousyaKeiyaku_H1804, nb::win::Placement::FrameTopLeft);
    });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormRiyousyaKeiyaku_H1810"), [](TFormMenu* m, int) {
        Open(m, FormRiyousyaKeiyaku_H1810, nb::win::Placement::FrameTopLeft);
    });
}

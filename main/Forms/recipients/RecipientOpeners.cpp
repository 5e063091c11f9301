#include "RecipientOpeners.h"

#include "Form_Mas_Riyousya.h"
#include "Form_Mas_Riyousya_H1804.h"
#include "Form_Mas_RiyousyaPrint.h"
#include "Form_Mas_Riyousya_H1810.h"
#include "Form_Menu.h"

namespace {
// A register is a child window of the menu's frame; an open one is shown again.
template <class Form>
void OpenRegister(Form*& global, TFormMenu* menu)
{
    if (!global) global = new Form(menu);
    global->ShowMaster(1);
}
} // namespace

void RegisterRecipientOpeners()
{
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasRiyousya"),
                                  [](TFormMenu* m, int) { OpenRegister(FormMasRiyousya, m); });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasRiyousya_H1804"),
                                  [](TFormMenu* m, int) { OpenRegister(FormMasRiyousya_H1804, m); });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasRiyousya_H1810"),
                                  [](TFormMenu* m, int) { OpenRegister(FormMasRiyousya_H1810, m); });
    // The ledger's selection form is an ordinary window.
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasRiyousyaPrint"), [](TFormMenu* m, int) {
        if (!FormMasRiyousyaPrint) FormMasRiyousyaPrint = new TFormMasRiyousyaPrint(m);
        FormMasRiyousyaPrint->markOpenedByMenu();
        m->ShowWindow(FormMasRiyousyaPrint);
    });
}

#include "RecipientOpeners.h"

#include "Form_Mas_Riyousya.h"
#include "Form_Mas_Riyousya_H1804.h"
#include "Form_Mas_RiyousyaPrint.h"
#include "Form_Mas_Riyousya_H1810.h"
#include "FormHost.h"

namespace {
// A register is a child window of the menu's frame; an open one is shown again.
template <class Form>
void OpenRegister(Form*& global, TFormHost* menu)
{
    if (!global) global = new Form(menu);
    global->ShowMaster(1);
}
} // namespace

void RegisterRecipientOpeners()
{
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMasRiyousya"),
                                  [](TFormHost* m, int) { OpenRegister(FormMasRiyousya, m); });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMasRiyousya_H1804"),
                                  [](TFormHost* m, int) { OpenRegister(FormMasRiyousya_H1804, m); });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMasRiyousya_H1810"),
                                  [](TFormHost* m, int) { OpenRegister(FormMasRiyousya_H1810, m); });
    // The ledger's selection form is an ordinary window.
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMasRiyousyaPrint"), [](TFormHost* m, int) {
        if (!FormMasRiyousyaPrint) FormMasRiyousyaPrint = new TFormMasRiyousyaPrint(m);
        FormMasRiyousyaPrint->markOpenedByMenu();
        m->ShowWindow(FormMasRiyousyaPrint);
    });
}

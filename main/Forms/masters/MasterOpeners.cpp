#include "MasterOpeners.h"

#include "Form_Mas_Jigyosya_202404.h"
#include "Form_Mas_SeikyuRyosyu.h"
#include "Form_Mas_ServiceGai.h"
#include "Form_Mas_Sichoson.h"
#include "Form_Mas_Syokuin.h"
#include "Form_Menu.h"

void RegisterMasterOpeners()
{
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasJigyosya_202404"), [](TFormMenu* m, int) {
        if (!FormMasJigyosya_202404) FormMasJigyosya_202404 = new TFormMasJigyosya_202404(m);
        FormMasJigyosya_202404->ShowMaster(1);
    });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasSichoson"), [](TFormMenu* m, int arg) {
        if (!FormMasSichoson) FormMasSichoson = new TFormMasSichoson(m);
        FormMasSichoson->ShowMaster(arg);
    });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasServicegai"), [](TFormMenu* m, int arg) {
        if (!FormMasServicegai) FormMasServicegai = new TFormMasServicegai(m);
        FormMasServicegai->ShowMaster(arg);
    });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasSyokuin"), [](TFormMenu* m, int) {
        if (!FormMasSyokuin) FormMasSyokuin = new TFormMasSyokuin(m);
        FormMasSyokuin->ShowMaster(1);
    });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasSeikyuRyosyu"), [](TFormMenu* m, int) {
        if (!FormMasSeikyuRyosyu) FormMasSeikyuRyosyu = new TFormMasSeikyuRyosyu(m);
        FormMasSeikyuRyosyu->ShowMaster(1);
    });
    // The hidden buttons' forms: a child window and two ordinary windows.
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMentItakusya"), [](TFormMenu* m, int) {
        if (!FormMentItakusya) FormMentItakusya = new TFormMentItakusya(m);
        static_cast<TMasterForm*>(FormMentItakusya)->ShowMaster(1);
    });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormSeikyuSichosonReceiptMoney"), [](TFormMenu* m, int) {
        if (!FormSeikyuSichosonReceiptMoney) FormSeikyuSichosonReceiptMoney = new TFormSeikyuSichosonReceiptMoney(m);
        static_cast<TMasterForm*>(FormSeikyuSichosonReceiptMoney)->markOpenedByMenu();
        m->ShowWindow(FormSeikyuSichosonReceiptMoney);
    });
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormSeikyuFutansyaReceiptMoney"), [](TFormMenu* m, int) {
        if (!FormSeikyuFutansyaReceiptMoney) FormSeikyuFutansyaReceiptMoney = new TFormSeikyuFutansyaReceiptMoney(m);
        static_cast<TMasterForm*>(FormSeikyuFutansyaReceiptMoney)->markOpenedByMenu();
        m->ShowWindow(FormSeikyuFutansyaReceiptMoney);
    });
}

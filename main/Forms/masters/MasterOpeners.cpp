/*
 * Tells the menu's host how to open each master form, by tying a class name to a lambda. No form
 * is built at registration: the lambda creates it when its global pointer is null, otherwise
 * reuses it, and then shows it. Because master forms are deleted on close, this relies on each
 * global being null again once its form is gone.
 */
#include "MasterOpeners.h"

#include "Form_Mas_Jigyosya_202404.h"
#include "Form_Mas_SeikyuRyosyu.h"
#include "Form_Mas_ServiceGai.h"
#include "Form_Mas_Sichoson.h"
#include "Form_Mas_Syokuin.h"
#include "FormHost.h"

void RegisterMasterOpeners()
{
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMasJigyosya_202404"), [](TFormHost* m, int) {
        if (!FormMasJigyosya_202404) FormMasJigyosya_202404 = new TFormMasJigyosya_202404(m);
        FormMasJigyosya_202404->ShowMaster(1);
    });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMasSichoson"), [](TFormHost* m, int arg) {
        // The argument goes on unchanged as the style, so the caller chooses between modal (0) and
        // child window (1); openers that ignore it always ask for style 1 or an ordinary window.
        if (!FormMasSichoson) FormMasSichoson = new TFormMasSichoson(m);
        FormMasSichoson->ShowMaster(arg);
    });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMasServicegai"), [](TFormHost* m, int arg) {
        if (!FormMasServicegai) FormMasServicegai = new TFormMasServicegai(m);
        FormMasServicegai->ShowMaster(arg);
    });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMasSyokuin"), [](TFormHost* m, int) {
        if (!FormMasSyokuin) FormMasSyokuin = new TFormMasSyokuin(m);
        FormMasSyokuin->ShowMaster(1);
    });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMasSeikyuRyosyu"), [](TFormHost* m, int) {
        if (!FormMasSeikyuRyosyu) FormMasSeikyuRyosyu = new TFormMasSeikyuRyosyu(m);
        FormMasSeikyuRyosyu->ShowMaster(1);
    });
    // The hidden buttons' forms: a child window and two ordinary windows.
    TFormHost::RegisterFormOpener(QStringLiteral("TFormMentItakusya"), [](TFormHost* m, int) {
        if (!FormMentItakusya) FormMentItakusya = new TFormMentItakusya(m);
        // The call through the base names TMasterForm's ShowMaster, whatever the derived class
        // declares under that name.
        static_cast<TMasterForm*>(FormMentItakusya)->ShowMaster(1);
    });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormSeikyuSichosonReceiptMoney"), [](TFormHost* m, int) {
        if (!FormSeikyuSichosonReceiptMoney) FormSeikyuSichosonReceiptMoney = new TFormSeikyuSichosonReceiptMoney(m);
        // ShowWindow() does not go through ShowMaster(), which would otherwise set child_. Without
        // this mark, closing the window would not bring the button sheet back.
        static_cast<TMasterForm*>(FormSeikyuSichosonReceiptMoney)->markOpenedByMenu();
        m->ShowWindow(FormSeikyuSichosonReceiptMoney);
    });
    TFormHost::RegisterFormOpener(QStringLiteral("TFormSeikyuFutansyaReceiptMoney"), [](TFormHost* m, int) {
        if (!FormSeikyuFutansyaReceiptMoney) FormSeikyuFutansyaReceiptMoney = new TFormSeikyuFutansyaReceiptMoney(m);
        // Marked before the show request, since a form whose first reads failed is dropped from
        // there and needs the mark to restore the sheet.
        static_cast<TMasterForm*>(FormSeikyuFutansyaReceiptMoney)->markOpenedByMenu();
        m->ShowWindow(FormSeikyuFutansyaReceiptMoney);
    });
}

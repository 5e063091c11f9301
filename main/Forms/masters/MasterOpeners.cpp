#include "MasterOpeners.h"

#include "Form_Mas_Sichoson.h"
#include "Form_Menu.h"

void RegisterMasterOpeners()
{
    TFormMenu::RegisterFormOpener(QStringLiteral("TFormMasSichoson"), [](TFormMenu* m, int arg) {
        if (!FormMasSichoson) FormMasSichoson = new TFormMasSichoson(m);
        FormMasSichoson->ShowMaster(arg);
    });
}

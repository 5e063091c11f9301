/*
 * Gives one shared office-master engine two concrete forms, each passing its own profile and
 * object name.
 */
#include "Form_Mas_Jigyosya.h"
#include "Form_Mas_Jigyosya_202404.h"

TFormMasJigyosya_202404* FormMasJigyosya_202404 = nullptr;
TFormMasJigyosya* FormMasJigyosya = nullptr;

TFormMasJigyosya_202404::TFormMasJigyosya_202404(QWidget* owner)
    : TFormMasJigyosyaEngine(owner, nb::masters::OfficeProfile_202404(), QStringLiteral("FormMasJigyosya_202404"))
{
}

TFormMasJigyosya_202404::~TFormMasJigyosya_202404()
{
    // The global is cleared only when it points at this instance, so destroying another instance
    // leaves it usable.
    if (FormMasJigyosya_202404 == this) FormMasJigyosya_202404 = nullptr;
}

TFormMasJigyosya::TFormMasJigyosya(QWidget* owner)
    : TFormMasJigyosyaEngine(owner, nb::masters::OfficeProfile_First(), QStringLiteral("FormMasJigyosya"))
{
}

TFormMasJigyosya::~TFormMasJigyosya()
{
    if (FormMasJigyosya == this) FormMasJigyosya = nullptr;
}

/*
 * Binds the shared register engine to the first revision's profile and maintains the global form
 * pointer.
 */
#include "Form_Mas_Riyousya.h"

TFormMasRiyousya* FormMasRiyousya = nullptr;

TFormMasRiyousya::TFormMasRiyousya(QWidget* owner)
    : TFormMasRiyousyaEngine(owner, nb::recipients::ProfileFirst(), QStringLiteral("FormMasRiyousya"))
{
}

TFormMasRiyousya::~TFormMasRiyousya()
{
    // Cleared only while it still points at this object, so destroying another instance leaves it
    // alone.
    if (FormMasRiyousya == this) FormMasRiyousya = nullptr;
}

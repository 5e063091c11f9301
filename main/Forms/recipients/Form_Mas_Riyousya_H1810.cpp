/*
 * Binds the shared register engine to ProfileH1810; the destructor clears the global only if it
 * points to this form.
 */
#include "Form_Mas_Riyousya_H1810.h"

TFormMasRiyousya_H1810* FormMasRiyousya_H1810 = nullptr;

TFormMasRiyousya_H1810::TFormMasRiyousya_H1810(QWidget* owner)
    : TFormMasRiyousyaEngine(owner, nb::recipients::ProfileH1810(), QStringLiteral("FormMasRiyousya_H1810"))
{
}

TFormMasRiyousya_H1810::~TFormMasRiyousya_H1810()
{
    if (FormMasRiyousya_H1810 == this) FormMasRiyousya_H1810 = nullptr;
}

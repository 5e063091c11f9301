/*
 * Binds the shared register engine to ProfileH1804; the destructor clears the global only if it
 * points to this form.
 */
#include "Form_Mas_Riyousya_H1804.h"

TFormMasRiyousya_H1804* FormMasRiyousya_H1804 = nullptr;

TFormMasRiyousya_H1804::TFormMasRiyousya_H1804(QWidget* owner)
    : TFormMasRiyousyaEngine(owner, nb::recipients::ProfileH1804(), QStringLiteral("FormMasRiyousya_H1804"))
{
}

TFormMasRiyousya_H1804::~TFormMasRiyousya_H1804()
{
    if (FormMasRiyousya_H1804 == this) FormMasRiyousya_H1804 = nullptr;
}

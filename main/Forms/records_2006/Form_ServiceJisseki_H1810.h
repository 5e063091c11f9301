#pragma once
// The monthly record form of the 2006-10 rules (mobility months 2006-10 .. 2007-03; home care
// when opened with a home-care contract): the record-form frame with the 2006-10 profile. The
// record list creates it into FormServiceJisseki_H1810 when that is empty (owner: the list)
// and calls ShowJisseki; it frees itself when it closes and empties the global.

#include "Form_ServiceJissekiFrame.h"

class TFormServiceJisseki_H1810 : public TFormServiceJissekiFrame {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_H1810(QWidget* owner = nullptr);
    ~TFormServiceJisseki_H1810() override;
};

extern TFormServiceJisseki_H1810* FormServiceJisseki_H1810;

// The record list's opener of this form.
void RegisterRecordFormH1810();

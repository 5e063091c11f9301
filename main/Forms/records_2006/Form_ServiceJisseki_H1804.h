#pragma once
// The monthly record form of the 2006-04 rules (months 2006-04 .. 2006-09; service kind 2, the
// outing contents 3 and 4, on a home-care contract from the day-service button or a mobility
// contract from the mobility button): the record-form frame with the 2006-04 profile. The
// record list creates it into FormServiceJisseki_H1804 when that is empty (owner: the list)
// and calls ShowJisseki; it frees itself when it closes and empties the global.

#include "Form_ServiceJissekiFrame.h"

class TFormServiceJisseki_H1804 : public TFormServiceJissekiFrame {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_H1804(QWidget* owner = nullptr);
    ~TFormServiceJisseki_H1804() override;
};

extern TFormServiceJisseki_H1804* FormServiceJisseki_H1804;

// The record list's opener of this form and the record sheets it prints.
void RegisterRecordFormH1804();

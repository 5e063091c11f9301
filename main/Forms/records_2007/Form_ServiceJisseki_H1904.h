#pragma once
// The monthly record form of the 2007-04 rules (mobility months 2007-04 .. 2007-08; home care
// when opened with a home-care contract): the record-form frame with the 2007-04 profile. The
// record list creates it into FormServiceJisseki_H1904 when that is empty (owner: the list)
// and calls ShowJisseki; it frees itself when it closes and empties the global.

#include "Form_ServiceJissekiFrame.h"

class TFormServiceJisseki_H1904 : public TFormServiceJissekiFrame {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_H1904(QWidget* owner = nullptr);
    ~TFormServiceJisseki_H1904() override;
};

extern TFormServiceJisseki_H1904* FormServiceJisseki_H1904;

// The record list's opener of this form.
void RegisterRecordFormH1904();

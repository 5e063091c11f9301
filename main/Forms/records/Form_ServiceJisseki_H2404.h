#pragma once
// The monthly record form of the current revision (service months from 2012-04, home care
// and mobility support): the record-form frame with the 2012-04 profile. The record list
// creates it into FormServiceJisseki_H2404 when that is empty (owner: the list) and calls
// ShowJisseki; it frees itself when it closes and empties the global.

#include "Form_ServiceJissekiFrame.h"

class TFormServiceJisseki_H2404 : public TFormServiceJissekiFrame {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_H2404(QWidget* owner = nullptr);
    ~TFormServiceJisseki_H2404() override;
};

extern TFormServiceJisseki_H2404* FormServiceJisseki_H2404;

// The record list's opener of the record forms this version has, and the menu's opener of
// the list.
void RegisterRecordForms();

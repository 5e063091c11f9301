#pragma once
// The monthly record form of the 2009-10 rules: the record-form frame with the H2110 profile.
// The record list creates it into FormServiceJisseki_H2110 when that is empty (owner: the
// list) and calls ShowJisseki; it frees itself when it closes and empties the global.

#include "Form_ServiceJissekiFrame.h"

class TFormServiceJisseki_H2110 : public TFormServiceJissekiFrame {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_H2110(QWidget* owner = nullptr);
    ~TFormServiceJisseki_H2110() override;
};

extern TFormServiceJisseki_H2110* FormServiceJisseki_H2110;

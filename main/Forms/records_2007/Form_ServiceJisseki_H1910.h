#pragma once
// The monthly record form of the 2007-10 rules: the record-form frame with the H1910 profile.
// The record list creates it into FormServiceJisseki_H1910 when that is empty (owner: the
// list) and calls ShowJisseki; it frees itself when it closes and empties the global.

#include "Form_ServiceJissekiFrame.h"

class TFormServiceJisseki_H1910 : public TFormServiceJissekiFrame {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_H1910(QWidget* owner = nullptr);
    ~TFormServiceJisseki_H1910() override;
};

extern TFormServiceJisseki_H1910* FormServiceJisseki_H1910;

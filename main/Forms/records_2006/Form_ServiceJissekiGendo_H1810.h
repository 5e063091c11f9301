#pragma once
// The cap-reached day dialog as the 2006-10 record form opens it: the same dialog as
// TFormServiceJissekiGendo_H1904 (caption "本人上限日設定", set, release, cancel), kept in its
// own form-instance global.

#include "Form_ServiceJissekiGendo_H1904.h"

class TFormServiceJissekiGendo_H1810 : public TFormServiceJissekiGendo_H1904 {
    Q_OBJECT
public:
    TFormServiceJissekiGendo_H1810(TGendoHost& host, QWidget* owner = nullptr);
    ~TFormServiceJissekiGendo_H1810() override;
};

extern TFormServiceJissekiGendo_H1810* FormServiceJissekiGendo_H1810;

#pragma once
// The cap-reached day dialog as the 2006-04 record form opens it: the same dialog as
// TFormServiceJissekiGendo_H1904 (caption "本人上限日設定", set, release, cancel), kept in its
// own form-instance global; setting or releasing the day rewrites the month's stored burdens
// through the form in the dialog's unit of work.

#include "Form_ServiceJissekiGendo_H1904.h"

class TFormServiceJissekiGendo_H1804 : public TFormServiceJissekiGendo_H1904 {
    Q_OBJECT
public:
    TFormServiceJissekiGendo_H1804(TGendoHost& host, QWidget* owner = nullptr);
    ~TFormServiceJissekiGendo_H1804() override;
};

extern TFormServiceJissekiGendo_H1804* FormServiceJissekiGendo_H1804;

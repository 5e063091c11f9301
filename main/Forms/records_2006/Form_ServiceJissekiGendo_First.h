#pragma once
// The cap-reached day dialog of the first revision's record form (service months before
// 2006-04): the shared dialog (caption "本人上限日設定" in both modes, set, release, cancel)
// opened in mode 1 for the user and mode 2 for the liable person, kept in its own
// form-instance global. The first revision's names are in nb::records_first: its record form,
// visit-entry dialog and this dialog carry the names the later revisions' engines also use.

#include "Form_ServiceJissekiGendo_H1904.h"

namespace nb::records_first {

class TFormServiceJissekiGendo : public TFormServiceJissekiGendo_H1904 {
    Q_OBJECT
public:
    TFormServiceJissekiGendo(TGendoHost& host, QWidget* owner = nullptr);
    ~TFormServiceJissekiGendo() override;
};

extern TFormServiceJissekiGendo* FormServiceJissekiGendo;

} // namespace nb::records_first

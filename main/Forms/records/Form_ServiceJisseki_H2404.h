#pragma once
// The monthly record form of the current revision (service months from 2012-04, home care
// and mobility support): the record-form frame with the 2012-04 profile. The record list
// creates it into FormServiceJisseki_H2404 when that is empty (owner: the list) and calls
// ShowJisseki; it frees itself when it closes and empties the global.
//
// Building the form's widgets is most of the wait for it to appear, so while the list is
// shown and idle one instance is built ahead, hidden and not yet in the global (a spare,
// owned by the list like the form). The opener takes it when the global is empty: the
// instance is as new as one built at the click, and it still frees itself when it closes.

#include "Form_ServiceJissekiFrame.h"

class TFormServiceJisseki_H2404 : public TFormServiceJissekiFrame {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_H2404(QWidget* owner = nullptr);
    ~TFormServiceJisseki_H2404() override;

    // The instance the opener works on: the spare built ahead for `list` when there is one,
    // a new instance otherwise; either way it is then in FormServiceJisseki_H2404.
    static TFormServiceJisseki_H2404* Create(QWidget* list);
    // Builds the spare for `list` when none is waiting.
    static void PrepareSpare(QWidget* list);
    // The spare waiting for `list`, if any.
    static TFormServiceJisseki_H2404* Spare(const QWidget* list);

private:
    struct SpareTag {};
    TFormServiceJisseki_H2404(QWidget* owner, SpareTag);
    void adopt(QWidget* owner);
};

extern TFormServiceJisseki_H2404* FormServiceJisseki_H2404;

// The record list's opener of the record forms this version has, and the menu's opener of
// the list.
void RegisterRecordForms();

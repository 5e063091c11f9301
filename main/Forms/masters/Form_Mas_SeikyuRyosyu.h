#pragma once
// "請求・領収書情報": the issuer block of invoices and receipts (row 1 of
// M_JIGYOUSYA_SEIKYU). 登録 saves and closes; キャンセル and the close box close without a
// question. And the three forms the menu keeps hidden, which hold no data and only close:
// "委託者情報（自動振替）", "市町村入金登録", "負担者入金登録".

#include "MasterFormBase.h"

class QLineEdit;
class QPushButton;

class TFormMasSeikyuRyosyu : public TMasterForm {
    Q_OBJECT
public:
    explicit TFormMasSeikyuRyosyu(QWidget* owner = nullptr);
    ~TFormMasSeikyuRyosyu() override;

    QLineEdit* EditPostNo = nullptr;
    QLineEdit* EditAddr1 = nullptr;
    QLineEdit* EditAddr2 = nullptr;
    QLineEdit* EditName = nullptr;
    QLineEdit* EditTel = nullptr;
    QLineEdit* EditFax = nullptr;
    TStyledButton* btnSave = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    void FormCreate();
    void btnSaveClick();

protected:
    bool FormCloseQuery() override { return true; }
};

// A form that holds nothing and closes by any of its buttons.
class TInactiveForm : public TMasterForm {
    Q_OBJECT
public:
    TInactiveForm(QWidget* owner, const QString& objectName, const QString& caption, QWidget** global);
    ~TInactiveForm() override;
protected:
    bool FormCloseQuery() override { return true; }
    QWidget** global_;
};

class TFormMentItakusya : public TInactiveForm {
    Q_OBJECT
public:
    explicit TFormMentItakusya(QWidget* owner = nullptr);
};
class TFormSeikyuSichosonReceiptMoney : public TInactiveForm {
    Q_OBJECT
public:
    explicit TFormSeikyuSichosonReceiptMoney(QWidget* owner = nullptr);
};
class TFormSeikyuFutansyaReceiptMoney : public TInactiveForm {
    Q_OBJECT
public:
    explicit TFormSeikyuFutansyaReceiptMoney(QWidget* owner = nullptr);
};

extern TFormMasSeikyuRyosyu* FormMasSeikyuRyosyu;
extern QWidget* FormMentItakusya;
extern QWidget* FormSeikyuSichosonReceiptMoney;
extern QWidget* FormSeikyuFutansyaReceiptMoney;

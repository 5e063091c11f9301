#pragma once
// "国保連請求データの選択": the claim data selection dialog. The user pages the provision month,
// types the claim month, picks the office and the data kind; "作成" checks the choice
// (UnitSeikyuList's CheckSeikyuSelect) and closes with OK, leaving the four values in the
// public fields. An office of support kind 2 offers the claim kind only.

#include "claims/UnitSeikyuList.h"

#include <QDialog>

class QRadioButton;
class TCodeCombo;
class TSaNumEdit;
class TStyledButton;
struct TSeikyuCondition;

class TfrmSeikyuSelect : public QDialog {
    Q_OBJECT
public:
    // `today` decides the proposed claim month.
    explicit TfrmSeikyuSelect(QWidget* owner = nullptr, const QDate& today = QDate::currentDate());
    ~TfrmSeikyuSelect() override;

    // The choice (valid after OK).
    int TeikyouMonth = 0;
    int SeikyuDate = 0;
    int JigyosyaID = 0;
    unsigned char SeikyuKubun = 0;

    void SetSelectCondition(const TSeikyuCondition& c);

    // ---- controls ----
    TSaNumEdit* SaNumEditYear = nullptr;
    TSaNumEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnDown = nullptr;
    TStyledButton* BitBtnUp = nullptr;
    TSaNumEdit* SaNumEditSeikyuYear = nullptr;
    TSaNumEdit* SaNumEditSeikyuMonth = nullptr;
    TCodeCombo* ComboBoxJigyosya = nullptr;
    QRadioButton* rbSeikyu = nullptr;
    QRadioButton* rbServiceJisseki = nullptr;
    QRadioButton* rbJougen = nullptr;
    QRadioButton* rbServiceKeikaku = nullptr;
    TStyledButton* btnOk = nullptr;
    TStyledButton* btnCancel = nullptr;

    // ---- handlers ----
    void ReadJigyosyaList();
    void ComboBoxJigyosyaSelect();
    void BitBtnDownClick();
    void BitBtnUpClick();
    void btnOkClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int provisionMonth() const;
    void setProvision(int ym);
    void uncheckKinds();
};

extern TfrmSeikyuSelect* frmSeikyuSelect;

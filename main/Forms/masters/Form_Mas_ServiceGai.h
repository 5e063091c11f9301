#pragma once
// The non-benefit item master "給付外サービス登録": the items a visit can carry outside the
// benefit. Opened from the menu as a child window (ShowMaster(1)) and from the visit-entry
// dialogs as a modal window (ShowMaster(0)). Rules: nb::masters (UnitServiceGai).

#include "MasterFormBase.h"
#include "UnitServiceGai.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/TSaLineEdit.h"
#include "platform/widgets/TSaNumEdit.h"

class QLineEdit;

class TFormMasServicegai : public TMasterForm {
    Q_OBJECT
public:
    explicit TFormMasServicegai(QWidget* owner = nullptr);
    ~TFormMasServicegai() override;

    TMOStringGrid* GridList = nullptr;
    TSaLineEdit* EditName = nullptr;
    TSaLineEdit* EditTani = nullptr;
    TSaNumEdit* EditTanka = nullptr;
    TStyledButton* BitBtnEdit = nullptr;
    TStyledButton* BitBtnCancel = nullptr;
    TStyledButton* BitBtnDelete = nullptr;
    TStyledButton* BitBtnSave = nullptr;
    TStyledButton* BitBtnNew = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    int ServiceGaiId = -1;
    bool Saved = false;

    void InitGrid();
    void LoadList();
    bool LoadRecord(int number);
    bool CheckInput();
    bool SaveRecord(int number, int mode);
    void DeleteRecord(int number);

    void BitBtnNewClick();
    void BitBtnEditClick();
    void BitBtnCancelClick();
    void BitBtnSaveClick();
    void BitBtnDeleteClick();
    void GridListDblClick(int row);

private:
    void ReloadList() override { LoadList(); }
};

extern TFormMasServicegai* FormMasServicegai;

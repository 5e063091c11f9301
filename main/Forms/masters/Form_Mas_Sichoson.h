#pragma once
// The municipality master "市町村マスタ": the list of M_SICHOSON on the left, the entry on
// the right, idle / new / edit. Opened from the menu as a child window (ShowMaster(1)) and
// from the recipient registers as a modal window (ShowMaster(0)); `Saved` tells a register
// whether to refill its list. Rules: nb::masters (UnitSichoson).

#include "MasterFormBase.h"
#include "UnitSichoson.h"
#include "platform/widgets/StringGridEx.h"

class QLineEdit;

class TFormMasSichoson : public TMasterForm {
    Q_OBJECT
public:
    explicit TFormMasSichoson(QWidget* owner = nullptr);
    ~TFormMasSichoson() override;

    TMOStringGrid* GridList = nullptr;
    QLineEdit* EditSichosonID = nullptr;
    QLineEdit* EditHukusiJimusyoCode = nullptr;
    QLineEdit* EditSichosonName = nullptr;
    QLineEdit* EditPostNumber = nullptr;
    QLineEdit* EditAddress1 = nullptr;
    QLineEdit* EditAddress2 = nullptr;
    QLineEdit* EditTantoKa = nullptr;
    QLineEdit* EditTEL = nullptr;
    TStyledButton* BitBtnEdit = nullptr;
    TStyledButton* BitBtnCancel = nullptr;
    TStyledButton* BitBtnDelete = nullptr;
    TStyledButton* BitBtnSave = nullptr;
    TStyledButton* BitBtnNew = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    int SichosonId = -1;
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
    nb::masters::TSichosonEntry toEntry() const;
    void fromEntry(const nb::masters::TSichosonEntry& e);
    void ReloadList() override { LoadList(); }
};

extern TFormMasSichoson* FormMasSichoson;

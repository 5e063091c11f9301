/*
 * Declares the care-worker window: its widgets, the record being edited and the button handlers.
 * The base class reaches the list and the clearing through the two overrides, ReloadList and
 * ClearInput. HelperId and the inherited EditMode belong together and are set by the new, edit and
 * load steps before a save uses them.
 */
#pragma once
// The care-worker master "ヘルパーマスタ登録" (M_HELPER) and its printed list. A child window
// of the menu frame. Rules: nb::masters (UnitSyokuin); the list report: TRepHelper.

#include "MasterFormBase.h"
#include "UnitSyokuin.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/EraDateEdit.h"
#include "platform/widgets/StringGridEx.h"

#include <QPointer>

class QCheckBox;
class QLineEdit;
// Declared only, since the header holds just a guarded pointer; the source file that creates and
// deletes the report includes the full class.
class TRepHelper;

class TFormMasSyokuin : public TMasterForm {
    Q_OBJECT
public:
    explicit TFormMasSyokuin(QWidget* owner = nullptr);
    ~TFormMasSyokuin() override;

    // Filters the list. It is not part of a record, unlike chkHidden, which stores the hidden mark
    // of the worker being edited.
    QCheckBox* BitCheckBoxDisplay = nullptr;
    TMOStringGrid* GridList = nullptr;
    QCheckBox* chkHidden = nullptr;
    QLineEdit* EditHelperNumber = nullptr;
    QLineEdit* EditHelperName = nullptr;
    QLineEdit* EditHelperKana = nullptr;
    QLineEdit* EditSex = nullptr;
    TClickPanel* pnlOtoko = nullptr;
    TClickPanel* pnlOnna = nullptr;
    TEraDateEdit* EditEntryDate = nullptr;
    QLineEdit* EditPostNumber = nullptr;
    QLineEdit* EditAddress1 = nullptr;
    QLineEdit* EditAddress2 = nullptr;
    QLineEdit* EditTEL1 = nullptr;
    QLineEdit* EditTEL2 = nullptr;
    QLineEdit* EditE_Mail = nullptr;
    TCodeCombo* ComboSikaku1 = nullptr;
    TCodeCombo* ComboSikaku2 = nullptr;
    TCodeCombo* ComboSikaku3 = nullptr;
    QLineEdit* EditHelperNote = nullptr;
    TCodeCombo* ComboKyuuyoKubun = nullptr;
    TStyledButton* btnPrint = nullptr;
    TStyledButton* BitBtnEdit = nullptr;
    TStyledButton* BitBtnCancel = nullptr;
    TStyledButton* BitBtnDelete = nullptr;
    TStyledButton* BitBtnSave = nullptr;
    TStyledButton* BitBtnNew = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    // Id of the worker in the entry, or -1 when none is loaded, as for a new one.
    int HelperId = -1;
    // Becomes null by itself when the report is destroyed, so it also tells whether one is open.
    QPointer<TRepHelper> RepHelper;

    void InitGrid();
    void LoadList(bool showHidden);
    void ClearInput() override;
    void SetSex(int sex);
    bool LoadRecord(int id);
    bool CheckInput();
    // mode is the EditMode value: 1 for a new worker, 0 for a change.
    bool SaveRecord(int id, int mode);

    void BitBtnNewClick();
    void BitBtnEditClick();
    void BitBtnCancelClick();
    void BitBtnSaveClick();
    void BitBtnDeleteClick();
    void btnPrintClick();
    void GridListDblClick(int row);

private:
    nb::masters::TSyokuinEntry toEntry() const;
    // Reads the check box each time, so a refill after a save or deletion keeps the clerk's choice
    // about hidden workers.
    void reload() { LoadList(BitCheckBoxDisplay->isChecked()); }
    void ReloadList() override { reload(); }
};

extern TFormMasSyokuin* FormMasSyokuin;

#pragma once
// "利用者上限管理結果": the upper-limit management result of one recipient and service month:
// the offices that served the recipient with their total cost, co-payment and co-payment
// after management, the creation kind and the result code. A child window of the menu's
// frame. Rules and store: nb::claims (UnitJougenKanri). The lines are kept in the form until
// "登録" writes head and lines in one committed unit of work; "ｷｬﾝｾﾙ" leaves the stored result
// as it was.

#include "MasterFormBase.h"
#include "claims/UnitJougenKanri.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/TSaLineEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TFormJougenList : public TMasterForm {
    Q_OBJECT
public:
    explicit TFormJougenList(QWidget* owner = nullptr);
    ~TFormJougenList() override;

    QLineEdit* SaNumEditYear = nullptr;
    QLineEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnMonthDown = nullptr;
    TStyledButton* BitBtnMonthUp = nullptr;
    TStringGridEx* GridList = nullptr;
    TStyledButton* BitBtnEdit = nullptr;
    TStyledButton* btnJougenDelete = nullptr;
    TStyledButton* BitBtnClose = nullptr;
    QLabel* PanelJukyusyaNo = nullptr;
    QLabel* PanelName = nullptr;
    QLabel* PanelJidouName = nullptr;
    QLabel* PanelMonth = nullptr;
    QLabel* PanelJougenJigyousyo = nullptr;
    QLabel* PanelJougenGetugaku = nullptr;
    TCodeCombo* ComboBoxSakusei = nullptr;
    TSaLineEdit* EditKekka = nullptr;
    QLabel* PanelGoukeiSouhiyou = nullptr;
    QLabel* PanelGoukeiFutan = nullptr;
    QLabel* PanelKanrigoFutan = nullptr;
    TSaLineEdit* EditJigyousyoNo = nullptr;
    QComboBox* ComboBoxJissekiJigyousyo = nullptr;
    TSaLineEdit* EditSouhiyou = nullptr;
    TSaLineEdit* EditFutan = nullptr;
    TSaLineEdit* EditKekkaFutan = nullptr;
    TStyledButton* btnAdd = nullptr;
    TStyledButton* btnEdit = nullptr;
    TStyledButton* btnDel = nullptr;
    TStyledButton* btnClear = nullptr;
    TStringGridEx* GridJisseki = nullptr;
    TStyledButton* BitBtnSave = nullptr;
    TStyledButton* BitBtnCancel = nullptr;

    int RiyousyaId = -1;
    int HistoryNo = -1;
    int JougenMonth = -1;
    int GendoYen = 0;
    bool LineEdited = false;
    bool LinesChanged = false;
    bool ResultChanged = false;
    bool Editing = false;
    std::vector<nb::claims::TJougenOfficeLine> Lines;

    int shownMonth() const;
    void LoadRecipientList(int month);
    bool LoadStoredResult();
    void ProposeFromMonthTotal();
    // 0 the result being entered, 2 choosing a recipient.
    void SetEditMode(int mode) override;
    void ShowTotals();

    void BitBtnMonthDownClick();
    void BitBtnMonthUpClick();
    void BitBtnEditClick();
    void btnJougenDeleteClick();
    void btnAddClick();
    void btnEditClick();
    void btnDelClick();
    void btnClearClick();
    void GridJissekiDblClick(int row);
    void BitBtnSaveClick();
    void BitBtnCancelClick();

protected:
    bool FormCloseQuery() override;

private:
    void showMonth(int month);
    bool takeCurrentRecipient();
    void clearLineInputs();
    void refillLines();
    void offerMonthSouhiyou();
    void endEntry();
    bool confirmCancel();
    bool lineInputOk();
    nb::claims::TJougenOfficeLine lineFromInputs() const;
    int editRow_ = -1;
    bool filling_ = false;
    nb::claims::TJougenRecipient recipient_;
};

extern TFormJougenList* FormJougenList;

// Registers the menu's openers of "上限管理結果入力" and "上限管理結果印刷".
void RegisterJougenOpeners();

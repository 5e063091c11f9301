/*
 * Declares the window in which one office's periods are listed and entered: month fields, code
 * combos, a row of buttons and a grid, all on the TMasterForm frame. fillGrades() takes a start
 * month together with three optional codes, so the choices offered can follow the month.
 */
#pragma once
// "キャリアパス要件等の適合状況・履歴": the career-path periods of one office, modal from the
// office master. Rules: nb::masters (UnitCareerPathMaster); grade lists by start month from
// UnitJigyo.

#include "MasterFormBase.h"
#include "UnitCareerPathMaster.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/EraDateEdit.h"
#include "platform/widgets/StringGridEx.h"

class QLabel;
class QLineEdit;

class TFormSubCareerPath : public TMasterForm {
    Q_OBJECT
public:
    explicit TFormSubCareerPath(QWidget* owner = nullptr);
    ~TFormSubCareerPath() override;

    QLineEdit* EdtNo = nullptr;
    TCodeCombo* CmbKoufu = nullptr;
    TEraMonthEdit* EdtStartYMonth = nullptr;
    TEraMonthEdit* EdtEndYMonth = nullptr;
    TCodeCombo* CmbCareerPathName = nullptr;
    QLabel* LabelTokuteiSyoguTitle = nullptr;
    TCodeCombo* CmbTokuteiKasan = nullptr;
    QLabel* LabelBaseupTitle = nullptr;
    TCodeCombo* CmbBaseUp = nullptr;
    TStyledButton* BitBtnNew = nullptr;
    TStyledButton* BitBtnEdit = nullptr;
    TStyledButton* BitBtnCancel = nullptr;
    TStyledButton* BitBtnSave = nullptr;
    TStyledButton* BitBtnDelete = nullptr;
    TStyledButton* BitBtnClose = nullptr;
    TStringGridEx* GridList = nullptr;

    int CareerId = 0;
    int JigyosyaId = 0;
    bool NewMode = false;
    bool SaveOk = true;

    // Shows the office's history modally.
    void ShowCareerPath(int officeId, bool modal = true);
    void LoadList();
    // Has the signature of the virtual in TMasterForm and so overrides it, though unmarked: the
    // base's toIdle() runs this version before it takes its snapshot.
    void ClearInput();
    void BitBtnNewClick();
    void BitBtnEditClick();
    void BitBtnCancelClick();
    void BitBtnSaveClick();
    void BitBtnDeleteClick();
    void BitBtnCloseClick();
    void CmbKoufuChange();
    void CmbCareerPathNameSelect();
    void EdtStartYMonthExit();

protected:
    // closeEvent() asks this first. False makes it ignore the close, so the window stays open and
    // is not deleted.
    bool FormCloseQuery() override;

private:
    // Each code is optional, so a period without that grade stays distinct from one whose code is
    // 0.
    void fillGrades(int startYm, std::optional<int> kbn, std::optional<int> tokutei, std::optional<int> baseup);
    void setEntryEnabled(bool months, bool grades);
    std::vector<nb::masters::TCareerRow> rows_;
    bool closing_ = false;
};

extern TFormSubCareerPath* FormSubCareerPath;

#pragma once
// "上限管理結果印刷": the stored upper-limit management results of one service month, one row
// per recipient, a warning when results have no usable managing office, and the month's
// result sheets ("利用者負担上限額管理結果票") printed through TRepJougenKanri. A child window
// of the menu's frame. The list is read at opening and at every month step.

#include "MasterFormBase.h"
#include "claims/UnitJougenKanri.h"
#include "platform/widgets/StringGridEx.h"

class TSaNumEdit;

class TFormJougenListPrint : public TMasterForm {
    Q_OBJECT
public:
    explicit TFormJougenListPrint(QWidget* owner = nullptr);
    ~TFormJougenListPrint() override;

    TSaNumEdit* SaNumEditYear = nullptr;
    TSaNumEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnDown = nullptr;
    TStyledButton* BitBtnUp = nullptr;
    TStringGridEx* GridList = nullptr;
    TStyledButton* BitBtnPrint = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    // The month the boxes show (YYYYMM); -1 when they do not form a month.
    int shownMonth() const;
    void ClearListGrid();
    void SetupGrid();
    void LoadResultList(int month);

    void BitBtnDownClick();
    void BitBtnUpClick();
    void BitBtnPrintClick();
    void BitBtnCloseClick();

private:
    void showMonth(int month);
};

extern TFormJougenListPrint* FormJougenListPrint;

// Registers the menu's opener of "上限管理結果印刷".
void RegisterJougenPrintOpener();

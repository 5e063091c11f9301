#pragma once
// "市町村請求データ作成" of service months before 2007-09 (the older claim data form): the
// service month stepped with its buttons (not before 2003-04), the office, the month's
// recipients with their "作成" tick, and "作成実行", which writes the claim file of the
// month's layout through the older form's run (CreateSeikyuFile_Old) and marks the rows in
// the file. For months from 2007-09, which the menu's "国保連請求データ作成" serves with
// every addition record, it asks first.

#include <QWidget>
#include <vector>

class QLabel;
class TCodeCombo;
class TMOStringGrid;
class TSaNumEdit;
class TStyledButton;

class TFormSeikyuSichosonFD : public QWidget {
    Q_OBJECT
public:
    explicit TFormSeikyuSichosonFD(QWidget* parent = nullptr);
    ~TFormSeikyuSichosonFD() override;

    TSaNumEdit* SaNumEditYear = nullptr;
    TSaNumEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnDown = nullptr;
    TStyledButton* BitBtnUp = nullptr;
    TCodeCombo* ComboBoxJigyosya = nullptr;
    TMOStringGrid* GridList = nullptr;
    TStyledButton* btnSelectAll = nullptr;
    TStyledButton* btnDeSelectAll = nullptr;
    TStyledButton* BitBtnDataCreate = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    void SetJigyosyaList();
    void ShowRiyousyaList(int month);
    void ClearGridList();
    bool IsRiyousyaChecked(const QString& number) const;
    void BitBtnUpClick();
    void BitBtnDownClick();
    void ComboBoxJigyosyaClick();
    void btnSelectAllClick();
    void btnDeSelectAllClick();
    void GridListDblClick(int row);
    void CreateSeikyuData();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int shownMonth() const;  // 200304 when the boxes do not form a month
    void setMonth(int ym);
    int officeId() const;
    void refill();
};

extern TFormSeikyuSichosonFD* FormSeikyuSichosonFD;

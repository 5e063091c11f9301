#pragma once
// "市町村請求データ作成": the claim data form opened after the selection dialog. It shows the
// chosen kind, months and office, lists the month's recipients (claim and provision-record
// kinds) or upper-limit results (kind 3) with their "作成" tick, and "作成実行" creates the
// file of the kind: the claim file through the claim engine, the service provision record
// file or the upper-limit result file. "請求選択に戻る"
// hands the choice back to the menu, which reopens the selection pre-filled.
//
// The cells of the lists come from UnitSeikyuList; the form only shows them and the messages.

#include "claims/UnitSeikyuList.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class TMOStringGrid;
class TStyledButton;

class TFormSeikyuSichosonFD_H1910 : public QWidget {
    Q_OBJECT
public:
    explicit TFormSeikyuSichosonFD_H1910(QWidget* parent = nullptr);
    ~TFormSeikyuSichosonFD_H1910() override;

    int TeikyouMonth = 0;
    int SeikyuDate = 0;
    int JigyosyaID = 0;
    unsigned char SeikyuKubun = 0;
    int SienKubun = 0;

    // The entry: stores the choice, fills the header and the list of the kind.
    void SetSeikyuCondition(int teikyouMonth, int seikyuDate, unsigned char kubun, int jigyosyaId);

    void ShowJigyosya(int jigyosyaId);
    void SetGridColumns();
    void ClearGrid();
    void ShowSeikyuList(int month);
    void ShowJougenList(int month);
    // The office number (JIGYOSYA_NO1) of an office; empty when there is none.
    QString GetJigyosyaNo1(int jigyosyaId);

    // ---- controls ----
    QLabel* LabelSeikyuDate = nullptr;
    QLabel* LabelTeikyouMonth = nullptr;
    QLabel* PanelJigyousyo = nullptr;
    QLabel* LabelTitle = nullptr;
    TMOStringGrid* GridList = nullptr;
    TStyledButton* btnSelectAll = nullptr;
    TStyledButton* btnDeSelectAll = nullptr;
    TStyledButton* btnMenu = nullptr;
    TStyledButton* BitBtnDataCreate = nullptr;
    TStyledButton* btnSeikyuSelect = nullptr;

    // ---- handlers ----
    void btnSelectAllClick();
    void btnDeSelectAllClick();
    void GridListDblClick(int row);
    void BitBtnDataCreateClick();
    void btnSeikyuSelectClick();
    void btnMenuClick();

    // The cells of the grid's data rows.
    std::vector<QStringList> gridRows() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int createColumn() const;
    void setCreateCells(const QString& value);
    void createSeikyu();
    void createJisseki();
    void createJougen();
    // The checked recipients; none tells the user so.
    QStringList checkedOrTell();

    // Runs a step that reads the database; a failure is told with the step's name and the
    // form stays usable.
    bool guarded(const QString& step, const std::function<void()>& fn);
};

extern TFormSeikyuSichosonFD_H1910* FormSeikyuSichosonFD_H1910;

// The menu's openers of the selection dialog and the claim data form.
void RegisterClaimForms();

#pragma once
// "ヘルパー実績管理": one month of the care workers' activity rows and pay. Left, the shown
// workers with "◎" for those that have a pay row for the month; right, the open worker's
// activity rows (tab "活動内容", GridKatudou) and pay row (tab "支給明細"), the input-mode
// combo and "自動計算実行"; the button bar opens the print dialog, the pay totals, the item
// names and the pay settings. A child window of the menu's frame; the month is the provision
// month and never changes while the form is open.
//
// Every action that writes is one TDM1::Work: a saved activity row (with, in automatic mode,
// the pay row rewritten from the worker's rows), a new manual row, a deleted row, the pay tab
// and the deleted pay row. A failure shows the server's text and keeps what is on screen. The
// rules live in UnitHelperJisseki (cells <-> row, checks, Enter order), UnitHelperPay (totals,
// the computation) and their database sides.

#include "MasterFormBase.h"
#include "UnitHelperJisseki.h"
#include "UnitHelperPay.h"

#include <QTableWidget>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TSaNumEdit;
class TStringGridEx;

// The activity grid: rows 0 and 1 are the heading rows, activity rows start at row 2, column
// 0 is a narrow blank column. A move of the current cell is first put to canLeave (the form's
// cell checks); a refused move keeps the cell. Column 2 shows an ellipsis button on the
// current row; column 6 edits with the band list; manual rows are painted in their colour.
class TKatudouGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TKatudouGrid(QWidget* parent = nullptr);
    static constexpr int FirstRow = 2;
    static QColor ManualColor() { return QColor(255, 166, 166); }

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // Empties the activity rows and leaves one empty row.
    void clearRows();
    QToolButton* ellipsis() const { return ellipsis_; }

    std::function<bool(int row, int column)> canLeave;   // false keeps the cell
    std::function<void()> onEdited;       // the user typed into a cell or picked a band
    std::function<void()> onEditorOpened; // a cell editor opened
    std::function<void()> onEnterAtEnd;   // Enter in column 13 or later
    std::function<void()> onDeleteKey;
    std::function<void()> onEllipsis;
    std::function<void()> onExit;         // focus left the grid (not to one of its editors)
    bool loading = false;
    // Set while a move already put to canLeave is carried out.
    bool passGuard = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeEllipsis();
    QToolButton* ellipsis_ = nullptr;
};

class TFormHelperJisseki : public TMasterForm {
    Q_OBJECT
public:
    explicit TFormHelperJisseki(QWidget* owner = nullptr);
    ~TFormHelperJisseki() override;

    // ---- controls ----
    QLineEdit* SaNumEditYear = nullptr;
    QLineEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnMonthDown = nullptr;
    TStyledButton* BitBtnMonthUp = nullptr;
    TStringGridEx* GridList = nullptr;
    TStyledButton* btnDelete = nullptr;
    TStyledButton* btnEdit = nullptr;
    QLabel* lblHelper = nullptr;
    QComboBox* cmbMode = nullptr;
    TStyledButton* btnAutoKeisan = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    TKatudouGrid* GridKatudou = nullptr;
    QLineEdit* EditLabelHelp = nullptr;
    TStyledButton* btnKatudouDelete = nullptr;
    OneBasedArray<TSaNumEdit*, 15> EditSikyu{};
    OneBasedArray<TSaNumEdit*, 15> EditKoujo{};
    OneBasedArray<QLabel*, 15> lblSikyu{};
    OneBasedArray<QLabel*, 15> lblKoujo{};
    TSaNumEdit* EditKanfaSikyu = nullptr;
    QLineEdit* EditKanfaComment = nullptr;
    TSaNumEdit* EditHoumonSikyu = nullptr;
    QLineEdit* EditHoumonComment = nullptr;
    TStyledButton* btnJissekiSave = nullptr;
    TStyledButton* btnHelperJisseki = nullptr;
    TStyledButton* btnHelperMeisai = nullptr;
    TStyledButton* btnSyukei = nullptr;
    TStyledButton* btnTingin = nullptr;
    TStyledButton* btnMeisaiKoumoku = nullptr;
    TStyledButton* btnSetPrint = nullptr;
    TStyledButton* btnClose = nullptr;

    // ---- state ----
    int Month() const { return month_; }
    int CurrentHelperId() const { return helperId_; }
    int InputMode() const { return mode_; }
    bool KatudouChanged() const { return katudouChanged_; }
    bool SikyuChanged() const { return sikyuChanged_; }

    // ---- frame ----
    void LoadHelperList();
    void SetMode(int mode);
    int SelectedHelperId() const;
    void btnEditClick();
    void btnDeleteClick();
    void cmbModeClick(int index);
    void btnAutoKeisanClick();
    void btnHelperJissekiClick();
    void btnHelperMeisaiClick();
    void btnTinginClick();
    void btnSyukeiClick();
    void btnMeisaiKoumokuClick();
    void btnSetPrintClick();

    // ---- activity grid ----
    void SetKatudouTitles();
    void LoadKatudou(int helperId);
    // Saves the grid's current row; false when nothing was written (refused, answered No,
    // failed).
    bool SaveKatudou();
    void btnKatudouDeleteClick();
    void GridKatudouEditButtonClick();

    // ---- pay tab ----
    void LoadSikyu();
    void ClearSikyuFields();
    void RecalcSikyu();
    // Writes the pay row from the tab; false when nothing was written.
    bool SaveSikyu();
    void btnJissekiSaveClick();
    void LoadMeisaiNames();
    const UnitHelperPay::THelperSalary& SikyuValues() const { return salary_; }

private:
    void buildFrame();
    QWidget* buildKatudouTab();
    QWidget* buildSikyuTab();
    void closeWorker();
    void GridListSelectCell(int row, int previousRow);
    bool GridKatudouCanLeave(int row, int column);
    UnitHelperJisseki::TKatudouCells cellsOf(int row) const;
    void showRow(int row, const UnitHelperJisseki::TKatudouRow& r);
    void payFieldLeft(bool koujo, int no);
    void payFieldEnter(bool koujo, int no);
    QString openName() const;
    void openPrint(int kind, const QString& title);

    int month_ = 0;
    int helperId_ = 0;
    QString helperName_;
    int mode_ = 0;
    bool busy_ = false;
    bool katudouChanged_ = false;
    bool sikyuChanged_ = false;
    bool saving_ = false;
    bool showing_ = false;
    std::vector<UnitHelperJisseki::TKatudouRow> stored_;   // by grid row - FirstRow
    UnitHelperPay::THelperSalary salary_;
    OneBasedArray<bool, 15> sikyuEnabled_{};
    OneBasedArray<bool, 15> koujoEnabled_{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TFormHelperJisseki* FormHelperJisseki;

// Registers the menu's opener of "ヘルパー実績管理".
void RegisterHelperPayOpeners();

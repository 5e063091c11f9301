#pragma once
// The contract form of every revision: one engine, built from a revision profile
// (main/units/recipients/UnitKeiyaku.h) that names its tabs and pages, their units, the
// numbering it stores, the offices and recipients it lists and how it draws. The three
// revisions (TFormRiyousyaKeiyaku, _H1804, _H1810) are thin classes choosing a profile.
//
// Left the recipient list; right the recipient's header, and one tab per service kind with a
// panel of the latest contracts and one page per sub-service: the entry panel, the six page
// buttons and the contract grid of the sub-service. Each page keeps its own state (no
// supply, browse, new, edit, end); while one is being entered the tabs, the recipient
// controls and the bulk end stay where they are.
//
// Each save, delete and bulk end is one TDM1::Work committed at its end; a failed save keeps
// the entry as typed and the page in its state.

#include "MasterFormBase.h"
#include "UnitKeiyakuStore.h"

#include "main/units/recipients/UnitRiyousya.h"

#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TCodeCombo;
class TEraDateEdit;
class TMOStringGrid;
class TSaNumEdit;

class TFormKeiyakuEngine : public TMasterForm {
    Q_OBJECT
public:
    TFormKeiyakuEngine(QWidget* owner, const nb::contracts::TKeiyakuProfile& profile);
    ~TFormKeiyakuEngine() override;

    const nb::contracts::TKeiyakuProfile& profile() const { return profile_; }

    // The controls of one page (tab and page in the form's own numbering, from 1).
    struct TKeiyakuSlot {
        int tab = 0, page = 0;
        const nb::contracts::TKeiyakuPageDef* def = nullptr;
        TSaNumEdit* latestAmount = nullptr;
        TSaNumEdit* latestMinutes = nullptr;
        QLabel* latestPeriod = nullptr;
        QFrame* detail = nullptr;
        TSaNumEdit* kisaiNo = nullptr;
        QCheckBox* yobi = nullptr;
        TCodeCombo* office = nullptr;
        TSaNumEdit* amount = nullptr;
        TSaNumEdit* amountMinutes = nullptr;
        TEraDateEdit* start = nullptr;
        TEraDateEdit* end = nullptr;
        TSaNumEdit* used = nullptr;
        TSaNumEdit* usedMinutes = nullptr;
        TCodeCombo* reason = nullptr;
        TCodeCombo* output = nullptr;
        QPushButton *save = nullptr, *edit = nullptr, *add = nullptr, *up = nullptr, *cancel = nullptr, *del = nullptr;
        TMOStringGrid* grid = nullptr;
        QLabel* supply = nullptr;
        QLabel* period = nullptr;
        nb::contracts::PageState state = nb::contracts::PageState::NoSupply;
        int supplyAmount = 0;
        std::vector<nb::contracts::TKeiyakuRow> rows;   // as listed
    };

    int openRiyousyaId() const { return riyousyaId_; }
    int openHistoryNo() const { return historyNo_; }
    int currentTab() const { return curTab_; }
    int currentPage() const { return curPage_; }
    TKeiyakuSlot& slot(int tab, int page);
    // The name of a page's control: stem with %1 the tab's prefix and %2 the page's number
    // ("BitBtn%1Save_%2" -> "BitBtnKyotakuSave_1").
    QString controlName(const QString& stem, int tab, int page) const;
    // Brings a page forward as the user does (refused while a page is being entered).
    void showPage(int tab, int page);

    // Handlers.
    void BitBtnEditClick();
    void BitBtnCancelClick();
    void btnKeiyakuEndClick();
    void ComboBoxHistoryNOClick(int index);
    void BitBtnKyotakuNew_1Click();
    void BitBtnKyotakuEdit_1Click();
    void BitBtnKyotakuUp_1Click();
    void BitBtnKyotakuSave_1Click();
    void BitBtnKyotakuCancel_1Click();
    void BitBtnKyotakuDelete_1Click();
    void GridListKyotakuDblClick(int tab, int page, int row);

    // The widgets tests and the thin classes reach.
    TMOStringGrid* GridList = nullptr;
    QPushButton* btnKeiyakuEnd = nullptr;
    QPushButton* BitBtnEdit = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QPushButton* BitBtnClose = nullptr;
    QWidget* PanelKeiyakuInfo = nullptr;
    TCodeCombo* ComboBoxHistoryNO = nullptr;
    QTabWidget* PageService = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildUi();
    QWidget* buildTab(int tab);
    QWidget* buildPage(int tab, int page, QWidget* parent);
    TKeiyakuSlot& cur() { return slot(curTab_, curPage_); }
    bool anyEntering() const;

    void LoadRiyousyaList();
    void SetFormMode(bool open);
    void ClearAllInputs();
    void ClearPanel(TKeiyakuSlot& s);
    void ApplyPageState(TKeiyakuSlot& s);
    void SetPageState(TKeiyakuSlot& s, nb::contracts::PageState state);
    void SetPanelFieldsEnabled(TKeiyakuSlot& s, bool on);
    void DisableEndingFields(TKeiyakuSlot& s);
    bool OpenRecipient(int id, int history, bool refillOffices);
    void CloseRecipient();
    void FillHeader(const nb::recipients::TRiyousyaRow& row, const QString& sichosonName);
    void FillRiyuuCombo(TKeiyakuSlot& s, bool ending);
    void LoadKeiyakuLists(int tab, int page);   // tab -1: every page
    void ShowSlotRows(TKeiyakuSlot& s);
    void ToBrowse(TKeiyakuSlot& s);
    void pageChanged();
    nb::contracts::TKeiyakuEntry entryOf(const TKeiyakuSlot& s) const;
    bool CheckKeiyaku();
    bool SaveKeiyaku();
    bool checkAndSave() { return CheckKeiyaku() && SaveKeiyaku(); }
    void TakeSnapshot();
    std::optional<nb::contracts::TKeiyakuRow> LoadSelectedRow(TKeiyakuSlot& s, int hno);
    void fillRowIntoSlot(TKeiyakuSlot& s, const nb::contracts::TKeiyakuRow& r, bool amounts);
    QWidget* fieldOf(TKeiyakuSlot& s, nb::contracts::KField f) const;
    bool reportSaveError(const std::exception& e);

    const nb::contracts::TKeiyakuProfile& profile_;
    std::vector<std::vector<TKeiyakuSlot>> slots_;
    std::vector<QTabWidget*> subTabs_;
    std::vector<QFrame*> kindPanels_;
    std::vector<nb::contracts::TKeiyakuRecipient> recipients_;
    QLabel *LabelRiyousyaName = nullptr, *LabelJyukyusyaNO = nullptr, *LabelHouKubun = nullptr,
           *LabelSikyuSichosonID = nullptr, *LabelBirthDay = nullptr, *LabelSex = nullptr, *LabelJidouName = nullptr,
           *LabelJidouBirthDay = nullptr, *LabelJidouSex = nullptr, *LabelSikyuSupplyDate = nullptr;
    int riyousyaId_ = -1;
    int historyNo_ = -1;
    int law_ = 0;
    int curTab_ = 1, curPage_ = 1;
    int loadedRow_ = -1;
    int loadedKisaiNo_ = 0;
    bool building_ = true;
};

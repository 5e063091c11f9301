#pragma once
// The recipient register "受給者台帳", one engine for its three revisions. The revision's
// profile (nb::recipients) gives the columns, their kinds, the checks and the questions;
// the layout table of the revision (in the engine's source) gives the pages, blocks and
// controls. Every control of a column is found by its field key (the column name, or
// "<column>.H" / ".M" for the two inputs of a supply in minutes), so load, save, snapshot,
// modes, history add/switch/delete and recipient delete are written once here.
//
// The older revisions have two cover pages (categories 1 and 2 on the first, 3 on the
// second) and a bank and a postal page under the transfer kind: a key of those pages is
// read from the cover of the category and from the page of the chosen kind.
//
// Each action that writes runs in one TDM1::Work committed at its end; a failure rolls the
// whole action back and leaves the form, its mode and its inputs as they were.

#include "MasterFormBase.h"
#include "UnitRiyousya.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/DigitGrid.h"
#include "platform/widgets/EraDateEdit.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/TSaNumEdit.h"

#include <QPointer>
#include <map>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QStackedWidget;

class TFormMasRiyousyaEngine : public TMasterForm {
    Q_OBJECT
public:
    TFormMasRiyousyaEngine(QWidget* owner, const nb::recipients::TRiyousyaProfile& profile, const QString& objectName);
    ~TFormMasRiyousyaEngine() override;

    const nb::recipients::TRiyousyaProfile& Profile;

    // Controls every revision has.
    QCheckBox* BitCheckBoxDisplay = nullptr;   // nullptr in the April 2006 revision
    TMOStringGrid* GridList = nullptr;
    TCodeCombo* ComboBoxHistoryNO = nullptr;
    QCheckBox* chkHidden = nullptr;            // nullptr in the April 2006 revision
    TSaNumEdit* SaHouKubun = nullptr;
    std::vector<TStyledButton*> CategoryButtons;  // sbSintai, sbTiteki, (sbSeisin,) sbJidou
    TSaNumEdit* SaHonninGendoYen = nullptr;
    TSaNumEdit* SaKyotakuRiyosyaHutanYen = nullptr;  // 2006-10: the mirror of the cap
    QTabWidget* PageRiyousyaInfo = nullptr;
    QStackedWidget* PageFurikae = nullptr;     // older revisions: cash, bank, postal
    TStyledButton* BitBtnPrint = nullptr;
    TStyledButton* BitBtnEdit = nullptr;
    TStyledButton* BitBtnCancel = nullptr;
    TStyledButton* BitBtnDelete = nullptr;
    TStyledButton* BitBtnSave = nullptr;
    TStyledButton* BitBtnNew = nullptr;
    TStyledButton* BitBtnClose = nullptr;
    TStyledButton* BitBtnUpdate = nullptr;
    TStyledButton* BitBtnHistoryDelete = nullptr;

    int EditMode = 2;
    int RiyousyaId = -1;
    int HistoryNo = 1;

    // The control showing a field key now (cover of the category, page of the payment kind).
    QWidget* fieldWidget(const QString& key) const;
    QString fieldText(const QString& key) const;
    void setFieldText(const QString& key, const QString& text);
    nb::recipients::TFieldTexts GetFields() const;
    int Category() const;

    void LoadList();
    void ClearInput();
    void SetMode(int mode);
    // Loads a row (history < 1: the used one). A row that is gone or has a category this
    // revision does not know is reported, and the form goes back to browsing.
    bool LoadRecipient(int id, int history);
    void LoadHistoryCombo(int id);
    bool CheckInput();
    void SetCategory(int category);

    void BitBtnEditClick();
    void BitBtnNewClick();
    void BitBtnSaveClick();
    void BitBtnCancelClick();
    void BitBtnUpdateClick();
    void BitBtnHistoryDeleteClick();
    void BitBtnDeleteClick();
    void ComboBoxHistoryNOClick();
    void GridListDblClick(int row);
    void BitBtnCopyAddressClick(bool firstCover);
    void SetTransferKind(int kind);

protected:
    bool FormCloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildPage(int pageIndex);
    QWidget* makeField(const QString& key, const QString& name, int slot, QWidget* parent, int width);
    void registerField(const QString& key, QWidget* w, int slot);
    bool save(bool addHistory);
    void toIdle();
    void loadMasters();
    int slotOf(const QString& key) const;
    // The entry as the load showed it, and the row it came from (empty for a new recipient).
    nb::recipients::TRiyousyaRow stored_;
    nb::recipients::TFieldTexts shown_;
    // Field key -> control, per slot: 0 common, 1 first cover, 2 second (or only) cover,
    // 3 bank page, 4 postal page.
    std::map<QString, QWidget*> slots_[5];
    std::map<QString, int> keySlot_;   // for keys of the cover and payment pages: 1 or 3
    std::map<QWidget*, QButtonGroup*> radios_;
    QButtonGroup* categoryGroup_ = nullptr;
    bool twoCovers_ = false;
    int historyButtonsOn_ = 0;
};

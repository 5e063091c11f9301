#pragma once
// The visit-entry dialog: one visit entered for the picked days of a month, or one stored
// visit changed. One engine for every rule period; a TEntryDialogProfile (UnitVisitEntry.h)
// says which addition boxes, keys, colours, heights and care-worker list the period has, and
// names the coding rules. The thin entries TFormEntKyotaku_R0304, _H2704 and _H2404
// (Form_Ent_Kyotaku_R0304.h ...) and those of the 30-minute rules in records_2006,
// records_2007 and records_2009 select their profile and keep their own ExecuteEntry.
//
// The caller hands its whole state in one TVisitEntryContext (month, recipient, contract,
// kind, picked days, co-payment so far, cap day); the dialog never reads another form.
// Saving is one action: SaveVisit inside one TDM1::Work, committed when it succeeded. The
// dialog writes nothing itself, and a cancel has nothing to roll back. A refused or failed
// save keeps every input.

#include "platform/widgets/TSaLineEdit.h"
#include "records/UnitVisitEntry.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class TSaNumEdit;
class TStringGridEx;
class TStyledButton;

class TFormEntKyotaku : public QDialog {
    Q_OBJECT
public:
    TFormEntKyotaku(const nb::records::TEntryDialogProfile& profile, const nb::records::TVisitEntryContext& ctx,
                    QWidget* owner = nullptr);
    ~TFormEntKyotaku() override;

    // Fills the dialog (mode 0 new on the picked days, -1 the stored visit of the key) and
    // shows it modally: 1 saved, 2 cancelled or refused to open (a picked day outside the
    // contract). buildingKind and beginner are read only where the profile takes them.
    int Execute(int mode, int day, const QString& startText, const QString& endText, int contentId,
                int helperNumber, int keepLists, int buildingKind, int beginner);
    // The same without showing: false (after the message) when the dialog refuses to open.
    bool Prepare(int mode, int day, const QString& startText, const QString& endText, int contentId,
                 int helperNumber, int keepLists, int buildingKind, int beginner);

    const nb::records::TEntryDialogProfile& profile() const { return profile_; }
    const nb::records::TVisitEntryContext& context() const { return ctx_; }
    // The visit as the controls hold it.
    nb::records::TVisitEntry toEntry() const;
    // The outcome of the last save (money rows, running co-payment) for the caller.
    const nb::records::TSaveVisitResult& lastSave() const { return lastSave_; }

    // What a modal showing ended with: the dialog's result and what its save did.
    struct TEntryOutcome {
        int Result = 2;
        nb::records::TSaveVisitResult Save;
    };
    // Shows `dialog` through `execute` (a call of one of its ExecuteEntry forms) and returns
    // the outcome by value. The dialogs free themselves when exec() ends, so the save result
    // is copied out while the dialog lives and nothing of it is read afterwards.
    template <class Execute>
    static TEntryOutcome RunEntry(TFormEntKyotaku* dialog, Execute&& execute)
    {
        TEntryOutcome out;
        QPointer<TFormEntKyotaku> alive(dialog);
        dialog->saveSink_ = &out.Save;
        dialog->refusedOpening_ = false;
        out.Result = execute();
        if (alive) {
            alive->saveSink_ = nullptr;
            // A dialog that refused to open (a picked day outside the contract) was never
            // shown and so never freed itself: it goes now, so that the next call creates
            // a dialog with the form's context of that call (its picked days included).
            if (alive->refusedOpening_)
                delete alive.data();
        }
        return out;
    }
    // The non-benefit grid's rows that hold an item or a stored line (band-coded dialogs).
    std::vector<nb::records::TGaiGridRow> gaiRows() const;
    const nb::records::TServiceGaiList& serviceGaiList() const { return gaiList_; }

    void TakeEntrySnapshot();
    bool IsEntryChanged() const;
    void SetFormHeight(int flag);

public slots:
    void BitBtnServiceSaveClick();
    void BitBtnCloseClick();
    void EditStartExit();
    void EditEndExit();
    void BitCheckJikanTaiClick();
    // False (after the message, the cell current) when a band cell is not a time of the step.
    bool GridTimeExit();
    // The 30-minute dialogs: the band cell left for another is checked (prevRow/prevCol).
    void GridTimeSelectCell(int row, int column, int prevRow, int prevColumn);
    // Band-coded dialogs: the start-addition list of the content, "２人目" and month (the
    // current choice dropped), and the choice of a stored addition code.
    void LoadKasanItems();
    void SelectKasan(int code);
    // Band-coded dialogs' non-benefit grid: the item master read again (rows of items gone
    // from it emptied), an item picked for a row (index into the item list, 0 the blank item)
    // and a changed count or unit price (the amount follows).
    void LoadServiceGai();
    void GridListListBoxClick(int row, int index);
    void GridListSetEditText(int row, int column);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void buildControls();
    void LoadServiceNaiyoList();
    void LoadHelperList(int keepId);
    void SelectServiceNaiyo(int id);
    void SelectHelperById(int id);
    QString snapshotText() const;
    void focusOn(nb::records::TEntryFocus f);
    int bandStep() const;
    // The band-coded dialogs' own steps (Form_Ent_KyotakuBand.cpp).
    void bandBuildControls();
    void bandLoadContents();
    void bandLoadEdit(int day, const QString& startText, const QString& endText, int contentId, int helperNumber);
    void bandSave();
    // mode 1 the user's "上限" box, 2 the liable person's.
    void bandCapBoxClick(bool on, int mode = 1);
    std::vector<int> bandEditLineIds_;   // the edited visit's lines
    std::vector<int> capResetIds_;       // earlier capped lines whose user flag the save clears
    std::vector<int> huyouCapResetIds_;  // the same for the liable person's flag
    QStringList kasanItems_;
    std::optional<nb::records::TBandVisitKey> bandEditKey_;
    int storedKasanCode_ = 0;
    void InitGaiGrid();
    void ClearGaiGrid();
    void setGaiRows(const std::vector<nb::records::TGaiGridRow>& rows);
    nb::records::TServiceGaiList gaiList_;
    bool gaiFilling_ = false;

    const nb::records::TEntryDialogProfile& profile_;
    nb::records::TVisitEntryContext ctx_;
    int mode_ = 0;
    int day_ = 0;
    std::optional<nb::records::TVisitKey> editKey_;
    int editedLineId_ = 0;
    QString snapshot_;
    bool closing_ = false;
    std::vector<nb::records::THelperItem> helpers_;
    nb::records::TSaveVisitResult lastSave_;
    nb::records::TSaveVisitResult* saveSink_ = nullptr;  // RunEntry's copy of a completed save
    bool refusedOpening_ = false;  // the last Execute returned without showing the dialog
    void handOverSave()
    {
        if (saveSink_)
            *saveSink_ = lastSave_;
    }

public:
    // Controls (names as the form has them).
    QLabel* PanelTitle = nullptr;
    QLabel* PanelKeikakuJissi = nullptr;
    QLabel* PanelDate = nullptr;
    QComboBox* ComboBoxServiceItem = nullptr;
    QComboBox* ComboBoxHelper1 = nullptr;
    QCheckBox* BitCheckBoxNinzu = nullptr;
    QCheckBox* chkUnten = nullptr;
    TSaLineEdit* EditStart = nullptr;
    TSaLineEdit* EditEnd = nullptr;
    QLabel* PanelTime = nullptr;
    QTableWidget* GridTime = nullptr;
    QCheckBox* BitCheckJikanTai = nullptr;
    std::vector<std::pair<nb::records::TKasanBox, QCheckBox*>> KasanBoxes;
    QLineEdit* EditTekiyou = nullptr;
    TSaNumEdit* SaNumCarfare = nullptr;
    QLabel* LabelServiceGai = nullptr;
    QGroupBox* GroupBoxFutangaku = nullptr;
    QCheckBox* CheckBoxHonninOver = nullptr;
    TSaNumEdit* SaNumEditHonninYen = nullptr;
    QCheckBox* CheckBoxTuugaku = nullptr;
    TStyledButton* BitBtnServiceSave = nullptr;
    TStyledButton* BitBtnClose = nullptr;
    QLabel* LabelEsc = nullptr;            // "(ESC)" at the cancel button where the profile has it
    // Band-coded dialogs only.
    QComboBox* ComboBoxKasan = nullptr;    // "開始時加（減）算"; items carry the whole table row
    QLabel* Label12 = nullptr;             // the note on the cap box
    QGroupBox* GroupBox2 = nullptr;        // "給付費移行額"
    TSaNumEdit* SaNumEditKyufuIkouGaku = nullptr;
    // The non-benefit item grid ("ID", "GID", "項目名", "数量", "単位", "単価", "金額", "備考"):
    // kept hidden under the car fare; it holds the edited visit's item lines for the save.
    TStringGridEx* GridList = nullptr;
    // Two payers (the first revision): GroupBox2 is "扶養義務者負担額" with its own "上限" box.
    QCheckBox* CheckBoxHuyouOver = nullptr;
    TSaNumEdit* SaNumEditHuyouYen = nullptr;
};

#pragma once
// The monthly record form's frame: one recipient, one contract (office and service kind) and
// one service month, with the header, the contract amounts and what is left of them, the
// month calendar with its day picking and marks, the visit list, the non-benefit band under
// a splitter, the totals with the upper-limit and treatment-improvement panels, and the
// buttons. A TRecordFormProfile (UnitRecordFormProfile.h) says what a revision has; the
// thin entries (TFormServiceJisseki_H2404 ...) select their profile and keep their global.
//
// The month's reads, deletes and the addition line are UnitJissekiMonth's, the totals
// UnitMonthTotal's, visits are added and edited through the visit-entry dialogs and deleted
// through the visit store. Each action that writes is one TDM1::Work committed at its end;
// a failure shows its message and leaves the lists and picks as they were.

#include "DataModule1.h"
#include "Form_ServiceJissekiGendo_H1904.h"
#include "UnitShare.h"
#include "records/UnitBandMonth.h"
#include "records/UnitJissekiMonth.h"
#include "records/UnitMonthTotal.h"
#include "records/UnitMonthTotalEra.h"
#include "records/UnitRecordFormProfile.h"
#include "records/UnitVisitEntry.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QPainter;
class QLabel;
class QColor;
class QSplitter;
class QStackedWidget;
class TGridCalendar;
class THyperGrid;
class TSaNumEdit;
class TStringGridEx;
class TStyledButton;
class TFormServiceJissekiList;

// The frame's sunken value panel and raised caption, shared by its profiles' extra panels.
QLabel* FrameValuePanel(QWidget* parent, const char* name, const QRect& r,
                        Qt::Alignment a = Qt::AlignRight | Qt::AlignVCenter);
QLabel* FrameCaption(QWidget* parent, const QString& text, const QRect& r);
// A value panel's text colour (a burden over its ceiling shows red).
void SetFramePanelTextColor(QLabel* l, const QColor& c);
// A value panel's ground colour (a remaining amount used up shows light red).
void SetFramePanelColor(QLabel* l, const QColor& c);

class TFormServiceJissekiFrame : public QWidget, public TGendoHost {
    Q_OBJECT
public:
    TFormServiceJissekiFrame(const nb::records::TRecordFormProfile& profile, QWidget* parent = nullptr);
    ~TFormServiceJissekiFrame() override;

    // Fills the form for the recipient, contract, kind and month and shows it. False (after
    // the message) when the month lies outside the revision's period or a read failed: the
    // form is then freed and shows nothing.
    bool ShowJisseki(const TRiyousyaInfo& riyousya, const TKeiyakuInfo& keiyaku, int kind, const QDate& date);

    // The record sheet reports register how the form opens them (by report class).
    using RecordSheetOpener = std::function<void(int riyousyaId, int ymonth, const QString& sichosonId, int kind,
                                                 int jigyosyaId, QWidget* owner)>;
    static void RegisterRecordSheet(const QString& reportClass, RecordSheetOpener opener);

    // The list that opened the form (shown again when it closes).
    void setList(TFormServiceJissekiList* list);

    // Loads and refreshes (each reads in the shared transaction).
    void LoadVisitList();
    void ShowUsedAmounts();
    void LoadCalendarMarks();
    void ShowHonninJogen() override;
    void CalcMonthTotals();
    // One action: the month total written and committed; false after its message.
    bool SaveMonthTotal();
    // The month total derived again from the lines as `tr` holds them (CalcMonthTotals reads
    // through the data module's transaction, which is `tr` inside a Work) and written in the
    // same transaction, so the lines and their total are committed together. Throws on a
    // failure, which rolls the whole unit of work back.
    void WriteMonthTotalFromLines(nb::db::Connection& db, nb::db::Transaction& tr);
    void LoadJogenKanri();

    // Handlers.
    void BitBtnSetClick();
    void GridListDblClick();
    void BitBtnDelAllClick();
    void BitBtnDelClick();
    void BitBtn3Click();
    void BitBtnHonninJogenClick();
    // The first revision: the liable person's cap-reached day (mode 2 of the cap dialog).
    void BitBtnHuyouJogenClick();
    void BitBtnPintClick();
    void btnServiceCodeClick();
    bool FormCloseQuery();
    void btnJogenKeisanClick();
    void plButtonUtieakeClick();
    void SaNumJogenKekkaExit();
    void ComboBoxJogenKanriClick();
    void GridCalendar1Click();

    // TGendoHost.
    int GendoYMonth() const override { return JissekiYMonth; }
    int GendoRiyousyaId() const override { return RiyousyaInfo.RiyousyaId; }
    int HonninHutanOver() const override { return HonninHutanOver_; }
    int HonninHutanOverYobi() const override { return HonninHutanOverYobi_; }
    void SetHonninHutanOver(int day, int time) override;
    int HuyouHutanOver() const override { return HuyouHutanOver_; }
    int HuyouHutanOverYobi() const override { return HuyouHutanOverYobi_; }
    void SetHuyouHutanOver(int day, int time) override;
    void RewriteGendoLines(nb::db::Connection& db, nb::db::Transaction& tr, int mode,
                           std::optional<nb::records::TGendoPoint> before,
                           std::optional<nb::records::TGendoPoint> after) override;

    const nb::records::TRecordFormProfile& profile() const { return profile_; }
    // The context the visit-entry dialogs are given.
    nb::records::TVisitEntryContext EntryContext() const;
    nb::records::TJissekiMonthKey MonthKey() const;
    // The kind stored with the lines and the month row: the service kind, or on a band form
    // the contract's kind (its service kind picks the contents shown).
    int LineKind() const;
    QStringList SelectedDays() const;

    // ---- state ----
    TRiyousyaInfo RiyousyaInfo;
    TKeiyakuInfo KeiyakuInfo;
    int ServiceKind = 1;
    int JissekiYMonth = 0;
    int JissekiLastDate = 0;
    bool JissekiMode = true;
    QStringList RecordDays, PlanDays;
    int RecordUsedDays = 0;  // days with delivered lines of any content of the kind
    std::array<int, 6> UsedTani{};
    int HonninJogenGaku = 0;
    nb::records::TFormCareerPath CareerPath;
    nb::records::TMonthTotals Totals;
    // Older revisions: the era's totals (Totals holds the same figures for the shared code)
    // and the class of the career-path row covering the month.
    nb::records::TMonthTotalsEra EraTotals;
    std::optional<int> EraCareerKbn;
    nb::records::TMonthLineSums LineSums;
    int JogenKanriChoseiGaku = 0;
    std::vector<nb::records::TVisitListRow> VisitRows;
    // The listed visits with the ids of their lines as read: a delete writes over nothing else.
    std::vector<nb::records::TVisitKey> VisitKeys;
    std::vector<nb::records::TServiceGaiRow> GaiRows;
    // Band forms: the listed lines, the month's sums and their totals.
    std::vector<nb::records::TBandListRow> BandRows;
    nb::records::TLineSums BandSums;
    nb::records::TLineSumTotals BandTotals;

    // ---- controls ----
    QWidget* Panel6 = nullptr;
    std::map<QString, QLabel*> HeaderPanels;  // PanelJukyusyaNo ... by name
    QStackedWidget* PageControlKeiyaku = nullptr;
    QLabel* PanelKeiyakuTitle = nullptr;
    QLabel* PanelIdouHutan = nullptr;
    QLabel* PanelServiceMonth = nullptr;
    TGridCalendar* GridCalendar1 = nullptr;
    TStyledButton* BitBtnSet = nullptr;
    QWidget* PanelJougen = nullptr;
    TStyledButton* BitBtnHonninJogen = nullptr;
    QLabel* PanelHonninJogenDate = nullptr;
    QLabel* PanelHonninJogen = nullptr;
    THyperGrid* GridList = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* PanelServiceGaiOwner = nullptr;
    TStringGridEx* GridServiceGai = nullptr;
    QLabel* PanelServiceGai = nullptr;
    TStyledButton* BitBtn3 = nullptr;
    TStyledButton* BitBtnDelAll = nullptr;
    TStyledButton* BitBtnDel = nullptr;
    TStyledButton* BitBtnPrint = nullptr;
    TStyledButton* btnServiceCode = nullptr;
    TStyledButton* BitBtnClose = nullptr;
    QLabel* PanelGokei = nullptr;
    QLabel* PanelHonninHutan = nullptr;
    QLabel* PanelHutan = nullptr;
    // Two payers (the first revision): the liable person's cap panel, both burdens per unit
    // with the kind's unit label, the liable person's month burden.
    QWidget* PanelHuyouJougen = nullptr;
    TStyledButton* BitBtnHuyouJogen = nullptr;
    QLabel* PanelHuyouJogenDate = nullptr;
    QLabel* PanelFuyoJogen = nullptr;
    QLabel* PanelHonninTanka = nullptr;
    QLabel* PanelHuyoTanka = nullptr;
    QLabel* LabelHonninTani = nullptr;
    QLabel* LabelHuyoTani = nullptr;
    QLabel* PanelHuyoHutan = nullptr;
    QLabel* PanelServiceTotal = nullptr;
    QLabel* PanelServiceTokutei = nullptr;
    QLabel* PanelServiceGokei = nullptr;
    QLabel* PanelSienTotal = nullptr;
    QLabel* PanelSienSeikyu = nullptr;
    QLabel* PanelSyafukuGen = nullptr;  // only where the profile has the reduction
    QComboBox* ComboBoxJogenKanri = nullptr;
    TSaNumEdit* SaNumJogenKekka = nullptr;
    TStyledButton* btnJogenKeisan = nullptr;
    QWidget* ShapeJougen = nullptr;
    QLabel* PanelSyoguSeikyuGaku = nullptr;
    TStyledButton* plButtonUtieake = nullptr;
    QWidget* PanelSyogu = nullptr;
    QWidget* PanelJosei = nullptr;
    QLabel* PanelJoseiJougenGaku = nullptr;
    TSaNumEdit* SaNumJoseiSeikyuGaku = nullptr;
    TSaNumEdit* SaNumJoseiRiyousyaSeikyuGaku = nullptr;

    QLabel* amountPanel(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildControls();
    void fillHeader();
    void refreshAfterChange();
    int ceilingOfKind() const;
    // Minutes of one stored time unit under the month's coding rules.
    int unitMinutes() const;
    int openEntryDialog(int mode, int day, const QString& start, const QString& end, int content, int helperNumber);
    std::optional<int> jogenKekkaValue() const;
    // Totals and EraTotals from LineSums and the form's state, with `amount` as the amount
    // after management (none: an empty box).
    void computeTotals(const std::optional<int>& amount);
    // The month the amount after management is judged against, as Totals stand.
    nb::records::TJogenKanriMonth jogenKanriMonth() const;
    // Runs one writing action in its own unit of work; false after `failure` + the error.
    bool runWork(const QString& failure, const std::function<void(TDM1::Work&)>& fn, const QString& caption = {});
    // The month shown again after a delete: calendar marks, visit list, used amounts, no
    // picked day, month totals.
    void reloadMonth();
    // The month's non-benefit lines into their grid, then the visit list back at `top` and
    // `current` (row 0 when that row is gone) and painted again: the end of every list fill.
    void fillGaiGridAndShowList(int top, int current);
    // Asks `question` (No by default); on yes deletes in one unit of work and, when that
    // worked, shows the month again. False when not asked through or the delete failed.
    bool deleteAsked(const QString& question, const QString& failure, const std::function<void(TDM1::Work&)>& del,
                     const QString& caption = {});
    // The month's upper-limit management addition line removed after its question (No by
    // default), then the visit list read again; false when not asked through or it failed.
    bool removeJougenKanriKasanAsked();
    // The data row of the visit's first row at or above `row` that holds a day; -1 none.
    int dayRowAbove(int row) const;

    // The band forms' own steps (Form_ServiceJissekiFrameBand.cpp).
    void bandShowAmounts(const nb::records::TKindPage& page);
    void bandShowUsedAmounts();
    void bandLoadList();
    void bandCalcTotals();
    bool bandSaveMonthTotal();
    void writeMonthTotalRow(nb::db::Connection& db, nb::db::Transaction& tr);
    void bandWriteMonthTotalRow(nb::db::Connection& db, nb::db::Transaction& tr);
    bool bandCloseQuery();
    void bandRewrite(nb::db::Connection& db, nb::db::Transaction& tr, int mode, std::optional<nb::records::TGendoPoint> before,
                     std::optional<nb::records::TGendoPoint> after);
    void bandEditRow();
    void bandDeleteRow();
    void bandPaintCell(QPainter& p, const QRect& r, int row, int column);
    // The two-payer pieces (Form_ServiceJissekiFrameFirst.cpp).
    bool twoPayers() const;
    void buildTwoPayerControls(QWidget* totals);
    void showTwoPayerPanels(int lineKind);
    void openGendoDialog(int row, int mode);
    // The entry dialog of the page's kind (the dialogs that save nothing): the list repaints.
    void openKindEntry(int lineId, int day);

    // The remaining panels of a page in whole numbers (band rules and the day and short-stay
    // sheets) from UsedTani.
    void showZanPanels(const nb::records::TKindPage& page);

    const nb::records::TRecordFormProfile& profile_;
    const nb::records::TKindPage* page_ = nullptr;  // the page of the kind shown
    int HonninHutanOver_ = 0;
    int HonninHutanOverYobi_ = 0;
    int HuyouHutanOver_ = 0;
    int HuyouHutanOverYobi_ = 0;
    QPointer<TFormServiceJissekiList> list_;
    std::map<QString, QLabel*> amountPanels_;
    bool closing_ = false;
    // The amount after management the month row takes as CalcMonthTotals last computed it
    // (MonthRowJogenKanriGaku): the totals shown and the month row written take this amount.
    std::optional<int> rowJogenKanriGaku_;
};


// The visit-entry dialog's steps for the band-coded rules before 2006-10: the content list
// from the database, the start-addition box, the burden box always shown, an edited visit read
// in line-id order, and the save through the band store (one line per band piece, the
// addition a fifth piece) in one unit of work.
#include "Form_Ent_Kyotaku.h"

#include "DataModule1.h"
#include "StringGridEx.h"
#include "StyledControls.h"
#include "TSaNumEdit.h"
#include "records/UnitBandMonth.h"
#include "records/UnitKagenzan.h"
#include "UnitStrConv.h"
#include "UnitSupplyPeriod.h"
#include "platform/win/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>

using namespace nb::records;

namespace {

// The literals hold Japanese text as UTF-8, so they are decoded explicitly.
QString S(const char* s) { return QString::fromUtf8(s); }

// Columns of the non-benefit grid.
enum GaiColumn { GcId = 0, GcGid, GcName, GcSu, GcTani, GcTanka, GcYen, GcBikou, GcCount };

} // namespace

// Reworks controls that already exist and adds the ones these rules need, so ComboBoxServiceItem
// and the other shared controls must have been built before it runs. The order at the end matters:
// GridList has to exist before InitGaiGrid and LoadServiceGai, and its change handler is connected
// after both.
void TFormEntKyotaku::bandBuildControls()
{
    QWidget* input = ComboBoxServiceItem->parentWidget();
    BitCheckJikanTai->setText(S("時間帯を変更する"));
    BitCheckJikanTai->setGeometry(170, 68, 160, 24);
    // The red note beside the box, on a rounded info-coloured shape.
    auto* note = new QLabel(S("提供時間を変更する\n場合はチェックしてください"), input);
    note->setObjectName(QStringLiteral("LabelJikanTaiNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(QStringLiteral("QLabel{color:red; background:palette(tool-tip-base); border:1px solid gray;"
                                       " border-radius:6px;}"));
    note->setGeometry(334, 62, 196, 34);
    // No remark, commute or driving box under these rules.
    EditTekiyou->hide();
    // No member points to the remark's caption, so it is found by its text among the labels of the
    // same parent.
    for (QLabel* l : input->findChildren<QLabel*>())
        if (l->text() == S("備考"))
            l->hide();
    chkUnten->hide();
    CheckBoxTuugaku->hide();

    auto* cap = new QLabel(S("開始時加（減）算"), input);
    cap->setGeometry(364, 98, 168, 20);
    ComboBoxKasan = new QComboBox(input);
    ComboBoxKasan->setObjectName(QStringLiteral("ComboBoxKasan"));
    ComboBoxKasan->setGeometry(364, 120, 168, 24);
    ComboBoxKasan->view()->setMinimumWidth(230);
    ComboBoxKasan->installEventFilter(this);

    GroupBoxFutangaku->setGeometry(4, 152, 250, 52);
    GroupBox2 = new QGroupBox(S("給付費移行額"), input);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(262, 152, 200, 52);
    SaNumEditKyufuIkouGaku = new TSaNumEdit(GroupBox2);
    SaNumEditKyufuIkouGaku->setObjectName(QStringLiteral("SaNumEditKyufuIkouGaku"));
    SaNumEditKyufuIkouGaku->setDigits(5);
    SaNumEditKyufuIkouGaku->setGeometry(12, 22, 100, 24);
    SaNumEditKyufuIkouGaku->setEnabled(false);
    (new QLabel(S("円"), GroupBox2))->setGeometry(116, 22, 20, 24);
    if (profile_.Band->TwoPayers) {
        // Two payers: the user's and the liable person's burden, each with its "上限" box; no
        // transfer amount.
        GroupBoxFutangaku->setTitle(S("本人負担額"));
        GroupBox2->setTitle(S("扶養義務者負担額"));
        GroupBox2->setGeometry(262, 152, 250, 52);
        SaNumEditKyufuIkouGaku->hide();
        // These two controls are created under the two-payer rules only. Elsewhere in the dialog a
        // null CheckBoxHuyouOver stands for "one payer", so the other methods test the pointer
        // before they touch either control.
        CheckBoxHuyouOver = new QCheckBox(S("上限"), GroupBox2);
        CheckBoxHuyouOver->setObjectName(QStringLiteral("CheckBoxHuyouOver"));
        CheckBoxHuyouOver->setGeometry(10, 22, 60, 24);
        SaNumEditHuyouYen = new TSaNumEdit(GroupBox2);
        SaNumEditHuyouYen->setObjectName(QStringLiteral("SaNumEditHuyouYen"));
        SaNumEditHuyouYen->setDigits(5);
        SaNumEditHuyouYen->setGeometry(76, 22, 100, 24);
        // Moves the "円" caption from x 116 to 180, because the amount box now spans 76 to 176 and
        // would cover it.
        for (QLabel* l : GroupBox2->findChildren<QLabel*>())
            l->setGeometry(180, 22, 20, 24);
        connect(CheckBoxHuyouOver, &QCheckBox::clicked, this, [this](bool on) { bandCapBoxClick(on, 2); });
    }
    Label12 = new QLabel(S("上限の設定は当事業所で到達\nした場合にチェックします。"), input);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setStyleSheet(QStringLiteral("color:red;"));
    Label12->setGeometry(8, 208, 300, 36);

    // The non-benefit item grid sits under the car fare and stays hidden: it carries the
    // edited visit's item lines through the save.
    GridList = new TStringGridEx(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setGeometry(8, 360, 544, 0);
    GridList->setRowHeight(22);
    GridList->setStriped(false);
    GridList->hide();
    InitGaiGrid();
    LoadServiceGai();
    // cellChanged also fires when code writes a cell. Each routine that fills the grid therefore
    // raises gaiFilling_ first; without it a fill would be handled as the clerk's edits, row by
    // row.
    connect(GridList, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (gaiFilling_)
            return;
        if (column == GcName) {
            // A name picked from the item column's list sets the row to that item.
            const QString name = GridList->cell(row, GcName);
            // Entry 0 is the blank item, so the search starts at 1 and a name that isn't found
            // gives the row the blank item. Of two items with the same name the first is taken.
            int index = 0;
            for (std::size_t i = 1; i < gaiList_.size(); ++i)
                if (gaiList_[i].Name == name) {
                    index = static_cast<int>(i);
                    break;
                }
            GridListListBoxClick(row, index);
        } else {
            GridListSetEditText(row, column);
        }
    });

    // Changing the content or the second worker offers the additions of that table.
    connect(ComboBoxServiceItem, QOverload<int>::of(&QComboBox::activated), this, [this] { LoadKasanItems(); });
    // clicked and activated fire for the user's action only, not for setChecked or
    // setCurrentIndex. Code that sets these controls itself, as bandLoadEdit does, has to call
    // LoadKasanItems afterwards.
    connect(BitCheckBoxNinzu, &QCheckBox::clicked, this, [this] { LoadKasanItems(); });
    connect(CheckBoxHonninOver, &QCheckBox::clicked, this, [this](bool on) { bandCapBoxClick(on); });
}

// Defines the columns in GaiColumn order; the three arrays below are indexed by that enum and must
// change with it. Only name, count, unit price and remark get an editor, since the ids, the unit
// and the amount come from the item or from a calculation.
void TFormEntKyotaku::InitGaiGrid()
{
    std::vector<GridColumn> cols(GcCount);
    const char* titles[GcCount] = {"ID", "GID", "項目名", "数量", "単位", "単価", "金額", "備考"};
    const int widths[GcCount] = {-1, -1, 120, 35, 40, 50, 60, 110};
    const int align[GcCount] = {1, 1, 0, 1, 0, 1, 1, 0};
    for (int c = 0; c < GcCount; ++c) {
        cols[c].title = S(titles[c]);
        cols[c].width = widths[c];
        cols[c].alignment = align[c];
    }
    cols[GcName].editor = GridCellEditor::List;
    cols[GcSu].editor = GridCellEditor::Digit;
    cols[GcTanka].editor = GridCellEditor::Digit;
    cols[GcBikou].editor = GridCellEditor::Text;
    cols[GcBikou].maxLength = 100;
    gaiFilling_ = true;
    GridList->setColumns(cols);
    GridList->setEditable(true);
    gaiFilling_ = false;
    ClearGaiGrid();
}

// Leaves gaiFilling_ false whatever it was before, so a caller that goes on writing cells has to
// raise the flag again after this call.
void TFormEntKyotaku::ClearGaiGrid()
{
    gaiFilling_ = true;
    GridList->setMinimumRows(3);
    GridList->clearRows();
    gaiFilling_ = false;
}

// Replaces the whole content of the grid. The flag is raised after ClearGaiGrid, which lowers it.
// An id of 0 or less is written as empty text and comes back from gaiRows as 0. The values must
// follow the GaiColumn order.
void TFormEntKyotaku::setGaiRows(const std::vector<TGaiGridRow>& rows)
{
    ClearGaiGrid();
    gaiFilling_ = true;
    for (const TGaiGridRow& r : rows)
        GridList->appendRow({r.LineId > 0 ? QString::number(r.LineId) : QString(),
                             r.GaiId > 0 ? QString::number(r.GaiId) : QString(), r.Name, r.Su, r.Tani, r.Tanka, r.Yen,
                             r.Bikou});
    gaiFilling_ = false;
}

// Reads the grid back into rows. A row counts when it has a line id or an item id: one with line
// id 5 and no item is still returned, so the save gets to see the stored line, while a row with
// neither is skipped. The result is empty in dialogs that never created the grid.
std::vector<TGaiGridRow> TFormEntKyotaku::gaiRows() const
{
    std::vector<TGaiGridRow> out;
    if (!GridList)
        return out;
    for (int row = 0; row < GridList->rowCount(); ++row) {
        TGaiGridRow r;
        r.LineId = GridList->cellInt(row, GcId, 0);
        r.GaiId = GridList->cellInt(row, GcGid, 0);
        if (r.LineId <= 0 && r.GaiId <= 0)
            continue;
        r.Name = GridList->cell(row, GcName);
        r.Su = GridList->cell(row, GcSu);
        r.Tani = GridList->cell(row, GcTani);
        r.Tanka = GridList->cell(row, GcTanka);
        r.Yen = GridList->cell(row, GcYen);
        r.Bikou = GridList->cell(row, GcBikou);
        out.push_back(r);
    }
    return out;
}

// Takes the rows out of the grid, matches them against the newly read master and writes them back
// after the columns are set. The rows must be read before setColumns, so that nothing depends on
// what that call leaves in the cells.
void TFormEntKyotaku::LoadServiceGai()
{
    if (!GridList)
        return;
    nb::db::Connection& db = DM1->db();
    gaiList_ = ReadGaiMaster(db, db.defaultTransaction());
    // Ends the transaction of the read here, so that it doesn't stay open while the clerk works in
    // the dialog.
    if (db.defaultTransaction().active())
        db.defaultTransaction().commit();
    // The item column offers an empty entry and the master's names.
    std::vector<GridColumn> cols = GridList->columns();
    cols[GcName].items.clear();
    for (const TServiceGaiInfo& i : gaiList_)
        cols[GcName].items << i.Name;
    std::vector<TGaiGridRow> rows = gaiRows();
    ApplyGaiMaster(rows, gaiList_);
    gaiFilling_ = true;
    GridList->setColumns(cols);
    gaiFilling_ = false;
    setGaiRows(rows);
}

// Gives a row the picked item. An index of 0, a negative one or one past the end of the list
// selects the blank item. The row's ids are read first, because the item id decides whether
// anything changes at all.
void TFormEntKyotaku::GridListListBoxClick(int row, int index)
{
    if (!GridList || row < 0)
        return;
    TGaiGridRow r;
    r.LineId = GridList->cellInt(row, GcId, 0);
    r.GaiId = GridList->cellInt(row, GcGid, 0);
    const TServiceGaiInfo blank;
    const TServiceGaiInfo& item =
        index > 0 && index < static_cast<int>(gaiList_.size()) ? gaiList_[static_cast<std::size_t>(index)] : blank;
    // Picking the row's own item again keeps what was typed.
    if (item.Id > 0 && item.Id == r.GaiId)
        return;
    SetGaiRowItem(r, item);
    gaiFilling_ = true;
    const QStringList cells{r.LineId > 0 ? QString::number(r.LineId) : QString(), r.GaiId > 0 ? QString::number(r.GaiId) : QString(),
                            r.Name, r.Su, r.Tani, r.Tanka, r.Yen, r.Bikou};
    // The cell list is in GaiColumn order. It is written with gaiFilling_ raised, as the write to
    // the name column would otherwise start this method again.
    for (int c = 0; c < GcCount; ++c)
        GridList->setCell(row, c, cells[c]);
    gaiFilling_ = false;
}

// Recalculates the amount after a change of count or unit price; other columns are ignored. The
// default of -1 makes a row without a readable item id fail the test, so no amount appears in a
// row that has no item.
void TFormEntKyotaku::GridListSetEditText(int row, int column)
{
    if (!GridList || (column != GcSu && column != GcTanka) || GridList->cellInt(row, GcGid, -1) < 0)
        return;
    gaiFilling_ = true;
    GridList->setCell(row, GcYen, QString::number(GaiRowAmount(GridList->cell(row, GcSu), GridList->cell(row, GcTanka))));
    gaiFilling_ = false;
}

// Checks the entry when a cap box is ticked and collects the ids of lines whose flag has to go. It
// writes nothing to the database: the ids wait in capResetIds_ or huyouCapResetIds_ until bandSave
// clears those flags in the same unit of work as the visit.
void TFormEntKyotaku::bandCapBoxClick(bool on, int mode)
{
    // Each payer's box has its own over flag (the user's, or the liable person's of the
    // two-payer rules), its own amount and its own lines to clear.
    QCheckBox* box = mode == 2 ? CheckBoxHuyouOver : CheckBoxHonninOver;
    QWidget* amount = mode == 2 ? static_cast<QWidget*>(SaNumEditHuyouYen) : SaNumEditHonninYen;
    std::vector<int>& resetIds = mode == 2 ? huyouCapResetIds_ : capResetIds_;
    // Every click starts with an empty list, so unticking the box also withdraws an earlier
    // agreement to clear flags.
    resetIds.clear();
    if (!on || !box)
        return;
    // The box is ticked only on a complete entry (the start addition included).
    const TVisitEntry entry = toEntry();
    QString problem;
    if (const std::optional<TEntryProblem> p = CheckInput(*profile_.Rules, entry))
        problem = p->Message;
    else if (ComboBoxKasan->currentIndex() < 0)
        problem = KasanNotChosenMessage();
    if (!problem.isEmpty()) {
        // setChecked doesn't emit clicked, so taking the tick back doesn't run this handler again.
        box->setChecked(false);
        nb::win::showError(problem);
        return;
    }
    // Lines of the month already marked as capped for this payer: before the first picked
    // day for new visits, every other line of the month for an edited one. Their flag is
    // cleared with the save when the user agrees.
    const TJissekiMonthKey key{ctx_.Band.YMonth, ctx_.Band.RiyousyaId, ctx_.Band.JigyosyaId, ctx_.Band.Kind};
    // The limit is a date as yyyymmdd: month 200604 with 12 as first picked day gives 20060412.
    // For an edited visit it is 0, and the visit's own lines are kept out through
    // bandEditLineIds_.
    const int before = bandEditKey_ || ctx_.Band.PickedDays.empty() ? 0 : ctx_.Band.YMonth * 100 + ctx_.Band.PickedDays.front();
    nb::db::Connection& db = DM1->db();
    const std::vector<int> capped = ReadCappedLines(db, db.defaultTransaction(), key, BandContentsOf(ctx_.Visit.Kind),
                                                    before, bandEditLineIds_, mode);
    // Inside an open unit of work the transaction belongs to that unit, and a commit here would
    // end it too early.
    if (db.defaultTransaction().active() && DM1->WorkDepth() == 0)
        db.defaultTransaction().commit();
    // "No" is the default answer. It leaves the id list empty, so the save clears no earlier flag,
    // but the box stays ticked.
    if (!capped.empty() &&
        nb::win::askYesNo(S("既に上限が設定されています。上限の設定を変更してもよろしいですか？"), nb::win::MsgResult::No)) {
        resetIds = capped;
        amount->setFocus();
    }
}

// Appends the contents without clearing the box first. Each entry carries its content id as data,
// which LoadKasanItems reads to choose the table.
void TFormEntKyotaku::bandLoadContents()
{
    nb::db::Connection& db = DM1->db();
    const std::vector<TBandContentItem> items =
        LoadBandServiceNaiyo(db, db.defaultTransaction(), ctx_.Band.Kind, ctx_.ContentAmounts,
                             !profile_.Band->TwoPayers);  // the first revision names them as the master does
    if (db.defaultTransaction().active())
        db.defaultTransaction().commit();
    for (const TBandContentItem& c : items)
        ComboBoxServiceItem->addItem(c.Name, c.Id);
}

void TFormEntKyotaku::LoadKasanItems()
{
    if (!ComboBoxKasan)
        return;
    const int content = ComboBoxServiceItem->currentIndex() >= 0 ? ComboBoxServiceItem->currentData().toInt() : 0;
    // The namespace has to be written out, since inside the class the member of the same name
    // hides the free function. kasanItems_ and the box are filled in the same order, because
    // SelectKasan finds an index in the list and applies it to the box.
    kasanItems_ = nb::records::LoadKasanItems(profile_.Band->Kasan, content, BitCheckBoxNinzu->isChecked(),
                                              ctx_.Band.YMonth);
    ComboBoxKasan->clear();
    // The box shows the name; the item's whole row (code, name, amounts) is its data.
    for (const QString& item : kasanItems_)
        ComboBoxKasan->addItem(GetCsvField(QStringLiteral(","), 1, item), item);
    // Qt selects the first item added to an empty combo box. Going back to -1 makes the clerk
    // choose, and both bandSave and the cap box refuse to go on without a choice.
    ComboBoxKasan->setCurrentIndex(-1);
}

// Searches the list loaded last, so LoadKasanItems must run before it. A code of 0 or less clears
// the choice.
void TFormEntKyotaku::SelectKasan(int code)
{
    if (ComboBoxKasan)
        ComboBoxKasan->setCurrentIndex(code > 0 ? nb::records::SelectKasan(kasanItems_, code) : -1);
}

// Fills the dialog from a stored visit when day is above 0, otherwise for a new one. It first
// drops what an earlier showing left behind, then empties the amounts and cells, then sets the
// controls, and loads the addition list last because that depends on them.
void TFormEntKyotaku::bandLoadEdit(int day, const QString& startText, const QString& endText, int contentId,
                                   int helperNumber)
{
    PanelTitle->setText(S("居宅サービス登録"));
    PanelTitle->setStyleSheet(QStringLiteral("background:#c4c4ff;"));
    setWindowTitle(PanelTitle->text());
    GroupBoxFutangaku->setVisible(true);
    // bandSave and bandCapBoxClick take a filled key as the sign of an edited visit, so it must be
    // empty before anything is read.
    bandEditKey_.reset();
    bandEditLineIds_.clear();
    capResetIds_.clear();
    huyouCapResetIds_.clear();
    storedKasanCode_ = 0;
    const bool edit = day > 0;
    PanelKeikakuJissi->setText(edit ? S("実績　修正") : S("実績　追加"));
    BitBtnServiceSave->setText(S("登録"));
    BitBtnClose->setText(S("ｷｬﾝｾﾙ"));
    // Month 200604 and day 5 give "４月５日": the remainder by 100 is the month, and the digits are
    // turned into full-width ones.
    if (edit)
        PanelDate->setText(StrConv(QString::number(ctx_.Band.YMonth % 100), SC_WIDE) + S("月") +
                           StrConv(QString::number(day), SC_WIDE) + S("日"));

    TBandEditVisit loaded;
    if (edit) {
        nb::db::Connection& db = DM1->db();
        const TJissekiMonthKey key{ctx_.Band.YMonth, ctx_.Band.RiyousyaId, ctx_.Band.JigyosyaId, ctx_.Band.Kind};
        loaded = ReadBandVisitForEdit(db, db.defaultTransaction(), key, ctx_.Band.YMonth * 100 + day, startText, endText,
                                      contentId, helperNumber);
        if (db.defaultTransaction().active())
            db.defaultTransaction().commit();
    }
    // Cleared for an edited visit too, since the loop below writes most amounts only when they
    // aren't zero and an old value would otherwise remain.
    SaNumCarfare->clear();
    SaNumEditHonninYen->clear();
    SaNumEditKyufuIkouGaku->clear();
    CheckBoxHonninOver->setChecked(false);
    if (CheckBoxHuyouOver) {
        CheckBoxHuyouOver->setChecked(false);
        SaNumEditHuyouYen->clear();
    }
    for (int c = 0; c < BandCount; ++c)
        GridTime->item(0, c)->setText(QString());
    ClearGaiGrid();
    if (loaded.found()) {
        TBandVisitKey k;
        k.Day = day;
        k.StartMinutes = TimeTextMinutes(loaded.StartText).value_or(0);
        k.EndMinutes = TimeTextMinutes(loaded.EndText).value_or(0);
        k.Content = loaded.Content;
        k.HelperNumber = loaded.HelperNumber;
        // The key keeps the ids of all lines read, and bandSave hands it to SaveBandVisit to name
        // the visit being changed.
        for (const TBandEditLine& l : loaded.Lines)
            k.LineIds.push_back(l.Id);
        bandEditKey_ = k;
        const TBandEditLine& first = loaded.Lines.front();
        SelectServiceNaiyo(loaded.Content);
        EditStart->setText(HhMm(k.StartMinutes));
        EditEnd->setText(HhMm(k.EndMinutes));
        // Handles a visit that passes midnight: 23:00 to 01:00 is 60 - 1380 = -1320, and adding
        // 1440 makes 120 minutes. The outer remainder brings a normal visit, which the addition
        // lifts above a day, back into range.
        PanelTime->setText(HhMm(((k.EndMinutes - k.StartMinutes) % 1440 + 1440) % 1440));
        BitCheckJikanTai->setChecked(first.Manual);
        GridTime->setEnabled(first.Manual);
        // The helper box shows one person, taken from the second id when the first is not set.
        SelectHelperById(first.HelperId1 > 0 ? first.HelperId1 : first.HelperId2);
        BitCheckBoxNinzu->setChecked(loaded.HelperNumber == 2);
        // The lines in id order: band lines put their time into their cell, a line of any
        // other band (the addition) puts the computed split back; the burden comes from the
        // lines read until the cap box is ticked.
        bool ticked = false;
        bool huyouTicked = false;
        for (const TBandEditLine& l : loaded.Lines) {
            bandEditLineIds_.push_back(l.Id);
            bool ok = false;
            const int band = l.Jikantai.trimmed().toInt(&ok);
            if (ok && band >= 0 && band < BandCount)
                GridTime->item(0, band)->setText(l.Jikan);
            else
                EditEndExit();
            if (IsKasanLineCode(l.Code))
                storedKasanCode_ = l.Code;
            // Example: lines with a burden of 300, then 0, then 120 with the flag show 300, keep
            // it at the 0, change to 120 and ignore the lines after it. A flagged line shows its
            // amount even when that is 0.
            if (!ticked) {
                ticked = l.HonninOver != 0;
                if (l.HonninHutan != 0 || ticked)
                    SaNumEditHonninYen->setText(QString::number(l.HonninHutan));
            }
            // The liable person's amount follows the same rule with its own flag, so the two
            // payers can stop at different lines.
            if (CheckBoxHuyouOver && !huyouTicked) {
                huyouTicked = l.HuyouOver != 0;
                if (l.HuyouHutan != 0 || huyouTicked)
                    SaNumEditHuyouYen->setText(QString::number(l.HuyouHutan));
            }
            // No flag ends this one: the last line with an amount other than 0 decides.
            if (l.KyufuIkougaku != 0)
                SaNumEditKyufuIkouGaku->setText(QString::number(l.KyufuIkougaku));
        }
        CheckBoxHonninOver->setChecked(ticked);
        CheckBoxHonninOver->setEnabled(true);
        if (CheckBoxHuyouOver) {
            CheckBoxHuyouOver->setChecked(huyouTicked);
            CheckBoxHuyouOver->setEnabled(true);
        }
        if (loaded.CarFare > 0)
            SaNumCarfare->setValue(loaded.CarFare);
        setGaiRows(loaded.GaiRows);
    } else {
        ComboBoxServiceItem->setCurrentIndex(-1);
        ComboBoxHelper1->setCurrentIndex(-1);
        EditStart->clear();
        EditEnd->clear();
        PanelTime->clear();
        BitCheckBoxNinzu->setChecked(false);
        // A new visit can be capped only with at most one picked day, because a save records a
        // single cap day, and only if the payer has a unit amount. An edited visit has one day, so
        // its boxes are enabled above without this test.
        CheckBoxHonninOver->setEnabled(ctx_.Band.PickedDays.size() <= 1 && ctx_.Band.HonninTanka != 0);
        if (CheckBoxHuyouOver)
            CheckBoxHuyouOver->setEnabled(ctx_.Band.PickedDays.size() <= 1 && ctx_.Band.HuyouTanka != 0);
        BitCheckJikanTai->setChecked(false);
        GridTime->setEnabled(false);
    }
    // Comes after the content and the second-worker box are set, as both choose the table. The
    // stored code is selected afterwards, because loading the list drops the choice.
    LoadKasanItems();
    SelectKasan(storedKasanCode_);
}

// Checks the input, gathers it, asks about the period and then writes everything in one unit of
// work. The dialog closes with 1 when saved and with 3 when the status is Changed. On every other
// way out it stays open with its inputs.
void TFormEntKyotaku::bandSave()
{
    // Runs the end time's leaving step before the controls are read, so the save doesn't depend on
    // the field having lost focus.
    EditEndExit();
    const TVisitEntry entry = toEntry();
    if (const std::optional<TEntryProblem> p = CheckInput(*profile_.Rules, entry)) {
        nb::win::showError(p->Message);
        focusOn(p->Focus);
        return;
    }
    if (ComboBoxKasan->currentIndex() < 0) {
        nb::win::showError(KasanNotChosenMessage());
        ComboBoxKasan->setFocus();
        return;
    }
    TBandVisitInput in;
    in.Content = entry.Content;
    in.StartMinutes = ParseTimeText(entry.StartText).value_or(0);
    in.EndMinutes = ParseTimeText(entry.EndText).value_or(0);
    for (int c = 0; c < BandCount; ++c)
        in.Cells[static_cast<std::size_t>(c)] = GridTime->item(0, c)->text();
    in.Manual = entry.ManualBands;
    in.SecondWorker = entry.Second;
    in.HelperId = entry.HelperId;
    in.Kasan = GetKasanService(ComboBoxKasan->currentData().toString(), ctx_.Band.TiikiKubunId);
    in.Honnin.Ticked = CheckBoxHonninOver->isChecked();
    // An amount that can't be read, an empty one included, counts as 0. The tick is passed
    // separately, so a capped visit with 0 yen stays different from one that isn't capped.
    in.Honnin.Typed = ParseYenText(SaNumEditHonninYen->text()).value_or(0);
    if (CheckBoxHuyouOver) {
        in.Huyou.Ticked = CheckBoxHuyouOver->isChecked();
        in.Huyou.Typed = ParseYenText(SaNumEditHuyouYen->text()).value_or(0);
    }
    in.CarFare = ParseYenText(entry.CarFareText).value_or(0);
    in.GaiRows = gaiRows();
    // A copy, because an edit empties the picked days for the store while ctx_ must keep them for
    // the rest of the dialog's life.
    TBandVisitContext ctx = ctx_.Band;
    if (bandEditKey_)
        ctx.PickedDays.clear();
    // A new visit on a day outside the certificate row's decision period is saved only when
    // the clerk agrees (these dialogs check the contract's period as they open).
    if (!bandEditKey_ && ctx_.Visit.RiyousyaHistoryNo > 0) {
        nb::db::Connection& db = DM1->db();
        const TSupplyPeriod period =
            ReadSupplyPeriod(db, db.defaultTransaction(), ctx.RiyousyaId, ctx_.Visit.RiyousyaHistoryNo, ctx.Kind);
        if (db.defaultTransaction().active())
            db.defaultTransaction().commit();
        // Each day is looked at once even if it was picked twice, and every day that raises a
        // question is asked about separately. The first "No" gives up the whole save. The
        // questions come before the unit of work opens, so no transaction waits for an answer.
        for (int day : PickedDaysOnce(ctx.PickedDays))
            if (const std::optional<QString> q = SupplyPeriodQuestion(ctx.YMonth * 100 + day, period))
                if (!nb::win::askYesNo(*q, nb::win::MsgResult::No))
                    return;
    }
    // The cap box records the cap-reached day of the visit (an edited visit's day, or the one
    // picked day) together with the lines.
    const int capDay = bandEditKey_ ? bandEditKey_->Day : ctx.PickedDays.size() == 1 ? ctx.PickedDays.front() : 0;
    // Turns minutes into an hhmm number: 570 minutes is 9 * 100 + 30 = 930.
    const int capTime = (in.StartMinutes / 60) * 100 + in.StartMinutes % 60;
    try {
        TDM1::Work work(*DM1);
        const TBandSaveResult r = SaveBandVisit(work.db(), work.tr(), ctx, in, bandEditKey_);
        switch (r.Status) {
        case TSaveVisitStatus::Saved: {
            lastSave_ = TSaveVisitResult{};
            lastSave_.Status = TSaveVisitStatus::Saved;
            if (in.Honnin.Ticked)
                ClearCapFlags(work.db(), work.tr(), TJissekiMonthKey{ctx.YMonth, ctx.RiyousyaId, ctx.JigyosyaId, ctx.Kind},
                              capResetIds_);
            // capDay is 0 when several days were picked, and then no cap day is written although
            // the lines are saved.
            if (in.Honnin.Ticked && capDay > 0) {
                WriteCapDay(work.db(), work.tr(), ctx.YMonth, ctx.RiyousyaId, capDay, capTime);
                lastSave_.CapDayWritten = true;
                lastSave_.CapDay = capDay;
                lastSave_.CapTime = capTime;
            }
            // The liable person's box clears its own earlier flags and records its own day in
            // the same row (mode 2).
            if (in.Huyou.Ticked)
                ClearCapFlags(work.db(), work.tr(), TJissekiMonthKey{ctx.YMonth, ctx.RiyousyaId, ctx.JigyosyaId, ctx.Kind},
                              huyouCapResetIds_, 2);
            if (in.Huyou.Ticked && capDay > 0)
                WriteCapDay(work.db(), work.tr(), ctx.YMonth, ctx.RiyousyaId, capDay, capTime, 2);
            // The caller's callback is optional. It runs after the lines and flags are written and
            // before the commit, so the month total is stored or undone together with them.
            if (ctx_.WriteMonthTotal)
                ctx_.WriteMonthTotal(work.db(), work.tr());
            work.commit();
            // Has to come after the commit, so that only a completed save is handed over, and
            // before done(), since a dialog that deletes itself on close may be gone once exec()
            // returns.
            handOverSave();
            for (const QString& m : r.Informations)
                nb::win::showInformation(m);
            closing_ = true;
            done(1);
            return;
        }
        case TSaveVisitStatus::Refused:
            // The rollback comes before the message, so that the transaction doesn't stay open
            // until the clerk answers.
            work.rollback();
            nb::win::showError(r.Message);
            return;
        case TSaveVisitStatus::Changed:
            // Nothing was written: the form reads its list again (result 3).
            work.rollback();
            nb::win::showWarning(r.Message);
            closing_ = true;
            done(3);
            return;
        default:
            work.rollback();
            nb::win::showError(r.Message);
            return;
        }
    } catch (const nb::db::DbError& e) {
        // The unit of work has already left its scope when this runs, so the message doesn't hold
        // it open. The dialog stays, and the clerk can try again.
        nb::win::showError(VisitSaveFailedMessage(e));
    }
}

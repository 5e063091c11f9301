/*
 * Turns a chosen billing kind, months and office into a tickable list, and then into one output
 * file for the ticked recipients. SetSeikyuCondition is the entry: it stores the choice in the
 * form's fields, and the later steps take month, office and kind from there. The ticks live in the
 * grid itself, so a creation reads them back through gridRows and CheckedRecipients before
 * runWriter drives the writer of the kind. Reads for display pass through guarded, while errors of
 * a writer are caught in runWriter. RegisterClaimForms ties the selection dialog, this form and
 * the menu together.
 */
#include "Form_Seikyu_SichosonFD_H1910.h"

#include "DataModule1.h"
#include "FormHost.h"
#include "Form_SeikyuSelect.h"
#include "Form_Seikyu_SichosonFD.h"
#include "UnitSeikyuSave.h"
#include "claims/UnitJougenSouhiyou.h"
#include "claims/UnitSeikyuReader.h"

#include "platform/db/Database.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <optional>

// The one open instance, shared by the opener and the destructor; the opener makes a form only
// while this is null.
TFormSeikyuSichosonFD_H1910* FormSeikyuSichosonFD_H1910 = nullptr;

using namespace nb::claims;

namespace {

// Translates the list unit's column descriptions into the grid's own and keeps their order, since
// cells are later addressed by column index. Columns marked CheckBox are the only ones given an
// editor. The vector out is empty only for the first column, so a first width of 70 becomes 88
// while one of 100 stays 100.
std::vector<GridColumn> gridColumns(const std::vector<TListColumn>& cols)
{
    std::vector<GridColumn> out;
    for (const TListColumn& c : cols) {
        GridColumn g;
        g.title = c.Caption;
        // The program's font is wider than the one the widths were laid out for: the
        // recipient number column is widened so that ten digits show whole.
        g.width = out.empty() ? std::max(c.Width, 88) : c.Width;
        g.alignment = c.Alignment;
        g.bold = true;
        g.editor = c.CheckBox ? GridCellEditor::Check : GridCellEditor::None;
        out.push_back(g);
    }
    return out;
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

} // namespace

// Builds the fixed-size window with absolute positions, so a control that grows has to be moved
// together with its neighbours. The controls are children of the form or of its boxes and Qt
// deletes them with it; the pointer members are only handles. The list stays empty here: its data
// arrives with SetSeikyuCondition.
TFormSeikyuSichosonFD_H1910::TFormSeikyuSichosonFD_H1910(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSeikyuSichosonFD_H1910"));
    setWindowTitle(QStringLiteral("市町村請求データ作成"));
    setFixedSize(1084, 620);

    auto* band = new QFrame(this);
    band->setGeometry(8, 8, 1068, 72);
    band->setFrameShape(QFrame::StyledPanel);
    auto label = [band](const QString& t, int x, int y, int w) {
        auto* l = new QLabel(t, band);
        l->setGeometry(x, y, w, 26);
        return l;
    };
    auto value = [band](const char* name, int x, int y, int w) {
        auto* l = new QLabel(band);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, 26);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setStyleSheet(QStringLiteral("background:white;padding-left:4px;"));
        return l;
    };
    label(QStringLiteral("請求年月日"), 10, 6, 80);
    LabelSeikyuDate = value("LabelSeikyuDate", 92, 6, 180);
    label(QStringLiteral("提供年月"), 10, 38, 80);
    LabelTeikyouMonth = value("LabelTeikyouMonth", 92, 38, 180);
    label(QStringLiteral("事業者名"), 290, 38, 70);
    PanelJigyousyo = value("PanelJigyousyo", 362, 38, 330);
    LabelTitle = new QLabel(band);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setGeometry(290, 4, 740, 30);
    LabelTitle->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;color:#000080;"));

    auto* hint = new QLabel(QStringLiteral("データの作成を行う受給者の作成欄にチェックを行ってください。"), this);
    hint->setGeometry(8, 86, 700, 22);
    hint->setStyleSheet(QStringLiteral("color:#008000;"));
    GridList = new TMOStringGrid(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setGeometry(8, 110, 924, 430);
    GridList->setRowHeight(20);
    GridList->setStriped(true);
    GridList->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* group = new QGroupBox(QStringLiteral("作成の選択"), this);
    group->setGeometry(940, 104, 136, 112);
    btnSelectAll = new TStyledButton(QStringLiteral("全選択"), group);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnSelectAll->setGeometry(12, 24, 112, 36);
    btnDeSelectAll = new TStyledButton(QStringLiteral("全解除"), group);
    btnDeSelectAll->setObjectName(QStringLiteral("btnDeSelectAll"));
    btnDeSelectAll->setGeometry(12, 66, 112, 36);

    btnMenu = new TStyledButton(QStringLiteral("メニューに戻る"), this);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setGeometry(8, 556, 150, 52);
    BitBtnDataCreate = new TStyledButton(QStringLiteral("作成実行"), this);
    BitBtnDataCreate->setObjectName(QStringLiteral("BitBtnDataCreate"));
    BitBtnDataCreate->setGeometry(624, 556, 150, 52);
    BitBtnDataCreate->setBold(true);
    btnSeikyuSelect = new TStyledButton(QStringLiteral("請求選択に戻る"), this);
    btnSeikyuSelect->setObjectName(QStringLiteral("btnSeikyuSelect"));
    btnSeikyuSelect->setGeometry(782, 556, 150, 52);

    connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnDeSelectAll, &QPushButton::clicked, this, [this] { btnDeSelectAllClick(); });
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, [this](int r) { GridListDblClick(r); });
    connect(BitBtnDataCreate, &QPushButton::clicked, this, [this] { BitBtnDataCreateClick(); });
    connect(btnSeikyuSelect, &QPushButton::clicked, this, [this] { btnSeikyuSelectClick(); });
    connect(btnMenu, &QPushButton::clicked, this, [this] { btnMenuClick(); });
    // Runs last because it works on GridList. SeikyuKubun is still 0 here, and SetSeikyuCondition
    // sets the columns again once the kind is known.
    SetGridColumns();
}

// The shared pointer is cleared only when it still refers to this object, so the end of one form
// cannot wipe out the pointer to another.
TFormSeikyuSichosonFD_H1910::~TFormSeikyuSichosonFD_H1910()
{
    if (FormSeikyuSichosonFD_H1910 == this)
        FormSeikyuSichosonFD_H1910 = nullptr;
}

// Returns true when fn ran to its end and false after telling the failure. Only std::exception is
// caught; anything else thrown passes on to the caller. The callers in this form ignore the
// result, so a failed read leaves what the step had done before it threw, which for ShowSeikyuList
// is a cleared list.
bool TFormSeikyuSichosonFD_H1910::guarded(const QString& step, const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("%1を読み込めませんでした。\n\r%2").arg(step, errorText(e)));
        return false;
    }
}

// The order matters: the fields are stored first because the list readers use JigyosyaID and
// SetGridColumns uses SeikyuKubun, and the office is read before the list because SeikyuListCells
// takes SienKubun. A kind other than the three tested below gets its header but no list rows.
void TFormSeikyuSichosonFD_H1910::SetSeikyuCondition(int teikyouMonth, int seikyuDate, unsigned char kubun,
                                                     int jigyosyaId)
{
    TeikyouMonth = teikyouMonth;
    SeikyuDate = seikyuDate;
    SeikyuKubun = kubun;
    JigyosyaID = jigyosyaId;
    // Reset here because ShowJigyosya sets it only when it finds the office; otherwise the value
    // of the previous office would be kept.
    SienKubun = 0;
    LabelTitle->setText(SeikyuKubunTitle(kubun));
    // SeikyuMonthLabel is given a full date, so a first day is appended to the month: 200710 * 100
    // + 1 is 20071001.
    LabelTeikyouMonth->setText(SeikyuMonthLabel(teikyouMonth * 100 + 1));
    LabelSeikyuDate->setText(SeikyuMonthLabel(seikyuDate));
    guarded(QStringLiteral("事業者"), [&] { ShowJigyosya(jigyosyaId); });
    SetGridColumns();
    if (kubun == SeikyuKubunSeikyu || kubun == SeikyuKubunJisseki)
        guarded(QStringLiteral("受給者一覧"), [&] { ShowSeikyuList(TeikyouMonth); });
    else if (kubun == SeikyuKubunJougen)
        guarded(QStringLiteral("上限管理結果一覧"), [&] { ShowJougenList(TeikyouMonth); });
    show();
}

// Fills the name panel and SienKubun from the office master. An office with NOT_USE or TAJIGYOUSYO
// set, or one that is absent, gives no row: the panel stays blank and SienKubun keeps the 0 from
// SetSeikyuCondition.
void TFormSeikyuSichosonFD_H1910::ShowJigyosya(int jigyosyaId)
{
    PanelJigyousyo->clear();
    nb::db::Query q(DM1->db());
    q.setSql(QStringLiteral("SELECT JIGYOSYA_NAME, SIEN_KUBUN_ID FROM M_JIGYOSYA "
                            "WHERE NOT_USE = 0 AND TAJIGYOUSYO = 0 AND JIGYOSYA_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(jigyosyaId);
    try {
        q.open();
        if (!q.eof()) {
            PanelJigyousyo->setText(q.fieldByName(QStringLiteral("JIGYOSYA_NAME")).asString().trimmed());
            SienKubun = q.fieldByName(QStringLiteral("SIEN_KUBUN_ID")).asInteger();
        }
    } catch (...) {
        // The query is closed on failure too, and the exception is passed on so that guarded can
        // tell it.
        q.close();
        throw;
    }
    q.close();
}

QString TFormSeikyuSichosonFD_H1910::GetJigyosyaNo1(int jigyosyaId)
{
    nb::db::Query q(DM1->db());
    q.setSql(QStringLiteral("SELECT JIGYOSYA_NO1 FROM M_JIGYOSYA WHERE JIGYOSYA_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(jigyosyaId);
    q.open();
    const QString no = q.eof() ? QString() : q.fieldByName(QStringLiteral("JIGYOSYA_NO1")).asString();
    q.close();
    return no;
}

// Both list fillers start here, so a reload replaces the rows and does not add to them.
void TFormSeikyuSichosonFD_H1910::ClearGrid()
{
    GridList->setMinimumRows(29);
    GridList->clearRows();
}

// Picks the column set by kind. For SeikyuKubunKeikaku no set is chosen and the grid keeps the
// columns it had, so the colouring below tests the column count before it touches SeikyuColRemark.
void TFormSeikyuSichosonFD_H1910::SetGridColumns()
{
    ClearGrid();
    if (SeikyuKubun == SeikyuKubunJougen)
        GridList->setColumns(gridColumns(JougenListColumns()));
    else if (SeikyuKubun != SeikyuKubunKeikaku)
        GridList->setColumns(gridColumns(SeikyuListColumns()));
    // The remark column in red on white (claim and provision-record lists).
    if (GridList->columnCount() == SeikyuColCount && SeikyuKubun != SeikyuKubunJougen)
        GridList->setColumnTextColor(SeikyuColRemark, QColor(Qt::red));
}

// The month is a parameter, but the office comes from the form. SienKubun goes into the cells, so
// ShowJigyosya has to have run for this office first.
void TFormSeikyuSichosonFD_H1910::ShowSeikyuList(int month)
{
    ClearGrid();
    for (const TSeikyuListRow& r : ReadSeikyuList(DM1->db(), month, JigyosyaID))
        GridList->appendRow(SeikyuListCells(r, SienKubun));
}

void TFormSeikyuSichosonFD_H1910::ShowJougenList(int month)
{
    ClearGrid();
    for (const TJougenListRow& r : ReadJougenList(DM1->db(), month, JigyosyaID))
        GridList->appendRow(JougenListCells(r));
}

// Takes a text copy of the grid, so the checks before a creation work on what is on screen, ticks
// included, and not on a fresh read of the database.
std::vector<QStringList> TFormSeikyuSichosonFD_H1910::gridRows() const
{
    std::vector<QStringList> rows;
    for (int r = 0; r < GridList->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < GridList->columnCount(); ++c) cells << GridList->cell(r, c);
        rows.push_back(cells);
    }
    return rows;
}

// The tick column has its own constant in each of the two list layouts. The places in this form
// that set, toggle or collect ticks go through here, so they agree on the column.
int TFormSeikyuSichosonFD_H1910::createColumn() const
{
    return SeikyuKubun == SeikyuKubunJougen ? int(JougenColCreate) : int(SeikyuColCreate);
}

// Writes the same tick to the rows that IsRecipientCell accepts by their first cell; other rows
// are left alone, so no tick appears beside a row without a recipient. The value is the text 1 or
// 0, the same pair that GridListDblClick toggles.
void TFormSeikyuSichosonFD_H1910::setCreateCells(const QString& value)
{
    if (SeikyuKubun == SeikyuKubunKeikaku)
        return;
    for (int r = 0; r < GridList->rowCount(); ++r)
        if (IsRecipientCell(GridList->cell(r, 0)))
            GridList->setCell(r, createColumn(), value);
}

void TFormSeikyuSichosonFD_H1910::btnSelectAllClick() { setCreateCells(QStringLiteral("1")); }
void TFormSeikyuSichosonFD_H1910::btnDeSelectAllClick() { setCreateCells(QStringLiteral("0")); }

// Toggles one tick: 1 becomes 0, and any other content, an empty cell included, becomes 1. The row
// is tested before its cell is read, because a negative row has none.
void TFormSeikyuSichosonFD_H1910::GridListDblClick(int row)
{
    if (SeikyuKubun == SeikyuKubunKeikaku || row < 0 || !IsRecipientCell(GridList->cell(row, 0)))
        return;
    const int c = createColumn();
    GridList->setCell(row, c, GridList->cell(row, c) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

// SeikyuKubun selects the writer; a kind without a case here does nothing.
void TFormSeikyuSichosonFD_H1910::BitBtnDataCreateClick()
{
    switch (SeikyuKubun) {
    case SeikyuKubunSeikyu: createSeikyu(); break;
    case SeikyuKubunJisseki: createJisseki(); break;
    case SeikyuKubunJougen: createJougen(); break;
    default: break;
    }
}

namespace {

// Tells the outcome of a writer; true when a file was written.
bool tellOutcome(const TSeikyuWriteOutcome& o)
{
    // Left-out entries and notes are shown ahead of the outcome whatever its kind, so they are
    // told even when the run stopped or was cancelled.
    for (const TSeikyuLeftOut& l : o.Run.LeftOut)
        nb::win::showError(l.Message());
    for (const QString& note : o.Run.Notes)
        nb::win::showWarning(note);
    switch (o.Kind) {
    case TSeikyuWriteOutcome::Stopped: nb::win::showInformation(o.Message); return false;
    case TSeikyuWriteOutcome::Cancelled: return false;
    case TSeikyuWriteOutcome::WriteFailed: nb::win::showError(o.Message); return false;
    // The file exists although the marking failed, so true is returned and createSeikyu still
    // reloads its list.
    case TSeikyuWriteOutcome::WrittenNotMarked: nb::win::showError(o.Message); return true;
    case TSeikyuWriteOutcome::Written: return true;
    }
    return false;
}

using TWriter = std::function<TSeikyuWriteOutcome(const std::function<QString()>&)>;

// Runs a writer with the hourglass, the save procedure of `kind` answering its path question;
// a database or build error is shown after `failText` and gives none. `question`, when given,
// is read once there is something to write and asked before the file is chosen: No chooses
// none, so nothing is written.
std::optional<TSeikyuWriteOutcome> runWriter(QWidget* owner, TSeikyuFileKind kind, const QString& failText,
                                             const TWriter& writer, const std::function<QString()>& question = {})
{
    // The hourglass while reading and building; the save procedure runs with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The writer calls this back when it needs a path, so the work it does before and after
        // runs under the hourglass. An empty path tells the writer that nothing was chosen.
        TSeikyuWriteOutcome o = writer([owner, kind, &question] {
            // The text of the question is built while the hourglass is still up, since doing so
            // can read the database; only then is the cursor restored for the dialogs.
            const QString ask = question ? question() : QString();
            QApplication::restoreOverrideCursor();
            const bool goOn = ask.isEmpty() || nb::win::askYesNo(ask, nb::win::MsgResult::No);
            const QString path = goOn ? ChooseSeikyuFile(owner, kind) : QString();
            // Puts back the override that was lifted for the dialogs. Qt stacks override cursors,
            // so the single restore after the writer returns needs exactly one left on the stack.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return path;
        });
        QApplication::restoreOverrideCursor();
        return o;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        nb::win::showError(QStringLiteral("%1\n\r%2").arg(failText, errorText(e)));
        return std::nullopt;
    }
}

} // namespace

// Common start of the three creators. The empty list is returned after the message, so each caller
// has to stop on it by itself.
QStringList TFormSeikyuSichosonFD_H1910::checkedOrTell()
{
    const QStringList checked = CheckedRecipients(gridRows(), createColumn());
    if (checked.isEmpty())
        nb::win::showInformation(NoCheckedMessage());
    return checked;
}

// Checks the ticks, then the remarks, and only then starts the writer; a remark that
// CheckSeikyuRemarks objects to stops the whole run. After a written file the list is read again,
// because the rows can have changed through the marking.
void TFormSeikyuSichosonFD_H1910::createSeikyu()
{
    const QStringList checked = checkedOrTell();
    if (checked.isEmpty())
        return;
    const QString remark = CheckSeikyuRemarks(gridRows());
    if (!remark.isEmpty()) {
        nb::win::showError(remark);
        return;
    }
    // The lambdas capture locals by reference. That holds because runWriter calls them before it
    // returns and keeps neither.
    const auto o = runWriter(this, TSeikyuFileKind::Seikyu, QStringLiteral("請求データを作成できませんでした。"),
                             [&](const std::function<QString()>& choose) {
                                 return WriteSeikyuFile(DM1->db(), TeikyouMonth, SeikyuDate, JigyosyaID, checked, choose);
                             },
                             [&] {
                                 // A mobility office's claim keys its recipients by the mobility number.
                                 return JougenSouhiyouRunQuestion(JougenClaimRunGaps(
                                     ReadJougenOwnLines(DM1->db(), TeikyouMonth), JigyosyaID, checked, SienKubun == 2));
                             });
    if (o && tellOutcome(*o))
        guarded(QStringLiteral("受給者一覧"), [&] { ShowSeikyuList(TeikyouMonth); });
}

// Needs neither the remark check nor a question before the file is chosen, so the callback leads
// straight to the save procedure.
void TFormSeikyuSichosonFD_H1910::createJisseki()
{
    const QStringList checked = checkedOrTell();
    if (checked.isEmpty())
        return;
    // The file marks nothing: the list stays as it is.
    const auto o = runWriter(this, TSeikyuFileKind::Jisseki, QStringLiteral("サービス提供実績記録票データを作成できませんでした。"),
                             [&](const std::function<QString()>& choose) {
                                 return WriteJissekiFile(DM1->db(), TeikyouMonth, SeikyuDate, JigyosyaID, checked, choose);
                             });
    if (o)
        tellOutcome(*o);
}

// Two reads feed one question: the gaps found in the own lines, and sentences on the result lines
// that are built with those gaps in hand. When the combined text is empty, runWriter goes on to
// the file choice unasked.
void TFormSeikyuSichosonFD_H1910::createJougen()
{
    const QStringList checked = checkedOrTell();
    if (checked.isEmpty())
        return;
    const auto o = runWriter(this, TSeikyuFileKind::Jougen, QStringLiteral("上限管理データを作成できませんでした。"),
                             [&](const std::function<QString()>& choose) {
                                 return WriteJougenFile(DM1->db(), TeikyouMonth, SeikyuDate, JigyosyaID, checked, choose);
                             },
                             [&] {
                                 // Besides the own lines against the month, a result-2 line whose
                                 // amount after management is not its co-payment is asked about.
                                 const auto gaps =
                                     JougenResultRunGaps(ReadJougenOwnLines(DM1->db(), TeikyouMonth), JigyosyaID, checked);
                                 return JougenSouhiyouRunQuestion(
                                     gaps, JougenResultTwoRunSentences(
                                               ReadJougenInput(DM1->db(), TeikyouMonth, SeikyuDate, JigyosyaID, checked).Results,
                                               gaps));
                             });
    if (!o)
        return;
    // An abnormal managing office stops the run with its own message (error box).
    if (o->Kind == TSeikyuWriteOutcome::Stopped && o->Message.contains(QStringLiteral("上限管理事業者に異常"))) {
        // The case is recognised by a piece of the message's text, so rewording that message in
        // the writer would send it to the information box of tellOutcome instead.
        nb::win::showError(o->Message);
        return;
    }
    tellOutcome(*o);
}

// Copies the choice into the menu's SeikyuCondition before asking for the selection, because the
// opener reads it from there when its argument is 1. The event is posted and not sent, so the
// selection does not open inside this handler while the form is still closing. Without a menu the
// form just closes.
void TFormSeikyuSichosonFD_H1910::btnSeikyuSelectClick()
{
    if (FormMenu) {
        FormMenu->SeikyuCondition.TeikyoYMonth = TeikyouMonth;
        FormMenu->SeikyuCondition.SeikyuDate = SeikyuDate;
        FormMenu->SeikyuCondition.JigyosyaId = JigyosyaID;
        FormMenu->SeikyuCondition.DataKind = SeikyuKubun;
        QCoreApplication::postEvent(FormMenu, new TWindowMessageEvent(WM_SEIKYU_SELECT));
    }
    close();
}

void TFormSeikyuSichosonFD_H1910::btnMenuClick() { close(); }

// Both buttons that leave the form and the window's own close box come through here, so the menu
// sheet is brought back in one place. The deletion is deferred because the form is still inside
// its own handlers; a plain delete would pull the object from under them.
void TFormSeikyuSichosonFD_H1910::closeEvent(QCloseEvent* e)
{
    if (FormMenu)
        FormMenu->ShowSheet();
    e->accept();
    deleteLater();
}

// Enter moves to the next control as Tab does, and the return keeps the key from going on to the
// base class. A key that the focused child accepts itself does not arrive here.
void TFormSeikyuSichosonFD_H1910::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The openers are registered by name and run later, with the host and an argument passed in. They
// capture nothing and work on the shared form pointers, so an existing form is reused and a new
// one is made only when its pointer is null.
void RegisterClaimForms()
{
    // The older claim data form, opened for provision months before 2007-09.
    TFormHost::RegisterFormOpener(QStringLiteral("TFormSeikyuSichosonFD"), [](TFormHost* m, int) {
        if (!FormSeikyuSichosonFD)
            FormSeikyuSichosonFD = new TFormSeikyuSichosonFD(m);
        m->ShowChild(FormSeikyuSichosonFD, nb::win::Placement::FrameCentre);
    });
    // The selection dialog: fresh (0) or pre-filled with the menu's SeikyuCondition (1). On
    // OK the claim data form is created when needed and given the choice.
    TFormHost::RegisterFormOpener(QStringLiteral("TfrmSeikyuSelect"), [](TFormHost* m, int arg) {
        if (!frmSeikyuSelect)
            frmSeikyuSelect = new TfrmSeikyuSelect(m);
        TfrmSeikyuSelect* dlg = frmSeikyuSelect;
        if (arg == 1)
            dlg->SetSelectCondition(m->SeikyuCondition);
        const int rc = m->ShowModalForm(dlg);
        // Copied out before the delete, as the form is given the choice only after the dialog is
        // gone.
        const int teikyou = dlg->TeikyouMonth, seikyu = dlg->SeikyuDate, office = dlg->JigyosyaID;
        const unsigned char kind = dlg->SeikyuKubun;
        delete dlg;
        // Leaving the dialog without OK returns to the menu sheet and does not touch the claim
        // data form.
        if (rc != QDialog::Accepted) {
            m->ShowSheet();
            return;
        }
        if (!FormSeikyuSichosonFD_H1910)
            FormSeikyuSichosonFD_H1910 = new TFormSeikyuSichosonFD_H1910(m);
        m->ShowChild(FormSeikyuSichosonFD_H1910, nb::win::Placement::FrameCentre);
        // Runs for a reused form as much as for a new one, so header, columns and list are rebuilt
        // for the new choice each time.
        FormSeikyuSichosonFD_H1910->SetSeikyuCondition(teikyou, seikyu, kind, office);
    });
}

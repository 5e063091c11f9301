/*
 * Lists one office's recipients of a month and writes the claim file for the ticked ones. The
 * widgets hold the state: the month is in the two number boxes, the office in the combo, and the
 * ticks in the grid as "1" or "0". Changing the month or the office goes through refill(), which
 * rereads the list and so replaces the ticks. CreateSeikyuData takes the grid's texts, checks
 * month, ticks and office in turn, runs the writer and reports its outcome; once a file is
 * written, it refills the list too.
 */
#include "Form_Seikyu_SichosonFD.h"

#include "DataModule1.h"
#include "FormHost.h"
#include "ShellGlobals.h"
#include "UnitSeikyuSave.h"
#include "UnitShare.h"
#include "UnitStrConv.h"
#include "claims/UnitJougenSouhiyou.h"
#include "claims/UnitSeikyuReader.h"
#include "my_year.h"

#include "platform/db/Database.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

TFormSeikyuSichosonFD* FormSeikyuSichosonFD = nullptr;

using namespace nb::claims;

namespace {
// Index, from 0, of the "作成" column, the last of the eight set up in the constructor. The check
// editor and all the tick handling use it, so it has to move with the column order.
constexpr int kCreateCol = 7;
}

TFormSeikyuSichosonFD::TFormSeikyuSichosonFD(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSeikyuSichosonFD"));
    setWindowTitle(QStringLiteral("市町村請求データ作成"));
    setFixedSize(862, 601);

    auto* band = new QFrame(this);
    band->setGeometry(8, 8, 846, 76);
    band->setFrameShape(QFrame::StyledPanel);
    auto label = [band](const QString& t, int x, int y, int w) { (new QLabel(t, band))->setGeometry(x, y, w, 24); };
    auto num = [band](const char* name, int digits, int x, int w) {
        auto* e = new TSaNumEdit(band);
        e->setObjectName(QString::fromLatin1(name));
        e->setDigits(digits);
        e->setGrouping(false);
        e->setGeometry(x, 8, w, 24);
        // The month changes through the buttons and setMonth, not by typing.
        e->setEnabled(false);
        // Shown only, in the normal text colour.
        e->setStyleSheet(QStringLiteral("QLineEdit:disabled{color:black;}"));
        return e;
    };
    label(QStringLiteral("サービス年月"), 10, 8, 90);
    SaNumEditYear = num("SaNumEditYear", 4, 102, 52);
    label(QStringLiteral("年"), 158, 8, 18);
    SaNumEditMonth = num("SaNumEditMonth", 2, 178, 32);
    label(QStringLiteral("月分"), 214, 8, 34);
    BitBtnDown = new TStyledButton(QStringLiteral("▼"), band);
    BitBtnDown->setObjectName(QStringLiteral("BitBtnDown"));
    BitBtnDown->setGeometry(252, 6, 30, 28);
    BitBtnUp = new TStyledButton(QStringLiteral("▲"), band);
    BitBtnUp->setObjectName(QStringLiteral("BitBtnUp"));
    BitBtnUp->setGeometry(284, 6, 30, 28);
    label(QStringLiteral("事業者名"), 10, 42, 90);
    ComboBoxJigyosya = new TCodeCombo(band);
    ComboBoxJigyosya->setObjectName(QStringLiteral("ComboBoxJigyosya"));
    ComboBoxJigyosya->setGeometry(102, 42, 360, 24);

    auto* hint = new QLabel(QStringLiteral("データの作成を行う受給者の作成欄にチェックを行ってください。"), this);
    hint->setGeometry(8, 90, 700, 22);
    hint->setStyleSheet(QStringLiteral("color:#008000;"));
    GridList = new TMOStringGrid(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setGeometry(8, 114, 754, 410);
    GridList->setRowHeight(20);
    GridList->setStriped(true);
    GridList->setSelectionBehavior(QAbstractItemView::SelectRows);
    const struct { const char* t; int w; int a; } cols[] = {
        {"受給者番号", 88, 0}, {"受給者名", 112, 0}, {"市町村名", 100, 0}, {"サービス内容", 176, 0},
        {"サービス金額", 81, 1}, {"負担額", 83, 1}, {"提出", 50, 0}, {"作成", 40, 0}};
    std::vector<GridColumn> gc;
    for (const auto& c : cols) {
        GridColumn g;
        g.title = QString::fromUtf8(c.t);
        g.width = c.w;  // the number column widened from 76 so that ten digits show whole
        g.alignment = c.a;
        // g is not in gc yet, so gc.size() is the index of the column being built: it is 7 for the
        // eighth, which alone gets the check box.
        g.editor = gc.size() == kCreateCol ? GridCellEditor::Check : GridCellEditor::None;
        gc.push_back(g);
    }
    GridList->setColumns(gc);

    auto* group = new QGroupBox(QStringLiteral("作成の選択"), this);
    group->setGeometry(768, 108, 88, 112);
    btnSelectAll = new TStyledButton(QStringLiteral("全選択"), group);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnSelectAll->setGeometry(8, 24, 72, 36);
    btnDeSelectAll = new TStyledButton(QStringLiteral("全解除"), group);
    btnDeSelectAll->setObjectName(QStringLiteral("btnDeSelectAll"));
    btnDeSelectAll->setGeometry(8, 66, 72, 36);
    BitBtnDataCreate = new TStyledButton(QStringLiteral("作成実行"), this);
    BitBtnDataCreate->setObjectName(QStringLiteral("BitBtnDataCreate"));
    BitBtnDataCreate->setGeometry(546, 538, 150, 52);
    BitBtnDataCreate->setBold(true);
    BitBtnClose = new TStyledButton(QStringLiteral("閉じる"), this);
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    BitBtnClose->setGeometry(704, 538, 150, 52);

    connect(BitBtnUp, &QPushButton::clicked, this, [this] { BitBtnUpClick(); });
    connect(BitBtnDown, &QPushButton::clicked, this, [this] { BitBtnDownClick(); });
    // activated is not sent when code sets the index, which is why the constructor fills the list
    // itself after loading the offices.
    connect(ComboBoxJigyosya, QOverload<int>::of(&QComboBox::activated), this, [this] { ComboBoxJigyosyaClick(); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnDeSelectAll, &QPushButton::clicked, this, [this] { btnDeSelectAllClick(); });
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, [this](int r) { GridListDblClick(r); });
    connect(BitBtnDataCreate, &QPushButton::clicked, this, [this] { CreateSeikyuData(); });
    connect(BitBtnClose, &QPushButton::clicked, this, [this] { close(); });

    // Creation: the provision month (this month's when none), the offices, the list.
    int ym = ServiceYMonth;
    if (ym == 0) {
        const QDate e = EndOfMonthDate(QDate::currentDate());
        // YYYYMM as one number: 2007 and 9 give 200709.
        ym = e.year() * 100 + e.month();
    }
    setMonth(ym);
    // The offices come first, since the list is read for the selected one. A failed read is
    // reported here, and the window still opens, with whatever was loaded by then.
    try {
        SetJigyosyaList();
        ShowRiyousyaList(shownMonth());
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("受給者一覧を読み込めませんでした。\n\r%1").arg(QString::fromUtf8(e.what())));
    }
}

TFormSeikyuSichosonFD::~TFormSeikyuSichosonFD()
{
    if (FormSeikyuSichosonFD == this)
        FormSeikyuSichosonFD = nullptr;
}

// The month the list is read for. Boxes showing 2007 and 9 give 200709; a month of 13 or a year
// before 1900 gives 200304. CreateSeikyuData does not use it, because there a wrong month must be
// refused, not replaced.
int TFormSeikyuSichosonFD::shownMonth() const
{
    const int y = SaNumEditYear->value(), m = SaNumEditMonth->value();
    return (m >= 1 && m <= 12 && y >= 1900) ? y * 100 + m : 200304;
}

void TFormSeikyuSichosonFD::setMonth(int ym)
{
    SaNumEditYear->setValue(ym / 100);
    SaNumEditMonth->setValue(ym % 100);
}

// 0 means no office, and also results from a code that is no number. ShowRiyousyaList and
// CreateSeikyuData both stop on it.
int TFormSeikyuSichosonFD::officeId() const
{
    const int i = ComboBoxJigyosya->currentIndex();
    return i < 0 ? 0 : ComboBoxJigyosya->itemCode(i).toInt();
}

// Loads the offices as "id, tab, name" ordered by id and selects the first. An error is rethrown
// once the query is closed, for the caller to report; the recipient list is not refreshed here.
void TFormSeikyuSichosonFD::SetJigyosyaList()
{
    ComboBoxJigyosya->clear();
    QStringList items;
    nb::db::Query q(DM1->db());
    q.setSql(QStringLiteral("SELECT JIGYOSYA_ID, JIGYOSYA_NAME FROM M_JIGYOSYA WHERE NOT_USE = 0 AND TAJIGYOUSYO = 0 "
                            "ORDER BY JIGYOSYA_ID"));
    try {
        for (q.open(); !q.eof(); q.next())
            items << q.fieldByName(QStringLiteral("JIGYOSYA_ID")).asString() + QLatin1Char('\t')
                         + q.fieldByName(QStringLiteral("JIGYOSYA_NAME")).asString().trimmed();
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    ComboBoxJigyosya->setCodeItems(items);
    if (!items.isEmpty()) ComboBoxJigyosya->setCurrentIndex(0);
}

void TFormSeikyuSichosonFD::ClearGridList()
{
    GridList->setMinimumRows(29);
    GridList->clearRows();
}

void TFormSeikyuSichosonFD::ShowRiyousyaList(int month)
{
    // Cleared before the office test and the read, so with no office, or after a failed read, no
    // rows of the previous choice remain on screen.
    ClearGridList();
    if (officeId() == 0) return;
    for (const TSeikyuListRow& r : ReadOldSeikyuList(DM1->db(), month, officeId()))
        GridList->appendRow(OldSeikyuListCells(r));
}

// The reread used by the handlers: it turns a database error into a message, so that no exception
// leaves a Qt slot.
void TFormSeikyuSichosonFD::refill()
{
    try {
        ShowRiyousyaList(shownMonth());
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("受給者一覧を読み込めませんでした。\n\r%1").arg(QString::fromUtf8(e.what())));
    }
}

// Searches all rows, since a number may stand on more than one; a single ticked row is enough.
bool TFormSeikyuSichosonFD::IsRiyousyaChecked(const QString& number) const
{
    for (int r = 0; r < GridList->rowCount(); ++r)
        if (GridList->cell(r, 0) == number && GridList->cell(r, kCreateCol) == QLatin1String("1")) return true;
    return false;
}

void TFormSeikyuSichosonFD::BitBtnUpClick()
{
    setMonth(NextYm(shownMonth()));
    refill();
}

void TFormSeikyuSichosonFD::BitBtnDownClick()
{
    const int m = shownMonth();
    // 200304 is the lower limit: 200305 steps back to it, and pressing again stays there.
    setMonth(m > 200304 ? PrevYm(m) : 200304);
    refill();
}

void TFormSeikyuSichosonFD::ComboBoxJigyosyaClick()
{
    // Writes the month back, so boxes that do not form a month show the 200304 the list is about
    // to be read for.
    setMonth(shownMonth());
    refill();
}

void TFormSeikyuSichosonFD::btnSelectAllClick()
{
    // Rows whose first cell is no recipient number are passed over, here and in the two handlers
    // below, so they never get a tick.
    for (int r = 0; r < GridList->rowCount(); ++r)
        if (IsRecipientCell(GridList->cell(r, 0))) GridList->setCell(r, kCreateCol, QStringLiteral("1"));
}

void TFormSeikyuSichosonFD::btnDeSelectAllClick()
{
    for (int r = 0; r < GridList->rowCount(); ++r)
        if (IsRecipientCell(GridList->cell(r, 0))) GridList->setCell(r, kCreateCol, QStringLiteral("0"));
}

void TFormSeikyuSichosonFD::GridListDblClick(int row)
{
    if (row < 0 || !IsRecipientCell(GridList->cell(row, 0))) return;
    // Anything but "1" counts as not ticked, so an empty cell turns to "1" as well.
    GridList->setCell(row, kCreateCol,
                      GridList->cell(row, kCreateCol) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

// Writes the file for the ticked recipients. Each check that fails ends the run before anything is
// written, and the list keeps its ticks for another try.
void TFormSeikyuSichosonFD::CreateSeikyuData()
{
    const int y = SaNumEditYear->value(), mo = SaNumEditMonth->value();
    // Tests the boxes as they stand, by asking whether the first day of that month exists.
    if (!QDate(y, mo, 1).isValid()) {
        nb::win::showError(QStringLiteral("サービス年月は日付ではありません。"));
        return;
    }
    const int m = y * 100 + mo;
    // Copies the cells as plain text, so that CheckedRecipients needs only the rows and the tick
    // column and not the grid.
    std::vector<QStringList> rows;
    for (int r = 0; r < GridList->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < GridList->columnCount(); ++c) cells << GridList->cell(r, c);
        rows.push_back(cells);
    }
    const QStringList checked = CheckedRecipients(rows, kCreateCol);
    if (checked.isEmpty()) {
        nb::win::showInformation(NoCheckedMessage());
        return;
    }
    if (officeId() == 0) {
        nb::win::showError(QStringLiteral("事業者が選択されていません。事業者マスタで事業者を登録してください。"));
        return;
    }
    // 200708 goes on without a question, while 200709 and later go on only after a yes.
    if (m >= 200709
        && !nb::win::askYesNo(OldFormLaterMonthQuestion(m), nb::win::MsgResult::No))
        return;
    TSeikyuWriteOutcome o;
    try {
        // Override cursors form a stack, so each set needs its restore. The callback takes the
        // wait cursor off for its dialogs and puts it back before returning, leaving exactly one
        // for the restore after the call or in the catch.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        o = WriteSeikyuFile(
            DM1->db(), m, 0, officeId(), checked,
            [&] {
                // A stored upper-limit result whose line for this office holds another total
                // cost than the month is asked about before the file is chosen (the list and
                // the tick are by the certificate number); No writes nothing.
                const QString ask = JougenSouhiyouRunQuestion(
                    JougenClaimRunGaps(ReadJougenOwnLines(DM1->db(), m), officeId(), checked, false));
                // The reads above run under the wait cursor; from here the user may have to
                // answer, so the normal one returns.
                QApplication::restoreOverrideCursor();
                const bool goOn = ask.isEmpty() || nb::win::askYesNo(ask, nb::win::MsgResult::No);
                // A No skips the file dialog and hands back an empty path.
                const QString path = goOn ? ChooseSeikyuFile(this, TSeikyuFileKind::Seikyu) : QString();
                QApplication::setOverrideCursor(Qt::WaitCursor);
                return path;
            },
            TSeikyuForm::Older);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        nb::win::showError(QStringLiteral("請求データを作成できませんでした。\n\r%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    // Recipients left out and notes are shown before the outcome and whatever it is, so they
    // appear for a stopped run too.
    for (const TSeikyuLeftOut& l : o.Run.LeftOut) nb::win::showError(l.Message());
    for (const QString& note : o.Run.Notes) nb::win::showWarning(note);
    // Stopped, Cancelled and WriteFailed return and leave the list with its ticks. Written and
    // WrittenNotMarked fall through to refill(), so the rows show what the database now holds.
    switch (o.Kind) {
    case TSeikyuWriteOutcome::Stopped: nb::win::showInformation(o.Message); return;
    case TSeikyuWriteOutcome::Cancelled: return;
    case TSeikyuWriteOutcome::WriteFailed: nb::win::showError(o.Message); return;
    case TSeikyuWriteOutcome::WrittenNotMarked: nb::win::showError(o.Message); break;
    case TSeikyuWriteOutcome::Written: break;
    }
    refill();
}

void TFormSeikyuSichosonFD::closeEvent(QCloseEvent* e)
{
    if (FormMenu) FormMenu->ShowSheet();
    // close() alone would just hide the widget. deleteLater frees it after this handler has
    // returned, and the destructor then clears the global pointer.
    e->accept();
    deleteLater();
}

void TFormSeikyuSichosonFD::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter moves on like Tab. It arrives here when the focused child leaves the key
        // unhandled, and is not passed on to the base class.
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

/*
 * Screen for one month's activity records and pay of care workers. Picking a worker in the left
 * list loads the activity grid and the pay fields, and helperId_ then says whose data is open.
 * Leaving a changed grid cell checks it and stores its row at once; in automatic mode the same
 * unit of work recomputes the pay, while in manual mode the pay fields are edited and saved by a
 * button. The grid reports to the form through callbacks, and the flags loading, saving_ and busy_
 * keep the program's own changes from being taken for the user's.
 */
#include "Form_HelperJisseki.h"
#include "platform/widgets/FontSize.h"

#include "Form_HelperJissekiKeisan.h"
#include "Form_HelperMeisai.h"
#include "Form_HelperRiyousyaList.h"
#include "Form_HelperSetPrint.h"
#include "Form_HelprtPrint.h"
#include "FormHost.h"
#include "HelperPayReports.h"
#include "Rep_HelperSyukei.h"
#include "UnitHelperJissekiDb.h"
#include "UnitHelperPayDb.h"
#include "UnitHelperPayPrint.h"
#include "UnitHelperPayPrintDb.h"
#include "UnitStrConv.h"
#include "platform/text/Cp932.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/TSaLineEdit.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

using namespace UnitHelperJisseki;
using UnitHelperPay::THelperSalary;
using nb::win::MsgButtons;
using nb::win::MsgKind;
using nb::win::MsgResult;

TFormHelperJisseki* FormHelperJisseki = nullptr;

namespace {

// Columns 0 to 13 are visible. 14 to 16 are hidden and carry the activity record's id, the service
// user's id and the manual flag, which the code reads back from the cell text.
constexpr int kColumns = 17;
const QColor kDisabledField(221, 221, 221);
// Amounts are held in 64 bits but must fit these 32-bit limits to be shown or stored.
constexpr int kMaxYen = std::numeric_limits<std::int32_t>::max();
constexpr int kMinYen = std::numeric_limits<std::int32_t>::min();

bool amountColumn(int c) { return c >= 7 && c <= 13; }

// The grid's cell editors: the band list in column 6, digits (with "." and ":") elsewhere.
class KatudouDelegate : public QStyledItemDelegate {
public:
    explicit KatudouDelegate(TKatudouGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The form clears its changed flag here, so from now on the flag tells whether something
        // was edited since this editor opened.
        if (grid_->onEditorOpened)
            grid_->onEditorOpened();
        if (index.column() == 6) {
            auto* combo = new QComboBox(parent);
            combo->addItems(JikantaiItems());
            // A pick is committed at once, without waiting for the cell to be left. onEdited is
            // called here as well, so choosing the band already shown still marks the row as
            // changed, although setModelData writes nothing in that case.
            connect(combo, &QComboBox::activated, combo, [this, combo] {
                const_cast<KatudouDelegate*>(this)->commitData(combo);
                if (grid_->onEdited) grid_->onEdited();
            });
            return combo;
        }
        auto* e = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        // The pattern limits which characters can be typed, not their order: "9:99" gets through
        // here and is left to the checks made on leaving the cell.
        if (e && index.column() != 0)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.:,]*")), e));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A text that is not in the list gives index -1, which leaves the combo without a
            // choice; setModelData then keeps the cell's text as it is.
            combo->setCurrentIndex(combo->findText(index.data().toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() >= 0 && combo->currentText() != index.data().toString())
                model->setData(index, combo->currentText());
            return;
        }
        // The text is compared before and after the write, so opening an editor and closing it
        // without a change does not count as an edit and causes no save.
        const QString before = index.data().toString();
        QStyledItemDelegate::setModelData(editor, model, index);
        if (index.data().toString() != before && grid_->onEdited)
            grid_->onEdited();
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        // The titles are ordinary table rows above FirstRow, since the real header is hidden; they
        // are drawn here to look like one.
        if (row < TKatudouGrid::FirstRow) {
            p->fillRect(option.rect, QColor(0xD4, 0xD0, 0xC8));
            p->setPen(QColor(0x80, 0x80, 0x80));
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
            p->setPen(Qt::black);
            p->drawText(option.rect, Qt::AlignCenter, index.data().toString());
            return;
        }
        const bool manual = grid_->cell(row, 16) == QLatin1String("1");
        // Manually entered rows get their own background. A selected cell falls through to the
        // standard painting, so the selection stays visible on these rows too.
        if (manual && !(option.state & QStyle::State_Selected)) {
            p->fillRect(option.rect, TKatudouGrid::ManualColor());
            p->setPen(Qt::black);
            // This branch bypasses the item's own alignment, so the rule set in setCell is
            // repeated here: amounts and column 5 to the right, the rest to the left.
            const Qt::Alignment a = (amountColumn(index.column()) || index.column() == 5 ? Qt::AlignRight : Qt::AlignLeft);
            p->drawText(option.rect.adjusted(3, 0, -3, 0), a | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
            p->setPen(QColor(0xC0, 0xC0, 0xC0));
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            return;
        }
        QStyledItemDelegate::paint(p, option, index);
    }

private:
    TKatudouGrid* grid_;
};

// Refuses a move of the current cell the grid's canLeave does not allow.
class GuardedSelection : public QItemSelectionModel {
public:
    GuardedSelection(QAbstractItemModel* m, TKatudouGrid* grid) : QItemSelectionModel(m, grid), grid_(grid) {}
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        const QModelIndex cur = currentIndex();
        // canLeave receives the cell being left, not the target, and may store the row as part of
        // its answer. It is skipped while the form fills the grid and when closeEditor has already
        // asked. Returning without calling the base class leaves the current cell where it was.
        if (cur.isValid() && index != cur && grid_->canLeave && !grid_->loading && !grid_->passGuard &&
            !grid_->canLeave(cur.row(), cur.column()))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    TKatudouGrid* grid_;
};

GridColumn gridColumn(const QString& title, int width, int alignment = 0)
{
    GridColumn c;
    c.title = title;
    c.width = width;
    c.alignment = alignment;
    return c;
}

QString plain(std::int64_t v) { return QString::number(v); }
QString grouped(std::int64_t v) { return QLocale(QLocale::English).toString(static_cast<qlonglong>(v)); }

} // namespace

// =============================================================================================
// TKatudouGrid

TKatudouGrid::TKatudouGrid(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(kColumns);
    setRowCount(3);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new KatudouDelegate(this));
    setSelectionModel(new GuardedSelection(model(), this));
    // A width of 0 hides the column but not its data: cell and setCell work on it as on any other.
    const int widths[kColumns] = {10, 30, 130, 50, 50, 46, 56, 64, 64, 64, 64, 64, 64, 64, 0, 0, 0};
    for (int c = 0; c < kColumns; ++c) {
        setColumnWidth(c, widths[c]);
        setColumnHidden(c, widths[c] == 0);
    }
    // The button is a child of the viewport, not a cell widget, so it must be moved by hand
    // whenever the current cell, the size or the scroll position changes. It takes no focus, so a
    // click does not trigger the grid's exit handling.
    ellipsis_ = new QToolButton(viewport());
    ellipsis_->setObjectName(QStringLiteral("GridKatudouEllipsis"));
    ellipsis_->setText(QStringLiteral("…"));
    ellipsis_->setFocusPolicy(Qt::NoFocus);
    ellipsis_->hide();
    connect(ellipsis_, &QToolButton::clicked, this, [this] { if (onEllipsis) onEllipsis(); });
    clearRows();
}

// A cell without an item reads as an empty string, so callers need no null check.
QString TKatudouGrid::cell(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void TKatudouGrid::setCell(int row, int column, const QString& text)
{
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        // Flags and alignment follow from the position and are set once, when the item is created;
        // later calls change the text alone. Column 2 is not editable because the name comes from
        // the pick list, and neither are the hidden columns from 14 on.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (row >= FirstRow && column != 2 && column < 14)
            f |= Qt::ItemIsEditable;
        it->setFlags(f);
        if (amountColumn(column) || column == 5)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, column, it);
    }
    it->setText(text);
}

void TKatudouGrid::clearRows()
{
    // The previous value is put back rather than false, because LoadKatudou calls this with
    // loading already set and relies on it staying set afterwards.
    const bool was = loading;
    loading = true;
    // Shrinking to the title rows first discards the old items with their texts, hidden ids
    // included; the row added next starts out fresh.
    setRowCount(FirstRow);
    setRowCount(FirstRow + 1);
    for (int c = 0; c < kColumns; ++c)
        setCell(FirstRow, c, QString());
    loading = was;
}

void TKatudouGrid::keyPressEvent(QKeyEvent* e)
{
    const QModelIndex cur = currentIndex();
    // Delete acts on the whole activity record, through the form, and never reaches the base
    // class, so it cannot start a cell edit.
    if (e->key() == Qt::Key_Delete) {
        if (onDeleteKey) onDeleteKey();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter steps one cell to the right. The step goes through the guarded selection, so the
        // cell is checked and the row stored on the way. From column 13, the last visible one, or
        // without a current cell, the form's end-of-row handler runs.
        if (cur.isValid() && cur.column() <= 12)
            setCurrentCell(cur.row(), cur.column() + 1);
        else if (onEnterAtEnd)
            onEnterAtEnd();
        return;
    }
    // Typing must not start anything in the name column. Keys that carry no text, such as the
    // arrows, still pass and move the cell.
    if (cur.isValid() && cur.column() == 2 && !e->text().isEmpty())
        return;
    QTableWidget::keyPressEvent(e);
}

void TKatudouGrid::focusOutEvent(QFocusEvent* e)
{
    QTableWidget::focusOutEvent(e);
    QWidget* to = QApplication::focusWidget();
    // Opening a cell editor also takes the focus from the grid, but the editor lies inside it and
    // does not count as leaving. If no widget has the focus, onExit does run.
    if (to && (to == this || isAncestorOf(to)))
        return;
    if (onExit)
        onExit();
}

void TKatudouGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableWidget::currentChanged(current, previous);
    placeEllipsis();
}

void TKatudouGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab out of an editor: the move is checked here, so a refused one neither moves nor
    // opens the next cell's editor.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // By the time the editor closes with one of these hints, its text has been committed, so
        // canLeave sees the new value in the cell.
        const QModelIndex cur = currentIndex();
        if (canLeave && !loading && cur.isValid() && !canLeave(cur.row(), cur.column())) {
            // NoHint closes the editor without moving on, so the current cell stays on the refused
            // entry.
            QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
            return;
        }
        // The base class now moves the current cell, which would make the guarded selection ask
        // again and store the row a second time; passGuard lets this one move through.
        passGuard = true;
        QTableWidget::closeEditor(editor, hint);
        passGuard = false;
        return;
    }
    QTableWidget::closeEditor(editor, hint);
}

void TKatudouGrid::resizeEvent(QResizeEvent* e)
{
    QTableWidget::resizeEvent(e);
    placeEllipsis();
}

void TKatudouGrid::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    placeEllipsis();
}

void TKatudouGrid::placeEllipsis()
{
    // The resize, scroll and current-cell handlers can run before the constructor has created the
    // button.
    if (!ellipsis_)
        return;
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || cur.row() < FirstRow) {
        ellipsis_->hide();
        return;
    }
    // The button sits in the name column of the current row, whichever column is current. An empty
    // rectangle means that the cell has no visible area to place it on.
    const QRect r = visualRect(model()->index(cur.row(), 2));
    if (r.isEmpty()) {
        ellipsis_->hide();
        return;
    }
    // 19 pixels wide and flush with the cell's right edge: for a right edge at 168 it covers 150
    // to 168.
    ellipsis_->setGeometry(r.right() - 18, r.top(), 19, r.height());
    ellipsis_->show();
    ellipsis_->raise();
}

// =============================================================================================
// The frame

TFormHelperJisseki::TFormHelperJisseki(QWidget* owner)
    : TMasterForm(owner, QStringLiteral("FormHelperJisseki"), QStringLiteral("ヘルパー実績管理"))
{
    FormHelperJisseki = this;
    setMinimumSize(1340, 700);
    // Months are held as year * 100 + month, for example 202405, and split again with / 100 and %
    // 100. A ServiceYMonth of 0 means that none is set, and today's month is used.
    month_ = ServiceYMonth != 0 ? ServiceYMonth : QDate::currentDate().year() * 100 + QDate::currentDate().month();
    buildFrame();
    SaNumEditYear->setText(QString::number(month_ / 100));
    SaNumEditMonth->setText(QString::number(month_ % 100));
    // These calls need the widgets from buildFrame and the month set above. closeWorker puts the
    // form into its state without an open worker before the list is filled.
    SetKatudouTitles();
    LoadMeisaiNames();
    closeWorker();
    LoadHelperList();
    // Set last, so that row changes in the list while the form is being built never lead to the
    // question about unsaved pay.
    showing_ = true;
}

TFormHelperJisseki::~TFormHelperJisseki()
{
    if (FormHelperJisseki == this)
        FormHelperJisseki = nullptr;
}

void TFormHelperJisseki::buildFrame()
{
    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    // Left: the month, the workers, their buttons.
    auto* left = new QVBoxLayout;
    SaNumEditYear = new QLineEdit(this);
    SaNumEditYear->setObjectName(QStringLiteral("SaNumEditYear"));
    SaNumEditMonth = new QLineEdit(this);
    SaNumEditMonth->setObjectName(QStringLiteral("SaNumEditMonth"));
    SaNumEditYear->setFixedWidth(56);
    SaNumEditMonth->setFixedWidth(36);
    for (QLineEdit* e : {SaNumEditYear, SaNumEditMonth}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    BitBtnMonthDown = makeButton(QStringLiteral("BitBtnMonthDown"), QStringLiteral("◀"), 32, 26);
    BitBtnMonthUp = makeButton(QStringLiteral("BitBtnMonthUp"), QStringLiteral("▶"), 32, 26);
    BitBtnMonthDown->setEnabled(false);
    BitBtnMonthUp->setEnabled(false);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(makeTitle(QStringLiteral("提供年月"), 70));
    monthRow->addWidget(SaNumEditYear);
    monthRow->addWidget(new QLabel(QStringLiteral("年"), this));
    monthRow->addWidget(SaNumEditMonth);
    monthRow->addWidget(new QLabel(QStringLiteral("月分"), this));
    monthRow->addWidget(BitBtnMonthDown);
    monthRow->addWidget(BitBtnMonthUp);
    monthRow->addStretch(1);
    left->addLayout(monthRow);
    GridList = new TStringGridEx(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setMinimumRows(1);
    // Column 0 holds the worker's id, which the rest of the form reads back with cellInt. The last
    // column marks workers who have a pay record for the month.
    GridList->setColumns({gridColumn(QStringLiteral("ID"), -1), gridColumn(QStringLiteral("番号"), 60), gridColumn(QStringLiteral("ヘルパー名"), 150),
                          gridColumn(QStringLiteral("実績"), 40, 2)});
    GridList->setFixedWidth(280);
    left->addWidget(GridList, 1);
    btnDelete = makeButton(QStringLiteral("btnDelete"), QStringLiteral("実績削除"), 100);
    btnEdit = makeButton(QStringLiteral("btnEdit"), QStringLiteral("実績修正"), 100);
    auto* lb = new QHBoxLayout;
    lb->addWidget(btnDelete);
    lb->addStretch(1);
    lb->addWidget(btnEdit);
    left->addLayout(lb);
    body->addLayout(left);

    // Right: the worker, the mode, the computation, the tabs.
    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    lblHelper = new QLabel(this);
    lblHelper->setObjectName(QStringLiteral("lblHelper"));
    lblHelper->setMinimumWidth(220);
    QFont big = lblHelper->font();
    big = nb::widgets::EnlargedFont(big, 3);
    big.setBold(true);
    lblHelper->setFont(big);
    cmbMode = new QComboBox(this);
    cmbMode->setObjectName(QStringLiteral("cmbMode"));
    cmbMode->addItems({QStringLiteral("活動内容で支給計算を自動的に行う"), QStringLiteral("活動内容で支給計算は自動的に行わない")});
    cmbMode->setMinimumWidth(300);
    btnAutoKeisan = makeButton(QStringLiteral("btnAutoKeisan"), QStringLiteral("自動計算実行"), 120);
    top->addWidget(lblHelper);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("入力モード"), this));
    top->addWidget(cmbMode);
    top->addWidget(btnAutoKeisan);
    right->addLayout(top);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = buildKatudouTab();
    TabSheet2 = buildSikyuTab();
    PageControl1->addTab(TabSheet1, QStringLiteral("活動内容"));
    PageControl1->addTab(TabSheet2, QStringLiteral("支給明細"));
    right->addWidget(PageControl1, 1);
    body->addLayout(right, 1);

    // Bottom bar.
    btnHelperJisseki = makeButton(QStringLiteral("btnHelperJisseki"), QStringLiteral("活動実績"), 100);
    btnHelperMeisai = makeButton(QStringLiteral("btnHelperMeisai"), QStringLiteral("支給明細書"), 100);
    btnSyukei = makeButton(QStringLiteral("btnSyukei"), QStringLiteral("集計印刷"), 100);
    btnTingin = makeButton(QStringLiteral("btnTingin"), QStringLiteral("賃金台帳"), 100);
    btnMeisaiKoumoku = makeButton(QStringLiteral("btnMeisaiKoumoku"), QStringLiteral("明細項目作成"), 110);
    btnSetPrint = makeButton(QStringLiteral("btnSetPrint"), QStringLiteral("各種設定"), 100);
    btnClose = makeButton(QStringLiteral("btnClose"), QStringLiteral("閉じる"), 90);
    auto* bar = new QHBoxLayout;
    for (auto* b : {btnHelperJisseki, btnHelperMeisai, btnSyukei, btnTingin, btnMeisaiKoumoku, btnSetPrint})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(btnClose);
    root->addLayout(bar);

    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, [this](int) { btnEditClick(); });
    // Moving sideways within a row is ignored; only a change of worker row matters to the handler.
    connect(GridList, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) { if (row != previousRow) GridListSelectCell(row, previousRow); });
    GridList->installEventFilter(this);
    // activated reports choices made by the user alone, so the setCurrentIndex calls in SetMode
    // and closeWorker do not come back here.
    connect(cmbMode, &QComboBox::activated, this, [this](int i) { cmbModeClick(i); });
    connect(btnAutoKeisan, &QPushButton::clicked, this, [this] { btnAutoKeisanClick(); });
    connect(btnHelperJisseki, &QPushButton::clicked, this, [this] { btnHelperJissekiClick(); });
    connect(btnHelperMeisai, &QPushButton::clicked, this, [this] { btnHelperMeisaiClick(); });
    connect(btnSyukei, &QPushButton::clicked, this, [this] { btnSyukeiClick(); });
    connect(btnTingin, &QPushButton::clicked, this, [this] { btnTinginClick(); });
    connect(btnMeisaiKoumoku, &QPushButton::clicked, this, [this] { btnMeisaiKoumokuClick(); });
    connect(btnSetPrint, &QPushButton::clicked, this, [this] { btnSetPrintClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

QWidget* TFormHelperJisseki::buildKatudouTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet1"));
    auto* v = new QVBoxLayout(tab);
    GridKatudou = new TKatudouGrid(tab);
    GridKatudou->setObjectName(QStringLiteral("GridKatudou"));
    v->addWidget(GridKatudou, 1);
    auto* legend = new QHBoxLayout;
    EditLabelHelp = new QLineEdit(tab);
    EditLabelHelp->setObjectName(QStringLiteral("EditLabelHelp"));
    EditLabelHelp->setEnabled(false);
    EditLabelHelp->setFrame(false);
    EditLabelHelp->setFixedSize(40, 18);
    EditLabelHelp->setStyleSheet(QStringLiteral("background-color: rgb(255,166,166);"));
    btnKatudouDelete = makeButton(QStringLiteral("btnKatudouDelete"), QStringLiteral("活動内容削除"), 110);
    legend->addWidget(EditLabelHelp);
    legend->addWidget(new QLabel(QStringLiteral("は自動計算以外で入力された活動内容です。この内容は自動計算を行っても削除されません。"), tab));
    legend->addStretch(1);
    legend->addWidget(btnKatudouDelete);
    v->addLayout(legend);

    TKatudouGrid* g = GridKatudou;
    g->canLeave = [this](int row, int column) { return GridKatudouCanLeave(row, column); };
    // Texts written by the form while loading is set are not edits and must not lead to a save.
    g->onEdited = [this] { if (!GridKatudou->loading) katudouChanged_ = true; };
    g->onEditorOpened = [this] { katudouChanged_ = false; };
    // Enter in the last column stores the row whether or not it was changed, which also lets a new
    // row be created that way.
    g->onEnterAtEnd = [this] { SaveKatudou(); };
    g->onDeleteKey = [this] { btnKatudouDeleteClick(); katudouChanged_ = false; };
    g->onEllipsis = [this] { GridKatudouEditButtonClick(); };
    g->onExit = [this] {
        // The boxes shown by SaveKatudou take the focus from the grid and can bring control back
        // here; saving_ stops a second save from starting inside the first.
        if (katudouChanged_ && !saving_ && SaveKatudou())
            katudouChanged_ = false;
    };
    connect(btnKatudouDelete, &QPushButton::clicked, this, [this] { btnKatudouDeleteClick(); });
    return tab;
}

// Builds the pay tab: 15 pay and 15 deduction fields, held in arrays used from index 1 to 15 so
// that the index equals the item number, and two extra boxes with an amount and a comment. Their
// amounts are second views of pay items 6 and 7.
QWidget* TFormHelperJisseki::buildSikyuTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet2"));
    auto* h = new QHBoxLayout(tab);
    auto field = [this](QWidget* parent, const QString& name) {
        auto* e = new TSaNumEdit(parent);
        e->setObjectName(name);
        e->setDecimals(0);
        e->setAllowMinus(true);
        e->setFixedWidth(110);
        e->setAlignment(Qt::AlignRight);
        e->installEventFilter(this);
        return e;
    };
    auto group = [&](const QString& title, bool koujo) {
        auto* box = new QGroupBox(title, tab);
        if (koujo)
            box->setStyleSheet(QStringLiteral("QGroupBox { color: red; }"));
        auto* g = new QGridLayout(box);
        g->setVerticalSpacing(3);
        g->addWidget(new QLabel(QStringLiteral("課税対象項目"), box), 0, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("非課税対象項目"), box), 11, 0, 1, 2);
        for (int n = 1; n <= 15; ++n) {
            const QString suffix = QString::number(n);
            auto* e = field(box, (koujo ? QStringLiteral("EditKoujo") : QStringLiteral("EditSikyu")) + suffix);
            auto* l = new QLabel(box);
            l->setObjectName((koujo ? QStringLiteral("lblKoujo") : QStringLiteral("lblSikyu")) + suffix);
            l->setMinimumWidth(110);
            // Grid row 11 is taken by the second heading, so items 1 to 10 keep their number as
            // the row and item 11 goes to row 12, item 15 to row 16.
            const int row = n <= 10 ? n : n + 1;
            g->addWidget(l, row, 0);
            g->addWidget(e, row, 1);
            (koujo ? EditKoujo : EditSikyu)[n] = e;
            (koujo ? lblKoujo : lblSikyu)[n] = l;
            g->setRowStretch(17, 1);
            // textEdited fires for typing but not for setText, so loading or recalculating the
            // fields does not mark them as changed.
            connect(e, &QLineEdit::textEdited, this, [this] { sikyuChanged_ = true; });
            connect(e, &QLineEdit::editingFinished, this, [this, koujo, n] { payFieldLeft(koujo, n); });
        }
        return box;
    };
    h->addWidget(group(QStringLiteral("支給項目"), false));
    h->addWidget(group(QStringLiteral("支給項目"), true));

    auto* side = new QVBoxLayout;
    // The last two parameters are references to the member pointers, so the created widgets end up
    // in the form's fields, ready for the connections made below.
    auto comments = [&](const QString& title, const char* amountName, const char* commentName, TSaNumEdit*& amount,
                        QLineEdit*& comment) {
        auto* box = new QGroupBox(title, tab);
        auto* g = new QGridLayout(box);
        amount = field(box, QLatin1String(amountName));
        amount->setGrouping(true);
        auto* text = new TSaLineEdit(box);
        text->setMaxLength(40);
        comment = text;
        comment->setObjectName(QLatin1String(commentName));
        comment->setMinimumWidth(300);
        comment->installEventFilter(this);
        g->addWidget(new QLabel(QStringLiteral("支給額"), box), 0, 0);
        g->addWidget(amount, 0, 1, Qt::AlignLeft);
        g->addWidget(new QLabel(QStringLiteral("コメント"), box), 1, 0);
        g->addWidget(comment, 1, 1);
        connect(amount, &QLineEdit::textEdited, this, [this] { sikyuChanged_ = true; });
        connect(comment, &QLineEdit::textEdited, this, [this] { sikyuChanged_ = true; });
        side->addWidget(box);
    };
    comments(QStringLiteral("ｶﾝﾌｧﾚﾝｽ"), "EditKanfaSikyu", "EditKanfaComment", EditKanfaSikyu, EditKanfaComment);
    comments(QStringLiteral("事前訪問"), "EditHoumonSikyu", "EditHoumonComment", EditHoumonSikyu, EditHoumonComment);
    // This box and the sixth pay field share salary_.Sikyu[6]. RecalcSikyu writes the value to
    // both, which matters because SaveSikyu reads the numbered fields and not this box. The box
    // below does the same with item 7.
    connect(EditKanfaSikyu, &QLineEdit::editingFinished, this, [this] {
        salary_.Sikyu[6] = EditKanfaSikyu->unitValue().value_or(0);
        RecalcSikyu();
    });
    connect(EditHoumonSikyu, &QLineEdit::editingFinished, this, [this] {
        salary_.Sikyu[7] = EditHoumonSikyu->unitValue().value_or(0);
        RecalcSikyu();
    });
    side->addStretch(1);
    btnJissekiSave = makeButton(QStringLiteral("btnJissekiSave"), QStringLiteral("明細登録"), 120);
    side->addWidget(btnJissekiSave, 0, Qt::AlignRight);
    connect(btnJissekiSave, &QPushButton::clicked, this, [this] { btnJissekiSaveClick(); });
    h->addLayout(side, 1);
    return tab;
}

bool TFormHelperJisseki::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && watched == GridList) {
            // Enter opens the selected worker, just as a double click does.
            btnEditClick();
            return true;
        }
        if (enter) {
            for (int n = 1; n <= 15; ++n) {
                // The key is swallowed here and the focus moves on. It is the loss of focus that
                // fires editingFinished and so takes over the amount.
                if (watched == EditSikyu[n]) { payFieldEnter(false, n); return true; }
                if (watched == EditKoujo[n]) { payFieldEnter(true, n); return true; }
            }
            QWidget* next = nullptr;
            // Enter walks through the two side boxes, amount then comment, and from the last
            // comment returns to the first pay field.
            if (watched == EditKanfaSikyu) next = EditKanfaComment;
            else if (watched == EditKanfaComment) next = EditHoumonSikyu;
            else if (watched == EditHoumonSikyu) next = EditHoumonComment;
            else if (watched == EditHoumonComment) next = EditSikyu[1];
            if (next) {
                next->setFocus();
                return true;
            }
        }
    }
    return TMasterForm::eventFilter(watched, event);
}

QString TFormHelperJisseki::openName() const { return helperName_; }

// Refills the worker list and keeps the row position, not the worker: if the list has changed, the
// same row may hold someone else. busy_ stays set meanwhile, so the selection changes caused by
// the refill do not raise the question about unsaved pay.
void TFormHelperJisseki::LoadHelperList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
    const int keep = GridList->currentDataRow();
    std::vector<THelperListRow> rows;
    read([&](nb::db::Connection& c, nb::db::Transaction*) { rows = ReadHelperList(c, month_); });
    GridList->setUpdatesEnabled(false);
    GridList->clearRows();
    for (const auto& r : rows)
        GridList->appendRow({QString::number(r.HelperId), r.Number, r.Name, r.HasSalary ? QStringLiteral("◎") : QString()});
    // Always one empty row after the last worker.
    if (GridList->rowCount() <= GridList->filledRows())
        GridList->setRowCount(GridList->filledRows() + 1);
    GridList->restoreRow(keep < 0 ? 0 : keep);
    GridList->setUpdatesEnabled(true);
    busy_ = false;
    QApplication::restoreOverrideCursor();
}

// Returns 0 when no row is current or the row holds no valid id, and callers take 0 as "no worker
// selected".
int TFormHelperJisseki::SelectedHelperId() const
{
    const int row = GridList->currentDataRow();
    return row < 0 ? 0 : std::max(0, GridList->cellInt(row, 0, 0));
}

// Shows the mode without storing it in mode_. Index 0 is automatic, and the pay tab is then
// disabled because the computation writes those amounts; in manual mode it opens only once a
// worker is open.
void TFormHelperJisseki::SetMode(int mode)
{
    cmbMode->setCurrentIndex(mode != 0 ? 1 : 0);
    TabSheet2->setEnabled(mode != 0 && helperId_ > 0);
}

void TFormHelperJisseki::cmbModeClick(int index)
{
    // The combo has index -1 while no worker is open, which counts as automatic.
    mode_ = index < 0 ? 0 : index;
    SetMode(mode_);
}

void TFormHelperJisseki::closeWorker()
{
    // helperId_ of 0 is the mark for "nothing open" that the save methods and SetMode test.
    helperId_ = 0;
    helperName_.clear();
    lblHelper->setText(QStringLiteral("ヘルパー名の表示"));
    ClearSikyuFields();
    GridKatudou->clearRows();
    // stored_ runs parallel to the grid rows, so it must be emptied together with them.
    stored_.clear();
    katudouChanged_ = false;
    TabSheet1->setEnabled(false);
    TabSheet2->setEnabled(false);
    cmbMode->setCurrentIndex(-1);
}

// Opens the selected worker. helperId_ has to be set before the loads, since LoadSikyu reads the
// pay by it and SetMode enables the pay tab by it.
void TFormHelperJisseki::btnEditClick()
{
    const int row = GridList->currentDataRow();
    const int id = row < 0 ? 0 : GridList->cellInt(row, 0, 0);
    if (id <= 0)
        return;
    helperId_ = id;
    helperName_ = GridList->cell(row, 2);
    lblHelper->setText(helperName_);
    LoadKatudou(id);
    LoadSikyu();
    TabSheet1->setEnabled(true);
    katudouChanged_ = false;
    // LoadSikyu has set the combo from the stored pay record; passing its index through the click
    // handler makes mode_ and the tab agree with it.
    cmbModeClick(cmbMode->currentIndex());
}

// Asks about unsaved pay when another list row is selected. The question names the open worker,
// not the newly selected one, as the fields belong to the former. Without an answer of yes the
// fields keep their content and their changed mark, so the next row change asks again.
void TFormHelperJisseki::GridListSelectCell(int row, int previousRow)
{
    Q_UNUSED(row);
    Q_UNUSED(previousRow);
    katudouChanged_ = false;
    if (!showing_ || busy_ || helperId_ <= 0 || !sikyuChanged_)
        return;
    const QString text = openName() + QStringLiteral("さんの支給明細は変更されています。明細の登録を行いますか？");
    if (box(text, MsgKind::Question, MsgButtons::YesNo, MsgResult::No, false) == MsgResult::Yes && SaveSikyu())
        ClearSikyuFields();
}

void TFormHelperJisseki::btnDeleteClick()
{
    const int row = GridList->currentDataRow();
    const int id = row < 0 ? 0 : GridList->cellInt(row, 0, 0);
    if (id <= 0)
        return;
    const QString text = GridList->cell(row, 2) + QStringLiteral("さんの実績を削除します。よろしいですか？");
    if (box(text, MsgKind::Question, MsgButtons::YesNo, MsgResult::No, false) != MsgResult::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Works on the worker selected in the list, who need not be the one that is open.
    const bool ok = act([&](TDM1::Work& w) { DeleteSalary(w.db(), id, month_); });
    QApplication::restoreOverrideCursor();
    if (!ok)
        return;
    LoadHelperList();
    closeWorker();
}

// Recomputes the pay of the selected worker or of the whole list, then reloads what is on screen.
// Messages wait until the form is enabled and the cursor restored. At most one is shown: a thrown
// error comes first, then a price error, then the list of workers that failed.
void TFormHelperJisseki::btnAutoKeisanClick()
{
    if (!FormHelperJissekiKeisan)
        FormHelperJissekiKeisan = new TFormHelperJissekiKeisan(this);
    TFormHelperJissekiKeisan* dlg = FormHelperJissekiKeisan;
    const int answer = dlg->ShowKeisanDialog(UnitHelperPay::AutoKeisanMessage(month_));
    // The choice is read before the dialog goes; every opening creates a fresh one.
    const bool selected = dlg->rbSelect->isChecked();
    delete dlg;
    if (answer != QDialog::Accepted)
        return;
    std::vector<int> ids;
    if (selected) {
        const int id = SelectedHelperId();
        if (id <= 0) {
            box(QStringLiteral("選択されたヘルパーが取得できませんでした。"), MsgKind::Error, MsgButtons::Ok, MsgResult::Ok, false);
            return;
        }
        ids.push_back(id);
    } else {
        for (int r = 0; r < GridList->filledRows(); ++r)
            if (const int id = GridList->cellInt(r, 0, 0); id > 0)
                ids.push_back(id);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    // Disabled for the whole run, so the user cannot edit or start anything on data that is being
    // rewritten. Exceptions from the computation are caught below, so the form is enabled again
    // after a failure too.
    setEnabled(false);
    UnitHelperPay::TKeisanResult result;
    QString error;
    try {
        // One committed unit of work per worker, so a failing worker leaves the others done.
        auto run = [](const std::function<void(nb::db::Connection&)>& fn) {
            TDM1::Work work(*DM1);
            fn(work.db());
            work.commit();
        };
        result = UnitHelperPay::AutoKeisan(DM1->db(), month_, ids, run);
    } catch (const std::exception& e) {
        error = DbErrorText(e);
    }
    // Reloaded even after an error, because workers handled before it are already committed and
    // the screen would otherwise show their old amounts.
    LoadHelperList();
    if (helperId_ > 0) {
        LoadKatudou(helperId_);
        LoadSikyu();
    }
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        nb::win::showError(error);
    else if (!result.PriceError.isEmpty())
        nb::win::showError(result.PriceError);
    else if (!result.Failures.empty())
        nb::win::showError(UnitHelperPay::AutoKeisanFailureText(result.Failures, [this](int id) {
            // The failures carry ids; the name is looked up in the freshly loaded list and is
            // empty when the worker is no longer there.
            const int r = GridList->findRow(0, QString::number(id));
            return r < 0 ? QString() : GridList->cell(r, 2);
        }));
}

// The three print buttons share one dialog and differ in kind and title; the month and the
// selected worker come from this form. No selection is passed on as worker 0.
void TFormHelperJisseki::openPrint(int kind, const QString& title)
{
    if (!FormHelperPrint)
        FormHelperPrint = new TFormHelperPrint(this);
    FormHelperPrint->ExecutePrint({static_cast<std::uint8_t>(kind), title}, month_, SelectedHelperId());
}

void TFormHelperJisseki::btnHelperJissekiClick() { openPrint(0, QStringLiteral("ヘルパー活動実績印刷")); }
void TFormHelperJisseki::btnHelperMeisaiClick() { openPrint(1, QStringLiteral("ヘルパー支給明細書印刷")); }
void TFormHelperJisseki::btnTinginClick() { openPrint(3, QStringLiteral("ヘルパー賃金台帳印刷")); }

void TFormHelperJisseki::btnSyukeiClick()
{
    HelperPayReports::Open(RepHelperSyukei, this)->PreviewMonth(month_);
}

void TFormHelperJisseki::btnMeisaiKoumokuClick()
{
    if (!FormHelperMeisai)
        FormHelperMeisai = new TFormHelperMeisai(this);
    // The item names also decide which pay fields can be edited, so an accepted change has to be
    // read again at once.
    if (FormHelperMeisai->exec() == QDialog::Accepted)
        LoadMeisaiNames();
}

void TFormHelperJisseki::btnSetPrintClick()
{
    if (!FormHelperSetPrint)
        FormHelperSetPrint = new TFormHelperSetPrint(this);
    FormHelperSetPrint->exec();
}

// =============================================================================================
// The activity grid

void TFormHelperJisseki::SetKatudouTitles()
{
    // The caption of column 10 depends on the month: from 200604 on it uses the single Roman
    // numeral character, up to 200603 the letter.
    const bool roman = month_ >= 200604;
    const QString row0[kColumns] = {{}, {}, {}, QStringLiteral("開始"), QStringLiteral("終了"), QStringLiteral("実施"), {},
                                    QStringLiteral("居宅"), QStringLiteral("居宅"), QStringLiteral("移動"), QStringLiteral("移動"),
                                    QStringLiteral("重度"), {}, {}, QStringLiteral("明細ID"), QStringLiteral("利用者ID"), QStringLiteral("手動")};
    const QString row1[kColumns] = {{}, QStringLiteral("日"), QStringLiteral("利用者名"), QStringLiteral("時刻"), QStringLiteral("時刻"),
                                    QStringLiteral("時刻"), QStringLiteral("時間帯"), QStringLiteral("身体"), QStringLiteral("家事"),
                                    QStringLiteral("ⅠＡ"), roman ? QStringLiteral("ⅠＣ") : QStringLiteral("ＩＣ"), QStringLiteral("訪問"),
                                    QStringLiteral("交通費"), QStringLiteral("その他"), {}, {}, {}};
    // The titles go through setCell like any other text, so loading marks them as written by the
    // program.
    GridKatudou->loading = true;
    for (int c = 0; c < kColumns; ++c) {
        GridKatudou->setCell(0, c, row0[c]);
        GridKatudou->setCell(1, c, row1[c]);
    }
    GridKatudou->loading = false;
}

void TFormHelperJisseki::showRow(int row, const TKatudouRow& r)
{
    const TKatudouCells cells = CellsOfRow(r);
    // Starts at 1 because column 0 is a blank margin that takes nothing from the record. The
    // hidden columns are written as well, so the ids and the manual flag stay with the row.
    for (int c = 1; c < kColumns; ++c)
        GridKatudou->setCell(row, c, cells[static_cast<std::size_t>(c)]);
}

// Fills the grid with the worker's records and keeps a copy of each in stored_, so that grid row
// FirstRow + i belongs to stored_[i]; SaveKatudou depends on that match. If the read fails, the
// grid is left with one empty row and stored_ is empty.
void TFormHelperJisseki::LoadKatudou(int helperId)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<TKatudouRow> rows;
    const bool ok = read([&](nb::db::Connection& c, nb::db::Transaction*) { rows = ReadKatudou(c, helperId, month_); });
    TKatudouGrid* g = GridKatudou;
    g->setUpdatesEnabled(false);
    g->loading = true;
    g->clearRows();
    stored_.clear();
    if (ok) {
        // One row more than there are records: 3 records give FirstRow + 4 rows, the last one
        // blank for a new entry.
        g->setRowCount(TKatudouGrid::FirstRow + static_cast<int>(rows.size()) + 1);
        int row = TKatudouGrid::FirstRow;
        for (const auto& r : rows) {
            g->setCell(row, 0, QString());
            showRow(row, r);
            stored_.push_back(r);
            ++row;
        }
        for (int c = 0; c < kColumns; ++c)
            g->setCell(row, c, QString());
    }
    // Done while loading is still set; otherwise the guarded selection would check and perhaps
    // store the cell it leaves, although its row has just been replaced.
    g->setCurrentCell(TKatudouGrid::FirstRow, 1);
    g->loading = false;
    g->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

TKatudouCells TFormHelperJisseki::cellsOf(int row) const
{
    TKatudouCells cells;
    for (int c = 0; c < kColumns; ++c)
        cells[static_cast<std::size_t>(c)] = GridKatudou->cell(row, c);
    return cells;
}

// Decides whether the current cell may be left, and stores the row if it may. Without a change, in
// the title rows, or while a save is running, the move is free. Day, start, end and duration are
// checked with a message of their own before the row as a whole is handed to SaveKatudou.
bool TFormHelperJisseki::GridKatudouCanLeave(int row, int column)
{
    if (!katudouChanged_ || saving_ || row < TKatudouGrid::FirstRow)
        return true;
    const QString text = GridKatudou->cell(row, column);
    auto refuse = [&](const QString& message) {
        box(message, MsgKind::Error, MsgButtons::Ok, MsgResult::Ok, false);
        return false;
    };
    if (column == 1 && !DayOfMonth(text, month_))
        return refuse(QStringLiteral("日付が間違っています。正確に入力してください。"));
    if (column == 3 || column == 4) {
        const auto t = NormaliseTime(text);
        if (!t)
            return refuse(column == 3 ? QStringLiteral("開始時間が間違っています。正確に入力してください。")
                                      : QStringLiteral("終了時間が間違っています。正確に入力してください。"));
        GridKatudou->loading = true;
        // The normalised time replaces what was typed before the save reads the cells. loading
        // keeps the write from counting as another edit.
        GridKatudou->setCell(row, column, *t);
        GridKatudou->loading = false;
    }
    if (column == 5 && !HalfHoursOfText(text))
        return refuse(QStringLiteral("実施時間が間違っています。正確に入力してください。"));
    // A refused save (a cell elsewhere in the row) keeps the cell as well.
    return SaveKatudou();
}

// Stores the current grid row. A row without an id is first created as a manual record after a
// question; a row with an id is checked, updated and, in automatic mode, followed by a new
// computation of the pay. Returns false if nothing was stored, which keeps the user in the cell
// when the call comes from leaving it.
bool TFormHelperJisseki::SaveKatudou()
{
    if (helperId_ <= 0 || saving_)
        return false;
    const QModelIndex cur = GridKatudou->currentIndex();
    const int row = cur.isValid() ? cur.row() : -1;
    if (row < TKatudouGrid::FirstRow)
        return false;
    saving_ = true;
    // Clears saving_ on each way out, early returns and exceptions included; a flag left set would
    // block later saves.
    struct Reset { bool& b; ~Reset() { b = false; } } reset{saving_};
    // Position in stored_: grid row FirstRow + 3 is entry 3.
    const std::size_t index = static_cast<std::size_t>(row - TKatudouGrid::FirstRow);
    bool idOk = false;
    const int id = GridKatudou->cell(row, 14).trimmed().toInt(&idOk);
    if (!idOk || id <= 0) {
        if (box(openName() + QStringLiteral("さんの活動内容は存在しません。新規に作成しますか？"), MsgKind::Question, MsgButtons::YesNo,
                MsgResult::No, false) != MsgResult::Yes)
            return false;
        const auto day = DayOfMonth(GridKatudou->cell(row, 1), month_);
        if (!day) {
            box(QStringLiteral("日付を入力してください。"), MsgKind::Error, MsgButtons::Ok, MsgResult::Ok, false);
            return false;
        }
        int newId = 0;
        try {
            TDM1::Work w(*DM1);
            // The new id is taken and used within one unit of work, so a failure in either step
            // leaves no committed record.
            newId = NextJissekiId(w.db());
            // The insert takes the id, worker, month and day. Other cells of the row are written
            // by a later save, which finds the id and takes the update path.
            InsertManualRow(w.db(), newId, helperId_, month_, *day);
            w.commit();
        } catch (const std::exception& e) {
            box(QStringLiteral("実績の追加に失敗しました。") + QStringLiteral("\n") + DbErrorText(e), MsgKind::Error, MsgButtons::Ok,
                MsgResult::Ok, false);
            return false;
        }
        TKatudouRow r;
        r.JissekiId = newId;
        r.Dd = *day;
        r.Manu = true;
        // The blank last row has no entry yet. With 3 records it is index 3, so stored_ grows from
        // 3 to 4 before the assignment.
        if (index >= stored_.size())
            stored_.resize(index + 1);
        stored_[index] = r;
        GridKatudou->loading = true;
        // From here on the row counts as existing. The 1 in column 16 gives it the manual colour,
        // and the repaint shows that across the whole row, not just in the changed cells.
        GridKatudou->setCell(row, 14, QString::number(newId));
        GridKatudou->setCell(row, 16, QStringLiteral("1"));
        GridKatudou->loading = false;
        GridKatudou->viewport()->update();
        return true;
    }

    const TKatudouRow stored = index < stored_.size() ? stored_[index] : TKatudouRow{};
    // The record last loaded or saved is passed along with the cell texts. An error names a
    // problem in some cell of the row, not necessarily the current one.
    const TKatudouRead read = RowOfCells(cellsOf(row), month_, stored);
    if (!read.Error.isEmpty()) {
        box(read.Error, MsgKind::Error, MsgButtons::Ok, MsgResult::Ok, false);
        return false;
    }
    TKatudouRow r = read.Row;
    r.JissekiId = id;
    const bool automatic = cmbMode->currentIndex() == 0;
    const bool ok = act([&](TDM1::Work& w) {
        // No updated record means that it has gone since it was loaded. Throwing makes act fail,
        // so the pay is not recomputed either.
        if (UpdateKatudou(w.db(), r) == 0)
            throw std::runtime_error("この活動内容は他の端末で削除されています。");
        if (automatic)
            UnitHelperPay::THelperPayDb(w.db(), month_).WriteSalary(helperId_);
    });
    if (!ok)
        return false;
    if (index < stored_.size())
        stored_[index] = r;
    GridKatudou->loading = true;
    // The row is shown again from the parsed record, so the cells display the values as stored and
    // not as typed.
    showRow(row, r);
    GridKatudou->loading = false;
    if (automatic) {
        // The pay has just been rewritten in the database. Nothing typed can be lost by reloading
        // it, as the pay tab is disabled in this mode; the list is reloaded because a first pay
        // record adds the worker's mark.
        LoadSikyu();
        LoadHelperList();
    }
    return true;
}

void TFormHelperJisseki::btnKatudouDeleteClick()
{
    const QModelIndex cur = GridKatudou->currentIndex();
    if (!cur.isValid() || cur.row() < TKatudouGrid::FirstRow)
        return;
    bool ok = false;
    const int id = GridKatudou->cell(cur.row(), 14).trimmed().toInt(&ok);
    // The blank entry row has no id, so there is nothing to delete.
    if (!ok || id <= 0)
        return;
    const QString text = lblHelper->text() + QStringLiteral("さんの") + StrConv(GridKatudou->cell(cur.row(), 1).trimmed(), 4) +
                         QStringLiteral("日の活動内容を削除してもよろしいですか？");
    if (box(text, MsgKind::Question, MsgButtons::YesNo, MsgResult::No, false) != MsgResult::Yes)
        return;
    if (act([&](TDM1::Work& w) { DeleteKatudou(w.db(), id); })) {
        // Cleared before the reload, so no later move tries to save an edit of the deleted record.
        // The reload also brings the grid rows and stored_ back into step.
        katudouChanged_ = false;
        LoadKatudou(helperId_);
    }
}

// Lets the user pick the service user for the current row and stores the row straight away. The
// row number is taken before the dialog opens, and a cancelled dialog leaves the row untouched.
void TFormHelperJisseki::GridKatudouEditButtonClick()
{
    const QModelIndex cur = GridKatudou->currentIndex();
    if (!cur.isValid() || cur.row() < TKatudouGrid::FirstRow)
        return;
    const int row = cur.row();
    if (!FormHelperRiyousyaList)
        FormHelperRiyousyaList = new TFormHelperRiyousyaList(month_, this);
    TFormHelperRiyousyaList* dlg = FormHelperRiyousyaList;
    const int answer = dlg->exec();
    // The pick is read before the dialog goes; every opening loads a fresh list.
    const int id = dlg->PickedId;
    const QString name = dlg->PickedName;
    delete dlg;
    if (answer != QDialog::Accepted)
        return;
    GridKatudou->loading = true;
    GridKatudou->setCell(row, 2, name);
    // The visible name and the hidden id must change together, since the name alone does not
    // identify the person.
    GridKatudou->setCell(row, 15, QString::number(id));
    GridKatudou->loading = false;
    // After a refused save the flag keeps its value, so a pending edit is still tried again when
    // the cell is left.
    if (SaveKatudou())
        katudouChanged_ = false;
}

// =============================================================================================
// The pay tab

void TFormHelperJisseki::ClearSikyuFields()
{
    for (int n = 1; n <= 15; ++n) {
        EditSikyu[n]->clear();
        EditKoujo[n]->clear();
    }
    // The casts give the list one element type, as it mixes numeric and plain edits.
    for (QLineEdit* e : {static_cast<QLineEdit*>(EditKanfaSikyu), EditKanfaComment, static_cast<QLineEdit*>(EditHoumonSikyu),
                         EditHoumonComment})
        e->clear();
    // The amounts behind the fields are reset too; otherwise the next recalculation would bring
    // the previous worker's figures back.
    salary_ = THelperSalary{};
    sikyuChanged_ = false;
}

// Shows the open worker's pay for the month and sets the mode stored with it. Without a record the
// fields stay blank and the mode is automatic. Items 6 and 7 appear twice, plain in the list and
// grouped in the side box, for example 12000 and 12,000.
void TFormHelperJisseki::LoadSikyu()
{
    ClearSikyuFields();
    std::optional<THelperSalary> s;
    read([&](nb::db::Connection& c, nb::db::Transaction*) { s = ReadSalary(c, helperId_, month_); });
    if (s) {
        salary_ = *s;
        for (int n = 1; n <= 15; ++n) {
            EditSikyu[n]->setText(plain(salary_.Sikyu[n]));
            EditKoujo[n]->setText(plain(salary_.Koujo[n]));
        }
        EditKanfaSikyu->setText(grouped(salary_.Sikyu[6]));
        EditHoumonSikyu->setText(grouped(salary_.Sikyu[7]));
        EditKanfaComment->setText(salary_.Conference.value_or(QString()));
        EditHoumonComment->setText(salary_.Visit.value_or(QString()));
        mode_ = salary_.Mode != 0 ? 1 : 0;
    } else {
        mode_ = 0;
    }
    sikyuChanged_ = false;
    SetMode(mode_);
}

// Computes the totals inside salary_ and writes the amounts back to the fields. A value outside
// the 32-bit range, such as 3,000,000,000, leaves its field blank while salary_ keeps the number,
// so SaveSikyu can still detect it.
void TFormHelperJisseki::RecalcSikyu()
{
    UnitHelperPay::RecalcSalaryTotals(salary_);
    auto show = [](TSaNumEdit* e, std::int64_t v) {
        if (v < kMinYen || v > kMaxYen) e->clear();
        else e->setText(plain(v));
    };
    for (int n = 1; n <= 15; ++n) {
        show(EditSikyu[n], salary_.Sikyu[n]);
        show(EditKoujo[n], salary_.Koujo[n]);
    }
    EditKanfaSikyu->setText(grouped(salary_.Sikyu[6]));
    EditHoumonSikyu->setText(grouped(salary_.Sikyu[7]));
}

void TFormHelperJisseki::payFieldLeft(bool koujo, int no)
{
    TSaNumEdit* e = (koujo ? EditKoujo : EditSikyu)[no];
    (koujo ? salary_.Koujo : salary_.Sikyu)[no] = e->unitValue().value_or(0);
    RecalcSikyu();
}

void TFormHelperJisseki::payFieldEnter(bool koujo, int no)
{
    // The two arrays of enabled flags come from LoadMeisaiNames, which disables items without a
    // name.
    const TPayField next = NextPayField({koujo, no}, sikyuEnabled_, koujoEnabled_);
    (next.Koujo ? EditKoujo : EditSikyu)[next.No]->setFocus();
}

// Stores the pay fields as the open worker's record for the month, and returns false when no
// worker is open, an amount is out of range, the user declines or the database fails. It reads the
// fields again first, so a value whose field has not lost the focus yet is included.
bool TFormHelperJisseki::SaveSikyu()
{
    if (helperId_ <= 0)
        return false;
    // What is stored is what the fields show, with the totals computed from them.
    for (int n = 1; n <= 15; ++n) {
        salary_.Sikyu[n] = EditSikyu[n]->unitValue().value_or(0);
        salary_.Koujo[n] = EditKoujo[n]->unitValue().value_or(0);
    }
    UnitHelperPay::RecalcSalaryTotals(salary_);
    RecalcSikyu();
    for (int n = 1; n <= 15; ++n) {
        for (bool koujo : {false, true}) {
            // The check looks at salary_ and not at the fields, since RecalcSikyu has just blanked
            // the fields that are out of range. It covers the computed totals as well as the typed
            // amounts.
            const std::int64_t v = (koujo ? salary_.Koujo : salary_.Sikyu)[n];
            if (v < kMinYen || v > kMaxYen) {
                QString name = (koujo ? lblKoujo : lblSikyu)[n]->text();
                // Items without a caption are named by kind and number, so the message still tells
                // which field is meant.
                if (name.isEmpty())
                    name = (koujo ? QStringLiteral("控除項目") : QStringLiteral("支給項目")) + QString::number(n);
                box(name + QStringLiteral("の金額が大きすぎます。正確に入力してください。"), MsgKind::Error, MsgButtons::Ok,
                    MsgResult::Ok, false);
                return false;
            }
        }
    }
    salary_.Mode = mode_;
    salary_.Conference = EditKanfaComment->text();
    salary_.Visit = EditHoumonComment->text();
    bool exists = false;
    // Looked up again at the time of saving, so the question is asked when no record exists now,
    // whatever was found on loading. A failed read ends the save, because it cannot tell the two
    // cases apart.
    if (!read([&](nb::db::Connection& c, nb::db::Transaction*) { exists = ReadSalary(c, helperId_, month_).has_value(); }))
        return false;
    if (!exists) {
        const QString text = openName() + QStringLiteral("さんの") + StrConv(QString::number(month_ % 100), 4) +
                             QStringLiteral("月分のデータは存在しません。") + QStringLiteral("\n\r") + QStringLiteral("新規に作成しますか？");
        if (box(text, MsgKind::Question, MsgButtons::YesNo, MsgResult::No, false) != MsgResult::Yes)
            return false;
    }
    const THelperSalary s = salary_;
    if (!act([&](TDM1::Work& w) { UnitHelperPay::THelperPayDb(w.db(), month_).WriteSalaryRow(helperId_, s); }))
        return false;
    // Cleared before the list is reloaded: the record is written, and nothing is left to ask
    // about.
    sikyuChanged_ = false;
    LoadHelperList();
    return true;
}

void TFormHelperJisseki::btnJissekiSaveClick()
{
    if (!SaveSikyu())
        return;   // the entry stays on screen: nothing was written
    // A successful save ends the work on this worker; the focus returns to the list for the next
    // choice.
    closeWorker();
    GridList->setFocus();
}

// Applies the item names to the labels. A name that is blank after trimming also disables its
// field, greys it and takes it out of the Enter order. SaveSikyu still reads disabled fields, so
// an amount already stored under such an item is kept.
void TFormHelperJisseki::LoadMeisaiNames()
{
    std::vector<UnitHelperPayPrint::TMeisaiRow> rows;
    read([&](nb::db::Connection& c, nb::db::Transaction*) { rows = UnitHelperPayPrint::ReadMeisaiRows(c); });
    const auto captions = UnitHelperPayPrint::MeisaiCaptions(rows);
    for (int n = 1; n <= 15; ++n) {
        for (bool koujo : {false, true}) {
            const QString name = (koujo ? captions.Koujo : captions.Sikyu)[n].trimmed();
            (koujo ? lblKoujo : lblSikyu)[n]->setText(name);
            TSaNumEdit* e = (koujo ? EditKoujo : EditSikyu)[n];
            e->setEnabled(!name.isEmpty());
            QPalette p = e->palette();
            // The normal colour is taken from the form's palette and not from the field's own,
            // which may still hold the grey of an earlier call.
            p.setColor(QPalette::Base, name.isEmpty() ? kDisabledField : palette().color(QPalette::Base));
            e->setPalette(p);
            (koujo ? koujoEnabled_ : sikyuEnabled_)[n] = !name.isEmpty();
        }
    }
}

// =============================================================================================

void RegisterHelperPayOpeners()
{
    TFormHost::RegisterFormOpener(QStringLiteral("TFormHelperJisseki"), [](TFormHost* m, int) {
        // One instance is shared: it is created on the first opening and shown again afterwards.
        // The destructor clears the global, so an opening after that builds a new form with the
        // month then in force.
        if (!FormHelperJisseki) FormHelperJisseki = new TFormHelperJisseki(m);
        FormHelperJisseki->markOpenedByMenu();
        m->ShowChild(FormHelperJisseki);
    });
}

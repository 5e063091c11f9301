/*
 * Lets the user list, add, change and delete service items made of a name, a unit and a price. The
 * grid supplies the key of the row to open, LoadRecord copies that row into the fields, and
 * ServiceGaiId keeps the key until the save or delete. EditMode goes along with it: 1 for a new
 * item, 0 for an existing one, 2 as the form starts. Saving by the button and saving from the
 * leave question both pass through CheckInput and then SaveRecord, which also refreshes the grid.
 */
#include "Form_Mas_ServiceGai.h"

#include "UnitShare.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace nb::masters;
using nb::widgets::MasterController;
using nb::widgets::MasterMode;
using nb::win::MsgButtons;
using nb::win::MsgKind;
using nb::win::MsgResult;

TFormMasServicegai* FormMasServicegai = nullptr;

namespace {
// Column order is tied to LoadList, which pushes its cells in this same sequence. Moving a column
// here means moving the cell there.
const TGridType ServiceGaiGridColumns[5] = {
    {QStringLiteral("No."), 35, 0, 1, 0, {}, {}},
    {QStringLiteral("ID"), -1, 0, 1, 0, {}, {}},
    {QStringLiteral("項目名"), 120, 0, 0, 0, {}, {}},
    {QStringLiteral("単位"), 55, 0, 0, 0, {}, {}},
    {QStringLiteral("単価"), 75, 0, 1, 0, {}, {}},
};
} // namespace

TFormMasServicegai::TFormMasServicegai(QWidget* owner)
    : TMasterForm(owner, QStringLiteral("FormMasServicegai"), QStringLiteral("給付外サービス登録"))
{
    setFixedSize(791, 542);
    GridList = new TMOStringGrid(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setFixedWidth(330);
    EditName = new TSaLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setMaxLength(30);
    EditName->setFixedWidth(300);
    EditTani = new TSaLineEdit(this);
    EditTani->setObjectName(QStringLiteral("EditTani"));
    EditTani->setMaxLength(10);
    EditTani->setFixedWidth(120);
    EditTanka = new TSaNumEdit(this);
    EditTanka->setObjectName(QStringLiteral("EditTanka"));
    EditTanka->setDigits(9);
    EditTanka->setFixedWidth(120);
    EditTanka->setAttribute(Qt::WA_InputMethodEnabled, false);

    auto* entry = new QWidget(this);
    QGridLayout* g = entryGrid(entry);
    addEntryRow(g, QStringLiteral("項目名"), EditName);
    addEntryRow(g, QStringLiteral("単位"), EditTani);
    addEntryRow(g, QStringLiteral("単価"), EditTanka);
    g->setRowStretch(g->rowCount(), 1);

    const MasterButtons buttons = makeMasterButtons();
    BitBtnEdit = buttons.Edit;
    BitBtnCancel = buttons.Cancel;
    BitBtnDelete = buttons.Delete;
    BitBtnSave = buttons.Save;
    BitBtnNew = buttons.New;
    BitBtnClose = buttons.Close;
    QWidget* bar = buttons.bar;
    auto* top = new QHBoxLayout;
    top->addWidget(GridList);
    top->addWidget(entry, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bar);
    bottom->addStretch(1);
    bottom->addWidget(BitBtnClose);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->addLayout(top, 1);
    v->addLayout(bottom);

    ctl->addFields({EditName, EditTani, EditTanka});
    ctl->setLeaveQuestion({QStringLiteral("登録内容を変更しています。登録しますか？")});
    // ServiceGaiId and EditMode are read when the action runs, not when it is set, so it saves the
    // record open at that moment. The && keeps input that fails the check from reaching
    // SaveRecord.
    ctl->setSaveAction([this] { return CheckInput() && SaveRecord(ServiceGaiId, EditMode); });

    connect(BitBtnNew, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnNewClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnEditClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnCancelClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnSaveClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnDeleteClick);
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, &TFormMasServicegai::GridListDblClick);

    // The order matters: the fields are cleared before the snapshot so that it holds the blank
    // state, and the grid gets its columns before rows are put into it.
    ServiceGaiId = -1;
    ClearInput();
    ctl->takeSnapshot();
    InitGrid();
    LoadList();
    SetEditMode(2);
}

TFormMasServicegai::~TFormMasServicegai()
{
    if (FormMasServicegai == this) FormMasServicegai = nullptr;
}

void TFormMasServicegai::InitGrid()
{
    GridList->setMinimumRows(29);
    GridList->setColumns(TStringGridEx::columnsFrom(ServiceGaiGridColumns));
}

// Refills the grid. A failed read returns early and leaves the rows already shown. The first
// column is a running number from 1, unrelated to the key: items with keys 4 and 9 are numbered 1
// and 2.
void TFormMasServicegai::LoadList()
{
    std::vector<TServiceGaiRow> rows;
    if (!read([&](auto& db, auto* tr) { rows = LoadServiceGaiList(db, tr); })) return;
    std::vector<QStringList> cells;
    int i = 0;
    for (const auto& r : rows)
        cells.push_back({QString::number(++i), QString::number(r.ServiceGaiId), r.Name, r.Tani, QString::number(r.Tanka)});
    fillList(GridList, cells);
}

void TFormMasServicegai::BitBtnNewClick()
{
    ServiceGaiId = -1;
    SetEditMode(1);
    EditName->setFocus();
}

bool TFormMasServicegai::LoadRecord(int number)
{
    // The key is dropped first and set again only once the row is found, so a failed read or a
    // vanished row cannot leave the previous record's key behind for a later save or delete.
    ServiceGaiId = -1;
    std::optional<TServiceGaiRow> r;
    if (!read([&](auto& db, auto* tr) { r = LoadServiceGai(db, tr, number); })) return false;
    if (!r) return rowGone();
    ServiceGaiId = number;
    EditName->setText(r->Name);
    EditTani->setText(r->Tani);
    EditTanka->setText(QString::number(r->Tanka));
    return true;
}

void TFormMasServicegai::BitBtnEditClick()
{
    const int number = currentKey(GridList);
    // A key of zero or less means there is no record to open, and the click does nothing.
    if (number <= 0) return;
    if (!LoadRecord(number)) return;
    SetEditMode(0);
    // Taken after LoadRecord has filled the fields, so that the snapshot holds the stored values
    // and not those of the previous entry.
    ctl->takeSnapshot();
}

void TFormMasServicegai::GridListDblClick(int row)
{
    // guardRowChange can refuse the move, in which case the current entry stays. After that the
    // row argument is no longer used: BitBtnEditClick takes the key from the grid itself.
    if (!guardRowChange(GridList, row)) return;
    BitBtnEditClick();
}

bool TFormMasServicegai::CheckInput()
{
    return report(CheckServiceGaiEntry({EditName->text(), EditTani->text(), EditTanka->text()}));
}

// Succeeds only if act() completes and savedSomething() accepts the count that the lambda stored
// in written. Saved is set and the list reloaded only after both, so a failed save changes
// neither.
bool TFormMasServicegai::SaveRecord(int number, int mode)
{
    int written = 0;
    const TServiceGaiEntry e{EditName->text(), EditTani->text(), EditTanka->text()};
    if (!act([&](TDM1::Work& w) { written = SaveServiceGai(w.db(), &w.tr(), e, number, mode); })) return false;
    if (!savedSomething(written)) return false;
    Saved = true;
    LoadList();
    return true;
}

void TFormMasServicegai::BitBtnSaveClick()
{
    // Each failure returns before toIdle(), which leaves the entry open for correction.
    if (!CheckInput()) return;
    if (!SaveRecord(ServiceGaiId, EditMode)) return;
    toIdle();
}

void TFormMasServicegai::BitBtnCancelClick()
{
    leaveEntry();
}

void TFormMasServicegai::BitBtnDeleteClick()
{
    // Only an existing record opened for editing can be deleted; a new entry has no stored row
    // yet.
    if (EditMode != 0) return;
    if (box(QStringLiteral("給付外サービス") + QStringLiteral("：[") + EditName->text() + QStringLiteral("]を削除しますか？"),
            MsgKind::Information, MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    // DeleteRecord returns no result, so the form goes idle and reloads the list even when the
    // item was in use and kept.
    DeleteRecord(ServiceGaiId);
    toIdle();
    LoadList();
}

// The usage check and the delete run in one act() call on the same transaction. If the item is in
// use, the delete is skipped and used carries the detail for the message. The message is shown
// after act() returns, so the work is not held open while the user reads it, and not at all if
// act() failed.
void TFormMasServicegai::DeleteRecord(int number)
{
    std::optional<QString> used;
    bool done = act([&](TDM1::Work& w) {
        used = ServiceGaiUsage(w.db(), &w.tr(), number);
        if (!used) DeleteServiceGai(w.db(), &w.tr(), number);
    });
    if (done && used) box(UsedMessage(QStringLiteral("使用中です。　削除できません"), *used), MsgKind::Plain);
}

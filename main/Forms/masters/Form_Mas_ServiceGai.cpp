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
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setMaxLength(30);
    EditName->setFixedWidth(300);
    EditTani = new QLineEdit(this);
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

    BitBtnEdit = makeButton(QStringLiteral("BitBtnEdit"), QStringLiteral("編　集"));
    BitBtnCancel = makeButton(QStringLiteral("BitBtnCancel"), QStringLiteral("ｷｬﾝｾﾙ"));
    BitBtnDelete = makeButton(QStringLiteral("BitBtnDelete"), QStringLiteral("削除"));
    BitBtnSave = makeButton(QStringLiteral("BitBtnSave"), QStringLiteral("登録"));
    BitBtnNew = makeButton(QStringLiteral("BitBtnNew"), QStringLiteral("新規追加"));
    BitBtnClose = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"));
    QWidget* bar = makeBar(QColor(0xC0, 0xFF, 0xC0), {BitBtnEdit, BitBtnCancel, BitBtnDelete, BitBtnSave, BitBtnNew});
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
    ctl->addButton(BitBtnEdit, {MasterMode::Idle});
    ctl->addButton(BitBtnNew, {MasterMode::Idle});
    ctl->addButton(BitBtnClose, {MasterMode::Idle});
    ctl->addButton(BitBtnCancel, {MasterMode::New, MasterMode::Edit});
    ctl->addButton(BitBtnSave, {MasterMode::New, MasterMode::Edit});
    ctl->addButton(BitBtnDelete, {MasterMode::Edit});
    ctl->setLeaveQuestion({QStringLiteral("登録内容を変更しています。登録しますか？")});
    ctl->setSaveAction([this] { return CheckInput() && SaveRecord(ServiceGaiId, EditMode); });

    connect(BitBtnNew, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnNewClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnEditClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnCancelClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnSaveClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TFormMasServicegai::BitBtnDeleteClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, &TFormMasServicegai::GridListDblClick);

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

void TFormMasServicegai::LoadList()
{
    const int keep = GridList->currentDataRow();
    std::vector<TServiceGaiRow> rows;
    if (!read([&](auto& db, auto* tr) { rows = LoadServiceGaiList(db, tr); })) return;
    GridList->clearRows();
    int i = 0;
    for (const auto& r : rows)
        GridList->appendRow({QString::number(++i), QString::number(r.ServiceGaiId), r.Name, r.Tani, QString::number(r.Tanka)});
    if (!rows.empty()) GridList->restoreRow(keep);
}

void TFormMasServicegai::ClearInput()
{
    ctl->clearFields();
}

void TFormMasServicegai::SetEditMode(int mode)
{
    EditMode = mode;
    ctl->setMode(MasterMode(mode));
}

void TFormMasServicegai::toIdle()
{
    ClearInput();
    SetEditMode(2);
    ctl->takeSnapshot();
}

void TFormMasServicegai::BitBtnNewClick()
{
    ServiceGaiId = -1;
    SetEditMode(1);
    EditName->setFocus();
}

bool TFormMasServicegai::LoadRecord(int number)
{
    ServiceGaiId = -1;
    std::optional<TServiceGaiRow> r;
    if (!read([&](auto& db, auto* tr) { r = LoadServiceGai(db, tr, number); })) return false;
    if (!r) {
        box(kRowGone, MsgKind::Information);
        LoadList();
        return false;
    }
    ServiceGaiId = number;
    EditName->setText(r->Name);
    EditTani->setText(r->Tani);
    EditTanka->setText(QString::number(r->Tanka));
    return true;
}

void TFormMasServicegai::BitBtnEditClick()
{
    const int row = GridList->currentDataRow();
    const int number = row < 0 ? -1 : GridList->cellInt(row, 1, -1);
    if (number <= 0) return;
    if (!LoadRecord(number)) return;
    SetEditMode(0);
    ctl->takeSnapshot();
}

void TFormMasServicegai::GridListDblClick(int row)
{
    const QString key = GridList->cell(row, 1);
    if (GridList->cellInt(row, 1, -1) <= 0) return;
    if (ctl->entering()) {
        const auto r = ctl->leave();
        if (r == MasterController::LeaveResult::Stayed) return;
        toIdle();
        // The list may have been read again: find the clicked row by its key.
        const int again = GridList->findRow(1, key);
        if (again < 0) return;
        GridList->setCurrentDataRow(again);
    }
    BitBtnEditClick();
}

bool TFormMasServicegai::CheckInput()
{
    return report(CheckServiceGaiEntry({EditName->text(), EditTani->text(), EditTanka->text()}));
}

bool TFormMasServicegai::SaveRecord(int number, int mode)
{
    int written = 0;
    const TServiceGaiEntry e{EditName->text(), EditTani->text(), EditTanka->text()};
    if (!act([&](TDM1::Work& w) { written = SaveServiceGai(w.db(), &w.tr(), e, number, mode); })) return false;
    if (written == 0) {
        box(kNothingUpdated, MsgKind::Information);
        toIdle();
        LoadList();
        return false;
    }
    Saved = true;
    LoadList();
    return true;
}

void TFormMasServicegai::BitBtnSaveClick()
{
    if (!CheckInput()) return;
    if (!SaveRecord(ServiceGaiId, EditMode)) return;
    toIdle();
}

void TFormMasServicegai::BitBtnCancelClick()
{
    if (ctl->leave() == MasterController::LeaveResult::Stayed) return;
    toIdle();
}

void TFormMasServicegai::BitBtnDeleteClick()
{
    if (EditMode != 0) return;
    if (box(QStringLiteral("給付外サービス") + QStringLiteral("：[") + EditName->text() + QStringLiteral("]を削除しますか？"),
            MsgKind::Information, MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    DeleteRecord(ServiceGaiId);
    toIdle();
    LoadList();
}

void TFormMasServicegai::DeleteRecord(int number)
{
    std::optional<QString> used;
    bool done = act([&](TDM1::Work& w) {
        used = ServiceGaiUsage(w.db(), &w.tr(), number);
        if (!used) DeleteServiceGai(w.db(), &w.tr(), number);
    });
    if (done && used) box(UsedMessage(QStringLiteral("使用中です。　削除できません"), *used), MsgKind::Plain);
}

/*
 * Runs the 市町村マスタ window: a list grid on the left, eight entry fields on the right and a row of
 * buttons below. EditMode (2 idle, 1 new, 0 edit) and SichosonId together say what the entry
 * holds; SichosonId is -1 unless a stored record has been loaded. A double click or the edit
 * button loads a record into the fields, and a save goes through CheckInput, then SaveRecord,
 * which refills the list. Database reads run inside read() and writes inside act(); when either
 * returns false the handler stops. Changes are judged against the snapshot kept by ctl, so a
 * snapshot has to follow each load.
 */
#include "Form_Mas_Sichoson.h"

#include "UnitShare.h"
#include "UnitSichoson.h"
#include "platform/widgets/TSaLineEdit.h"
#include "platform/win/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace nb::masters;
using nb::widgets::MasterMode;
using nb::win::MsgKind;
using nb::win::MsgButtons;
using nb::win::MsgResult;

// The constructor does not set this pointer. The destructor clears it, and only when it points to
// the window being destroyed.
TFormMasSichoson* FormMasSichoson = nullptr;

namespace {
// The order must match the cells LoadList builds: running number, six-digit municipality number,
// name.
const TGridType SichosonGridColumns[3] = {
    {QStringLiteral("No."), 35, 0, 1, 0, {}, {}},
    {QStringLiteral("市町村番号"), 75, 0, 2, 0, {}, {}},
    {QStringLiteral("市町村名"), 160, 0, 0, 0, {}, {}},
};
const QString kQuestion = QStringLiteral("登録内容を変更しています。登録しますか？");
} // namespace

// Builds the widgets first, then registers the fields with ctl, connects the signals, and only
// then clears, fills the list and goes idle. The last steps work on the registered fields and the
// grid, so they cannot move up.
TFormMasSichoson::TFormMasSichoson(QWidget* owner)
    : TMasterForm(owner, QStringLiteral("FormMasSichoson"), QStringLiteral("市町村マスタ"))
{
    setFixedSize(794, 542);
    GridList = new TMOStringGrid(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setFixedWidth(300);

    // A maxLen of 0 sets no limit of its own, as for EditTantoKa, which keeps Qt's default length.
    // With ime false the input method is switched off, which suits the number, postcode and
    // telephone fields.
    auto edit = [this](const char* name, int maxLen, int width, bool ime) {
        auto* e = new TSaLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (maxLen > 0) e->setMaxLength(maxLen);
        e->setFixedWidth(width);
        if (!ime) e->setAttribute(Qt::WA_InputMethodEnabled, false);
        return e;
    };
    EditSichosonID = edit("EditSichosonID", 6, 80, false);
    EditHukusiJimusyoCode = edit("EditHukusiJimusyoCode", 1, 30, false);
    EditSichosonName = edit("EditSichosonName", 40, 300, true);
    EditPostNumber = edit("EditPostNumber", 8, 90, false);
    EditAddress1 = edit("EditAddress1", 40, 320, true);
    EditAddress2 = edit("EditAddress2", 40, 320, true);
    EditTantoKa = edit("EditTantoKa", 0, 240, true);
    EditTEL = edit("EditTEL", 20, 160, false);

    auto* entry = new QWidget(this);
    QGridLayout* g = entryGrid(entry);
    addEntryRow(g, QStringLiteral("市町村番号"), EditSichosonID);
    addEntryRow(g, QStringLiteral("福祉事務所コード"), EditHukusiJimusyoCode);
    addEntryRow(g, QStringLiteral("市町村名"), EditSichosonName);
    addEntryRow(g, QStringLiteral("郵便番号"), EditPostNumber);
    addEntryRow(g, QStringLiteral("住所"), EditAddress1);
    addEntryRow(g, QString(), EditAddress2);
    addEntryRow(g, QStringLiteral("担当課"), EditTantoKa);
    addEntryRow(g, QStringLiteral("電話番号"), EditTEL);
    // The empty row after the last one takes the spare height, so the entry rows stay together at
    // the top.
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

    ctl->addFields({EditSichosonID, EditHukusiJimusyoCode, EditSichosonName, EditPostNumber, EditAddress1, EditAddress2,
                    EditTantoKa, EditTEL});
    ctl->setLeaveQuestion({kQuestion});
    // The && keeps SaveRecord from running when the check fails. SichosonId and EditMode are read
    // when the action runs, not when it is set here.
    ctl->setSaveAction([this] { return CheckInput() && SaveRecord(SichosonId, EditMode); });

    connect(BitBtnNew, &QPushButton::clicked, this, &TFormMasSichoson::BitBtnNewClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormMasSichoson::BitBtnEditClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormMasSichoson::BitBtnCancelClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TFormMasSichoson::BitBtnSaveClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TFormMasSichoson::BitBtnDeleteClick);
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, &TFormMasSichoson::GridListDblClick);

    // FormCreate
    SichosonId = -1;
    // The snapshot is taken of the emptied fields, so an untouched new window does not count as
    // changed.
    ClearInput();
    ctl->takeSnapshot();
    InitGrid();
    LoadList();
    SetEditMode(2);
}

// The test against this keeps a second window's pointer intact when an earlier one is destroyed.
TFormMasSichoson::~TFormMasSichoson()
{
    if (FormMasSichoson == this) FormMasSichoson = nullptr;
}

void TFormMasSichoson::InitGrid()
{
    GridList->setMinimumRows(29);
    GridList->setColumns(TStringGridEx::columnsFrom(SichosonGridColumns));
}

// When the read fails the grid keeps its old rows. The number is padded to six digits: a third row
// with number 12101 becomes "3", "012101" and its name.
void TFormMasSichoson::LoadList()
{
    std::vector<TSichosonListRow> rows;
    if (!read([&](auto& db, auto* tr) { rows = LoadSichosonList(db, tr); })) return;
    std::vector<QStringList> cells;
    int i = 0;
    for (const auto& r : rows) cells.push_back({QString::number(++i), ZeroPad(r.SichosonId, 6), r.SichosonName});
    fillList(GridList, cells);
}

// The values are matched by position, so their order must follow the members of TSichosonEntry.
// The texts go over as typed; judging them is left to CheckInput.
TSichosonEntry TFormMasSichoson::toEntry() const
{
    return {EditSichosonID->text(), EditHukusiJimusyoCode->text(), EditSichosonName->text(), EditPostNumber->text(),
            EditAddress1->text(), EditAddress2->text(), EditTantoKa->text(), EditTEL->text()};
}

// The counterpart of toEntry for a loaded record. A field added to one must be added to the other,
// or a save would write back something other than what was loaded.
void TFormMasSichoson::fromEntry(const TSichosonEntry& e)
{
    EditSichosonID->setText(e.SichosonIdText);
    EditHukusiJimusyoCode->setText(e.HukusiJimusyoText);
    EditSichosonName->setText(e.SichosonName);
    EditPostNumber->setText(e.PostNumber);
    EditAddress1->setText(e.Address1);
    EditAddress2->setText(e.Address2);
    EditTantoKa->setText(e.TantoKa);
    EditTEL->setText(e.Tel);
}

// The number is reset first, so that a save of the new entry cannot carry the number of the record
// edited before.
void TFormMasSichoson::BitBtnNewClick()
{
    SichosonId = -1;
    SetEditMode(1);
    EditSichosonID->setFocus();
}

// SichosonId is dropped before the read and set again only once the record is there. A failed read
// or a vanished row therefore leaves -1 and the fields as they were, not a number that belongs to
// other contents.
bool TFormMasSichoson::LoadRecord(int number)
{
    SichosonId = -1;
    std::optional<TSichosonEntry> e;
    if (!read([&](auto& db, auto* tr) { e = LoadSichoson(db, tr, number); })) return false;
    if (!e) return rowGone();
    SichosonId = number;
    fromEntry(*e);
    return true;
}

// A negative key means there is no record to edit, and nothing happens. The snapshot comes after
// the load, so the loaded values are the unchanged state that later comparisons start from.
void TFormMasSichoson::BitBtnEditClick()
{
    const int number = currentKey(GridList);
    if (number < 0) return;
    if (!LoadRecord(number)) return;
    SetEditMode(0);
    ctl->takeSnapshot();
    EditSichosonID->setFocus();
}

// guardRowChange has to agree before the entry is replaced; on false the current entry stays and
// no record is loaded.
void TFormMasSichoson::GridListDblClick(int row)
{
    if (!guardRowChange(GridList, row)) return;
    BitBtnEditClick();
}

// Two stages: the entry alone first, then its keys against the database, so no query is made for
// an entry that is already refused. In edit mode the record's own number is passed along; a new
// entry passes -1.
bool TFormMasSichoson::CheckInput()
{
    const TSichosonEntry e = toEntry();
    if (!report(CheckSichosonEntry(e))) return false;
    CheckResult keys;
    if (!read([&](auto& db, auto* tr) { keys = CheckSichosonKeys(db, tr, e, EditMode == 0 ? SichosonId : -1); }))
        return false;
    return report(keys);
}

// Here number is the key the record was loaded under, while the entry carries the number now
// typed, so the two can differ in edit mode. The list is refilled and Saved set only after
// something was written.
bool TFormMasSichoson::SaveRecord(int number, int mode)
{
    int written = 0;
    const TSichosonEntry e = toEntry();
    if (!act([&](TDM1::Work& w) { written = SaveSichoson(w.db(), &w.tr(), e, number, mode); })) return false;
    if (!savedSomething(written)) return false;
    Saved = true;
    LoadList();
    return true;
}

// The window goes idle only after a successful save; otherwise the entry stays open with what was
// typed.
void TFormMasSichoson::BitBtnSaveClick()
{
    if (!CheckInput()) return;
    if (!SaveRecord(SichosonId, EditMode)) return;
    toIdle();
}

void TFormMasSichoson::BitBtnCancelClick()
{
    leaveEntry();
}

void TFormMasSichoson::BitBtnDeleteClick()
{
    // Only in edit mode does SichosonId stand for a loaded record.
    if (EditMode != 0) return;
    if (box(QStringLiteral("市町村：[") + EditSichosonName->text() + QStringLiteral("]を削除しますか？"),
            MsgKind::Information, MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    DeleteRecord(SichosonId);
    toIdle();
    LoadList();
}

// Looks for uses of the number first, so the clerk hears why a deletion is refused before being
// asked to confirm it. An empty optional means no use was found; otherwise its text goes into the
// message.
void TFormMasSichoson::DeleteRecord(int number)
{
    std::optional<QString> used;
    if (!read([&](auto& db, auto* tr) { used = SichosonUsage(db, tr, number); })) return;
    if (used) {
        box(UsedMessage(QStringLiteral("使用中の市町村番号です。　削除できません"), *used), MsgKind::Plain);
        return;
    }
    if (box(QStringLiteral("市町村[") + EditSichosonName->text() + QStringLiteral("]を削除しますか？"), MsgKind::Plain,
            MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    // The throw leaves the action before DeleteSichoson is reached, with the same message text as
    // the earlier refusal.
    act([&](TDM1::Work& w) {
        // Tested again inside the deleting action, so nothing that arrived meanwhile is orphaned.
        if (const auto u = SichosonUsage(w.db(), &w.tr(), number))
            throw nb::db::DbError(UsedMessage(QStringLiteral("使用中の市町村番号です。　削除できません"), *u));
        DeleteSichoson(w.db(), &w.tr(), number);
    });
}

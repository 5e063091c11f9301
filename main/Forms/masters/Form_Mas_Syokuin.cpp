/*
 * Runs the ヘルパーマスタ登録 window, where care workers are listed, entered, changed, deleted and printed.
 * EditMode (2 idle, 1 new, 0 edit) and HelperId say what the entry stands for, and ctl keeps the
 * snapshot by which changes are noticed. A row is loaded by its id into the fields; a save
 * collects them with toEntry, checks them, writes them and refills the list. The sex exists twice
 * on screen, as a digit and as two panels, and SetSex keeps both in step. The list follows the
 * check box above it, so it is refilled through reload().
 */
#include "Form_Mas_Syokuin.h"

#include "Rep_Helper.h"
#include "UniKokuhoCode_H1810.h"
#include "UnitShare.h"
#include "platform/widgets/TSaLineEdit.h"

#include <QCheckBox>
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

// The constructor leaves this alone; the destructor clears it when it points to the window being
// destroyed.
TFormMasSyokuin* FormMasSyokuin = nullptr;

namespace {
// The order must match the cells LoadList builds. The ID has a column apart from 番号 because
// records are loaded and deleted by HelperId, while the worker's number is a text the clerk can
// change.
const TGridType SyokuinGridColumns[5] = {
    {QStringLiteral("No."), 35, 0, 1, 0, {}, {}},
    {QStringLiteral("ID"), -1, 0, 2, 0, {}, {}},
    {QStringLiteral("番号"), 48, 0, 2, 0, {}, {}},
    {QStringLiteral("ヘルパー氏名"), 160, 0, 0, 0, {}, {}},
    {QStringLiteral("非表示"), 52, 0, 2, 0, {}, {}},
};
} // namespace

// Widgets come first, then the registration with ctl, the signals, the choices of the combos, and
// last the list and the idle mode. The mode hook must be in place before SetEditMode(2), or the
// combos and sex panels would not get their idle look.
TFormMasSyokuin::TFormMasSyokuin(QWidget* owner)
    : TMasterForm(owner, QStringLiteral("FormMasSyokuin"), QStringLiteral("ヘルパーマスタ登録"))
{
    resize(955, 728);
    BitCheckBoxDisplay = new QCheckBox(QStringLiteral("非表示のヘルパーも表示する"), this);
    BitCheckBoxDisplay->setObjectName(QStringLiteral("BitCheckBoxDisplay"));
    GridList = new TMOStringGrid(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setFixedWidth(330);
    chkHidden = new QCheckBox(QStringLiteral("非表示"), this);
    chkHidden->setObjectName(QStringLiteral("chkHidden"));

    // A maxLen of 0 or less sets no limit. The input method is on unless a call turns it off, as
    // the number, sex, postcode, telephone and mail fields do.
    auto edit = [this](const char* name, int maxLen, int width, bool ime = true) {
        auto* e = new TSaLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (maxLen > 0) e->setMaxLength(maxLen);
        e->setFixedWidth(width);
        if (!ime) e->setAttribute(Qt::WA_InputMethodEnabled, false);
        return e;
    };
    EditHelperNumber = edit("EditHelperNumber", 8, 90, false);
    EditHelperName = edit("EditHelperName", 20, 220);
    EditHelperKana = edit("EditHelperKana", 20, 220);
    EditSex = edit("EditSex", 1, 30, false);
    pnlOtoko = new TClickPanel(QStringLiteral("1 男"), this);
    pnlOtoko->setObjectName(QStringLiteral("pnlOtoko"));
    pnlOnna = new TClickPanel(QStringLiteral("2 女"), this);
    pnlOnna->setObjectName(QStringLiteral("pnlOnna"));
    for (TClickPanel* p : {pnlOtoko, pnlOnna}) p->setFixedSize(56, 22);
    EditEntryDate = new TEraDateEdit(this);
    EditEntryDate->setObjectName(QStringLiteral("EditEntryDate"));
    EditEntryDate->setCaption(QStringLiteral("採用年月日"));
    EditEntryDate->setFixedWidth(110);
    EditPostNumber = edit("EditPostNumber", 8, 90, false);
    EditAddress1 = edit("EditAddress1", 50, 400);
    EditAddress2 = edit("EditAddress2", 50, 400);
    EditTEL1 = edit("EditTEL1", 20, 160, false);
    EditTEL2 = edit("EditTEL2", 20, 160, false);
    EditE_Mail = edit("EditE_Mail", 60, 300, false);
    auto combo = [this](const char* name) {
        auto* c = new TCodeCombo(this);
        c->setObjectName(QLatin1String(name));
        c->setDisplay(TCodeCombo::Display::BlankName);
        c->setFixedWidth(220);
        return c;
    };
    ComboSikaku1 = combo("ComboSikaku1");
    ComboSikaku2 = combo("ComboSikaku2");
    ComboSikaku3 = combo("ComboSikaku3");
    // Only ComboSikaku1 is filled, registered with ctl and read by toEntry; these two stay
    // disabled.
    ComboSikaku2->setEnabled(false);
    ComboSikaku3->setEnabled(false);
    EditHelperNote = edit("EditHelperNote", 100, 400);
    ComboKyuuyoKubun = combo("ComboKyuuyoKubun");

    auto* entry = new QWidget(this);
    QGridLayout* g = entryGrid(entry);
    g->addWidget(chkHidden, 0, 1);
    auto* sexBox = new QWidget(entry);
    auto* sh = new QHBoxLayout(sexBox);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->addWidget(pnlOtoko);
    sh->addWidget(pnlOnna);
    addEntryRow(g, QStringLiteral("ヘルパー番号"), EditHelperNumber);
    addEntryRow(g, QStringLiteral("ヘルパー氏名"), EditHelperName);
    addEntryRow(g, QStringLiteral("ヘルパーカナ"), EditHelperKana);
    addEntryRow(g, QStringLiteral("性別"), EditSex, 120, sexBox);
    addEntryRow(g, QStringLiteral("採用年月日"), EditEntryDate);
    addEntryRow(g, QStringLiteral("郵便番号"), EditPostNumber);
    addEntryRow(g, QStringLiteral("住所"), EditAddress1);
    addEntryRow(g, QString(), EditAddress2);
    addEntryRow(g, QStringLiteral("電話番号"), EditTEL1);
    addEntryRow(g, QStringLiteral("電話番号（携帯)"), EditTEL2);
    addEntryRow(g, QStringLiteral("メールアドレス"), EditE_Mail);
    addEntryRow(g, QStringLiteral("資格１"), ComboSikaku1);
    addEntryRow(g, QStringLiteral("資格２"), ComboSikaku2);
    addEntryRow(g, QStringLiteral("資格３"), ComboSikaku3);
    addEntryRow(g, QStringLiteral("備考"), EditHelperNote);
    addEntryRow(g, QStringLiteral("給与区分"), ComboKyuuyoKubun);
    g->setRowStretch(g->rowCount(), 1);

    btnPrint = makeButton(QStringLiteral("btnPrint"), QStringLiteral("印　刷"));
    const MasterButtons buttons = makeMasterButtons();
    BitBtnEdit = buttons.Edit;
    BitBtnCancel = buttons.Cancel;
    BitBtnDelete = buttons.Delete;
    BitBtnSave = buttons.Save;
    BitBtnNew = buttons.New;
    BitBtnClose = buttons.Close;
    QWidget* bar = buttons.bar;

    auto* left = new QVBoxLayout;
    left->addWidget(BitCheckBoxDisplay);
    left->addWidget(GridList, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(entry, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnPrint);
    bottom->addSpacing(20);
    bottom->addWidget(bar);
    bottom->addStretch(1);
    bottom->addWidget(BitBtnClose);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->addLayout(top, 1);
    v->addLayout(bottom);

    using MC = MasterController;
    // What is registered here takes part in the change test and in clearing. The two combos and
    // the check box are added one by one because they need flags of their own; for the combos
    // these include IdleClearsSelection.
    ctl->addFields({EditHelperNumber, EditHelperName, EditHelperKana, EditSex, EditEntryDate, EditPostNumber, EditAddress1,
                    EditAddress2, EditTEL1, EditTEL2, EditE_Mail});
    ctl->addField(ComboSikaku1, MC::Snapshot | MC::Clear | MC::IdleClearsSelection);
    ctl->addField(EditHelperNote);
    ctl->addField(ComboKyuuyoKubun, MC::Snapshot | MC::Clear | MC::IdleClearsSelection);
    ctl->addField(chkHidden, MC::Snapshot | MC::Clear);
    // Runs with each mode change: the two combos get the idle or the active colour, and the sex
    // panels can be clicked only while an entry is open.
    ctl->setModeHook([this](MasterMode m) {
        const QColor c = m == MasterMode::Idle ? MC::inactiveColor() : MC::activeColor();
        for (QWidget* w : {static_cast<QWidget*>(ComboSikaku1), static_cast<QWidget*>(ComboKyuuyoKubun)}) MC::setFieldColor(w, c);
        pnlOtoko->setEnabled(m != MasterMode::Idle);
        pnlOnna->setEnabled(m != MasterMode::Idle);
    });
    ctl->setLeaveQuestion({QStringLiteral("登録内容は変更されています。登録しますか？")});
    // Both values are read when the action runs, so it saves whichever record is open at that
    // time, and only if the check passes.
    ctl->setSaveAction([this] { return CheckInput() && SaveRecord(HelperId, EditMode); });

    connect(BitBtnNew, &QPushButton::clicked, this, &TFormMasSyokuin::BitBtnNewClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormMasSyokuin::BitBtnEditClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormMasSyokuin::BitBtnCancelClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TFormMasSyokuin::BitBtnSaveClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TFormMasSyokuin::BitBtnDeleteClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFormMasSyokuin::btnPrintClick);
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, &TFormMasSyokuin::GridListDblClick);
    connect(BitCheckBoxDisplay, &QCheckBox::clicked, this, [this] { reload(); });
    // Both panels and the typed digit end in SetSex. Qt emits textEdited for the user's typing
    // only, not for setText, so the text SetSex writes does not call it again.
    connect(pnlOtoko, &TClickPanel::clicked, this, [this] { SetSex(1); });
    connect(pnlOnna, &TClickPanel::clicked, this, [this] { SetSex(2); });
    connect(EditSex, &QLineEdit::textEdited, this, [this](const QString& t) { SetSex(IntOr(t, 0)); });

    // FormCreate
    HelperId = -1;
    ClearInput();
    std::vector<std::pair<int, QString>> kyuyo;
    // The result is not tested: if the read fails the window still opens, with whatever pay
    // classes were collected until then.
    read([&](auto& db, auto* tr) {
        nb::db::Query q(db, tr);
        q.setSql(QStringLiteral("SELECT KYUYO_KUBUN_ID, KYUYO_KUBUN_NAME FROM M_KYUYO_KUBUN ORDER BY KYUYO_KUBUN_ID"));
        q.open();
        for (; !q.eof(); q.next()) kyuyo.emplace_back(q.field(0).asInteger(), q.field(1).asString());
    });
    QStringList items;
    // Each choice is the code, a tab and the name, for example "2", tab, name. The code is what
    // codeOr() gives back to toEntry and setCode() looks up in LoadRecord.
    for (const auto& [id, name] : kyuyo) items << QString::number(id) + QLatin1Char('\t') + name;
    ComboKyuuyoKubun->setCodeItems(items);
    items.clear();
    for (const auto& s : UniKokuhoCode_H1810::SikakuCodes_H1810) items << QString::number(s.Code) + QLatin1Char('\t') + s.Name;
    ComboSikaku1->setCodeItems(items);
    InitGrid();
    // The check box starts unticked, so the first list leaves out hidden workers. The closing
    // snapshot takes the cleared, idle entry as the unchanged state.
    reload();
    SetEditMode(2);
    ctl->takeSnapshot();
}

// The report has no parent, so this window must delete it. RepHelper is a QPointer and reads as
// null if the report has already gone, which prevents a second delete.
TFormMasSyokuin::~TFormMasSyokuin()
{
    if (RepHelper) delete RepHelper.data();
    if (FormMasSyokuin == this) FormMasSyokuin = nullptr;
}

void TFormMasSyokuin::InitGrid()
{
    GridList->setMinimumRows(29);
    GridList->setColumns(TStringGridEx::columnsFrom(SyokuinGridColumns));
}

// When the read fails the grid keeps its old rows. The hidden mark can appear only when showHidden
// let such workers into the list.
void TFormMasSyokuin::LoadList(bool showHidden)
{
    std::vector<TSyokuinListRow> rows;
    if (!read([&](auto& db, auto* tr) { rows = LoadSyokuinList(db, tr, showHidden); })) return;
    std::vector<QStringList> cells;
    int i = 0;
    for (const auto& r : rows)
        cells.push_back({QString::number(++i), QString::number(r.HelperId), r.HelperNumber, r.HelperName,
                         r.NonDisplay ? QStringLiteral("非表示") : QString()});
    fillList(GridList, cells);
}

// The sex panels are not among the fields registered with ctl, so they are released here by hand.
void TFormMasSyokuin::ClearInput()
{
    TMasterForm::ClearInput();
    SetSex(0);
}

// The one place where digit and panels are set together: 1 presses 男, 2 presses 女, anything else
// releases both and empties the field. Typing 3 therefore removes the digit at once.
void TFormMasSyokuin::SetSex(int sex)
{
    pnlOtoko->setPressed(sex == 1, QColor(Qt::blue));
    pnlOnna->setPressed(sex == 2, QColor(Qt::red));
    const QString t = sex == 1 || sex == 2 ? QString::number(sex) : QString();
    // Written only if different, because setText moves the cursor to the end and drops the undo
    // history even for the same text.
    if (EditSex->text() != t) EditSex->setText(t);
}

// The date goes over both as typed and as ymd(), so CheckInput normalizes the field before calling
// this. A combo without a selection yields 0.
TSyokuinEntry TFormMasSyokuin::toEntry() const
{
    TSyokuinEntry e;
    e.HelperNumber = EditHelperNumber->text();
    e.HelperName = EditHelperName->text();
    e.HelperKana = EditHelperKana->text();
    e.SexText = EditSex->text();
    e.EntryDateText = EditEntryDate->text();
    e.EntryDate = EditEntryDate->ymd();
    e.PostNumber = EditPostNumber->text();
    e.Address1 = EditAddress1->text();
    e.Address2 = EditAddress2->text();
    e.Tel1 = EditTEL1->text();
    e.Tel2 = EditTEL2->text();
    e.EMail = EditE_Mail->text();
    e.SikakuId1 = ComboSikaku1->codeOr(0);
    e.HelperNote = EditHelperNote->text();
    e.KyuyoKubunId = ComboKyuuyoKubun->codeOr(0);
    e.NonDisplay = chkHidden->isChecked();
    return e;
}

// With HelperId at -1 the save cannot be taken for the worker edited before.
void TFormMasSyokuin::BitBtnNewClick()
{
    HelperId = -1;
    SetEditMode(1);
    EditHelperNumber->setFocus();
}

// HelperId is dropped first and set only when the record was found, so a failed read or a vanished
// row leaves no id behind and the fields untouched.
bool TFormMasSyokuin::LoadRecord(int id)
{
    HelperId = -1;
    std::optional<TSyokuinEntry> e;
    if (!read([&](auto& db, auto* tr) { e = LoadSyokuin(db, tr, id); })) return false;
    if (!e) return rowGone();
    HelperId = id;
    EditHelperNumber->setText(e->HelperNumber);
    EditHelperName->setText(e->HelperName);
    EditHelperKana->setText(e->HelperKana);
    // Goes through SetSex rather than setText so that the panels follow. A text that is no number
    // becomes 0, which shows no sex.
    SetSex(IntOr(e->SexText, 0));
    // Without the clear, a worker with no date would show the date of the one loaded before.
    if (e->EntryDate) EditEntryDate->setYmd(*e->EntryDate);
    else EditEntryDate->clear();
    EditPostNumber->setText(e->PostNumber);
    EditAddress1->setText(e->Address1);
    EditAddress2->setText(e->Address2);
    EditTEL1->setText(e->Tel1);
    EditTEL2->setText(e->Tel2);
    EditE_Mail->setText(e->EMail);
    ComboSikaku1->setCode(e->SikakuId1);
    EditHelperNote->setText(e->HelperNote);
    ComboKyuuyoKubun->setCode(e->KyuyoKubunId);
    chkHidden->setChecked(e->NonDisplay);
    return true;
}

// Ids start above 0 here, so 0 and negative keys both count as no record. The snapshot follows the
// load so that only the clerk's own changes count.
void TFormMasSyokuin::BitBtnEditClick()
{
    const int id = currentKey(GridList);
    if (id <= 0) return;
    if (!LoadRecord(id)) return;
    SetEditMode(0);
    ctl->takeSnapshot();
    EditHelperNumber->setFocus();
}

// guardRowChange decides whether the open entry may be left; on false the current record stays.
void TFormMasSyokuin::GridListDblClick(int row)
{
    if (!guardRowChange(GridList, row)) return;
    BitBtnEditClick();
}

// Idle mode has nothing to check and passes. Otherwise the date is normalized first, since toEntry
// reads both its text and its value.
bool TFormMasSyokuin::CheckInput()
{
    if (EditMode == 2) return true;
    EditEntryDate->normalize();
    return report(CheckSyokuinEntry(toEntry()));
}

// SaveSyokuin gets the address of newId and can put the stored id there; it starts as the id
// passed in. HelperId takes it over only after something was written, so a failed save changes
// nothing in the window.
bool TFormMasSyokuin::SaveRecord(int id, int mode)
{
    int written = 0;
    int newId = id;
    const TSyokuinEntry e = toEntry();
    if (!act([&](TDM1::Work& w) { written = SaveSyokuin(w.db(), &w.tr(), e, &newId, mode); })) return false;
    if (!savedSomething(written)) return false;
    HelperId = newId;
    return true;
}

// Each step runs only if the one before succeeded. SaveRecord does not refill the list, so it is
// done here, after the entry has gone idle.
void TFormMasSyokuin::BitBtnSaveClick()
{
    if (!CheckInput()) return;
    if (!SaveRecord(HelperId, EditMode)) return;
    toIdle();
    reload();
    GridList->setFocus();
}

void TFormMasSyokuin::BitBtnCancelClick()
{
    leaveEntry();
}

// Works on a loaded worker only. The use test and the deletion share one action, so both see the
// same database work; the finding is carried out in used and shown after the action has ended.
void TFormMasSyokuin::BitBtnDeleteClick()
{
    if (EditMode != 0) return;
    if (box(QStringLiteral("ヘルパー：[") + EditHelperName->text() + QStringLiteral("]を削除しますか？"), MsgKind::Information,
            MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    std::optional<QString> used;
    const int id = HelperId;
    if (!act([&](TDM1::Work& w) {
            used = SyokuinUsage(w.db(), &w.tr(), id);
            if (!used) DeleteSyokuin(w.db(), &w.tr(), id);
        }))
        return;
    // The entry stays open after this refusal, with its values and mode unchanged.
    if (used) {
        box(UsedMessage(QStringLiteral("ヘルパー：[") + EditHelperName->text() + QStringLiteral("]は利用されているため削除できません。"),
                        *used),
            MsgKind::Information);
        return;
    }
    toIdle();
    reload();
}

// Does nothing while a report from this window still exists. The member becomes null by itself
// when the report is destroyed, and printing is possible again.
void TFormMasSyokuin::btnPrintClick()
{
    if (RepHelper) return;
    RepHelper = new TRepHelper(nullptr);
    ::RepHelper = RepHelper;
}

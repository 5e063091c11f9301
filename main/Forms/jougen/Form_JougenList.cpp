/*
 * Lets a clerk pick a recipient for a provision month, enter or correct the upper-limit result
 * with its office lines, and store or delete it. The form is either idle, with month and list
 * usable, or in entry, with the input side usable; SetEditMode switches between them. During an
 * entry Lines is the working copy: handlers change it and call refillLines to rebuild grid, totals
 * and buttons. The database changes only through BitBtnSaveClick and, when idle,
 * btnJougenDeleteClick. LineEdited, LinesChanged and ResultChanged record unsaved work for
 * confirmCancel.
 */
#include "Form_JougenList.h"

#include "Form_JougenListPrint.h"
#include "FormHost.h"
#include "UnitShare.h"
#include "UnitStrConv.h"
#include "claims/UnitJougenSouhiyou.h"
#include "platform/win/MessageBox.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

using namespace nb::claims;
using nb::win::MsgButtons;
using nb::win::MsgKind;
using nb::win::MsgResult;

// The open form, set by the constructor and cleared by the destructor; the menu opener reuses it
// while it is not null.
TFormJougenList* FormJougenList = nullptr;

namespace {

// Earliest month the down button can reach, written as year * 100 + month.
constexpr int kFirstMonth = 200304;

// Must keep the order of the cells built in LoadRecipientList. The first two columns carry the
// keys that takeCurrentRecipient reads back by index, and column 3 supplies the name for the
// delete question.
const TGridType RecipientColumns[7] = {
    {QStringLiteral("利用者ID"), -1, 0, 0, 0, {}, {}},
    {QStringLiteral("利用者履歴番号"), -1, 0, 0, 0, {}, {}},
    {QStringLiteral("受給者番号"), 92, 0, 0, 0, {}, {}},
    {QStringLiteral("受給者名"), 140, 0, 0, 0, {}, {}},
    {QStringLiteral("新規"), 42, 0, 2, 0, {}, {}},
    {QStringLiteral("修正"), 42, 0, 2, 0, {}, {}},
    {QStringLiteral("取消"), 42, 0, 2, 0, {}, {}},
};
// Same order as the cells appended in refillLines, where NO is counted from 1.
const TGridType LineColumns[6] = {
    {QStringLiteral("NO"), 30, 0, 1, 0, {}, {}},
    {QStringLiteral("事業所番号"), 86, 0, 0, 0, {}, {}},
    {QStringLiteral("事業所名"), 202, 0, 0, 0, {}, {}},
    {QStringLiteral("総費用額"), 96, 0, 1, 0, {}, {}},
    {QStringLiteral("利用者負担"), 96, 0, 1, 0, {}, {}},
    {QStringLiteral("結果利用者負担"), 96, 0, 1, 0, {}, {}},
};

// Groups thousands with commas whatever the machine's locale: 37200 gives 37,200. It serves
// display only; the input boxes are filled with plain digits.
QString yen(long long v) { return QLocale(QLocale::English).toString(v); }

// A label dressed as a read-only field. The white window colour shows only because
// autoFillBackground is on.
QLabel* panel(QWidget* parent, const char* name, int width, bool right = false)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(width, 22);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

} // namespace

// Builds and connects the widgets, then loads the offices, sets the month, puts the form into idle
// and reads the recipients. The loading has to stay at the end, because endEntry and SetEditMode
// touch controls from both sides of the form.
TFormJougenList::TFormJougenList(QWidget* owner)
    : TMasterForm(owner, QStringLiteral("FormJougenList"), QStringLiteral("利用者上限管理結果"))
{
    FormJougenList = this;
    setMinimumSize(1180, 640);
    // The boxes are created on the form and move to their group when its layout takes them in.
    // With input methods off, typed characters go in directly, without kana conversion.
    auto edit = [this](const char* name, int width) {
        auto* e = new TSaLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setFixedWidth(width);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        return e;
    };

    // Left: month, recipients, their buttons.
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("PanelRiyousyaSel"));
    auto* lv = new QVBoxLayout(left);
    SaNumEditYear = edit("SaNumEditYear", 56);
    SaNumEditMonth = edit("SaNumEditMonth", 36);
    // Read-only, so the month changes only through showMonth, and shownMonth can count on reading
    // back digits.
    for (QLineEdit* e : {SaNumEditYear, SaNumEditMonth}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    BitBtnMonthDown = makeButton(QStringLiteral("BitBtnMonthDown"), QStringLiteral("◀"), 32, 26);
    BitBtnMonthUp = makeButton(QStringLiteral("BitBtnMonthUp"), QStringLiteral("▶"), 32, 26);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(makeTitle(QStringLiteral("提供年月"), 70));
    monthRow->addWidget(SaNumEditYear);
    monthRow->addWidget(new QLabel(QStringLiteral("年"), this));
    monthRow->addWidget(SaNumEditMonth);
    monthRow->addWidget(new QLabel(QStringLiteral("月分"), this));
    monthRow->addWidget(BitBtnMonthDown);
    monthRow->addWidget(BitBtnMonthUp);
    monthRow->addStretch(1);
    lv->addLayout(monthRow);
    lv->addWidget(new QLabel(QStringLiteral("一覧に表示されていない場合は利用者情報の利用者負担・\n上限管理事業所と適用期間を確認してください。"), this));
    GridList = new TStringGridEx(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setMinimumRows(30);
    GridList->setColumns(TStringGridEx::columnsFrom(RecipientColumns));
    GridList->setFixedWidth(384);
    lv->addWidget(GridList, 1);
    BitBtnEdit = makeButton(QStringLiteral("BitBtnEdit"), QStringLiteral("利用者選択"), 100);
    btnJougenDelete = makeButton(QStringLiteral("btnJougenDelete"), QStringLiteral("上限管理削除"), 110);
    BitBtnClose = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"), 80);
    auto* lb = new QHBoxLayout;
    lb->addWidget(BitBtnEdit);
    lb->addWidget(btnJougenDelete);
    lb->addStretch(1);
    lb->addWidget(BitBtnClose);
    lv->addLayout(lb);

    // Right: recipient, result, lines.
    auto* info = new QGroupBox(QStringLiteral("利用者情報"), this);
    auto* ig = new QGridLayout(info);
    PanelJukyusyaNo = panel(info, "PanelJukyusyaNo", 120);
    PanelName = panel(info, "PanelName", 200);
    PanelJidouName = panel(info, "PanelJidouName", 200);
    PanelMonth = panel(info, "PanelMonth", 200);
    PanelJougenJigyousyo = panel(info, "PanelJougenJigyousyo", 260);
    PanelJougenGetugaku = panel(info, "PanelJougenGetugaku", 120, true);
    // Places a caption and its value in two neighbouring grid columns, so c is 0 for the left pair
    // and 2 for the right one.
    auto infoRow = [&](int r, int c, const QString& caption, QWidget* w) {
        auto* t = new TTitlePanel(caption, info);
        t->setFixedSize(120, 22);
        ig->addWidget(t, r, c);
        ig->addWidget(w, r, c + 1, Qt::AlignLeft);
    };
    infoRow(0, 0, QStringLiteral("受給者番号"), PanelJukyusyaNo);
    infoRow(0, 2, QStringLiteral("提供年月"), PanelMonth);
    infoRow(1, 0, QStringLiteral("受給者氏名"), PanelName);
    infoRow(1, 2, QStringLiteral("上限管理事業所"), PanelJougenJigyousyo);
    infoRow(2, 0, QStringLiteral("障害児氏名"), PanelJidouName);
    infoRow(2, 2, QStringLiteral("利用者負担上限月額"), PanelJougenGetugaku);

    auto* kekka = new QGroupBox(QStringLiteral("上限管理結果"), this);
    kekka->setObjectName(QStringLiteral("PanelKekka"));
    auto* kg = new QGridLayout(kekka);
    ComboBoxSakusei = new TCodeCombo(kekka);
    ComboBoxSakusei->setObjectName(QStringLiteral("ComboBoxSakusei"));
    ComboBoxSakusei->setFixedWidth(120);
    QStringList kinds;
    // Code and name are joined by a tab for setCodeItems; the rest of the form then works with the
    // code and not with the position in the list.
    for (const auto& k : JougenSakusei()) kinds << QString::number(k.Code) + QLatin1Char('\t') + k.Name;
    ComboBoxSakusei->setCodeItems(kinds);
    EditKekka = edit("EditKekka", 40);
    EditKekka->setMaxLength(1);
    auto* t1 = new TTitlePanel(QStringLiteral("作成区分"), kekka);
    t1->setFixedSize(170, 22);
    auto* t2 = new TTitlePanel(QStringLiteral("利用者負担上限額管理結果"), kekka);
    t2->setFixedSize(170, 22);
    kg->addWidget(t1, 0, 0);
    kg->addWidget(ComboBoxSakusei, 0, 1, Qt::AlignLeft);
    kg->addWidget(t2, 1, 0);
    kg->addWidget(EditKekka, 1, 1, Qt::AlignLeft);
    auto* texts = new QLabel(QStringLiteral("1.管理事業所で利用者負担額を充当したため、他事業所の利用者負担は発生しない。\n"
                                            "2.利用者負担額の合算額が、負担上限月額以下のため、調整は行わない。\n"
                                            "3.利用者負担額の合算額が、負担上限月額を超過するため、調整した。"),
                             kekka);
    kg->addWidget(texts, 2, 0, 1, 4);
    auto* sums = new QGroupBox(QStringLiteral("合　　計"), kekka);
    auto* sg = new QGridLayout(sums);
    PanelGoukeiSouhiyou = panel(sums, "PanelGoukeiSouhiyou", 120, true);
    PanelGoukeiFutan = panel(sums, "PanelGoukeiFutan", 120, true);
    PanelKanrigoFutan = panel(sums, "PanelKanrigoFutan", 120, true);
    sg->addWidget(new QLabel(QStringLiteral("総費用額"), sums), 0, 0);
    sg->addWidget(PanelGoukeiSouhiyou, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("利用者負担額"), sums), 1, 0);
    sg->addWidget(PanelGoukeiFutan, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("管理結果後利用者負担額"), sums), 2, 0);
    sg->addWidget(PanelKanrigoFutan, 2, 1);
    kg->addWidget(sums, 0, 2, 2, 2);

    auto* jisseki = new QGroupBox(QStringLiteral("実績情報"), this);
    jisseki->setObjectName(QStringLiteral("PanelJisseki"));
    auto* jv = new QVBoxLayout(jisseki);
    EditJigyousyoNo = edit("EditJigyousyoNo", 100);
    EditJigyousyoNo->setMaxLength(10);
    ComboBoxJissekiJigyousyo = new QComboBox(jisseki);
    ComboBoxJissekiJigyousyo->setObjectName(QStringLiteral("ComboBoxJissekiJigyousyo"));
    ComboBoxJissekiJigyousyo->setFixedWidth(300);
    EditSouhiyou = edit("EditSouhiyou", 100);
    EditFutan = edit("EditFutan", 100);
    EditKekkaFutan = edit("EditKekkaFutan", 100);
    // Room for the largest amount (ten digits) with a sign and one decimal place, so a wrong
    // amount stays whole in its box and its check names it rather than being cut to another.
    for (TSaLineEdit* e : {EditSouhiyou, EditFutan, EditKekkaFutan}) {
        e->setAlignment(Qt::AlignRight);
        // For example, -1234567890.5 is exactly 13 characters long.
        e->setMaxLength(13);
    }
    auto* r1 = new QHBoxLayout;
    auto* tn = new TTitlePanel(QStringLiteral("事業所名"), jisseki);
    tn->setFixedSize(80, 22);
    r1->addWidget(tn);
    r1->addWidget(EditJigyousyoNo);
    r1->addWidget(ComboBoxJissekiJigyousyo);
    r1->addStretch(1);
    auto* r2 = new QHBoxLayout;
    for (auto [caption, e] : {std::pair{QStringLiteral("総費用額"), EditSouhiyou}, std::pair{QStringLiteral("利用者負担額"), EditFutan},
                              std::pair{QStringLiteral("結果後利用者負担額"), EditKekkaFutan}}) {
        auto* t = new TTitlePanel(caption, jisseki);
        // The first two captions have 4 and 6 characters and get 90 pixels; the last has 9 and
        // gets 130.
        t->setFixedSize(caption.size() > 6 ? 130 : 90, 22);
        r2->addWidget(t);
        r2->addWidget(e);
    }
    r2->addStretch(1);
    btnAdd = makeButton(QStringLiteral("btnAdd"), QStringLiteral("追　加"), 76, 28);
    btnEdit = makeButton(QStringLiteral("btnEdit"), QStringLiteral("編　集"), 76, 28);
    btnDel = makeButton(QStringLiteral("btnDel"), QStringLiteral("削　除"), 76, 28);
    btnClear = makeButton(QStringLiteral("btnClear"), QStringLiteral("クリア"), 76, 28);
    auto* r3 = new QHBoxLayout;
    for (QWidget* b : {btnAdd, btnEdit, btnDel, btnClear}) r3->addWidget(b);
    r3->addStretch(1);
    GridJisseki = new TStringGridEx(jisseki);
    GridJisseki->setObjectName(QStringLiteral("GridJisseki"));
    GridJisseki->setMinimumRows(8);
    GridJisseki->setColumns(TStringGridEx::columnsFrom(LineColumns));
    // The office numbers whole in the program's font.
    GridJisseki->widenForDigits(1, 10);
    jv->addLayout(r1);
    jv->addLayout(r2);
    jv->addLayout(r3);
    jv->addWidget(GridJisseki, 1);

    BitBtnSave = makeButton(QStringLiteral("BitBtnSave"), QStringLiteral("登録"), 90);
    BitBtnCancel = makeButton(QStringLiteral("BitBtnCancel"), QStringLiteral("ｷｬﾝｾﾙ"), 90);
    auto* rb = new QHBoxLayout;
    rb->addStretch(1);
    rb->addWidget(BitBtnSave);
    rb->addWidget(BitBtnCancel);

    auto* right = new QVBoxLayout;
    right->addWidget(info);
    right->addWidget(kekka);
    right->addWidget(jisseki, 1);
    right->addLayout(rb);
    auto* top = new QHBoxLayout(this);
    top->addWidget(left);
    top->addLayout(right, 1);

    connect(BitBtnMonthDown, &QPushButton::clicked, this, &TFormJougenList::BitBtnMonthDownClick);
    connect(BitBtnMonthUp, &QPushButton::clicked, this, &TFormJougenList::BitBtnMonthUpClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormJougenList::BitBtnEditClick);
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, [this] { BitBtnEditClick(); });
    connect(btnJougenDelete, &QPushButton::clicked, this, &TFormJougenList::btnJougenDeleteClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnAdd, &QPushButton::clicked, this, &TFormJougenList::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFormJougenList::btnEditClick);
    connect(btnDel, &QPushButton::clicked, this, &TFormJougenList::btnDelClick);
    connect(btnClear, &QPushButton::clicked, this, &TFormJougenList::btnClearClick);
    connect(GridJisseki, &TStringGridEx::rowDoubleClicked, this, &TFormJougenList::GridJissekiDblClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TFormJougenList::BitBtnSaveClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormJougenList::BitBtnCancelClick);
    // The activated signal comes only from the user's choice, so an index set by the number box
    // below does not bounce back. Writing the number here fires textChanged, which is how a choice
    // in the combo counts as an edited line.
    connect(ComboBoxJissekiJigyousyo, &QComboBox::activated, this, [this](int i) {
        if (i >= 0) EditJigyousyoNo->setText(ComboBoxJissekiJigyousyo->itemData(i).toString());
    });
    // The other direction: a typed number selects its office when editing ends. For an unknown
    // number findData gives -1, which leaves the combo without a selection while the number stays
    // in its box.
    connect(EditJigyousyoNo, &QLineEdit::editingFinished, this, [this] {
        ComboBoxJissekiJigyousyo->setCurrentIndex(ComboBoxJissekiJigyousyo->findData(EditJigyousyoNo->text()));
    });
    for (QLineEdit* e : {EditJigyousyoNo, EditSouhiyou, EditFutan, EditKekkaFutan})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // The textChanged signal fires for setText too, so filling_ holds the flag down while
            // the form itself loads or clears the boxes.
            if (!filling_) LineEdited = true;
        });
    // Unlike textChanged, textEdited stays silent for setText, so loading a stored result does not
    // count as a change and needs no guard.
    connect(EditKekka, &QLineEdit::textEdited, this, [this] { ResultChanged = true; });
    connect(ComboBoxSakusei, &QComboBox::activated, this, [this] { ResultChanged = true; });

    // FormCreate
    std::vector<std::pair<QString, QString>> offices;
    read([&](auto& db, auto* tr) { offices = ReadJougenOffices(db, *tr); });
    // The blank first item keeps index 0 free of a real office; lineFromInputs counts on that.
    ComboBoxJissekiJigyousyo->addItem(QString(), QString());
    for (const auto& [no, name] : offices) ComboBoxJissekiJigyousyo->addItem(no + QStringLiteral("  ") + name, no);
    int month = ServiceYMonth;
    // A ServiceYMonth of 0 falls back to today's month: a day in May 2008 gives 2008 * 100 + 5 =
    // 200805.
    if (month == 0) month = QDate::currentDate().year() * 100 + QDate::currentDate().month();
    showMonth(month);
    endEntry();
    LoadRecipientList(month);
}

// Cleared only if it still points here, so the pointer to another form would survive.
TFormJougenList::~TFormJougenList()
{
    if (FormJougenList == this) FormJougenList = nullptr;
}

// Joins the two boxes into one number, 2008 and 4 giving 200804. Empty or non-numeric text reads
// as 0 and yields -1, which takeCurrentRecipient refuses.
int TFormJougenList::shownMonth() const
{
    const int y = SaNumEditYear->text().toInt();
    const int m = SaNumEditMonth->text().toInt();
    return y > 0 && m > 0 ? y * 100 + m : -1;
}

// Splits 200804 into 2008 and 4, without a leading zero. Only the boxes change; callers load the
// list themselves.
void TFormJougenList::showMonth(int month)
{
    SaNumEditYear->setText(QString::number(month / 100));
    SaNumEditMonth->setText(QString::number(month % 100));
}

// The mark goes into one of the last three columns according to Sakusei 1, 2 or 3; another value
// leaves all three blank. When the read fails, the method returns before fillList, so the earlier
// rows stay in the list.
void TFormJougenList::LoadRecipientList(int month)
{
    std::vector<TJougenRecipientRow> rows;
    if (!read([&](auto& db, auto* tr) { rows = ReadJougenRecipients(db, *tr, month); })) return;
    std::vector<QStringList> cells;
    const QString mark = QStringLiteral("◎");
    for (const auto& r : rows)
        cells.push_back({QString::number(r.RiyousyaId), QString::number(r.HistoryNo), r.JyukyusyaNo, r.RiyousyaName,
                         r.Sakusei == 1 ? mark : QString(), r.Sakusei == 2 ? mark : QString(), r.Sakusei == 3 ? mark : QString()});
    fillList(GridList, cells);
}

// Fixes the keys of the entry or deletion that follows: RiyousyaId, HistoryNo and JougenMonth.
// False means there is no usable row or month, and the callers stop there. Some of the three may
// have changed by then, so they are to be relied on only after true.
bool TFormJougenList::takeCurrentRecipient()
{
    // The recipient of the current row and the month shown now, taken when a button is
    // pressed, so a month step never leaves the buttons on another month.
    const int row = GridList->currentDataRow();
    if (row < 0 || GridList->cell(row, 0).isEmpty()) return false;
    bool ok = false;
    RiyousyaId = GridList->cell(row, 0).toInt(&ok);
    if (!ok) return false;
    HistoryNo = GridList->cellInt(row, 1, -1);
    JougenMonth = shownMonth();
    return JougenMonth > 0;
}

// Mode 2 is idle and any other value is entry; Editing follows from it. The two groups of widgets
// are enabled in opposition, so the month and the chosen recipient cannot change under a running
// entry.
void TFormJougenList::SetEditMode(int mode)
{
    TMasterForm::SetEditMode(mode);
    Editing = mode != 2;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtnMonthDown, BitBtnMonthUp, GridList, BitBtnEdit, btnJougenDelete, BitBtnClose})
        w->setEnabled(!Editing);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtnSave, BitBtnCancel, ComboBoxSakusei, EditKekka, EditJigyousyoNo,
                                                      ComboBoxJissekiJigyousyo, EditSouhiyou, EditFutan, EditKekkaFutan,
                                                      btnClear, GridJisseki})
        w->setEnabled(Editing);
    // Add and edit exclude each other by editRow_: negative means the boxes hold a new line,
    // otherwise they hold the line of that index. Delete is off as well while a line is in the
    // boxes, so an erase cannot shift the row that editRow_ names.
    btnAdd->setEnabled(Editing && editRow_ < 0);
    btnEdit->setEnabled(Editing && editRow_ >= 0);
    // Edit and delete need a line; row numbers start at the first line.
    btnDel->setEnabled(Editing && editRow_ < 0 && !Lines.empty());
}

// Sums the working lines and not the stored ones, so the totals follow each change before it is
// saved.
void TFormJougenList::ShowTotals()
{
    const TJougenSums s = SumLines(Lines);
    PanelGoukeiSouhiyou->setText(yen(s.Souhiyou) + QStringLiteral(" 円"));
    PanelGoukeiFutan->setText(yen(s.Futan) + QStringLiteral(" 円"));
    PanelKanrigoFutan->setText(yen(s.KekkaFutan) + QStringLiteral(" 円"));
}

// To be called after a change to Lines. The rows are rebuilt in the same order, so grid row i is
// Lines[i], which the double-click, delete and save handlers depend on. SetEditMode runs here too,
// because the delete button depends on whether a line is left.
void TFormJougenList::refillLines()
{
    GridJisseki->clearRows();
    int no = 0;
    for (const TJougenOfficeLine& l : Lines)
        GridJisseki->appendRow({QString::number(++no), l.JigyousyoNo, l.JigyousyoName, yen(l.Souhiyou), yen(l.Futan), yen(l.KekkaFutan)});
    ShowTotals();
    SetEditMode(Editing ? 0 : 2);
}

// Empties the boxes and gives up the editing of an existing line by setting editRow_ to -1. While
// filling_ is on, the clearing does not count as an edit. The buttons are not refreshed here, so
// callers follow with refillLines or SetEditMode.
void TFormJougenList::clearLineInputs()
{
    filling_ = true;
    for (QLineEdit* e : {EditJigyousyoNo, EditSouhiyou, EditFutan, EditKekkaFutan}) e->clear();
    ComboBoxJissekiJigyousyo->setCurrentIndex(-1);
    filling_ = false;
    LineEdited = false;
    editRow_ = -1;
}

// Returns the form to idle with nothing loaded. Editing is set to false before refillLines, which
// takes the mode from it. RiyousyaId, HistoryNo and JougenMonth are left alone, and
// BitBtnSaveClick still uses the month afterwards.
void TFormJougenList::endEntry()
{
    for (QLabel* l : {PanelJukyusyaNo, PanelName, PanelJidouName, PanelMonth, PanelJougenJigyousyo, PanelJougenGetugaku}) l->clear();
    ComboBoxSakusei->clearSelection();
    EditKekka->clear();
    Lines.clear();
    clearLineInputs();
    LinesChanged = ResultChanged = false;
    Editing = false;
    refillLines();
    // Comes after refillLines, because ShowTotals has just written a 0 with the unit for the empty
    // list; an idle form shows the unit alone.
    for (QLabel* l : {PanelGoukeiSouhiyou, PanelGoukeiFutan, PanelKanrigoFutan}) l->setText(QStringLiteral("円"));
}

// Loads the recipient, the result head and its lines for the keys set by takeCurrentRecipient.
// Only a stored head gives true; without one BitBtnEditClick proposes a line instead. The panels
// and GendoYen are filled before the head is tested, since a new result needs the monthly limit
// for its checks too.
bool TFormJougenList::LoadStoredResult()
{
    GendoYen = 0;
    Lines.clear();
    std::optional<TJougenRecipient> r;
    std::optional<TJougenHead> head;
    std::vector<TJougenOfficeLine> lines;
    if (!read([&](auto& db, auto* tr) {
            r = ReadJougenRecipient(db, *tr, RiyousyaId, HistoryNo);
            head = ReadJougenHead(db, *tr, RiyousyaId, JougenMonth);
            // Lines are read only under a head; without one the list stays empty.
            if (head) lines = ReadJougenLines(db, *tr, RiyousyaId, JougenMonth);
        }))
        return false;
    // Kept for ProposeFromMonthTotal, which takes the managing office and the name from it. A
    // recipient that was not found becomes an empty record, so nothing is left over from the one
    // before.
    recipient_ = r.value_or(TJougenRecipient{});
    if (!r) {
        box(QStringLiteral("受給者の情報を読み込めませんでした。利用者負担上限月額は０円として扱われます。"
                           "受給者台帳を確認してください。"),
            MsgKind::Warning, MsgButtons::Ok, MsgResult::Ok, false);
    } else {
        PanelJukyusyaNo->setText(r->JyukyusyaNo);
        PanelName->setText(r->RiyousyaName);
        PanelJidouName->setText(r->JidouName);
        // For 200804 the text is 2008年04月分 before StrConv: four digits for the year and two for
        // the month, padded with zeros.
        PanelMonth->setText(StrConv(QStringLiteral("%1年%2月分").arg(JougenMonth / 100, 4, 10, QLatin1Char('0'))
                                        .arg(JougenMonth % 100, 2, 10, QLatin1Char('0')),
                                    4));
        PanelJougenJigyousyo->setText(r->JigyosyaName);
        PanelJougenGetugaku->setText(yen(r->GendoYen) + QStringLiteral(" 円"));
        GendoYen = r->GendoYen;
    }
    if (!head) {
        ComboBoxSakusei->clearSelection();
        EditKekka->clear();
        return false;
    }
    ComboBoxSakusei->setCode(head->Sakusei);
    EditKekka->setText(QString::number(head->KanriKekka));
    Lines = lines;
    return true;
}

// Starts a new result from the recipient's month totals, with one line at most. The managing
// office comes from recipient_, so LoadStoredResult has to run first. LinesChanged stays false,
// which lets an untouched proposal be cancelled without a question.
void TFormJougenList::ProposeFromMonthTotal()
{
    std::vector<TJougenMonthTotal> totals;
    read([&](auto& db, auto* tr) { totals = ReadJougenMonthTotals(db, *tr, RiyousyaId, JougenMonth); });
    Lines.clear();
    // The namespace is spelled out because the plain name would find this method and not the free
    // function.
    if (auto l = nb::claims::ProposeFromMonthTotal(totals, recipient_.ManagingOfficeId)) Lines.push_back(*l);
    // An empty or negative figure of the month never enters the line: the clerk is told why.
    if (const QString refused = ProposalRefusalText(totals, recipient_.ManagingOfficeId, recipient_.RiyousyaName);
        !refused.isEmpty())
        box(refused, MsgKind::Warning, MsgButtons::Ok, MsgResult::Ok, false);
    ComboBoxSakusei->setCode(1);
}

// Stepping back from January crosses the year: 200801 - 89 is 200712, while other months lose 1.
// At kFirstMonth nothing happens, and the same test stops the -1 of an unreadable month.
void TFormJougenList::BitBtnMonthDownClick()
{
    const int m = shownMonth();
    if (m <= kFirstMonth) return;
    const int prev = m % 100 == 1 ? m - 89 : m - 1;
    showMonth(prev);
    LoadRecipientList(prev);
}

// December steps to the next January by adding 89, so 200712 becomes 200801; other months gain 1.
void TFormJougenList::BitBtnMonthUpClick()
{
    const int m = shownMonth();
    const int next = m % 100 == 12 ? m + 89 : m + 1;
    showMonth(next);
    LoadRecipientList(next);
}

// Starts an entry for the current row. The boxes are cleared and Editing is set before
// refillLines, because the buttons are derived from editRow_ and the mode from Editing. The
// comparison with the month's claim comes after that, on a filled form, and only for stored lines:
// a proposal has just been made from the month's figures.
void TFormJougenList::BitBtnEditClick()
{
    if (Editing || !takeCurrentRecipient()) return;
    LineEdited = LinesChanged = ResultChanged = false;
    const bool stored = LoadStoredResult();
    if (!stored) ProposeFromMonthTotal();
    clearLineInputs();
    Editing = true;
    refillLines();
    if (stored) offerMonthSouhiyou();
    ComboBoxSakusei->setFocus();
}

void TFormJougenList::offerMonthSouhiyou()
{
    // The stored lines of this database's own offices whose total cost or co-payments are no
    // longer what the office's claim of the month carries: both figures of each are named and
    // the month's are offered. Taking them changes the lines of the form; the stored result
    // changes only with "登録", after its checks.
    std::vector<TJougenOwnLine> own;
    if (!read([&](auto& db, auto* tr) { own = ReadJougenOwnLines(db, *tr, JougenMonth, RiyousyaId); })) return;
    std::vector<TJougenOwnLine> gaps;
    for (const TJougenOwnLine& l : own)
        if (l.differs()) gaps.push_back(l);
    const QString offer = JougenSouhiyouOffer(gaps);
    if (offer.isEmpty()) return;
    // Lines beside a month whose figures are refused are named and left as stored.
    if (!JougenSouhiyouOfferAsks(gaps)) {
        box(offer, MsgKind::Warning, MsgButtons::Ok, MsgResult::Ok, false);
        return;
    }
    if (box(offer, MsgKind::Question, MsgButtons::YesNo, MsgResult::Yes, false) != MsgResult::Yes) return;
    // A line is changed only if its office number and all three amounts equal the ones that were
    // compared; other lines keep their figures.
    for (const TJougenOwnLine& g : gaps)
        for (TJougenOfficeLine& l : Lines)
            if (l.JigyousyoNo == g.JigyousyoNo && l.Souhiyou == g.Souhiyou && l.Futan == g.Futan && l.KekkaFutan == g.KekkaFutan)
                TakeJougenMonthFigures(g, l.Souhiyou, l.Futan, l.KekkaFutan);
    // Figures taken over are unsaved work, so cancelling from here on asks first.
    LinesChanged = true;
    refillLines();
}

// Deletes a stored result while no entry is open. The deletion is keyed by recipient and month;
// HistoryNo takes no part in it.
void TFormJougenList::btnJougenDeleteClick()
{
    if (Editing || !takeCurrentRecipient()) return;
    const QString name = GridList->cell(GridList->currentDataRow(), 3);
    const QString q = QStringLiteral("『") + name + QStringLiteral("』さんの上限管理『") + SaNumEditYear->text() +
                      QStringLiteral("年") + SaNumEditMonth->text() + QStringLiteral("』月分を削除します。\n\rよろしいですか？");
    if (box(q, MsgKind::Question, MsgButtons::YesNo, MsgResult::No, false) != MsgResult::Yes) return;
    const int id = RiyousyaId, month = JougenMonth;
    act([&](TDM1::Work& w) { DeleteJougenResult(w.db(), w.tr(), id, month); });
    // The list is read again whether or not the deletion succeeded, so its marks come from the
    // database and not from an assumption.
    LoadRecipientList(month);
}

// Builds a line from the boxes. Both callers run lineInputOk first, because an amount that
// JougenAmount gives no value for would silently become 0 here.
TJougenOfficeLine TFormJougenList::lineFromInputs() const
{
    TJougenOfficeLine l;
    l.JigyousyoNo = EditJigyousyoNo->text();
    const int i = ComboBoxJissekiJigyousyo->findData(l.JigyousyoNo);
    // Index 0 is the blank item and -1 an office that is not in the list; in both cases the name
    // stays empty and the line carries the number alone.
    if (i > 0) {
        const QString text = ComboBoxJissekiJigyousyo->itemText(i);
        // The item text is the number, two spaces and the name, so with a ten-digit number the
        // name starts at position 12.
        l.JigyousyoName = text.mid(l.JigyousyoNo.size() + 2);
    }
    l.Souhiyou = JougenAmount(EditSouhiyou->text()).value_or(0);
    l.Futan = JougenAmount(EditFutan->text()).value_or(0);
    l.KekkaFutan = JougenAmount(EditKekkaFutan->text()).value_or(0);
    return l;
}

// Shows the message of each problem in turn, then puts the focus on the field of the first one
// that names a field. A single problem is enough for false, even one without a field.
bool TFormJougenList::lineInputOk()
{
    const auto problems = ValidateLineInput({EditJigyousyoNo->text(), EditSouhiyou->text(), EditFutan->text(), EditKekkaFutan->text()},
                                            GendoYen);
    QWidget* focus = nullptr;
    for (const auto& p : problems) {
        box(p.Message, MsgKind::Error, MsgButtons::Ok, MsgResult::Ok, false);
        if (!focus && p.Field) {
            switch (*p.Field) {
            case TJougenField::JigyousyoNo: focus = EditJigyousyoNo; break;
            case TJougenField::Souhiyou: focus = EditSouhiyou; break;
            case TJougenField::Futan: focus = EditFutan; break;
            default: focus = EditKekkaFutan; break;
            }
        }
    }
    if (focus) focus->setFocus();
    return problems.empty();
}

// Appends the line in the boxes. It refuses while a row is loaded for editing, when the same input
// belongs to btnEditClick. The boxes are cleared before refillLines, so the buttons are set for
// the next new line.
void TFormJougenList::btnAddClick()
{
    if (!Editing || editRow_ >= 0 || !lineInputOk()) return;
    Lines.push_back(lineFromInputs());
    clearLineInputs();
    LinesChanged = true;
    refillLines();
    EditJigyousyoNo->setFocus();
}

// Loads a line into the boxes for editing; Lines keeps the old line until btnEditClick replaces
// it. LineEdited is reset after the filling, so only later typing counts as a change. The amounts
// go in as plain digits, without the commas of the grid.
void TFormJougenList::GridJissekiDblClick(int row)
{
    if (!Editing || row < 0 || row >= static_cast<int>(Lines.size())) return;
    const TJougenOfficeLine& l = Lines[row];
    filling_ = true;
    EditJigyousyoNo->setText(l.JigyousyoNo);
    ComboBoxJissekiJigyousyo->setCurrentIndex(ComboBoxJissekiJigyousyo->findData(l.JigyousyoNo));
    EditSouhiyou->setText(QString::number(l.Souhiyou));
    EditFutan->setText(QString::number(l.Futan));
    EditKekkaFutan->setText(QString::number(l.KekkaFutan));
    filling_ = false;
    LineEdited = false;
    editRow_ = row;
    // Refreshes the buttons for the new editRow_: edit comes on, add and delete go off.
    SetEditMode(0);
}

// Replaces the line in place, so its position in the list is kept. The index has to be used before
// clearLineInputs, which sets it to -1.
void TFormJougenList::btnEditClick()
{
    if (!Editing || editRow_ < 0 || editRow_ >= static_cast<int>(Lines.size()) || !lineInputOk()) return;
    Lines[editRow_] = lineFromInputs();
    clearLineInputs();
    LinesChanged = true;
    refillLines();
    EditJigyousyoNo->setFocus();
}

// Takes the grid's current row as an index into Lines, so a row beyond the last line is refused.
void TFormJougenList::btnDelClick()
{
    const int row = GridJisseki->currentDataRow();
    if (!Editing || row < 0 || row >= static_cast<int>(Lines.size())) return;
    // A reference into Lines, good only until the erase below; the text of the question is put
    // together before that.
    const TJougenOfficeLine& l = Lines[row];
    const QString who = l.JigyousyoName.isEmpty() ? QStringLiteral("事業所番号『") + l.JigyousyoNo + QStringLiteral("』")
                                                  : QStringLiteral("事業所名『") + l.JigyousyoName + QStringLiteral("』");
    if (box(who + QStringLiteral("を削除します。\n\rよろしいですか？"), MsgKind::Question, MsgButtons::YesNo, MsgResult::Yes, false)
        != MsgResult::Yes)
        return;
    // Only the form's line goes: the stored lines are rewritten by "登録" and left alone by
    // "ｷｬﾝｾﾙ".
    Lines.erase(Lines.begin() + row);
    LinesChanged = true;
    refillLines();
    EditJigyousyoNo->setFocus();
}

// Asks only when the boxes were changed since they were last loaded or cleared. Clearing also
// gives up the editing of a row: its line stays in Lines unchanged, and SetEditMode turns the add
// button on again.
void TFormJougenList::btnClearClick()
{
    if (LineEdited
        && box(QStringLiteral("実績情報は修正されています。\n\rクリアしてもよろしいですか？"), MsgKind::Question, MsgButtons::YesNo,
               MsgResult::Yes, false)
               != MsgResult::Yes)
        return;
    clearLineInputs();
    SetEditMode(0);
}

// Passes three stages: the checks of CheckSave, a question about result 2, and the write. Each of
// them can end the method with the entry still open and Lines untouched. CheckSave is also given
// LineEdited, so it knows of input that was typed but not yet taken into the lines.
void TFormJougenList::BitBtnSaveClick()
{
    if (!Editing) return;
    const auto problem = CheckSave(LineEdited, ComboBoxSakusei->codeOr(0), EditKekka->text(), Lines, GendoYen);
    if (problem) {
        box(problem->Message, MsgKind::Error, MsgButtons::Ok, MsgResult::Ok, false);
        if (problem->Field == TJougenField::Sakusei) ComboBoxSakusei->setFocus();
        if (problem->Field == TJougenField::Kekka) EditKekka->setFocus();
        // The problem's line is an index into Lines and so selects the same row of the grid.
        if (problem->Line) {
            GridJisseki->setCurrentDataRow(*problem->Line);
            GridJisseki->setFocus();
        }
        return;
    }
    if (const auto ask = ResultTwoSaveQuestion(EditKekka->text(), Lines);
        ask && box(ask->Message, MsgKind::Question, MsgButtons::YesNo, MsgResult::No, false) != MsgResult::Yes) {
        GridJisseki->setCurrentDataRow(*ask->Line);
        GridJisseki->setFocus();
        return;
    }
    // The keys were taken when the entry was opened. The recipient list has been disabled since,
    // so they still belong to the recipient on screen.
    TJougenHead head;
    head.RiyousyaId = RiyousyaId;
    head.HistoryNo = HistoryNo;
    head.JougenMonth = JougenMonth;
    head.Sakusei = ComboBoxSakusei->codeOr(0);
    head.KanriKekka = static_cast<int>(JougenAmount(EditKekka->text()).value_or(0));
    // A failed write is shown with the database's text; the entry stays as it was.
    if (!act([&](TDM1::Work& w) { SaveJougenResult(w.db(), w.tr(), head, Lines); })) return;
    // Runs only after a successful write, because it empties Lines. JougenMonth survives it, and
    // the reload brings the marks in the list up to date.
    endEntry();
    LoadRecipientList(JougenMonth);
}

// Changes to lines and to the result are asked about separately, so two questions can follow each
// other; the first answer other than Yes keeps the entry. With nothing changed it returns true
// without asking.
bool TFormJougenList::confirmCancel()
{
    if ((LineEdited || LinesChanged)
        && box(QStringLiteral("実績情報は修正されています。\n\r登録をキャンセルしますか？"), MsgKind::Question, MsgButtons::YesNo,
               MsgResult::No, false)
               != MsgResult::Yes)
        return false;
    if (ResultChanged
        && box(QStringLiteral("上限管理結果は修正されています。\n\r登録をキャンセルしますか？"), MsgKind::Question, MsgButtons::YesNo,
               MsgResult::No, false)
               != MsgResult::Yes)
        return false;
    return true;
}

// Drops the working copy without touching the database, so a stored result remains as it was.
void TFormJougenList::BitBtnCancelClick()
{
    if (!Editing || !confirmCancel()) return;
    endEntry();
}

bool TFormJougenList::FormCloseQuery()
{
    // The close box asks as "ｷｬﾝｾﾙ" does while a result is being entered.
    return !Editing || confirmCancel();
}

// An existing form is shown again and not rebuilt. The constructor sets FormJougenList by itself,
// so the assignment in the opener only repeats it.
void RegisterJougenOpeners()
{
    TFormHost::RegisterFormOpener(QStringLiteral("TFormJougenList"), [](TFormHost* m, int) {
        if (!FormJougenList) FormJougenList = new TFormJougenList(m);
        FormJougenList->markOpenedByMenu();
        m->ShowChild(FormJougenList);
    });
    RegisterJougenPrintOpener();
}

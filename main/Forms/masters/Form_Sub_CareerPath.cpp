/*
 * Keeps the history of care-pay improvement grades for one office, each row valid from a start
 * month to an end month. ShowCareerPath picks the office and loads its rows into rows_, which
 * feeds the grid and the checks on a new or changed entry. The start month decides which grades
 * can be chosen and which combos are shown, so fillGrades runs whenever that month is loaded or
 * left. BitBtnCancelClick is the common way back to the idle state. Saving reports its outcome
 * through SaveOk, which callers set to true beforehand, and closing_ keeps the window from asking
 * twice on the way out.
 */
#include "Form_Sub_CareerPath.h"

#include "UnitJigyo.h"
#include "UnitShare.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace nb::masters;
using nb::widgets::MasterMode;
using nb::win::MsgButtons;
using nb::win::MsgKind;
using nb::win::MsgResult;

// Not set by the constructor; cleared by the destructor when it points to the window being
// destroyed.
TFormSubCareerPath* FormSubCareerPath = nullptr;

namespace {
// BitBtnEditClick reads the id from column 0 and the running number from column 1, so those two
// positions matter beyond the display.
const TGridType CareerPathGridColumns[8] = {
    {QStringLiteral("ID"), -1, 0, 1, 0, {}, {}},          {QStringLiteral("No."), 30, 0, 1, 0, {}, {}},
    {QStringLiteral("交付の有無"), 80, 0, 2, 0, {}, {}},  {QStringLiteral("開始年月"), 70, 0, 0, 0, {}, {}},
    {QStringLiteral("終了年月"), 70, 0, 0, 0, {}, {}},    {QStringLiteral("処遇改善"), 90, 0, 0, 0, {}, {}},
    {QStringLiteral("特定処遇改善"), 90, 0, 0, 0, {}, {}}, {QStringLiteral("ﾍﾞｰｽｱｯﾌﾟ"), 90, 0, 0, 0, {}, {}},
};
// Makes one choice per table row as id, tab, name; a row with Id 3 becomes "3", tab and its name.
// The combos give the id back through code().
template <class Range>
QStringList itemsOf(const Range& rows, bool shortName = false)
{
    QStringList out;
    for (const auto& r : rows) out << QString::number(r.Id) + QLatin1Char('\t') + (shortName ? r.ShortName : r.Name);
    return out;
}
} // namespace

TFormSubCareerPath::TFormSubCareerPath(QWidget* owner)
    : TMasterForm(owner, QStringLiteral("FormSubCareerPath"), QStringLiteral("キャリアパス要件等の適合状況・履歴"))
{
    setFixedSize(672, 472);
    EdtNo = new QLineEdit(this);
    EdtNo->setObjectName(QStringLiteral("EdtNo"));
    EdtNo->setEnabled(false);
    EdtNo->setFixedWidth(50);
    auto combo = [this](const char* name, int width) {
        auto* c = new TCodeCombo(this);
        c->setObjectName(QLatin1String(name));
        c->setFixedWidth(width);
        return c;
    };
    CmbKoufu = combo("CmbKoufu", 90);
    // Seven characters hold a month such as 2024/06 as well as the open end 9999/99, which
    // setOpenEnd ties to kCareerOpenEnd.
    auto month = [this](const char* name) {
        auto* m = new TEraMonthEdit(this);
        m->setObjectName(QLatin1String(name));
        m->setMaxLength(7);
        m->setFixedWidth(70);
        m->setDigitKeysOnly(true);
        m->setOpenEnd(QStringLiteral("9999/99"), kCareerOpenEnd);
        m->setAttribute(Qt::WA_InputMethodEnabled, false);
        return m;
    };
    EdtStartYMonth = month("EdtStartYMonth");
    EdtEndYMonth = month("EdtEndYMonth");
    CmbCareerPathName = combo("CmbCareerPathName", 380);
    CmbTokuteiKasan = combo("CmbTokuteiKasan", 220);
    CmbBaseUp = combo("CmbBaseUp", 220);
    BitBtnNew = makeButton(QStringLiteral("BitBtnNew"), QStringLiteral("新規追加"), 90);
    BitBtnEdit = makeButton(QStringLiteral("BitBtnEdit"), QStringLiteral("編　集"), 90);
    BitBtnCancel = makeButton(QStringLiteral("BitBtnCancel"), QStringLiteral("ｷｬﾝｾﾙ"), 90);
    BitBtnSave = makeButton(QStringLiteral("BitBtnSave"), QStringLiteral("登　録"));
    BitBtnDelete = makeButton(QStringLiteral("BitBtnDelete"), QStringLiteral("削　除"));
    BitBtnClose = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"));
    GridList = new TStringGridEx(this);
    GridList->setObjectName(QStringLiteral("GridList"));

    auto* entry = new QWidget(this);
    QGridLayout* g = entryGrid(entry);
    auto* vtitle = new TTitlePanel(QStringLiteral("処\n遇\n改\n善"), entry);
    vtitle->setAlignment(Qt::AlignCenter);
    vtitle->setFixedWidth(24);
    g->addWidget(vtitle, 0, 0, 6, 1);
    // Puts the title in column 1 and up to three widgets side by side in column 2; column 0
    // belongs to the vertical title that spans all six rows.
    auto row = [&](int r, QWidget* title, QWidget* field, QWidget* extra = nullptr, QWidget* extra2 = nullptr) {
        g->addWidget(title, r, 1);
        auto* w = new QWidget(entry);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(field);
        if (extra) h->addWidget(extra);
        if (extra2) h->addWidget(extra2);
        h->addStretch(1);
        g->addWidget(w, r, 2);
    };
    auto title = [&](const QString& t) { auto* p = new TTitlePanel(t, entry); p->setFixedSize(120, 22); return p; };
    row(0, title(QStringLiteral(" No.")), EdtNo);
    row(1, title(QStringLiteral(" 交付の有無")), CmbKoufu);
    auto* hint = new QLabel(QStringLiteral("----(西暦)/--(月)"), entry);
    hint->setStyleSheet(QStringLiteral("color:blue;"));
    auto* range = new QWidget(entry);
    auto* rh = new QHBoxLayout(range);
    rh->setContentsMargins(0, 0, 0, 0);
    rh->addWidget(EdtStartYMonth);
    rh->addWidget(new QLabel(QStringLiteral("～"), range));
    rh->addWidget(EdtEndYMonth);
    row(2, title(QStringLiteral(" 有効年月")), hint, range);
    row(3, title(QStringLiteral(" 処遇改善加算")), CmbCareerPathName);
    auto* tt = title(QStringLiteral(" 特定処遇改善"));
    LabelTokuteiSyoguTitle = tt;
    LabelTokuteiSyoguTitle->setObjectName(QStringLiteral("LabelTokuteiSyoguTitle"));
    row(4, tt, CmbTokuteiKasan);
    auto* bt = title(QStringLiteral(" ﾍﾞｰｽｱｯﾌﾟ等支援"));
    LabelBaseupTitle = bt;
    LabelBaseupTitle->setObjectName(QStringLiteral("LabelBaseupTitle"));
    row(5, bt, CmbBaseUp);
    auto* side = new QVBoxLayout;
    side->addWidget(BitBtnNew);
    side->addWidget(BitBtnEdit);
    side->addWidget(BitBtnCancel);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(entry, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(makeBar(QColor(0xC0, 0xFF, 0xC0), {BitBtnSave, BitBtnDelete}));
    bottom->addStretch(1);
    bottom->addWidget(BitBtnClose);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->addLayout(top);
    v->addWidget(GridList, 1);
    v->addLayout(bottom);

    using MC = nb::widgets::MasterController;
    // EdtNo is left out: it is only shown, and must not count as a change by the clerk.
    ctl->addFields({CmbKoufu, EdtStartYMonth, EdtEndYMonth, CmbCareerPathName, CmbTokuteiKasan, CmbBaseUp},
                   MC::Snapshot | MC::Clear);
    ctl->setLeaveQuestion({QStringLiteral("登録内容を変更しています。登録しますか？")});
    // The click handler returns nothing, so its outcome comes through SaveOk: raised here, lowered
    // by the handler wherever it refuses or fails.
    ctl->setSaveAction([this] {
        SaveOk = true;
        BitBtnSaveClick();
        return SaveOk;
    });
    ctl->setEnterStep(EdtStartYMonth, EdtEndYMonth);
    ctl->setEnterStep(EdtEndYMonth, CmbCareerPathName);
    ctl->setEnterStep(CmbCareerPathName, CmbTokuteiKasan);
    ctl->setEnterStep(CmbTokuteiKasan, CmbBaseUp);
    ctl->setEnterStep(CmbBaseUp, BitBtnSave);

    connect(BitBtnNew, &QPushButton::clicked, this, &TFormSubCareerPath::BitBtnNewClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormSubCareerPath::BitBtnEditClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormSubCareerPath::BitBtnCancelClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TFormSubCareerPath::BitBtnSaveClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TFormSubCareerPath::BitBtnDeleteClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormSubCareerPath::BitBtnCloseClick);
    // The row is not needed, because BitBtnEditClick takes the grid's current row.
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, [this] { BitBtnEditClick(); });
    // activated comes from the user's choice only, not from setCurrentIndex in code. That is why
    // the edit and month handlers call CmbCareerPathNameSelect themselves.
    connect(CmbKoufu, &QComboBox::activated, this, &TFormSubCareerPath::CmbKoufuChange);
    connect(CmbCareerPathName, &QComboBox::activated, this, &TFormSubCareerPath::CmbCareerPathNameSelect);
    connect(EdtStartYMonth, &QLineEdit::editingFinished, this, &TFormSubCareerPath::EdtStartYMonthExit);

    GridList->setMinimumRows(10);
    GridList->setColumns(TStringGridEx::columnsFrom(CareerPathGridColumns));
    // The cancel handler doubles as the initial state: empty fields, entry locked, new and edit
    // allowed. No list is loaded yet, as no office is known.
    BitBtnCancelClick();
}

TFormSubCareerPath::~TFormSubCareerPath()
{
    if (FormSubCareerPath == this) FormSubCareerPath = nullptr;
}

// The office must be set before LoadList, which selects by it. The entry is reset first, so
// nothing from an office shown before remains.
void TFormSubCareerPath::ShowCareerPath(int officeId, bool modal)
{
    JigyosyaId = officeId;
    BitBtnCancelClick();
    LoadList();
    ctl->takeSnapshot();
    if (modal) ShowMaster(0);
    else show();
}

// rows_ is kept beyond the display: BitBtnNewClick looks in it for an open row and the save checks
// the entry against it. It therefore has to be reloaded after each write. A failed read leaves the
// grid as it was.
void TFormSubCareerPath::LoadList()
{
    if (!read([&](auto& db, auto* tr) { rows_ = LoadCareerRows(db, tr, JigyosyaId); })) return;
    GridList->clearRows();
    int i = 0;
    for (const auto& r : rows_)
        GridList->appendRow({QString::number(r.CareerId), QString::number(++i),
                             r.Koufu == 1 ? QStringLiteral("有り") : QStringLiteral("無し"), FormatCareerMonth(r.StartYMonth),
                             FormatCareerMonth(r.EndYMonth), CareerClassShortName(r), CareerTokuteiShortName(r),
                             CareerBaseupShortName(r)});
    // With a first row selected, the edit button has a record to work on at once.
    if (!rows_.empty()) GridList->setCurrentDataRow(0);
}

// Besides emptying the fields this puts the full tables back into two of the grade combos, undoing
// the narrowing by month in fillGrades. The class combo only loses its selection and keeps its
// choices.
void TFormSubCareerPath::ClearInput()
{
    EdtNo->clear();
    EdtStartYMonth->clear();
    EdtEndYMonth->clear();
    CmbKoufu->setCodeItems({QStringLiteral("1\t有り"), QStringLiteral("2\t無し")});
    CmbTokuteiKasan->setCodeItems(itemsOf(UnitJigyo::TokuteiCareerPathTable));
    CmbBaseUp->setCodeItems(itemsOf(UnitJigyo::BaseUpTable));
    CmbCareerPathName->setCurrentIndex(-1);
}

// months covers the grant choice together with both months, grades the three combos below them.
// Callers that need the grant choice alone switch it on again afterwards.
void TFormSubCareerPath::setEntryEnabled(bool months, bool grades)
{
    CmbKoufu->setEnabled(months);
    EdtStartYMonth->setEnabled(months);
    EdtEndYMonth->setEnabled(months);
    CmbCareerPathName->setEnabled(grades);
    CmbTokuteiKasan->setEnabled(grades);
    CmbBaseUp->setEnabled(grades);
}

// Returns to idle from anywhere: start, cancel, a finished save or a deletion. The snapshot must
// come last, after the fields are emptied, so that the idle entry counts as unchanged.
void TFormSubCareerPath::BitBtnCancelClick()
{
    ClearInput();
    BitBtnSave->setEnabled(false);
    BitBtnEdit->setEnabled(true);
    BitBtnNew->setEnabled(true);
    BitBtnCancel->setEnabled(false);
    BitBtnDelete->setEnabled(false);
    setEntryEnabled(false, false);
    // 0 stands for no stored row; the delete handler goes no further without a positive id.
    CareerId = 0;
    ctl->takeSnapshot();
}

// While a row runs to 9999/99 no other can be added; that row has to be given an end month first.
// The test uses rows_, that is the list as last loaded.
void TFormSubCareerPath::BitBtnNewClick()
{
    if (HasOpenCareerRow(rows_)) {
        box(QStringLiteral("キャリアパス判定期間の終了年月が9999/99の為、\n新規追加できません。"), MsgKind::Information,
            MsgButtons::Ok, MsgResult::Ok, false);
        return;
    }
    // Tells EdtStartYMonthExit not to carry over a class or base-up grade from the combos.
    NewMode = true;
    CareerId = 0;
    BitBtnSave->setEnabled(true);
    BitBtnCancel->setEnabled(true);
    BitBtnEdit->setEnabled(false);
    BitBtnNew->setEnabled(false);
    BitBtnDelete->setEnabled(false);
    setEntryEnabled(true, true);
    EdtEndYMonth->setText(QStringLiteral("9999/99"));
    CmbKoufu->setFocus();
}

// Refills the three grade combos for the start month S, a number such as 202405, and then selects
// the given codes. The codes come after the items because they are looked up among them. An absent
// code selects nothing here.
void TFormSubCareerPath::fillGrades(int S, std::optional<int> kbn, std::optional<int> tokutei, std::optional<int> baseup)
{
    const auto classes = UnitJigyo::GetCareerPathArray(S);
    // If the month has no classes of its own, the choices already in the combo stay.
    if (!classes.empty()) CmbCareerPathName->setCodeItems(itemsOf(classes));
    if (kbn) CmbCareerPathName->setCode(*kbn);
    const bool before2406 = S < 202406;
    CmbTokuteiKasan->setCodeItems(itemsOf(UnitJigyo::GetTokuteiCareerPathArray(S)));
    if (tokutei) CmbTokuteiKasan->setCode(*tokutei);
    CmbBaseUp->setCodeItems(itemsOf(UnitJigyo::GetBaseUpArray(S)));
    if (baseup) CmbBaseUp->setCode(*baseup);
    // The two extra grades are shown only up to 202405, base-up also not before BaseUpFirstYMonth.
    // With S = 202405 the 特定処遇改善 row is visible; with 202406 both rows are hidden and the save
    // writes 0 for them.
    const bool baseupShown = S >= UnitJigyo::BaseUpFirstYMonth && before2406;
    LabelTokuteiSyoguTitle->setVisible(before2406);
    CmbTokuteiKasan->setVisible(before2406);
    LabelBaseupTitle->setVisible(baseupShown);
    CmbBaseUp->setVisible(baseupShown);
}

// Takes the id from the grid but reads the row again from the database, so the entry shows what is
// stored now. Without a current row the id is -1 and the handler ends, as it does when the read
// fails or the row is gone.
void TFormSubCareerPath::BitBtnEditClick()
{
    NewMode = false;
    const int row = GridList->currentDataRow();
    const int id = row < 0 ? -1 : GridList->cellInt(row, 0, -1);
    if (id <= 0) return;
    std::optional<TCareerRow> r;
    if (!read([&](auto& db, auto* tr) { r = LoadCareerRow(db, tr, id); }) || !r) return;
    CareerId = id;
    EdtNo->setText(GridList->cell(row, 1));
    // Koufu counts from 1 (1 有り, 2 無し), the combo index from 0.
    CmbKoufu->setCurrentIndex(r->Koufu - 1);
    EdtStartYMonth->setText(FormatCareerMonth(r->StartYMonth));
    EdtEndYMonth->setText(FormatCareerMonth(r->EndYMonth));
    fillGrades(r->StartYMonth, r->CareerPassKbn, r->TokuteiKasan, r->BaseupKasan);
    CmbKoufu->setEnabled(true);
    EdtStartYMonth->setEnabled(true);
    EdtEndYMonth->setEnabled(true);
    CmbCareerPathName->setEnabled(true);
    CmbBaseUp->setEnabled(true);
    // Decides whether the 特定処遇改善 combo can be used, which is why it is missing from the lines
    // above. It looks at the class selected by fillGrades, so it has to run after it.
    CmbCareerPathNameSelect();
    BitBtnSave->setEnabled(true);
    BitBtnCancel->setEnabled(true);
    BitBtnDelete->setEnabled(true);
    BitBtnEdit->setEnabled(false);
    BitBtnNew->setEnabled(false);
    EdtStartYMonth->setFocus();
    // Comes last, so the loaded values and any adjustment made to them are the unchanged state.
    ctl->takeSnapshot();
}

// Index 1 is 無し: months and grades are emptied and locked. setEntryEnabled locks the grant combo
// too, so it is switched on again, or the clerk could not go back to 有り. Any other choice opens
// the entry with an open end.
void TFormSubCareerPath::CmbKoufuChange()
{
    if (CmbKoufu->currentIndex() == 1) {
        EdtStartYMonth->clear();
        EdtEndYMonth->clear();
        for (TCodeCombo* c : {CmbCareerPathName, CmbTokuteiKasan, CmbBaseUp}) c->setCurrentIndex(-1);
        setEntryEnabled(false, false);
        CmbKoufu->setEnabled(true);
    } else {
        setEntryEnabled(true, true);
        EdtEndYMonth->setText(QStringLiteral("9999/99"));
        EdtStartYMonth->setFocus();
    }
}

// Goes by the position in the class list, not by the code: the first three classes (index 0 to 2)
// allow a 特定処遇改善 grade. Index 3 and above, or no selection, put that combo on its first choice and
// lock it.
void TFormSubCareerPath::CmbCareerPathNameSelect()
{
    const int i = CmbCareerPathName->currentIndex();
    if (i >= 0 && i < 3) {
        CmbTokuteiKasan->setEnabled(true);
    } else {
        if (CmbTokuteiKasan->count() > 0) CmbTokuteiKasan->setCurrentIndex(0);
        CmbTokuteiKasan->setEnabled(false);
    }
}

// Follows a start month that was typed or changed. The current codes are read before fillGrades
// replaces the items they belong to. For a new row the class and base-up codes are left out, while
// the 特定処遇改善 code is carried over in both cases.
void TFormSubCareerPath::EdtStartYMonthExit()
{
    const auto S = ReadCareerMonth(EdtStartYMonth->text());
    if (!S) return;  // the save names the entry
    const std::optional<int> kbn = NewMode ? std::nullopt : CmbCareerPathName->code();
    const std::optional<int> base = NewMode ? std::nullopt : CmbBaseUp->code();
    const std::optional<int> tok = CmbTokuteiKasan->code();
    fillGrades(*S, kbn, tok, base);
    // Relies on fillGrades having just shown or hidden the combo for this month.
    CmbBaseUp->setEnabled(CmbBaseUp->isVisible());
    CmbCareerPathNameSelect();
}

// Refusals and failures lower SaveOk and keep the entry open, so that the closing and leaving
// steps that call this know to stop. It never raises SaveOk; callers do that before the call.
void TFormSubCareerPath::BitBtnSaveClick()
{
    if (CmbKoufu->currentIndex() < 0) {
        SaveOk = false;
        box(QStringLiteral("交付の有無が選択されていません。"), MsgKind::Information, MsgButtons::Ok, MsgResult::Ok, false);
        CmbKoufu->setFocus();
        return;
    }
    if (CmbKoufu->currentIndex() == 1) {
        BitBtnCancelClick();
        return;
    }
    if (JigyosyaId <= 0) {
        SaveOk = false;
        return;
    }
    // CareerId goes along with the texts; it is 0 for a new row and the stored id for an edited
    // one.
    TCareerEntry e{CareerId, EdtStartYMonth->text(), EdtEndYMonth->text(), CmbCareerPathName->code()};
    if (const auto f = CheckCareerEntry(rows_, e)) {
        SaveOk = false;
        // Has to be set before report(), which shows the finding.
        ctl->setCheckStyle({MsgKind::Information, false, false});
        report(f);
        return;
    }
    TCareerRow row;
    row.CareerId = CareerId;
    // Both months are dereferenced without a test, which holds only because CheckCareerEntry has
    // passed the same texts. Moving these lines above the check would break that.
    row.StartYMonth = *ReadCareerMonth(e.StartText);
    row.EndYMonth = *ReadCareerMonth(e.EndText, true);
    row.CareerPassKbn = CmbCareerPathName->codeOr(0);
    // A hidden combo may still hold a selection, so visibility decides: for a start month of
    // 202406 both extra grades are stored as 0.
    row.TokuteiKasan = CmbTokuteiKasan->isVisible() ? CmbTokuteiKasan->codeOr(0) : 0;
    row.BaseupKasan = CmbBaseUp->isVisible() ? CmbBaseUp->codeOr(0) : 0;
    const int office = JigyosyaId;
    if (!act([&](TDM1::Work& w) { SaveCareerRow(w.db(), &w.tr(), office, row); })) {
        SaveOk = false;
        return;
    }
    // Clearing the entry is possible here because row holds its own copy of the values, which the
    // notice below still needs.
    BitBtnCancelClick();
    LoadList();
    // Saved all the same: a class that ends before its row prices none of the row's later
    // months, and the clerk is told so.
    if (const std::optional<QString> notice = CareerEntryClassNotice(row))
        box(*notice, MsgKind::Information, MsgButtons::Ok, MsgResult::Ok, false);
}

// The question names the months and class as they stand in the entry. No is the default answer,
// and anything but Yes also drops the entry and reloads the list.
void TFormSubCareerPath::BitBtnDeleteClick()
{
    if (CareerId <= 0) return;
    const QString text = QStringLiteral("処遇改善履歴を削除しますか？ \n開始年月：") + EdtStartYMonth->text()
                         + QStringLiteral("\n終了年月：") + EdtEndYMonth->text() + QStringLiteral("\nキャリアパス区分：")
                         + CmbCareerPathName->nameText();
    if (box(text, MsgKind::Information, MsgButtons::YesNo, MsgResult::No, false) != MsgResult::Yes) {
        BitBtnCancelClick();
        LoadList();
        return;
    }
    bool used = false;
    const int office = JigyosyaId, id = CareerId;
    // Reads the row again inside the action, so the use test works on the stored months and not on
    // what may have been typed over them. Test and deletion share the same action. If the row is
    // already gone nothing is deleted, and the list is simply refreshed.
    if (!act([&](TDM1::Work& w) {
            const auto stored = LoadCareerRow(w.db(), &w.tr(), id);
            if (!stored) return;
            used = CareerRowUsed(w.db(), &w.tr(), office, *stored);
            if (!used) DeleteCareerRow(w.db(), &w.tr(), office, id);
        }))
        return;  // the failure was shown; the entry stays as it was
    if (used) {
        box(QStringLiteral("処遇改善履歴は利用されているため削除できません。"), MsgKind::Information, MsgButtons::Ok, MsgResult::Ok, false);
        return;
    }
    BitBtnCancelClick();
    LoadList();
}

// Cancel keeps the window open, No closes without saving, and Yes closes only if SaveOk survived
// the save.
void TFormSubCareerPath::BitBtnCloseClick()
{
    SaveOk = true;
    if (ctl->isChanged()) {
        const MsgResult r = box(QStringLiteral("登録内容を変更しています。登録しますか？"), MsgKind::Information,
                                MsgButtons::YesNoCancel, MsgResult::Yes);
        if (r == MsgResult::Cancel) return;
        if (r == MsgResult::Yes) {
            BitBtnSaveClick();
            if (!SaveOk) return;
        }
    }
    // Must be set before close(), because FormCloseQuery would otherwise put the same question
    // again.
    closing_ = true;
    close();
}

// Returns whether the window may close. After the close button has settled the matter it agrees at
// once; otherwise Cancel or a save that lowered SaveOk keeps the window open.
bool TFormSubCareerPath::FormCloseQuery()
{
    if (closing_) return true;
    // The close box asks as 閉じる does.
    SaveOk = true;
    if (!ctl->isChanged()) return true;
    const MsgResult r = box(QStringLiteral("登録内容を変更しています。登録しますか？"), MsgKind::Information, MsgButtons::YesNoCancel,
                            MsgResult::Yes);
    if (r == MsgResult::Cancel) return false;
    if (r == MsgResult::Yes) {
        BitBtnSaveClick();
        return SaveOk;
    }
    return true;
}

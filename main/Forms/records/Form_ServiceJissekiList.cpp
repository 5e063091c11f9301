/*
 * Shows the recipients of one service month in a grid and starts the record form that fits the
 * chosen recipient, button and month. Choosing and launching are separate steps: choosing reads
 * the recipient's contract slots into Slots and sets the launch buttons, launching picks a filled
 * slot and passes its records to an opener looked up by form class name. The shown month is kept
 * only in the two number fields and read back from them. rowHasRecords_ runs parallel to the grid
 * rows, so a change to the rows must change both. Record forms report back through a queued window
 * message, which re-reads a single row.
 */
#include "Form_ServiceJissekiList.h"

#include "DataModule1.h"
#include "FormHost.h"
#include "ShellPlatform.h"
#include "my_year.h"

#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>
#include <array>

// Set in the constructor and cleared in the destructor, never by callers. The opener at the end of
// the file tests it so that a second opening shows the existing list.
TFormServiceJissekiList* FormServiceJissekiList = nullptr;

using namespace nb::records;

namespace {

QMap<QString, TFormServiceJissekiList::RecordFormOpener>& recordForms()
{
    // Built on the first call, so a registration made during another file's static initialisation
    // still finds a constructed map.
    static QMap<QString, TFormServiceJissekiList::RecordFormOpener> map;
    return map;
}

const QString kCaption = QStringLiteral("サービス実績一覧表");

// JissekiListColumns: caption, width (-1 hidden), alignment (1 right, 2 centre).
const std::array<TGridType, 8>& JissekiListColumns()
{
    // The positions are relied on elsewhere: column 0 is the hidden recipient id that cellInt
    // reads back, HouKubunColumn picks the column that gets the mark, and column 7 is the units
    // cell that WMRefreshJisseki rewrites. Moving a column means changing those places too.
    static const std::array<TGridType, 8> cols = {{
        {QStringLiteral("ID"), -1, 0, 2, 1, {}, {}},
        {QStringLiteral("受給者番号"), 72, 0, 0, 1, {}, {}},
        {QStringLiteral("受 給 者 名"), 114, 0, 0, 1, {}, {}},
        {QStringLiteral("身障"), 34, 0, 2, 1, {}, {}},
        {QStringLiteral("知的"), 34, 0, 2, 1, {}, {}},
        {QStringLiteral("精神"), 34, 0, 2, 1, {}, {}},
        {QStringLiteral("児童"), 34, 0, 2, 1, {}, {}},
        {QStringLiteral("単位数"), 80, 0, 1, 1, {}, {}},
    }};
    return cols;
}

// Returns the value label, which starts empty; the caption label is left to its parent, which owns
// both. The y is relative to the group box.
QLabel* detailRow(QWidget* parent, const QString& caption, const char* name, int y)
{
    auto* cap = new QLabel(caption, parent);
    cap->setGeometry(10, y, 120, 20);
    auto* v = new QLabel(QString(), parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setGeometry(132, y, 300, 20);
    return v;
}

// The three-line caption of a launch button.
void plainMessage(const QString& text)
{
    nb::win::MessageRequest r;
    r.text = text;
    r.caption = kCaption;
    r.kind = nb::win::MsgKind::Plain;
    r.buttons = nb::win::MsgButtons::Ok;
    nb::win::showMessage(r);
}

} // namespace

TFormServiceJissekiList::TFormServiceJissekiList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormServiceJissekiList"));
    setWindowTitle(kCaption);
    // Closing destroys the list, so the destructor empties the global and the next opening builds
    // a fresh one, starting again from FormCreate.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(990, 640);

    // Left: the month band, the counts, the grid and its buttons.
    (new QLabel(QStringLiteral("提供年月"), this))->setGeometry(12, 14, 60, 24);
    SaNumEditYear = new TSaNumEdit(this);
    SaNumEditYear->setObjectName(QStringLiteral("SaNumEditYear"));
    SaNumEditYear->setDigits(4);
    // Without grouping a year such as 2006 is not shown with a thousands separator.
    SaNumEditYear->setGrouping(false);
    SaNumEditYear->setGeometry(74, 14, 52, 24);
    // Both month fields are disabled so that the month changes only through SetMonth, which is
    // followed by a reload of the grid; a typed month would otherwise disagree with the listed
    // rows.
    SaNumEditYear->setEnabled(false);
    (new QLabel(QStringLiteral("年"), this))->setGeometry(130, 14, 16, 24);
    SaNumEditMonth = new TSaNumEdit(this);
    SaNumEditMonth->setObjectName(QStringLiteral("SaNumEditMonth"));
    SaNumEditMonth->setDigits(2);
    SaNumEditMonth->setGeometry(148, 14, 32, 24);
    SaNumEditMonth->setEnabled(false);
    (new QLabel(QStringLiteral("月分"), this))->setGeometry(184, 14, 30, 24);
    BitBtnMonthDown = new TStyledButton(QStringLiteral("◀ 前月"), this);
    BitBtnMonthDown->setObjectName(QStringLiteral("BitBtnMonthDown"));
    BitBtnMonthDown->setGeometry(220, 12, 70, 28);
    BitBtnMonthUp = new TStyledButton(QStringLiteral("翌月 ▶"), this);
    BitBtnMonthUp->setObjectName(QStringLiteral("BitBtnMonthUp"));
    BitBtnMonthUp->setGeometry(292, 12, 70, 28);
    (new QLabel(QStringLiteral("表示件数"), this))->setGeometry(12, 46, 60, 20);
    lblDispCount = new QLabel(this);
    lblDispCount->setObjectName(QStringLiteral("lblDispCount"));
    lblDispCount->setGeometry(74, 46, 60, 20);
    (new QLabel(QStringLiteral("実績件数"), this))->setGeometry(150, 46, 60, 20);
    lblJissekiCount = new QLabel(this);
    lblJissekiCount->setObjectName(QStringLiteral("lblJissekiCount"));
    lblJissekiCount->setGeometry(212, 46, 60, 20);

    GridList = new TStringGridEx(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setGeometry(12, 72, 440, 500);
    GridList->setRowHeight(20);
    GridList->setStriped(true);
    GridList->setStripeColor(QColor(0xFF, 0xFF, 0xE1));  // clInfoBk
    GridList->setColumns(TStringGridEx::columnsFrom(JissekiListColumns()));
    // The recipient numbers whole in the program's font (the list has room for them).
    GridList->widenForDigits(1, 10);

    BitBtnEdit = new TStyledButton(QStringLiteral("利用者選択"), this);
    BitBtnEdit->setObjectName(QStringLiteral("BitBtnEdit"));
    BitBtnEdit->setGeometry(12, 584, 140, 44);
    BitBtnEdit->setBold(true);
    BitBtnClose = new TStyledButton(QStringLiteral("閉じる"), this);
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    BitBtnClose->setGeometry(332, 584, 120, 44);

    // Right: the recipient's details and the five launch groups.
    auto* info = new QGroupBox(QStringLiteral("受給者情報"), this);
    info->setGeometry(466, 8, 512, 254);
    // Eleven rows at a step of 21: the first at 22, the last at 232 and ending at 252, just inside
    // the box height of 254. Another row needs a taller box, and the launch groups below would
    // have to move.
    int y = 22;
    LabelRiyousyaName = detailRow(info, QStringLiteral("受給者名"), "LabelRiyousyaName", y);
    LabelSex = detailRow(info, QStringLiteral("性別"), "LabelSex", y += 21);
    LabelBirthDay = detailRow(info, QStringLiteral("生年月日"), "LabelBirthDay", y += 21);
    LabelJidouName = detailRow(info, QStringLiteral("児童氏名"), "LabelJidouName", y += 21);
    LabelJidouSex = detailRow(info, QStringLiteral("性別"), "LabelJidouSex", y += 21);
    LabelJidouBirthDay = detailRow(info, QStringLiteral("生年月日"), "LabelJidouBirthDay", y += 21);
    LabelHouKubun = detailRow(info, QStringLiteral("法区分"), "LabelHouKubun", y += 21);
    LabelSikyuSichosonID = detailRow(info, QStringLiteral("支給市町村"), "LabelSikyuSichosonID", y += 21);
    LabelJyukyusyaNO = detailRow(info, QStringLiteral("受給者証番号"), "LabelJyukyusyaNO", y += 21);
    LabelSikyuSupplyDate = detailRow(info, QStringLiteral("支給決定日"), "LabelSikyuSupplyDate", y += 21);
    LabelSikyuSupplyDate->setText(QStringLiteral("----------"));
    LabelTatemono = detailRow(info, QStringLiteral("同一建物居住（減算）"), "LabelTatemono", y += 21);
    // Disabling only greys these labels; GetKeiyakuInfo still fills in their texts.
    for (QLabel* l : {LabelJidouName, LabelJidouSex, LabelJidouBirthDay})
        l->setEnabled(false);

    // The groups are 70 high at a step of 74, so the last one, at 564, ends at 634 within the
    // window height of 640. These calls must come before the connects below, because they create
    // the buttons.
    LaunchGroup(QStringLiteral("居宅介護"), BitBtnKyotaku, "BitBtnKyotaku", QStringLiteral("居宅サービス実績登録"), 268);
    LaunchGroup(QStringLiteral("デイ"), BitBtnDay, "BitBtnDay", QStringLiteral("デイサービス実績登録"), 342);
    LaunchGroup(QStringLiteral("短期入所"), BitBtnTanki, "BitBtnTanki", QStringLiteral("短期入所サービス実績登録"), 416);
    LaunchGroup(QStringLiteral("知的障害者地域生活援助"), BitBtnSeikatuEnjyo, "BitBtnSeikatuEnjyo",
                QStringLiteral("知的障害者地域生活援助サービス実績登録"), 490);
    LaunchGroup(QStringLiteral("外出介護"), BitBtnGaisyutu, "BitBtnGaisyutu", QStringLiteral("移動サービス実績登録"), 564);

    // Qt does not support exceptions leaving a slot, so the handlers that read the database go
    // through runGuarded. The inner lambda holds fn by value, since the parameter is gone by the
    // time a click arrives. Closing reads nothing and is connected directly.
    auto guarded = [](auto fn) { return [fn] { nb::win::runGuarded(fn); }; };
    connect(BitBtnMonthDown, &QPushButton::clicked, this, guarded([this] { BitBtnMonthDownClick(); }));
    connect(BitBtnMonthUp, &QPushButton::clicked, this, guarded([this] { BitBtnMonthUpClick(); }));
    connect(BitBtnEdit, &QPushButton::clicked, this, guarded([this] { BitBtnEditClick(); }));
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, guarded([this] { BitBtnEditClick(); }));
    connect(BitBtnKyotaku, &QPushButton::clicked, this, guarded([this] { BitBtnKyotakuClick(); }));
    connect(BitBtnGaisyutu, &QPushButton::clicked, this, guarded([this] { BitBtnGaisyutuClick(); }));
    connect(BitBtnDay, &QPushButton::clicked, this, guarded([this] { BitBtnDayClick(); }));
    connect(BitBtnClose, &QPushButton::clicked, this, [this] { BitBtnCloseClick(); });

    // The first load comes last because FormCreate writes to the fields, counts, grid and launch
    // buttons created above.
    FormServiceJissekiList = this;
    nb::win::runGuarded([this] { FormCreate(); });
}

TFormServiceJissekiList::~TFormServiceJissekiList()
{
    // The test keeps the destruction of one list from wiping the pointer to another that has since
    // taken its place.
    if (FormServiceJissekiList == this)
        FormServiceJissekiList = nullptr;
}

// The button parameter is a reference to the member pointer, so the call itself fills in
// BitBtnKyotaku and the others.
QGroupBox* TFormServiceJissekiList::LaunchGroup(const QString& title, TStyledButton*& button, const char* name,
                                                const QString& caption, int y)
{
    auto* g = new QGroupBox(title, this);
    g->setGeometry(466, y, 512, 70);
    button = new TStyledButton(caption, g);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(8, 20, 196, 42);
    button->setBold(true);
    // Captions longer than 12 characters get the small font to fit the 196 pixel button. The short
    // stay caption has exactly 12 and keeps the normal size; the community living caption has 19
    // and is reduced.
    if (caption.size() > 12)
        button->setStyleSheet(QStringLiteral("font-size:10px;"));
    const QStringList caps{QStringLiteral("契約支給量"), QStringLiteral("予定日数"), QStringLiteral("実績日数"),
                           QStringLiteral("利用金額"), QStringLiteral("本人負担額"), QStringLiteral("義務者負担額")};
    // Six caption and value pairs in three columns and two rows. For i = 4 the column is 1 and the
    // row 1, so the caption stands at x 310, y 42 and its value at x 368.
    for (int i = 0; i < caps.size(); ++i) {
        auto* c = new QLabel(caps[i], g);
        c->setStyleSheet(QStringLiteral("font-size:10px;"));
        c->setGeometry(210 + (i % 3) * 100, 18 + (i / 3) * 24, 60, 20);
        auto* v = new QLabel(QStringLiteral("----------"), g);
        v->setStyleSheet(QStringLiteral("font-size:10px;"));
        v->setGeometry(210 + (i % 3) * 100 + 58, 18 + (i / 3) * 24, 42, 20);
    }
    return g;
}

void TFormServiceJissekiList::RegisterRecordForm(const QString& formClass, RecordFormOpener opener)
{
    // The key must equal the FormClass that LaunchTargetFor gives, or Launch will not find the
    // opener. Registering the same class again replaces the earlier opener.
    recordForms().insert(formClass, std::move(opener));
}

bool TFormServiceJissekiList::HasRecordForm(const QString& formClass) { return recordForms().contains(formClass); }

namespace {
QMap<QString, TFormServiceJissekiList::RecordFormPreparer>& recordFormPreparers()
{
    static QMap<QString, TFormServiceJissekiList::RecordFormPreparer> map;
    return map;
}
} // namespace

void TFormServiceJissekiList::RegisterRecordFormPreparer(const QString& formClass, RecordFormPreparer preparer)
{
    recordFormPreparers().insert(formClass, std::move(preparer));
}

// Joins the fields to YYYYMM: year 2006 and month 4 give 200604. SetMonth is the inverse.
int TFormServiceJissekiList::ShownMonth() const { return SaNumEditYear->value() * 100 + SaNumEditMonth->value(); }

void TFormServiceJissekiList::SetMonth(int ym)
{
    SaNumEditYear->setValue(ym / 100);
    SaNumEditMonth->setValue(ym % 100);
}

// A ServiceYMonth other than 0 decides the first month, otherwise today does. One branch passes
// the first day of the month and the other the last, which makes no difference because
// ShowRiyousyaList drops the day: 20060401 and 20060430 both give 200604.
void TFormServiceJissekiList::FormCreate()
{
    lblDispCount->clear();
    lblJissekiCount->clear();
    int start = 0;
    if (ServiceYMonth != 0) {
        SetMonth(ServiceYMonth);
        start = ServiceYMonth * 100 + 1;
    } else {
        const QDate today = QDate::currentDate();
        SetMonth(today.year() * 100 + today.month());
        start = DateToYmd(EndOfMonthDate(today));
    }
    // The launch buttons stay off until a recipient has been chosen and the contracts read.
    EnableLaunchButtons(false, false, false);
    ShowRiyousyaList(start);
}

void TFormServiceJissekiList::EnableLaunchButtons(bool kyotaku, bool day, bool gaisyutu)
{
    BitBtnKyotaku->setEnabled(kyotaku);
    BitBtnDay->setEnabled(day);
    BitBtnGaisyutu->setEnabled(gaisyutu);
    BitBtnTanki->setEnabled(false);
    BitBtnSeikatuEnjyo->setEnabled(false);
}

// Reloads the grid for the month of ymd. SelectRiyousyaID, Slots and the detail labels are not
// touched, so the recipient chosen earlier remains the launch target after a change of month.
void TFormServiceJissekiList::ShowRiyousyaList(int ymd)
{
    const int m = ymd / 100;
    const int keep = GridList->currentDataRow();
    // The grid and the flags are emptied together before the read, so they still match if the read
    // throws.
    GridList->clearRows();
    rowHasRecords_.clear();
    const std::vector<TJissekiListRow> rows = ReadJissekiList(DM1->db(), DM1->IBTransaction1, m);
    for (const TJissekiListRow& r : rows) {
        QStringList cells{QString::number(r.RiyousyaId), r.JyukyusyaNo, r.RiyousyaName, {}, {}, {}, {}, {}};
        // HouKubunColumn gives 0 when there is nothing to mark. That cannot clash with a real
        // column, because column 0 holds the id.
        if (const int col = HouKubunColumn(r.HouKubun))
            cells[col] = QStringLiteral("◎");
        cells[7] = ListUnitsText(r.Month, false);
        // One flag for each appended row, in the same order, since the grid row number is used as
        // the index into this vector.
        rowHasRecords_.push_back(r.Month.HasRow);
        GridList->appendRow(cells);
    }
    // What is restored is the row position, not the recipient; when the new list is shorter than
    // that position, the selection is left alone.
    if (keep >= 0 && keep < GridList->filledRows())
        GridList->setCurrentDataRow(keep);
    lblDispCount->setText(CountText(static_cast<int>(rows.size())));
    ShowJissekiCount();
}

void TFormServiceJissekiList::ShowJissekiCount()
{
    lblJissekiCount->setText(CountText(static_cast<int>(std::count(rowHasRecords_.begin(), rowHasRecords_.end(), true))));
}

void TFormServiceJissekiList::BitBtnMonthDownClick()
{
    const int m = ShownMonth();
    // Stops at the first month the list supports. Moving forward has no such limit.
    if (m <= JissekiListFirstYMonth)
        return;
    const int prev = PrevYm(m);
    SetMonth(prev);
    ShowRiyousyaList(prev * 100 + DaysInMonthYm(prev));
}

void TFormServiceJissekiList::BitBtnMonthUpClick()
{
    const int next = NextYm(ShownMonth());
    SetMonth(next);
    ShowRiyousyaList(next * 100 + DaysInMonthYm(next));
}

void TFormServiceJissekiList::BitBtnEditClick()
{
    // Switched off before anything else, so the buttons stay off when no row is current, the id is
    // not positive or the contract read throws.
    EnableLaunchButtons(false, false, false);
    const int row = GridList->currentDataRow();
    const int id = row >= 0 ? GridList->cellInt(row, 0, -1) : -1;
    if (id > 0)
        GetKeiyakuInfo(id, ShownMonth() * 100 + 1);
}

void TFormServiceJissekiList::GetKeiyakuInfo(int riyousyaId, int ymd)
{
    SelectRiyousyaID = riyousyaId;
    // Emptied before the read, so that a read that throws leaves no slots of the previous
    // recipient under the new SelectRiyousyaID.
    Slots = TKeiyakuSlots{};
    Slots = ReadKeiyakuSlots(DM1->db(), DM1->IBTransaction1, riyousyaId, ymd / 100);
    EnableLaunchButtons(Slots.KyotakuEnabled, Slots.DayEnabled, Slots.GaisyutuEnabled);
    if (const std::optional<TRecipientDetails>& d = Slots.Details) {
        LabelRiyousyaName->setText(d->RiyousyaName);
        LabelSex->setText(d->Sex);
        LabelBirthDay->setText(d->BirthDay);
        LabelJidouName->setText(d->JidouName);
        LabelJidouSex->setText(d->JidouSex);
        LabelJidouBirthDay->setText(d->JidouBirthDay);
        if (d->HouKubun)
            LabelHouKubun->setText(*d->HouKubun);
        LabelSikyuSichosonID->setText(d->SikyuSichoson);
        LabelJyukyusyaNO->setText(d->JyukyusyaNo);
        if (d->Tatemono)
            LabelTatemono->setText(*d->Tatemono);
    }
}

void TFormServiceJissekiList::Launch(TLaunchButton button, const QString& caption)
{
    const int m = ShownMonth();
    const TLaunchTarget t = LaunchTargetFor(button, m);
    // Home care reports a month it refuses even when no recipient has been chosen; the other
    // buttons ask for the recipient first and give their refusal after that.
    if (button == TLaunchButton::Kyotaku && !t.Refusal.isEmpty()) {
        nb::win::showInformation(t.Refusal);
        return;
    }
    if (SelectRiyousyaID < 1) {
        plainMessage(QString::fromUtf8(kNoRecipientMessage));
        return;
    }
    if (!t.Refusal.isEmpty()) {
        nb::win::showInformation(t.Refusal);
        return;
    }
    // Home care and mobility read the contracts again for the month now shown; day service
    // works on the slots of the last read.
    if (button != TLaunchButton::Day)
        GetKeiyakuInfo(SelectRiyousyaID, m * 100 + 1);
    // Has to follow the second read, which replaces Slots. The result 0 means that no slot in the
    // button's range is filled.
    const int s = Slots.firstFilled(t.SlotKind, t.FirstSlot, t.LastSlot);
    if (s == 0) {
        nb::win::showInformation(QString::fromUtf8(kNoContractMessage));
        return;
    }
    const int k = t.SlotKind;
    if (Slots.TiikiMissing[k][s]) {
        nb::win::showInformation(TiikiMissingMessage(Slots.Keiyaku[k][s], m));
        return;
    }
    // Looked up only after the contract checks, so a missing contract is reported ahead of a form
    // that is not available.
    const auto it = recordForms().constFind(t.FormClass);
    if (it == recordForms().constEnd()) {
        nb::shell::showNotAvailable(caption);
        return;
    }
    // The opener gets const references to the two records, and the next GetKeiyakuInfo overwrites
    // Slots, so a form that needs the records later must copy them. The month goes as its first
    // day: 200704 becomes 1 April 2007.
    it.value()(this, Slots.Riyousya[k][s], Slots.Keiyaku[k][s], t.KindArg, QDate(m / 100, m % 100, 1));
}

// The button text serves only as the caption of the "not available" message.
void TFormServiceJissekiList::BitBtnKyotakuClick() { Launch(TLaunchButton::Kyotaku, BitBtnKyotaku->text()); }
void TFormServiceJissekiList::BitBtnGaisyutuClick() { Launch(TLaunchButton::Gaisyutu, BitBtnGaisyutu->text()); }
void TFormServiceJissekiList::BitBtnDayClick() { Launch(TLaunchButton::Day, BitBtnDay->text()); }

void TFormServiceJissekiList::BitBtnCloseClick() { close(); }

void TFormServiceJissekiList::WMRefreshJisseki()
{
    // event() calls this directly and not through runGuarded, so whatever is thrown has to be
    // stopped here before it reaches Qt's event loop.
    try {
        const int row = GridList->currentDataRow();
        const int id = row >= 0 ? GridList->cellInt(row, 0, -1) : -1;
        if (id <= 0)
            return;
        const TListMonthUnits u = ReadListMonthUnits(DM1->db(), DM1->IBTransaction1, id, ShownMonth());
        GridList->setCell(row, 7, ListUnitsText(u, true));
        // A record form may have written the recipient's first month row, or its month delete
        // left none: the count follows the row.
        if (row < static_cast<int>(rowHasRecords_.size())) {
            rowHasRecords_[static_cast<std::size_t>(row)] = u.HasRow;
            ShowJissekiCount();
        }
    } catch (...) {
        // The refresh is a courtesy: a failure leaves the cell as it was.
    }
}

void TFormServiceJissekiList::HideForRecordForm()
{
    // Inside the MDI area the visible frame is the subwindow; hiding only the list would leave an
    // empty frame behind. ShowAfterRecordForm chooses the widget in the same way, so the pair must
    // stay alike.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->hide();
}

void TFormServiceJissekiList::ShowAfterRecordForm()
{
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->show();
}

bool TFormServiceJissekiList::event(QEvent* e)
{
    // The type test is what makes the cast below valid. Each event of this type is consumed, also
    // when its Msg is not the refresh.
    if (e->type() == TWindowMessageEvent::eventType()) {
        if (static_cast<TWindowMessageEvent*>(e)->Msg == WM_REFRESH_JISSEKI)
            WMRefreshJisseki();
        return true;
    }
    return QWidget::event(e);
}

// Runs on each showing, including the return from a record form, so a registered preparer must
// cope with being called repeatedly for the same list.
void TFormServiceJissekiList::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->move(0, 0);
    // Once the list is on screen and the event loop idle, the record forms prepare what they
    // can ahead of the clerk's click (a timer of the list's: nothing runs after it is gone).
    if (!recordFormPreparers().isEmpty())
        QTimer::singleShot(0, this, [this] {
            // The list may have been hidden between the showing and the timer, for instance by a
            // record form opening.
            if (!isVisible())
                return;
            for (const RecordFormPreparer& p : recordFormPreparers()) {
                // The try is inside the loop so that one failing preparer does not keep the rest
                // from running.
                try {
                    p(this);
                } catch (...) {
                    // Nothing prepared: the click does the work itself.
                }
            }
        });
}

void TFormServiceJissekiList::closeEvent(QCloseEvent* e)
{
    // The menu sheet comes back when the list goes; FormMenu can be null, in which case the list
    // just closes.
    if (FormMenu)
        FormMenu->ShowSheet();
    e->accept();
}

void RegisterServiceJissekiListOpener()
{
    TFormHost::RegisterFormOpener(QStringLiteral("TFormServiceJissekiList"), [](TFormHost* m, int) {
        // The constructor stores the new object in the global, which is why the result of new is
        // not assigned and ShowChild can use the global in both cases.
        if (!FormServiceJissekiList)
            new TFormServiceJissekiList;
        m->ShowChild(FormServiceJissekiList);
    });
}

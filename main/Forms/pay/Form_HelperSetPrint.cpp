/*
 * Edits one pay period's prices and pay day together with a footer text, and saves them as one
 * unit. Construction builds the controls and then runs FormCreate, which lists the stored start
 * months, loads the first one and reads the footer. Choosing another month reloads the price
 * fields through ComboStartDateClick but leaves the footer alone. Registering collects the raw
 * field texts, has them checked and converted in one call, writes them in one transaction and
 * closes the dialog only after the commit.
 */
#include "Form_HelperSetPrint.h"

#include "DataModule1.h"
#include "UnitHelperPayDb.h"
#include "platform/widgets/MasterForm.h"
#include "platform/widgets/TSaLineEdit.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace UnitHelperPay;

TFormHelperSetPrint* FormHelperSetPrint = nullptr;

namespace {

// Shared setup for the four price fields: six digits and one width. The parent owns the returned
// edit.
TSaNumEdit* priceEdit(QWidget* parent, const char* name)
{
    auto* e = new TSaNumEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDigits(6);
    e->setFixedWidth(90);
    return e;
}

// The hourglass for the life of a scope, restored on every way out.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. Copying a
    // WaitCursor would pop twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFormHelperSetPrint::TFormHelperSetPrint(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormHelperSetPrint"));
    setWindowTitle(QStringLiteral("各種設定"));
    // exec() honours this attribute by deleting the dialog when it returns, after accept() and
    // reject() as well, so the dialog must be created with new and its fields can't be read
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    // 支給日
    auto* dayGroup = new QGroupBox(QStringLiteral("支給日"), this);
    SaEditDay = new TSaNumEdit(dayGroup);
    SaEditDay->setObjectName(QStringLiteral("SaEditDay"));
    SaEditDay->setDigits(2);
    SaEditDay->setFixedWidth(44);
    SaEditDay->setToolTip(QStringLiteral("30日を設定すると月末になります"));
    auto* dl = new QHBoxLayout(dayGroup);
    dl->addWidget(new QLabel(QStringLiteral("毎月"), dayGroup));
    dl->addWidget(SaEditDay);
    dl->addWidget(new QLabel(QStringLiteral("日"), dayGroup));
    dl->addStretch(1);

    // ヘルパー時給（３０分当り）
    auto* priceGroup = new QGroupBox(QStringLiteral("ヘルパー時給（３０分当り）"), this);
    ComboStartDate = new QComboBox(priceGroup);
    ComboStartDate->setObjectName(QStringLiteral("ComboStartDate"));
    ComboStartDate->setEditable(true);
    ComboStartDate->setInsertPolicy(QComboBox::NoInsert);
    {
        auto* text = new TSaLineEdit(ComboStartDate);
        // Seven characters hold a year, a separator and a month, as in 2006.01. The combo box
        // takes ownership of this edit when it is set below.
        text->setMaxLength(7);
        ComboStartDate->setLineEdit(text);
    }
    ComboStartDate->setFixedWidth(110);
    ComboStartDate->setToolTip(QStringLiteral("平成18年1月 ---> 2006.01"));
    NumEditSintai = priceEdit(priceGroup, "NumEditSintai");
    NumEditKaji = priceEdit(priceGroup, "NumEditKaji");
    NumEditIdou = priceEdit(priceGroup, "NumEditIdou");
    NumEditIdouKaigo = priceEdit(priceGroup, "NumEditIdouKaigo");
    chkJikangai = new QCheckBox(QStringLiteral("有り"), priceGroup);
    chkJikangai->setObjectName(QStringLiteral("chkJikangai"));
    auto* pg = new QGridLayout(priceGroup);
    pg->setHorizontalSpacing(10);
    int row = 0;
    // The row counter is captured by reference, so each call fills one grid line and moves on to
    // the next. Columns 0 to 2 hold label, field and unit; the stretch on column 3 takes the spare
    // width and keeps the fields to the left.
    auto addRow = [&](const QString& label, QWidget* w, const QString& unit = QString()) {
        pg->addWidget(new QLabel(label, priceGroup), row, 0);
        pg->addWidget(w, row, 1);
        if (!unit.isEmpty())
            pg->addWidget(new QLabel(unit, priceGroup), row, 2);
        ++row;
    };
    addRow(QStringLiteral("開始年月日"), ComboStartDate);
    addRow(QStringLiteral("居宅身体"), NumEditSintai, QStringLiteral("円"));
    addRow(QStringLiteral("居宅家事"), NumEditKaji, QStringLiteral("円"));
    addRow(QStringLiteral("移動ⅠＡ"), NumEditIdou, QStringLiteral("円"));
    addRow(QStringLiteral("移動ⅠＣ"), NumEditIdouKaigo, QStringLiteral("円"));
    addRow(QStringLiteral("時間外手当"), chkJikangai);
    pg->setColumnStretch(3, 1);

    // 印刷（フッタ）
    auto* footerGroup = new QGroupBox(QStringLiteral("印刷（フッタ）"), this);
    EditFooter = new QLineEdit(footerGroup);
    EditFooter->setObjectName(QStringLiteral("EditFooter"));
    EditFooter->setAttribute(Qt::WA_InputMethodEnabled, true);
    auto* fl = new QVBoxLayout(footerGroup);
    fl->addWidget(new QLabel(QStringLiteral("社名などの入力"), footerGroup));
    fl->addWidget(EditFooter);

    btnOk = new QPushButton(QStringLiteral("登録"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without focus on click, pressing this button doesn't take the focus from the start month, so
    // cancelling doesn't set off the check for leaving that field.
    btnCancel->setFocusPolicy(Qt::NoFocus);
    for (QPushButton* b : {btnOk, btnCancel}) {
        // Enter is used to move between fields here. An automatic default button would react to
        // the same key and could register half-filled entries.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFixedSize(100, 30);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* main = new QVBoxLayout(this);
    main->addWidget(dayGroup);
    main->addWidget(priceGroup);
    main->addWidget(footerGroup);
    main->addLayout(buttons);
    setFixedWidth(400);

    // Each call places the second widget after the first, so the chain has to be built from front
    // to back. A new field needs a link on both sides.
    setTabOrder(SaEditDay, ComboStartDate);
    setTabOrder(ComboStartDate, NumEditSintai);
    setTabOrder(NumEditSintai, NumEditKaji);
    setTabOrder(NumEditKaji, NumEditIdou);
    setTabOrder(NumEditIdou, NumEditIdouKaigo);
    setTabOrder(NumEditIdouKaigo, chkJikangai);
    setTabOrder(chkJikangai, EditFooter);
    setTabOrder(EditFooter, btnOk);

    auto* keys = new nb::widgets::MasterController(this);
    keys->installEnterMovesFocus();

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(ComboStartDate, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStartDateClick(); });
    // The filter sits on the combo box, not on its inner edit, and eventFilter compares against
    // the same object.
    ComboStartDate->installEventFilter(this);

    FormCreate();
    // The height is taken from the finished layouts and then frozen; controls added after this
    // point would be squeezed into the old height.
    setFixedHeight(sizeHint().height());
}

// Clears the global pointer only if it refers to this dialog, so that the caller's null test
// creates a new one next time and a different live instance keeps its pointer.
TFormHelperSetPrint::~TFormHelperSetPrint()
{
    if (FormHelperSetPrint == this)
        FormHelperSetPrint = nullptr;
}

void TFormHelperSetPrint::FormCreate()
{
    WaitCursor wait;
    // Blanking comes first, so a database error below leaves empty fields. ComboStartDateClick
    // handles its own database errors, so a failed period load doesn't prevent the footer from
    // loading.
    ClearPeriod();
    ComboStartDate->setEditText(QString());
    try {
        LoadStartDates();
        LoadFooter();
        // No period registered yet: the computation pays the built-in prices, so those are
        // shown (the clerk registers them, or others, with a start month).
        if (ComboStartDate->count() == 0) {
            // Only prices and the surcharge switch are filled from the built-in entry. The pay day
            // and start month stay blank for the clerk to enter.
            const THelperTanka& inForce = DefaultHelperTanka.front();
            NumEditSintai->setText(QString::number(inForce.SintaiTanka));
            NumEditKaji->setText(QString::number(inForce.KajiTanka));
            NumEditIdou->setText(QString::number(inForce.IdouTanka));
            NumEditIdouKaigo->setText(QString::number(inForce.IdouKaigoTanka));
            chkJikangai->setChecked(inForce.Jikangai != 0);
        }
    } catch (const nb::db::DbError& e) {
        nb::win::showError(QStringLiteral("設定を読み込めませんでした。\n") + e.message());
    }
}

// Empties the values that belong to one period. The start month and footer are left alone; callers
// that want the month blank clear it themselves.
void TFormHelperSetPrint::ClearPeriod()
{
    for (QLineEdit* e : {static_cast<QLineEdit*>(SaEditDay), static_cast<QLineEdit*>(NumEditSintai),
                         static_cast<QLineEdit*>(NumEditKaji), static_cast<QLineEdit*>(NumEditIdou),
                         static_cast<QLineEdit*>(NumEditIdouKaigo)})
        e->clear();
    chkJikangai->setChecked(false);
}

void TFormHelperSetPrint::LoadStartDates()
{
    ComboStartDate->clear();
    // The namespace must be written out: inside the class the member of the same name hides the
    // function, even with the using directive. LoadFooter below has the same need.
    for (int start : UnitHelperPay::LoadStartDates(DM1->db()))
        ComboStartDate->addItem(StartMonthText(start));
    if (ComboStartDate->count() > 0) {
        ComboStartDate->setCurrentIndex(0);
        // The activated signal comes from user choices, not from setCurrentIndex, so the first
        // period has to be loaded by an explicit call.
        ComboStartDateClick();
    }
}

void TFormHelperSetPrint::LoadFooter()
{
    // Having no stored footer is not an error and shows as an empty field.
    EditFooter->setText(UnitHelperPay::LoadFooter(DM1->db()).value_or(QString()));
}

// Reloads the period fields from the database on each choice. Text that doesn't parse as a start
// month, or a failed read, leaves the present values standing.
void TFormHelperSetPrint::ComboStartDateClick()
{
    const auto start = ParseStartMonthText(ComboStartDate->currentText());
    if (!start)
        return;
    std::optional<THelperTankaRow> row;
    try {
        row = LoadTankaRow(DM1->db(), *start);
    } catch (const nb::db::DbError& e) {
        nb::win::showError(QStringLiteral("設定を読み込めませんでした。\n") + e.message());
        return;
    }
    // The listed month has no row any more, for instance because it was removed after the list was
    // filled. Blanking both values and month avoids showing another period's prices under it.
    if (!row) {
        ClearPeriod();
        ComboStartDate->setEditText(QString());
        return;
    }
    SaEditDay->setText(QString::number(row->SikyuDay));
    NumEditSintai->setText(QString::number(row->SintaiTanka));
    NumEditKaji->setText(QString::number(row->KajiTanka));
    NumEditIdou->setText(QString::number(row->IdouTanka));
    NumEditIdouKaigo->setText(QString::number(row->IdouKaigoTanka));
    chkJikangai->setChecked(row->Jikangai != 0);
}

// This is a warning only: it changes neither text nor focus. Registration doesn't depend on it, as
// btnOkClick runs its own check.
void TFormHelperSetPrint::ComboStartDateExit()
{
    if (!StartMonthTextHasSixDigits(ComboStartDate->currentText()))
        nb::win::showError(QStringLiteral("開始年月を入力してください。\n") + StartMonthFormats());
}

bool TFormHelperSetPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboStartDate && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the field, not opening its list or another window; the register button
        // checks the start month itself, so going there gives no second message.
        const bool left = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason;
        // Qt updates the focus widget before it delivers FocusOut, so this is already the widget
        // being entered.
        QWidget* next = QApplication::focusWidget();
        if (left && next != btnOk)
            QTimer::singleShot(0, this, [this] { ComboStartDateExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TFormHelperSetPrint::btnOkClick()
{
    THelperSetting s;
    s.PayDay = SaEditDay->text();
    s.SintaiTanka = NumEditSintai->text();
    s.KajiTanka = NumEditKaji->text();
    s.IdouTanka = NumEditIdou->text();
    s.IdouKaigoTanka = NumEditIdouKaigo->text();
    s.Jikangai = chkJikangai->isChecked();
    s.StartMonth = ComboStartDate->currentText();
    s.Footer = EditFooter->text();
    // The fields go in as typed; the check returns either a message or the converted row. The save
    // below takes the prices from that row but the footer from the entries.
    const TSettingCheck check = CheckHelperSetting(s);
    if (!check.Ok) {
        nb::win::showError(check.Message);
        return;
    }
    try {
        // Both locals belong to the try block, so on an exception the transaction object is
        // destroyed and the normal cursor is back before the handler shows its message.
        WaitCursor wait;
        TDM1::Work work(*DM1);
        SaveHelperSetting(work.db(), check.Row, s.Footer);
        work.commit();
    } catch (const nb::db::DbError& e) {
        nb::win::showError(QStringLiteral("登録できませんでした。\n") + e.message());
        return;
    }
    accept();
}

void TFormHelperSetPrint::btnCancelClick()
{
    reject();
}

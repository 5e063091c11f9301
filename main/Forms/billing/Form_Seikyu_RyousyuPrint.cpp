/*
 * Takes a billing month and an office and opens the matching report preview for them. Both
 * invoices and receipts go through printSeikyu, which checks the input, picks the report by month
 * and passes a mode telling the two apart; the proxy-receipt notice shares the check but has a
 * single report. Each report lives in a global pointer that is filled on first use, and the
 * destructor deletes them all. The office list is read once, while the dialog is being built, so
 * the database must be reachable by then for an office to be selectable.
 */
#include "Form_Seikyu_RyousyuPrint.h"

#include "BillingControls.h"
#include "DataModule1.h"
#include "FormHost.h"
#include "Form_Seikyu_SichosonPrint.h"
#include "Rep_DairiJuryouA4_2.h"
#include "Rep_RiyousyaSeikyu.h"
#include "Rep_RiyousyaSeikyu_H1804.h"
#include "Rep_RiyousyaSeikyu_H1810.h"
#include "Rep_RiyousyaSeikyu_H2404.h"
#include "UnitShare.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMdiSubWindow>

TFormSeikyuRyousyuPrint* FormSeikyuRyousyuPrint = nullptr;

namespace {

// The first day of the month the two fields name, if they name one.
std::optional<QDate> fieldsDate(const TSaNumEdit* year, const TSaNumEdit* month)
{
    bool okY = false, okM = false;
    const int y = year->text().trimmed().toInt(&okY);
    const int m = month->text().trimmed().toInt(&okM);
    if (!okY || !okM)
        return std::nullopt;
    // QDate rejects a month outside 1 to 12, so 2024 and 13 give no date. It does accept negative
    // years, which is why the year is tested as well.
    const QDate d(y, m, 1);
    if (!d.isValid() || y < 1)
        return std::nullopt;
    return d;
}

using nb::billingforms::numField;
using nb::billingforms::button;

} // namespace

TFormSeikyuRyousyuPrint::TFormSeikyuRyousyuPrint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSeikyuRyousyuPrint"));
    setWindowTitle(QStringLiteral("請求書・領収書印刷"));
    // Closing therefore also runs the destructor, which deletes the reports and resets the global
    // pointer that the opener tests.
    setAttribute(Qt::WA_DeleteOnClose);
    // A single border with only the system menu (and its close box).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(520, 190);

    auto label = [this](const QString& text, QRect r) {
        auto* l = new QLabel(text, this);
        l->setGeometry(r);
        return l;
    };
    label(QStringLiteral("請求年月"), QRect(20, 24, 80, 26));
    SaNumEditYear = numField(this, "SaNumEditYear", 4);
    SaNumEditYear->setGeometry(100, 24, 60, 26);
    label(QStringLiteral("年"), QRect(166, 24, 20, 26));
    SaNumEditMonth = numField(this, "SaNumEditMonth", 2);
    SaNumEditMonth->setGeometry(188, 24, 40, 26);
    label(QStringLiteral("月分"), QRect(234, 24, 40, 26));
    BitBtnDown = button(this, "BitBtnDown", QStringLiteral("◀"), QRect(280, 24, 32, 26));
    BitBtnDown->setToolTip(QStringLiteral("前月"));
    BitBtnUp = button(this, "BitBtnUp", QStringLiteral("▶"), QRect(314, 24, 32, 26));
    BitBtnUp->setToolTip(QStringLiteral("翌月"));

    label(QStringLiteral("事業者名"), QRect(20, 70, 80, 26));
    ComboBoxJigyosya = new TCodeCombo(this);
    ComboBoxJigyosya->setObjectName(QStringLiteral("ComboBoxJigyosya"));
    ComboBoxJigyosya->setDisplay(TCodeCombo::Display::BlankName);
    ComboBoxJigyosya->setGeometry(100, 70, 400, 26);

    btnRyosyu = button(this, "btnRyosyu", QStringLiteral("領収書印刷"), QRect(20, 130, 110, 36));
    BitBtnSeikyuPrint = button(this, "BitBtnSeikyuPrint", QStringLiteral("請求書印刷"), QRect(140, 130, 110, 36));
    BitBtnDairiJuryou = button(this, "BitBtnDairiJuryou", QStringLiteral("代理受領書印刷"), QRect(260, 130, 130, 36));
    BitBtnClose = button(this, "BitBtnClose", QStringLiteral("閉じる"), QRect(400, 130, 100, 36));

    // Turns a member function into a slot that runs it through runGuarded. The inner lambda copies
    // fn, because the parameter is gone by the time a button is clicked.
    auto guarded = [this](void (TFormSeikyuRyousyuPrint::*fn)()) {
        return [this, fn] { nb::win::runGuarded([this, fn] { (this->*fn)(); }); };
    };
    connect(BitBtnDown, &QPushButton::clicked, this, guarded(&TFormSeikyuRyousyuPrint::BitBtnDownClick));
    connect(BitBtnUp, &QPushButton::clicked, this, guarded(&TFormSeikyuRyousyuPrint::BitBtnUpClick));
    connect(BitBtnSeikyuPrint, &QPushButton::clicked, this, guarded(&TFormSeikyuRyousyuPrint::BitBtnSeikyuPrintClick));
    connect(btnRyosyu, &QPushButton::clicked, this, guarded(&TFormSeikyuRyousyuPrint::btnRyosyuClick));
    connect(BitBtnDairiJuryou, &QPushButton::clicked, this, guarded(&TFormSeikyuRyousyuPrint::BitBtnDairiJuryouClick));
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormSeikyuRyousyuPrint::BitBtnCloseClick);

    // Runs last, since FormCreate writes to the fields and the combo box made above.
    nb::win::runGuarded([this] { FormCreate(); });
}

TFormSeikyuRyousyuPrint::~TFormSeikyuRyousyuPrint()
{
    // The reports this dialog opened go with it.
    delete RepRiyousyaSeikyu_H2404;
    // Deleting a null pointer does nothing, so a report that was never opened needs no test.
    delete RepRiyousyaSeikyu_H1810;
    delete RepRiyousyaSeikyu_H1804;
    delete RepRiyousyaSeikyu;
    delete RepDairiJuryouA4_2;
    if (FormSeikyuRyousyuPrint == this)
        FormSeikyuRyousyuPrint = nullptr;
}

void TFormSeikyuRyousyuPrint::setFields(int year, int month)
{
    SaNumEditYear->setText(QString::number(year));
    SaNumEditMonth->setText(QString::number(month));
}

void TFormSeikyuRyousyuPrint::FormCreate()
{
    // A ServiceYMonth of 0 means no month is set, and today's month is used instead. Otherwise
    // 202404 becomes 2024 and 4.
    if (ServiceYMonth != 0)
        setFields(ServiceYMonth / 100, ServiceYMonth % 100);
    else
        setFields(QDate::currentDate().year(), QDate::currentDate().month());
    LoadJigyosyaList();
}

void TFormSeikyuRyousyuPrint::LoadJigyosyaList()
{
    // Emptied before the query, so a read that throws does not leave offices of an earlier load to
    // choose from.
    ComboBoxJigyosya->setCodeItems({});
    nb::db::Query q(DM1->db());
    // Only offices with both NOT_USE and TAJIGYOUSYO equal to 0 are offered, in order of their id.
    q.setSql(QStringLiteral("SELECT JIGYOSYA_ID, JIGYOSYA_NAME FROM M_JIGYOSYA"
                            " WHERE NOT_USE = :NOT_USE AND TAJIGYOUSYO = :TAJIGYOUSYO ORDER BY JIGYOSYA_ID"));
    q.paramByName(QStringLiteral("NOT_USE")).setInteger(0);
    q.paramByName(QStringLiteral("TAJIGYOUSYO")).setInteger(0);
    q.open();
    // Each item is the id, a tab and the name. The id is what GetPrintCondition later gets back
    // through codeOr.
    QStringList items;
    for (; !q.eof(); q.next())
        items << q.fieldByName(QStringLiteral("JIGYOSYA_ID")).asString() + QLatin1Char('\t')
                     + q.fieldByName(QStringLiteral("JIGYOSYA_NAME")).asString();
    q.close();
    ComboBoxJigyosya->setCodeItems(items);
    // Selects the office with the lowest id, so printing is possible without touching the list.
    // With no offices nothing is selected.
    if (ComboBoxJigyosya->count() > 0)
        ComboBoxJigyosya->setCurrentIndex(0);
}

bool TFormSeikyuRyousyuPrint::GetPrintCondition(int& month, int& office)
{
    const std::optional<QDate> d = fieldsDate(SaNumEditYear, SaNumEditMonth);
    if (!d) {
        nb::win::showError(QStringLiteral("サービス年月は日付ではありません。"));
        SaNumEditYear->setFocus();
        return false;
    }
    // Both outputs are meaningful only when the method returns true: the month is already written
    // here, before the office has been checked.
    month = d->year() * 100 + d->month();
    // The fallback of -1 stands for no selection, so office ids have to be zero or greater to pass
    // the test below.
    office = ComboBoxJigyosya->codeOr(-1);
    if (office < 0) {
        nb::win::showError(QStringLiteral("事業者名を選択してください"));
        return false;
    }
    return true;
}

void TFormSeikyuRyousyuPrint::BitBtnDownClick()
{
    // Steps back one month but not below April 2003: 2024/1 becomes 2023/12, while 2003/4 stays.
    // Fields that name no month are set to 2003/4, and a month typed in before that limit is left
    // as it is.
    std::optional<QDate> d = fieldsDate(SaNumEditYear, SaNumEditMonth);
    if (!d) {
        setFields(2003, 4);
        return;
    }
    if (*d > QDate(2003, 4, 1))
        d = d->addMonths(-1);
    setFields(d->year(), d->month());
}

void TFormSeikyuRyousyuPrint::BitBtnUpClick()
{
    // Unreadable fields count as 2003/4, so the step gives 2003/5. There is no upper limit, and
    // addMonths carries the year: 2023/12 becomes 2024/1.
    const QDate d = fieldsDate(SaNumEditYear, SaNumEditMonth).value_or(QDate(2003, 4, 1)).addMonths(1);
    setFields(d.year(), d.month());
}

TRepRiyousyaSeikyuBase* TFormSeikyuRyousyuPrint::SeikyuReportFor(int month)
{
    using nb::billing::TSeikyuRevision;
    // Each revision has its own report object, created when first needed, so previews of months
    // from different revisions can exist side by side. A new revision needs a case here and a
    // delete in the destructor.
    switch (nb::billing::SeikyuRevisionOf(month)) {
    case TSeikyuRevision::H2404:
        if (!RepRiyousyaSeikyu_H2404)
            RepRiyousyaSeikyu_H2404 = new TRepRiyousyaSeikyu_H2404;
        return RepRiyousyaSeikyu_H2404;
    case TSeikyuRevision::H1810:
        if (!RepRiyousyaSeikyu_H1810)
            RepRiyousyaSeikyu_H1810 = new TRepRiyousyaSeikyu_H1810;
        return RepRiyousyaSeikyu_H1810;
    case TSeikyuRevision::H1804:
        if (!RepRiyousyaSeikyu_H1804)
            RepRiyousyaSeikyu_H1804 = new TRepRiyousyaSeikyu_H1804;
        return RepRiyousyaSeikyu_H1804;
    case TSeikyuRevision::First:
        // Leaves the switch for the first revision's report below, which also serves as the
        // fallback, so the caller never gets null.
        break;
    }
    if (!RepRiyousyaSeikyu)
        RepRiyousyaSeikyu = new TRepRiyousyaSeikyu;
    return RepRiyousyaSeikyu;
}

void TFormSeikyuRyousyuPrint::printSeikyu(int mode)
{
    int month = 0, office = 0;
    if (!GetPrintCondition(month, office))
        return;
    SeikyuReportFor(month)->PreviewSeikyu(month, office, mode);
}

// Mode 1 prints invoices and mode 0 receipts, both on the report chosen by the month.
void TFormSeikyuRyousyuPrint::BitBtnSeikyuPrintClick() { printSeikyu(1); }
void TFormSeikyuRyousyuPrint::btnRyosyuClick() { printSeikyu(0); }

void TFormSeikyuRyousyuPrint::BitBtnDairiJuryouClick()
{
    int month = 0, office = 0;
    if (!GetPrintCondition(month, office))
        return;
    if (!RepDairiJuryouA4_2)
        RepDairiJuryouA4_2 = new TRepDairiJuryouA4_2;
    RepDairiJuryouA4_2->PreviewDairiJuryou(month, office);
}

void TFormSeikyuRyousyuPrint::BitBtnCloseClick() { close(); }

void TFormSeikyuRyousyuPrint::closeEvent(QCloseEvent* e)
{
    // The menu sheet is brought back only when the menu exists and this widget sits inside a
    // parent.
    if (FormMenu && parentWidget())
        FormMenu->ShowSheet();
    e->accept();
}

void RegisterBillingOpeners()
{
    // This call brings in the openers of the other billing forms, so the program needs to call
    // only this function.
    RegisterBillingDocumentOpeners();
    TFormHost::RegisterFormOpener(QStringLiteral("TFormSeikyuRyousyuPrint"), [](TFormHost* m, int) {
        if (!FormSeikyuRyousyuPrint)
            FormSeikyuRyousyuPrint = new TFormSeikyuRyousyuPrint(m);
        // ShowChild has to come first, as the code below looks for an MDI sub-window as the
        // parent. Qt::Dialog is masked out there because it contains the Window bit, which would
        // make the sub-window a top-level window.
        m->ShowChild(FormSeikyuRyousyuPrint, nb::win::Placement::FrameCentre);
        // The frame window takes the dialog's border: the system menu and the close box only.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(FormSeikyuRyousyuPrint->parentWidget()))
            sub->setWindowFlags(FormSeikyuRyousyuPrint->windowFlags() & ~Qt::Dialog);
    });
}

/*
 * Runs a modal choice whose state lives in the controls until it is confirmed. The constructor
 * builds them, proposes both months and loads the offices; a caller may then overwrite the
 * proposal with SetSelectCondition. Each office choice goes through ComboBoxJigyosyaSelect, which
 * clears the data kind and enables the kinds that office may use, so the office has to be set
 * before the kind. btnOkClick gathers the controls into one input, has it checked, and only on
 * success copies the values to the public fields and accepts.
 */
#include "Form_SeikyuSelect.h"

#include "DataModule1.h"
#include "FormHost.h"
#include "ShellGlobals.h"
#include "UnitShare.h"
#include "my_year.h"

#include "platform/db/Database.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

TfrmSeikyuSelect* frmSeikyuSelect = nullptr;

using namespace nb::claims;

namespace {
// Separates the fields of an office entry: id, name, support kind. GetCsvField counts them from 0.
const QString kTab = QStringLiteral("\t");
}

TfrmSeikyuSelect::TfrmSeikyuSelect(QWidget* owner, const QDate& today) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSeikyuSelect"));
    setWindowTitle(QStringLiteral("国保連請求データの選択"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(460, 392);
    setModal(true);

    auto* band = new QFrame(this);
    band->setGeometry(8, 8, 444, 112);
    band->setFrameShape(QFrame::StyledPanel);
    auto label = [band](const QString& t, int x, int y, int w) {
        auto* l = new QLabel(t, band);
        l->setGeometry(x, y, w, 24);
    };
    auto num = [band](const char* name, int digits, int x, int y, int w) {
        auto* e = new TSaNumEdit(band);
        e->setObjectName(QString::fromLatin1(name));
        e->setDigits(digits);
        e->setAllowMinus(false);
        e->setGrouping(false);
        e->setGeometry(x, y, w, 24);
        return e;
    };
    label(QStringLiteral("提供年月"), 10, 8, 70);
    SaNumEditYear = num("SaNumEditYear", 4, 84, 8, 52);
    label(QStringLiteral("年"), 140, 8, 18);
    SaNumEditMonth = num("SaNumEditMonth", 2, 160, 8, 32);
    label(QStringLiteral("月分"), 196, 8, 34);
    // The provision month is changed by the arrow buttons or by setProvision, not by typing, so
    // the boxes are disabled and skipped by the focus.
    SaNumEditYear->setEnabled(false);
    SaNumEditMonth->setEnabled(false);
    SaNumEditYear->setFocusPolicy(Qt::NoFocus);
    SaNumEditMonth->setFocusPolicy(Qt::NoFocus);
    BitBtnDown = new TStyledButton(QStringLiteral("▼"), band);
    BitBtnDown->setObjectName(QStringLiteral("BitBtnDown"));
    BitBtnDown->setGeometry(236, 6, 30, 28);
    BitBtnUp = new TStyledButton(QStringLiteral("▲"), band);
    BitBtnUp->setObjectName(QStringLiteral("BitBtnUp"));
    BitBtnUp->setGeometry(268, 6, 30, 28);
    label(QStringLiteral("請求年月"), 10, 42, 70);
    SaNumEditSeikyuYear = num("SaNumEditSeikyuYear", 4, 84, 42, 52);
    label(QStringLiteral("年"), 140, 42, 18);
    SaNumEditSeikyuMonth = num("SaNumEditSeikyuMonth", 2, 160, 42, 32);
    label(QStringLiteral("月"), 196, 42, 20);
    label(QStringLiteral("事業者名"), 10, 76, 70);
    ComboBoxJigyosya = new TCodeCombo(band);
    ComboBoxJigyosya->setObjectName(QStringLiteral("ComboBoxJigyosya"));
    ComboBoxJigyosya->setGeometry(84, 76, 348, 24);

    auto* hint = new QLabel(QStringLiteral("データ作成する情報を選択してくして作成ボタンをクリックして\n請求データを作成してください。"), this);
    hint->setGeometry(8, 126, 444, 40);
    hint->setStyleSheet(QStringLiteral("color:#008000;"));

    auto* group = new QGroupBox(QStringLiteral("請求データの選択"), this);
    group->setGeometry(8, 170, 444, 150);
    auto radio = [group](const char* name, const QString& t, int y) {
        auto* r = new QRadioButton(t, group);
        r->setObjectName(QString::fromLatin1(name));
        r->setGeometry(20, y, 400, 24);
        return r;
    };
    rbSeikyu = radio("rbSeikyu", QStringLiteral("介護給付費等請求書・明細情報"), 24);
    rbServiceJisseki = radio("rbServiceJisseki", QStringLiteral("サービス提供実績記録票情報"), 54);
    rbJougen = radio("rbJougen", QStringLiteral("利用者負担上限額管理結果票情報"), 84);
    rbServiceKeikaku = radio("rbServiceKeikaku", QStringLiteral("サービス利用計画作成費請求書情報"), 114);
    // Hidden from the user, but still part of the kind handling: SetSelectCondition checks it for
    // DataKind 4 and btnOkClick reads it.
    rbServiceKeikaku->hide();
    // Unchecking all of them must be possible, so they are not auto-exclusive as a group of
    // Qt's; one box on unchecks the others.
    for (QRadioButton* r : {rbSeikyu, rbServiceJisseki, rbJougen, rbServiceKeikaku}) {
        r->setAutoExclusive(false);
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            // Unchecking the others fires their toggled(false), which ends here. That keeps the
            // handlers from calling each other in a circle and lets all the boxes be off.
            if (!on) return;
            for (QRadioButton* o : {rbSeikyu, rbServiceJisseki, rbJougen, rbServiceKeikaku})
                if (o != r) o->setChecked(false);
        });
    }

    btnOk = new TStyledButton(QStringLiteral("作成"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(212, 334, 116, 44);
    btnCancel = new TStyledButton(QStringLiteral("閉じる"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(336, 334, 116, 44);

    connect(BitBtnDown, &QPushButton::clicked, this, [this] { BitBtnDownClick(); });
    connect(BitBtnUp, &QPushButton::clicked, this, [this] { BitBtnUpClick(); });
    // activated comes from a choice by the user, not from setCurrentIndex, so code that changes
    // the office has to call ComboBoxJigyosyaSelect itself.
    connect(ComboBoxJigyosya, QOverload<int>::of(&QComboBox::activated), this, [this] { ComboBoxJigyosyaSelect(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // Rejecting leaves the public result fields as they were.
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    SaNumEditSeikyuYear->installEventFilter(this);

    // Creation: the provision month of the menu (today's when none), the proposed claim month.
    int ym = ServiceYMonth;
    if (ym == 0) {
        const QDate e = EndOfMonthDate(today);
        // Months are held as one number YYYYMM: year 2007 and month 9 give 200709.
        ym = e.year() * 100 + e.month();
    }
    setProvision(ym);
    const int claim = DefaultSeikyuMonth(today);
    SaNumEditSeikyuYear->setValue(claim / 100);
    SaNumEditSeikyuMonth->setValue(claim % 100);
    ReadJigyosyaList();
}

TfrmSeikyuSelect::~TfrmSeikyuSelect()
{
    // Cleared only when it points to this dialog, so destroying another instance leaves the global
    // pointer intact.
    if (frmSeikyuSelect == this)
        frmSeikyuSelect = nullptr;
}

// Refills the office list and selects the first entry. A database error is passed on to the caller
// after the query is closed; the list is then empty, since it was cleared at the start.
void TfrmSeikyuSelect::ReadJigyosyaList()
{
    ComboBoxJigyosya->clear();
    QStringList items;
    nb::db::Query q(DM1->db());
    q.setSql(QStringLiteral("SELECT JIGYOSYA_ID, JIGYOSYA_NAME, SIEN_KUBUN_ID FROM M_JIGYOSYA "
                            "WHERE NOT_USE = 0 AND TAJIGYOUSYO = 0 ORDER BY JIGYOSYA_ID"));
    try {
        for (q.open(); !q.eof(); q.next())
            items << q.fieldByName(QStringLiteral("JIGYOSYA_ID")).asString() + kTab
                         + q.fieldByName(QStringLiteral("JIGYOSYA_NAME")).asString().trimmed() + kTab
                         + q.fieldByName(QStringLiteral("SIEN_KUBUN_ID")).asString();
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    ComboBoxJigyosya->setCodeItems(items);
    // Shows the name alone. The whole entry must stay available through itemFull, because
    // ComboBoxJigyosyaSelect takes the support kind from it.
    for (int i = 0; i < items.size(); ++i)
        ComboBoxJigyosya->setItemText(i, GetCsvField(kTab, 1, items[i]));
    if (!items.isEmpty())
        ComboBoxJigyosya->setCurrentIndex(0);
    // Also called for an empty list, where it just unchecks the kinds.
    ComboBoxJigyosyaSelect();
}

void TfrmSeikyuSelect::uncheckKinds()
{
    for (QRadioButton* r : {rbSeikyu, rbServiceJisseki, rbJougen, rbServiceKeikaku})
        r->setChecked(false);
}

void TfrmSeikyuSelect::ComboBoxJigyosyaSelect()
{
    // Done before anything is disabled, so a kind picked for the previous office does not stay
    // checked on a button the user can no longer reach.
    uncheckKinds();
    const int i = ComboBoxJigyosya->currentIndex();
    if (i < 0)
        return;
    bool ok = false;
    // The third field, for example 2 in an entry "id, name, 2". A text that is no number becomes
    // -1 and so counts as an office without the restriction.
    int sien = GetCsvField(kTab, 2, ComboBoxJigyosya->itemFull(i)).toInt(&ok);
    if (!ok) sien = -1;
    // rbSeikyu is not touched below, so it stays available for support kind 2 as well.
    const bool all = sien != 2;
    rbServiceJisseki->setEnabled(all);
    rbJougen->setEnabled(all);
    rbServiceKeikaku->setEnabled(all);
}

// Presets the dialog from a stored condition. SeikyuDate is YYYYMMDD: 20071015 gives year 2007 by
// / 10000 and month 10 by / 100 % 100; the day is not shown. An office that is not in the list
// falls back to the first one.
void TfrmSeikyuSelect::SetSelectCondition(const TSeikyuCondition& c)
{
    setProvision(c.TeikyoYMonth);
    SaNumEditSeikyuYear->setValue(c.SeikyuDate / 10000);
    SaNumEditSeikyuMonth->setValue((c.SeikyuDate / 100) % 100);
    if (!ComboBoxJigyosya->setCode(c.JigyosyaId) && ComboBoxJigyosya->count() > 0)
        ComboBoxJigyosya->setCurrentIndex(0);
    // Must run before the switch, since it unchecks all kinds. A DataKind outside 1 to 4 then
    // leaves none checked.
    ComboBoxJigyosyaSelect();
    switch (c.DataKind) {
    case 1: rbSeikyu->setChecked(true); break;
    case 2: rbServiceJisseki->setChecked(true); break;
    case 3: rbJougen->setChecked(true); break;
    case 4: rbServiceKeikaku->setChecked(true); break;
    default: break;
    }
}

int TfrmSeikyuSelect::provisionMonth() const
{
    return SaNumEditYear->value() * 100 + SaNumEditMonth->value();
}

void TfrmSeikyuSelect::setProvision(int ym)
{
    SaNumEditYear->setValue(ym / 100);
    SaNumEditMonth->setValue(ym % 100);
}

void TfrmSeikyuSelect::BitBtnDownClick()
{
    const int m = provisionMonth();
    // Boxes that do not form a month are set to 200304, the earliest month this button goes to.
    // 200305 steps back to 200304, and 200304 stays.
    if (m % 100 < 1 || m % 100 > 12 || m / 100 < 1900)
        setProvision(200304);
    else if (m > 200304)
        setProvision(PrevYm(m));
}

void TfrmSeikyuSelect::BitBtnUpClick()
{
    const int m = provisionMonth();
    const bool valid = m % 100 >= 1 && m % 100 <= 12 && m / 100 >= 1900;
    // A month that is not valid counts as 200304 before the step, so the boxes then show the month
    // following it. There is no upper limit here.
    setProvision(NextYm(valid ? m : 200304));
}

void TfrmSeikyuSelect::btnOkClick()
{
    TSeikyuSelectInput in;
    in.TeikyouMonth = provisionMonth();
    // The claim year and month go to the check as text, so it judges what stands in the boxes
    // rather than a converted number.
    in.SeikyuYearText = SaNumEditSeikyuYear->text();
    in.SeikyuMonthText = SaNumEditSeikyuMonth->text();
    // The handlers keep at most one box on; with none on, the check gets SeikyuKubunNone.
    in.Kubun = rbSeikyu->isChecked()           ? SeikyuKubunSeikyu
               : rbServiceJisseki->isChecked() ? SeikyuKubunJisseki
               : rbJougen->isChecked()         ? SeikyuKubunJougen
               : rbServiceKeikaku->isChecked() ? SeikyuKubunKeikaku
                                               : SeikyuKubunNone;
    // 0 stands for no office selected.
    in.JigyosyaId = ComboBoxJigyosya->currentIndex() < 0 ? 0 : ComboBoxJigyosya->itemCode(ComboBoxJigyosya->currentIndex()).toInt();
    const TSeikyuSelectCheck c = CheckSeikyuSelect(in);
    // An empty message means the choice passed. Otherwise the dialog stays open with the entries
    // kept, and the result fields are not touched.
    if (!c.Message.isEmpty()) {
        nb::win::showError(c.Message);
        if (c.FocusSeikyuYear)
            SaNumEditSeikyuYear->setFocus();
        return;
    }
    TeikyouMonth = in.TeikyouMonth;
    SeikyuDate = c.SeikyuDate;
    JigyosyaID = in.JigyosyaId;
    SeikyuKubun = in.Kubun;
    accept();
}

void TfrmSeikyuSelect::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Set from the event loop, after the show handling is over, so that the dialog's own initial
    // focus does not replace it. With the edit as context the call is dropped if the edit is
    // destroyed first.
    QTimer::singleShot(0, SaNumEditSeikyuYear, [this] { SaNumEditSeikyuYear->setFocus(); });
}

bool TfrmSeikyuSelect::eventFilter(QObject* o, QEvent* e)
{
    // Enter in the claim year goes on to the claim month.
    if (o == SaNumEditSeikyuYear && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            SaNumEditSeikyuMonth->setFocus();
            // Swallows the key; passed on, Enter could reach the dialog and press its default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

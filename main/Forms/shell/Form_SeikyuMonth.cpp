/*
 * Builds the month dialog in code and keeps the chosen month both in the settings and in the
 * global ServiceYMonth. The two number fields hold the state between clicks: FormCreate fills
 * them, the arrow handlers read, step and write them back, and btnOkClick checks them and stores
 * the result as year * 100 + month. Cancel and Escape leave the setting and the global as they
 * were.
 */
#include "Form_SeikyuMonth.h"

#include "ShellGlobals.h"
#include "ShellPlatform.h"
#include "UnitShellRules.h"
#include "platform/widgets/TSaNumEdit.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmSeikyuMonth* frmSeikyuMonth = nullptr;

TfrmSeikyuMonth::TfrmSeikyuMonth(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSeikyuMonth"));
    setWindowTitle(QStringLiteral("提供年月の設定"));
    // accept() and reject() end in QDialog::done(), which honours this flag, so the dialog frees
    // itself and has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(360, 140);

    auto* label = new QLabel(QStringLiteral("提供年月"), this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    SaNumEditYear = new TSaNumEdit(panel);
    SaNumEditYear->setObjectName(QStringLiteral("SaNumEditYear"));
    SaNumEditYear->setDigits(4);
    // Both number fields are disabled for typing, which leaves the arrow buttons as the user's way
    // to change the month.
    SaNumEditYear->setEnabled(false);
    SaNumEditYear->setFixedWidth(60);
    SaNumEditMonth = new TSaNumEdit(panel);
    SaNumEditMonth->setObjectName(QStringLiteral("SaNumEditMonth"));
    SaNumEditMonth->setDigits(2);
    SaNumEditMonth->setEnabled(false);
    SaNumEditMonth->setFixedWidth(36);
    auto* pl = new QHBoxLayout(panel);
    pl->addWidget(SaNumEditYear);
    pl->addWidget(new QLabel(QStringLiteral("年"), panel));
    pl->addWidget(SaNumEditMonth);
    pl->addWidget(new QLabel(QStringLiteral("月分"), panel));

    BtnDown = new QPushButton(QStringLiteral("◀"), this);
    BtnDown->setObjectName(QStringLiteral("BtnDown"));
    BtnUp = new QPushButton(QStringLiteral("▶"), this);
    BtnUp->setObjectName(QStringLiteral("BtnUp"));
    for (QPushButton* b : {BtnDown, BtnUp}) b->setFixedSize(32, 28);

    btnOk = new QPushButton(QStringLiteral("登録"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Click focus takes the button out of the tab chain, so moving on with Enter or Tab does not
    // land on cancel.
    btnCancel->setFocusPolicy(Qt::ClickFocus);
    // A QDialog makes its push buttons auto-default, and Enter would then press one. With both
    // flags off, Enter reaches keyPressEvent and moves the focus instead.
    for (QPushButton* b : {btnOk, btnCancel, BtnDown, BtnUp}) { b->setAutoDefault(false); b->setDefault(false); }

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage(QStringLiteral("処理月を設定してください。"));

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(panel);
    row->addWidget(BtnDown);
    row->addWidget(BtnUp);
    row->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 0);
    main->addLayout(row);
    main->addLayout(buttons);
    main->addWidget(StatusBar1);

    connect(BtnDown, &QPushButton::clicked, this, [this] { BtnDownClick(); });
    connect(BtnUp, &QPushButton::clicked, this, [this] { BtnUpClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    // Comes last because it writes into the number fields created above.
    FormCreate();
}

TfrmSeikyuMonth::~TfrmSeikyuMonth()
{
    if (frmSeikyuMonth == this)
        frmSeikyuMonth = nullptr;
}

void TfrmSeikyuMonth::FormCreate()
{
    if (ServiceYMonth != 0) {
        // The month is one number, year * 100 + month: 202404 splits into 2024 and 4. Zero means
        // that no month is set yet, and today's month is offered.
        SaNumEditYear->setValue(ServiceYMonth / 100);
        SaNumEditMonth->setValue(ServiceYMonth % 100);
    } else {
        const QDate today = QDate::currentDate();
        SaNumEditYear->setValue(today.year());
        SaNumEditMonth->setValue(today.month());
    }
}

void TfrmSeikyuMonth::BtnDownClick()
{
    int y = SaNumEditYear->value(), m = SaNumEditMonth->value();
    // The step changes both locals, since crossing a year end alters the year as well as the
    // month.
    nb::shell::StepMonthBack(y, m);
    SaNumEditYear->setValue(y);
    SaNumEditMonth->setValue(m);
}

void TfrmSeikyuMonth::BtnUpClick()
{
    int y = SaNumEditYear->value(), m = SaNumEditMonth->value();
    nb::shell::StepMonthForward(y, m);
    SaNumEditYear->setValue(y);
    SaNumEditMonth->setValue(m);
}

void TfrmSeikyuMonth::btnOkClick()
{
    try {
        const int y = SaNumEditYear->value(), m = SaNumEditMonth->value();
        // Day 1 exists in each real month, so the date check tests just year and month: month 13
        // or 0 fails. The throw lands in the handler below, which gives one message for whatever
        // went wrong.
        if (!SaNumEditYear->hasValue() || !SaNumEditMonth->hasValue() || !QDate(y, m, 1).isValid())
            throw std::runtime_error("invalid month");
        const int month = y * 100 + m;
        // The setting is written before the global changes, so if writing throws, ServiceYMonth
        // keeps its old value and the dialog stays open.
        nb::shell::writeSettingInt(QStringLiteral("Month"), month);
        ServiceYMonth = month;
        accept();
    } catch (...) {
        nb::shell::showError(QStringLiteral("正しい年月を設定してください。"));
    }
}

void TfrmSeikyuMonth::btnCancelClick() { reject(); }

void TfrmSeikyuMonth::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter walks through the controls like Tab; the buttons are pressed with the space bar or
        // the mouse.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

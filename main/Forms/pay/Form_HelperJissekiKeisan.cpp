/*
 * Asks the clerk to confirm the pay computation and reports the answer; nothing is computed here.
 * The constructor builds the controls once, ShowKeisanDialog puts in the message and runs the
 * dialog modally, and the two buttons do no more than end that run. The radio buttons keep their
 * state after exec returns, which is how the choice reaches the caller.
 */
#include "Form_HelperJissekiKeisan.h"

#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

TFormHelperJissekiKeisan* FormHelperJissekiKeisan = nullptr;

TFormHelperJissekiKeisan::TFormHelperJissekiKeisan(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("支給計算の確認"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 20);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    QPalette p = lblMsg->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(p);
    v->addWidget(lblMsg);
    auto* group = new QGroupBox(QStringLiteral("計算の選択"), this);
    group->setStyleSheet(QStringLiteral("QGroupBox { color: blue; }"));
    auto* gv = new QVBoxLayout(group);
    rbSelect = new QRadioButton(QStringLiteral("選択されているヘルパーを計算する。"), group);
    rbSelect->setObjectName(QStringLiteral("rbSelect"));
    rbAll = new QRadioButton(QStringLiteral("ヘルパー全員を一括で計算する。"), group);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    // Both buttons share the group box as parent, so Qt keeps them exclusive; checking one here
    // means a choice exists from the start.
    rbSelect->setChecked(true);
    gv->addWidget(rbSelect);
    gv->addWidget(rbAll);
    v->addWidget(group);
    btnPrint = new TStyledButton(QStringLiteral("計算実行"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new TStyledButton(QStringLiteral("キャンセル"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Tab passes over this button; a click or Escape still rejects.
    btnClose->setFocusPolicy(Qt::ClickFocus);
    for (auto* b : {btnPrint, btnClose}) b->setFixedSize(110, 30);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(btnPrint);
    h->addWidget(btnClose);
    v->addLayout(h);
    connect(btnPrint, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
}

TFormHelperJissekiKeisan::~TFormHelperJissekiKeisan()
{
    // The test keeps a dialog that the global does not point to from clearing it.
    if (FormHelperJissekiKeisan == this)
        FormHelperJissekiKeisan = nullptr;
}

int TFormHelperJissekiKeisan::ShowKeisanDialog(const QString& message)
{
    // The text goes in before adjustSize, because the dialog's size follows from the message.
    lblMsg->setText(nb::win::normalizeLineBreaks(message));
    adjustSize();
    return exec();
}

void TFormHelperJissekiKeisan::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::blue, 2));
    p.setBrush(QColor(0xEE, 0xF4, 0xFF));
    // The frame is inset 6 pixels and the layout's margins are 24 and 20, so the controls stay
    // inside it. Child widgets paint after this and lie on top.
    p.drawRoundedRect(rect().adjusted(6, 6, -6, -6), 12, 12);
}

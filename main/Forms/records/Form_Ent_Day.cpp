/*
 * Builds a fixed-size modal dialog with preset texts; three subclasses supply the caption and keep
 * a global pointer to themselves. ExecuteEntry stores its arguments, runs the dialog and returns 2
 * however it was closed. The dialog deletes itself when exec ends, so it must be created with new
 * and serves for one call.
 */
#include "Form_Ent_Day.h"
#include "platform/widgets/FontSize.h"

#include "StyledControls.h"

#include <QComboBox>
#include <QLabel>

TFormEntDay* FormEntDay = nullptr;
TFormEntTanki* FormEntTanki = nullptr;
TFormEntSeikatu* FormEntSeikatu = nullptr;

TFormEntPlaceholder::TFormEntPlaceholder(const QString& caption, QWidget* owner) : QDialog(owner)
{
    setWindowTitle(caption);
    // QDialog::exec honours this by deleting the dialog before it returns; a caller's pointer is
    // invalid once ExecuteEntry is back.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 200);
    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("PanelTitle"));
    title->setGeometry(8, 8, 404, 30);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::Panel);
    QFont f = title->font();
    f.setBold(true);
    f = nb::widgets::EnlargedFont(f, 2);
    title->setFont(f);
    auto* plan = new QLabel(QStringLiteral("計画"), this);
    plan->setObjectName(QStringLiteral("PanelKeikaku"));
    plan->setGeometry(8, 44, 80, 24);
    plan->setAlignment(Qt::AlignCenter);
    plan->setFrameShape(QFrame::Panel);
    plan->setStyleSheet(QStringLiteral("background:#00ff00;"));
    auto* t = new QLabel(QStringLiteral("提供時間"), this);
    t->setGeometry(8, 80, 70, 24);
    auto* s = new QComboBox(this);
    s->setObjectName(QStringLiteral("ComboBoxStart"));
    // Must come before setEditText, which does nothing on a combo that is not editable. The list
    // has no items, so the preset time shows only as edit text.
    s->setEditable(true);
    s->setEditText(QStringLiteral("12:00"));
    s->setGeometry(80, 80, 80, 24);
    auto* tilde = new QLabel(QStringLiteral("～"), this);
    tilde->setGeometry(164, 80, 18, 24);
    auto* e = new QComboBox(this);
    e->setObjectName(QStringLiteral("ComboBoxEnd"));
    e->setEditable(true);
    e->setEditText(QStringLiteral("13:00"));
    e->setGeometry(184, 80, 80, 24);
    auto* j = new QLabel(QStringLiteral("実施時間"), this);
    j->setGeometry(272, 80, 60, 24);
    auto* v = new QLabel(QStringLiteral("11:00"), this);
    v->setGeometry(334, 80, 44, 24);
    v->setFrameShape(QFrame::Panel);
    v->setAlignment(Qt::AlignCenter);
    auto* h = new QLabel(QStringLiteral("時間"), this);
    h->setGeometry(382, 80, 32, 24);
    BitBtnServiceSave = new TStyledButton(QStringLiteral("登録"), this);
    BitBtnServiceSave->setObjectName(QStringLiteral("BitBtnServiceSave"));
    BitBtnServiceSave->setGeometry(196, 146, 104, 40);
    BitBtnClose = new TStyledButton(QStringLiteral("閉じる"), this);
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    BitBtnClose->setGeometry(308, 146, 104, 40);
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormEntPlaceholder::BitBtnCloseClick);
}

int TFormEntPlaceholder::ExecuteEntry(int a, int b)
{
    a_ = a;
    b_ = b;
    exec();
    // The object is already deleted at this point, so no member may be read after exec. The
    // constant also covers closing by the window frame or Escape, where exec itself gives 0.
    return 2;
}

// Ends the event loop that exec started in ExecuteEntry.
void TFormEntPlaceholder::BitBtnCloseClick() { done(2); }

// Here the constructor sets the global itself. A second instance takes the pointer over, and the
// check in the destructor keeps the first one from clearing it when it goes. The other two classes
// work the same way.
TFormEntDay::TFormEntDay(QWidget* owner) : TFormEntPlaceholder(QStringLiteral("デイサービス登録"), owner) { FormEntDay = this; }
TFormEntDay::~TFormEntDay() { if (FormEntDay == this) FormEntDay = nullptr; }
TFormEntTanki::TFormEntTanki(QWidget* owner) : TFormEntPlaceholder(QStringLiteral("短期入所サービス登録"), owner) { FormEntTanki = this; }
TFormEntTanki::~TFormEntTanki() { if (FormEntTanki == this) FormEntTanki = nullptr; }
TFormEntSeikatu::TFormEntSeikatu(QWidget* owner) : TFormEntPlaceholder(QStringLiteral("地域生活援助サービス登録"), owner) { FormEntSeikatu = this; }
TFormEntSeikatu::~TFormEntSeikatu() { if (FormEntSeikatu == this) FormEntSeikatu = nullptr; }

/*
 * Builds four small forms. The first fills six text fields from a single stored row while it is
 * being constructed, and on save writes all six back together, closing only when the write
 * succeeds. The other three only lay out widgets and close, without reading or writing the
 * database. They share TInactiveForm, which is given the address of the form's global pointer and
 * resets that pointer on destruction. No constructor here sets a global, so whoever creates a form
 * has to store it there.
 */
#include "Form_Mas_SeikyuRyosyu.h"

#include "UnitSeikyuRyosyu.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/TSaLineEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TFormMasSeikyuRyosyu* FormMasSeikyuRyosyu = nullptr;
// These three are typed QWidget* and not by their own class because TInactiveForm takes a
// QWidget**. The address of a pointer to a derived class would not convert to that.
QWidget* FormMentItakusya = nullptr;
QWidget* FormSeikyuSichosonReceiptMoney = nullptr;
QWidget* FormSeikyuFutansyaReceiptMoney = nullptr;

TFormMasSeikyuRyosyu::TFormMasSeikyuRyosyu(QWidget* owner)
    : TMasterForm(owner, QStringLiteral("FormMasSeikyuRyosyu"), QStringLiteral("請求・領収書情報"))
{
    setFixedSize(504, 194);
    // Qt does not paint the palette's Window colour on a child widget by default, so without this
    // the grey set below could be missing when the form is embedded in another widget.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(p);
    auto* note = new QLabel(QStringLiteral("請求・領収書の事業者欄の登録を行います。"), this);
    QPalette np = note->palette();
    np.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    note->setPalette(np);
    // Makes one text field with its length limit and width. Passing false for ime switches the
    // input method off, as is done for the postal code, telephone and fax fields, while the
    // address and name fields keep it for Japanese text.
    auto edit = [this](const char* name, int maxLen, int width, bool ime) {
        auto* e = new TSaLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLen);
        e->setFixedWidth(width);
        if (!ime) e->setAttribute(Qt::WA_InputMethodEnabled, false);
        return e;
    };
    EditPostNo = edit("EditPostNo", 8, 90, false);
    EditAddr1 = edit("EditAddr1", 32, 300, true);
    EditAddr2 = edit("EditAddr2", 32, 300, true);
    EditName = edit("EditName", 32, 300, true);
    EditTel = edit("EditTel", 12, 130, false);
    EditFax = edit("EditFax", 12, 130, false);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    // The order here is the order on screen, from EditPostNo in row 0 to EditFax in row 5. The
    // array copies the pointers, so it has to come after the fields are created; earlier it would
    // hold nulls.
    const std::pair<const char*, QLineEdit*> rows[] = {{"郵便番号", EditPostNo}, {"１行目", EditAddr1}, {"２行目", EditAddr2},
                                                      {"３行目", EditName},    {"電話番号", EditTel}, {"FAX番号", EditFax}};
    int r = 0;
    for (const auto& [caption, e] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        // The row number goes up only here, after the caption has used the same value, which keeps
        // caption and field side by side.
        grid->addWidget(e, r++, 1, Qt::AlignLeft);
    }
    btnSave = makeButton(QStringLiteral("btnSave"), QStringLiteral("登録"), 84, 30);
    BitBtnClose = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("キャンセル"), 84, 30);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnSave);
    buttons->addWidget(BitBtnClose);
    buttons->addStretch(1);
    auto* h = new QHBoxLayout;
    h->addLayout(grid, 1);
    h->addLayout(buttons);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 4, 8, 4);
    v->setSpacing(2);
    v->addWidget(note);
    v->addLayout(h);
    connect(btnSave, &QPushButton::clicked, this, &TFormMasSeikyuRyosyu::btnSaveClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
    // Comes last because it writes into the six fields, which must already exist.
    FormCreate();
}

TFormMasSeikyuRyosyu::~TFormMasSeikyuRyosyu()
{
    // The global is reset only if it still points at this form. If a newer instance has taken it
    // over, destroying the older one must not wipe the newer pointer.
    if (FormMasSeikyuRyosyu == this) FormMasSeikyuRyosyu = nullptr;
}

// Clears the fields first, then fills them from the stored row. The result of read() is not tested
// separately: a failed read and an absent row both leave the optional empty, and the form then
// opens blank.
void TFormMasSeikyuRyosyu::FormCreate()
{
    for (QLineEdit* e : {EditPostNo, EditAddr1, EditAddr2, EditName, EditTel, EditFax}) e->clear();
    std::optional<nb::masters::TSeikyuRyosyu> row;
    read([&](auto& db, auto* tr) { row = nb::masters::LoadSeikyuRyosyu(db, tr); });
    if (!row) return;
    EditPostNo->setText(row->PostNo);
    EditAddr1->setText(row->Addr1);
    EditAddr2->setText(row->Addr2);
    EditName->setText(row->Name);
    EditTel->setText(row->Tel);
    EditFax->setText(row->Fax);
}

void TFormMasSeikyuRyosyu::btnSaveClick()
{
    // Values are passed by position, in the order postal code, two address lines, name, telephone,
    // fax. A change to the order of the struct's fields must be repeated here, since all six are
    // strings and the compiler would not notice a swap.
    const nb::masters::TSeikyuRyosyu r{EditPostNo->text(), EditAddr1->text(), EditAddr2->text(),
                                       EditName->text(),   EditTel->text(),   EditFax->text()};
    // If act() returns false the form stays open with the typed text still in its fields.
    if (act([&](TDM1::Work& w) { nb::masters::SaveSeikyuRyosyu(w.db(), &w.tr(), r); })) close();
}

TInactiveForm::TInactiveForm(QWidget* owner, const QString& objectName, const QString& caption, QWidget** global)
    : TMasterForm(owner, objectName, caption), global_(global)
{
}

TInactiveForm::~TInactiveForm()
{
    // A null address is accepted and means there is no global to reset. Otherwise the pointer is
    // cleared only while it refers to this very object.
    if (global_ && *global_ == this) *global_ = nullptr;
}

TFormMentItakusya::TFormMentItakusya(QWidget* owner)
    : TInactiveForm(owner, QStringLiteral("FormMentItakusya"), QStringLiteral("委託者情報（自動振替）"), &FormMentItakusya)
{
    setFixedSize(786, 466);
    // Builds one titled group with a row per label. The label for the deposit type gets two radio
    // buttons in a container of their own, because Qt makes radio buttons exclusive among those
    // sharing a parent; other labels get a text field. The comparison is on the caption text, so
    // rewording that caption would turn the choice into a text field.
    auto panel = [this](const QString& title, const QStringList& labels) {
        auto* g = new QGroupBox(title, this);
        auto* grid = new QGridLayout(g);
        int r = 0;
        for (const QString& l : labels) {
            grid->addWidget(new QLabel(l, g), r, 0);
            if (l == QLatin1String("預金種目")) {
                auto* w = new QWidget(g);
                auto* h = new QHBoxLayout(w);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(new QRadioButton(QStringLiteral("普通"), w));
                h->addWidget(new QRadioButton(QStringLiteral("当座"), w));
                grid->addWidget(w, r++, 1);
            } else {
                grid->addWidget(new QLineEdit(g), r++, 1);
            }
        }
        // r is now one past the last used row, so this empty row takes the spare height: row 10
        // for the ten bank labels, row 7 for the seven post office labels. The shorter group thus
        // keeps its rows at the top.
        grid->setRowStretch(r, 1);
        return g;
    };
    auto* h = new QHBoxLayout;
    h->addWidget(panel(QStringLiteral("銀　行"), {QStringLiteral("委託者コード"), QStringLiteral("委託者名"), QStringLiteral("銀行コード"),
                                                QStringLiteral("銀行名"), QStringLiteral("支店コード"), QStringLiteral("支店名"),
                                                QStringLiteral("預金種目"), QStringLiteral("口座番号"), QStringLiteral("振替日"),
                                                QStringLiteral("出力ファイル名")}));
    h->addWidget(panel(QStringLiteral("郵便局"), {QStringLiteral("事業主番号"), QStringLiteral("事業主名"), QStringLiteral("郵政省番号"),
                                                QStringLiteral("郵政省名"), QStringLiteral("口座番号"), QStringLiteral("振替日"),
                                                QStringLiteral("出力ファイル名")}));
    auto* save = makeButton(QStringLiteral("btnSave"), QStringLiteral("登録"));
    auto* close = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"));
    connect(save, &QPushButton::clicked, this, &QWidget::close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(save);
    b->addWidget(close);
    auto* v = new QVBoxLayout(this);
    v->addLayout(h, 1);
    v->addLayout(b);
}

TFormSeikyuSichosonReceiptMoney::TFormSeikyuSichosonReceiptMoney(QWidget* owner)
    : TInactiveForm(owner, QStringLiteral("FormSeikyuSichosonReceiptMoney"), QStringLiteral("市町村入金登録"),
                    &FormSeikyuSichosonReceiptMoney)
{
    setFixedSize(688, 453);
    auto* grid = new TMOStringGrid(this);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    grid->setColumns(std::vector<GridColumn>(6, GridColumn{QString(), 100}));
    grid->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    // Cells can be typed into, but nothing reads them back, so their text is gone when the form is
    // destroyed.
    grid->setEditable(true);
    auto* close = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* v = new QVBoxLayout(this);
    v->addWidget(grid, 1);
    v->addWidget(close, 0, Qt::AlignRight);
}

TFormSeikyuFutansyaReceiptMoney::TFormSeikyuFutansyaReceiptMoney(QWidget* owner)
    : TInactiveForm(owner, QStringLiteral("FormSeikyuFutansyaReceiptMoney"), QStringLiteral("負担者入金登録"),
                    &FormSeikyuFutansyaReceiptMoney)
{
    setFixedSize(688, 453);
    auto* close = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* v = new QVBoxLayout(this);
    // With no grid above it, the stretch is what holds the button at the bottom.
    v->addStretch(1);
    v->addWidget(close, 0, Qt::AlignRight);
}

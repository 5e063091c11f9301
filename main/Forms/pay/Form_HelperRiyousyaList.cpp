/*
 * Builds a recipient grid, fills it from one database read during construction, and hands the
 * chosen row back through two public fields. The button, a double click and Enter all end in
 * btnOkClick, which alone sets PickedId and PickedName before accepting. Cancelling leaves them at
 * their initial 0 and empty string, so the caller has to look at the dialog result or the id.
 */
#include "Form_HelperRiyousyaList.h"

#include "DataModule1.h"
#include "UnitHelperJissekiDb.h"
#include "platform/db/EngineMessages.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

TFormHelperRiyousyaList* FormHelperRiyousyaList = nullptr;

namespace {
GridColumn gridColumn(const QString& title, int width, int alignment = 0)
{
    GridColumn c;
    c.title = title;
    c.width = width;
    c.alignment = alignment;
    return c;
}
} // namespace

TFormHelperRiyousyaList::TFormHelperRiyousyaList(int month, QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("利用者一覧"));
    auto* v = new QVBoxLayout(this);
    GridList = new TStringGridEx(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setMinimumRows(29);
    // The column order is shared knowledge: FormCreate fills cells in this order, and btnOkClick
    // takes the id from column 0 and the name from column 2.
    GridList->setColumns({gridColumn(QStringLiteral("利用者ID"), -1), gridColumn(QStringLiteral("受給者番号"), 100), gridColumn(QStringLiteral("利用者名"), 170),
                          gridColumn(QStringLiteral("身障"), 44, 2), gridColumn(QStringLiteral("知的"), 44, 2), gridColumn(QStringLiteral("児童"), 44, 2)});
    GridList->setMinimumSize(430, 480);
    GridList->installEventFilter(this);
    v->addWidget(GridList, 1);
    btnOk = new TStyledButton(QStringLiteral("選択"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    BitBtn1 = new TStyledButton(QStringLiteral("キャンセル"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFocusPolicy(Qt::ClickFocus);
    for (auto* b : {btnOk, BitBtn1}) b->setFixedSize(100, 30);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(btnOk);
    h->addWidget(BitBtn1);
    v->addLayout(h);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, [this](int) { btnOkClick(); });
    FormCreate(month);
}

TFormHelperRiyousyaList::~TFormHelperRiyousyaList()
{
    if (FormHelperRiyousyaList == this)
        FormHelperRiyousyaList = nullptr;
}

void TFormHelperRiyousyaList::FormCreate(int month)
{
    // Declared outside the try block so that a failed read still reaches the grid code: after the
    // message the dialog opens with an empty list.
    std::vector<UnitHelperJisseki::TRiyousyaPick> rows;
    try {
        TDM1::Work w(*DM1);
        rows = UnitHelperJisseki::ReadRiyousyaPicks(w.db());
        w.commit();
    } catch (const std::exception& e) {
        nb::win::showError(nb::db::UserErrorText(e));
    }
    GridList->clearRows();
    for (const auto& r : rows) {
        QStringList cells{QString::number(r.RiyousyaId), r.JyukyusyaNo, r.Name, {}, {}, {}};
        // The result is used directly as a cell index, so a mark belongs in 3 to 5; 4, for
        // example, puts it under 知的. Zero or less leaves all three mark cells blank.
        if (const int c = UnitHelperJisseki::HouKubunColumn(r.HouKubun, month); c > 0)
            cells[c] = QStringLiteral("◎");
        GridList->appendRow(cells);
    }
    GridList->setCurrentDataRow(0);
}

void TFormHelperRiyousyaList::btnOkClick()
{
    const int row = GridList->currentDataRow();
    // A negative row skips the cell read and gives -1, which the next test refuses. That test also
    // refuses rows at or beyond filledRows(), since the grid is set to a minimum of 29 rows
    // whatever the number of recipients.
    const int id = row < 0 ? -1 : GridList->cellInt(row, 0, -1);
    if (id < 0 || row >= GridList->filledRows())
        return;
    PickedId = id;
    PickedName = GridList->cell(row, 2);
    accept();
}

bool TFormHelperRiyousyaList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GridList && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Key_Enter is the keypad key. Returning true consumes the key press, so neither the grid
        // nor the dialog handles it a second time.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            btnOkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

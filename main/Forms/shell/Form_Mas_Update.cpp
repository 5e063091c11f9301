/*
 * Lists the loaded revisions of the service-code table in a grid and deletes the selected one
 * after two confirmations. Showing the window fills the grid from the database, and a committed
 * deletion fills it again through the same method. Errors raised while loading or deleting end in
 * the handlers here, so a failed read leaves the rows of the last good load on view. On close the
 * window gives the button sheet back to the menu and deletes itself, which clears its global
 * pointer.
 */
#include "Form_Mas_Update.h"

#include "DataModule1.h"
#include "FormHost.h"
#include "ShellPlatform.h"
#include "UnitMaster.h"
#include "UnitShellRules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormMasUpdate* FormMasUpdate = nullptr;

TFormMasUpdate::TFormMasUpdate(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FormMasUpdate"));
    setWindowTitle(QStringLiteral("マスター更新状況"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(548, 353);

    StringGridEx1 = new QTableWidget(this);
    StringGridEx1->setObjectName(QStringLiteral("StringGridEx1"));
    StringGridEx1->setColumnCount(3);
    StringGridEx1->setHorizontalHeaderLabels(
        {QStringLiteral("番号"), QStringLiteral("改定年月日"), QStringLiteral("作成年月日")});
    StringGridEx1->setColumnWidth(0, 48);
    StringGridEx1->setColumnWidth(1, 122);
    StringGridEx1->setColumnWidth(2, 132);
    StringGridEx1->verticalHeader()->hide();
    StringGridEx1->verticalHeader()->setDefaultSectionSize(20);
    StringGridEx1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridEx1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridEx1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridEx1->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background:#e8e8e8;}"
        "QTableWidget::item:selected{background:#397fe4;color:white;}"));

    plButton1 = new QPushButton(QStringLiteral("マスター削除"), this);
    plButton1->setObjectName(QStringLiteral("plButton1"));
    btnCancel = new QPushButton(QStringLiteral("閉じる"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(plButton1);
    row->addWidget(btnCancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(StringGridEx1);
    l->addLayout(row);

    connect(plButton1, &QPushButton::clicked, this, [this] { plButton1Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
}

TFormMasUpdate::~TFormMasUpdate()
{
    // The menu's opener builds a new window when this pointer is null, so it has to be cleared
    // here; the comparison leaves the pointer to another instance untouched.
    if (FormMasUpdate == this)
        FormMasUpdate = nullptr;
}

void TFormMasUpdate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An exception must not leave a Qt event handler. Catching it here also lets the wait cursor
    // be taken back, since override cursors are stacked and need a matching restore.
    try {
        LoadHistory();
    } catch (...) {
    }
    QApplication::restoreOverrideCursor();
}

void TFormMasUpdate::LoadHistory()
{
    // The revisions are read before the grid is touched: a failed listing leaves the grid
    // as it was loaded last.
    const auto revisions = LoadServiceCodeRevisions(DM1->db());
    // Reading is done: nothing stays pending in the shared transaction.
    if (DM1->IBTransaction1.active())
        DM1->IBTransaction1.commit();
    // Row 0 stays even for an empty list and gets blank items, so without revisions the grid shows
    // one empty row. Shrinking to one row also drops the rest of a longer, earlier list.
    StringGridEx1->setRowCount(1);
    for (int c = 0; c < 3; ++c)
        StringGridEx1->setItem(0, c, new QTableWidgetItem);
    int r = 0;
    for (const auto& rev : revisions) {
        // The first revision takes over the blank row; with three revisions the grid grows to 2
        // and then to 3 rows.
        if (r > 0)
            StringGridEx1->setRowCount(r + 1);
        auto* no = new QTableWidgetItem(QString::number(rev.historyNo));
        no->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* supply = new QTableWidgetItem(nb::shell::EraDayText(rev.supplyDate));
        supply->setTextAlignment(Qt::AlignCenter);
        auto* entry = new QTableWidgetItem(nb::shell::EraDayText(rev.entryDate));
        entry->setTextAlignment(Qt::AlignCenter);
        StringGridEx1->setItem(r, 0, no);
        StringGridEx1->setItem(r, 1, supply);
        StringGridEx1->setItem(r, 2, entry);
        ++r;
    }
    StringGridEx1->selectRow(0);
}

void TFormMasUpdate::plButton1Click()
{
    // Without a current row the first one counts. The blank row of an empty list holds no number,
    // so toInt fails and the click ends before a question is asked.
    const int row = StringGridEx1->currentRow() < 0 ? 0 : StringGridEx1->currentRow();
    QTableWidgetItem* noItem = StringGridEx1->item(row, 0);
    bool ok = false;
    const int revision = noItem ? noItem->text().toInt(&ok) : 0;
    if (!ok)
        return;
    const QString supply = StringGridEx1->item(row, 1) ? StringGridEx1->item(row, 1)->text() : QString();
    if (!nb::shell::askYesNo(QStringLiteral("改定年月日『") + supply + QStringLiteral("』")
                                 + QStringLiteral("を削除します。") + QStringLiteral("\n\r")
                                 + QStringLiteral("よろしいですか？"), false))
        return;
    if (!nb::shell::askYesNo(QStringLiteral("マスターが取得できなくなる可能性があります。本当に削除してもよろしいですか？"), false))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        {
            // The inner block ends the work object before LoadHistory reads the table again and
            // commits the shared transaction itself.
            TDM1::Work work(*DM1);
            DeleteServiceCodeRevision(work.db(), revision);
            work.commit();
        }
        LoadHistory();
    } catch (...) {
        // The list stays as it was loaded last.
    }
    QApplication::restoreOverrideCursor();
}

void TFormMasUpdate::closeEvent(QCloseEvent* event)
{
    // The menu hid its button sheet when it showed this window; the sheet comes back here at once,
    // ahead of the deferred deletion.
    if (FormMenu)
        FormMenu->ShowSheet();
    QWidget::closeEvent(event);
}

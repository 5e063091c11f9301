/*
 * Builds the window that lists recipients of one law class, lets the user mark them and hands the
 * marked ones to a report preview. The constructor lays out and connects the controls, then
 * LoadList fills the grid and the counts, and setMarks writes the mark column. The marks live only
 * in the grid: printing reads them back, stores the ids and loads the full rows in one unit of
 * work, then picks the report by ServiceYMonth. The class list taken at construction fixes the
 * class columns, the count labels and the order of the counts.
 */
#include "Form_Mas_RiyousyaPrint.h"

#include "Rep_MasRiyousya.h"
#include "Rep_MasRiyousya_H1804.h"
#include "UnitRiyousyaStore.h"
#include "UnitShare.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace nb::recipients;
using nb::win::MsgButtons;
using nb::win::MsgKind;
using nb::win::MsgResult;

// Set by the menu opener, not by the constructor; the destructor clears it, so the opener then
// builds a new form.
TFormMasRiyousyaPrint* FormMasRiyousyaPrint = nullptr;

namespace {
// Positions in the column list of the constructor and in the cells LoadList appends; a column
// added or moved must change in all three places.
constexpr int kColId = 1, kColMark = 2, kColFirstClass = 7;
}

TFormMasRiyousyaPrint::TFormMasRiyousyaPrint(QWidget* owner)
    : TMasterForm(owner, QStringLiteral("FormMasRiyousyaPrint"), QStringLiteral("受給者台帳印刷"))
{
    resize(837, 471);
    // Has to come before the combo, the grid and the labels, which are built from it. LoadList
    // later uses the same positions for the class columns and CountLabels.
    classes_ = LedgerClasses(ServiceYMonth);

    cmbHoukubun = new TCodeCombo(this);
    cmbHoukubun->setObjectName(QStringLiteral("cmbHoukubun"));
    cmbHoukubun->setFixedWidth(140);
    QStringList items;
    for (const TLedgerClass& c : classes_) items << QString::number(c.code) + QLatin1Char('\t') + c.name;
    cmbHoukubun->setCodeItems(items);

    GridList = new TMOStringGrid(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    std::vector<GridColumn> cols = {{QStringLiteral("NO"), 36, 1},          {QStringLiteral("ID"), -1, 0},
                                    {QStringLiteral("印刷"), 40, 2},        {QStringLiteral("受給者番号"), 96, 0},
                                    {QStringLiteral("受給者名"), 160, 0},   {QStringLiteral("性別"), 40, 2},
                                    {QStringLiteral("生年月日"), 90, 2}};
    cols[kColMark].editor = GridCellEditor::Check;
    // One narrow column for each class, in the order of classes_, after the seven fixed ones: four
    // classes take columns 7 to 10.
    for (size_t i = 0; i < classes_.size(); ++i) cols.push_back({QString(), 30, 2});
    GridList->setColumns(cols);
    GridList->setMinimumRows(1);

    auto* counts = new QWidget(this);
    // Qt paints the palette's window colour behind a child widget only with this flag on.
    counts->setAutoFillBackground(true);
    QPalette pal = counts->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    counts->setPalette(pal);
    auto* cv = new QVBoxLayout(counts);
    static const char* const names[] = {"lblSintaiCount", "lblTitekiCount", "lblSeisinCount", "lblJidouCount"};
    for (size_t i = 0; i < classes_.size(); ++i) {
        auto* row = new QHBoxLayout;
        auto* caption = new QLabel(classes_[i].mark, counts);
        caption->setFixedWidth(50);
        auto* n = new QLabel(counts);
        // With three classes the third label skips lblSeisinCount: index 2 takes names[3],
        // lblJidouCount. With four, each index takes its own name.
        n->setObjectName(QLatin1String(classes_.size() == 4 ? names[i] : names[i == 2 ? 3 : i]));
        n->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        n->setFixedWidth(70);
        CountLabels.push_back(n);
        row->addWidget(caption);
        row->addWidget(n);
        cv->addLayout(row);
    }
    cv->addStretch(1);

    btnAllSelect = makeButton(QStringLiteral("btnAllSelect"), QStringLiteral("全選択"), 90);
    btnAllDeselect = makeButton(QStringLiteral("btnAllDeselect"), QStringLiteral("全解除"), 90);
    BitBtnPrint = makeButton(QStringLiteral("BitBtnPrint"), QStringLiteral("印　刷"), 90);
    BitBtnClose = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"), 90);

    auto* top = new QHBoxLayout;
    top->addWidget(makeTitle(QStringLiteral("法区分"), 70));
    top->addWidget(cmbHoukubun);
    top->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(counts);
    right->addWidget(btnAllSelect);
    right->addWidget(btnAllDeselect);
    right->addStretch(1);
    right->addWidget(BitBtnPrint);
    right->addWidget(BitBtnClose);
    auto* body = new QHBoxLayout;
    body->addWidget(GridList, 1);
    body->addLayout(right);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(body, 1);

    // activated fires on a user's choice even when the same class is picked again, so that also
    // reloads the list and marks every row anew, dropping single deselections.
    connect(cmbHoukubun, &QComboBox::activated, this, [this] {
        LoadList();
        btnAllSelectClick();
    });
    connect(btnAllSelect, &QPushButton::clicked, this, &TFormMasRiyousyaPrint::btnAllSelectClick);
    connect(btnAllDeselect, &QPushButton::clicked, this, &TFormMasRiyousyaPrint::btnAllDeselectClick);
    connect(BitBtnPrint, &QPushButton::clicked, this, &TFormMasRiyousyaPrint::BitBtnPrintClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);

    // FormCreate: the first class, its list, every recipient marked.
    cmbHoukubun->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the first fill is done by hand. The order
    // matters: LoadList appends rows with mark "0", and the marking then works on those rows.
    LoadList();
    btnAllSelectClick();
}

TFormMasRiyousyaPrint::~TFormMasRiyousyaPrint()
{
    // The reports are created without an owner, so they are deleted here. A QPointer whose report
    // has already gone is null, and deleting null does nothing.
    delete RepMasRiyousya.data();
    delete RepMasRiyousya_H1804.data();
    if (FormMasRiyousyaPrint == this) FormMasRiyousyaPrint = nullptr;
}

// Reads the rows of all classes once and uses them twice: every row of a known class is counted,
// but only those of the chosen class enter the grid.
void TFormMasRiyousyaPrint::LoadList()
{
    std::vector<TRiyousyaListRow> rows;
    read([&](auto& db, auto* tr) { rows = LoadLedgerList(db, tr); });
    GridList->clearRows();
    const int chosen = cmbHoukubun->codeOr(0);
    std::vector<int> counts(classes_.size(), 0);
    int no = 0;
    for (const TRiyousyaListRow& r : rows) {
        int index = -1;
        for (size_t i = 0; i < classes_.size(); ++i)
            if (classes_[i].code == r.category) index = int(i);
        // A category no class of this month shows (4 before 2006-10) is listed nowhere.
        if (index < 0) continue;
        // Counted before the class filter, so the labels show the totals of all classes whichever
        // one is chosen. The running number is raised after it and has no gaps.
        ++counts[size_t(index)];
        if (r.category != chosen) continue;
        // Must follow the column order of the constructor. A sex other than 1 or 2 and a birthday
        // of 0 or less leave their cells blank.
        QStringList cells = {QString::number(++no), QString::number(r.id), QStringLiteral("0"), r.number, r.name,
                             r.sex == 1 ? QStringLiteral("男") : r.sex == 2 ? QStringLiteral("女") : QString(),
                             r.birthDay > 0 ? FormatEraDate(r.birthDay) : QString()};
        for (size_t i = 0; i < classes_.size(); ++i) cells << (int(i) == index ? QStringLiteral("◎") : QString());
        GridList->appendRow(cells);
    }
    for (size_t i = 0; i < classes_.size(); ++i) CountLabels[i]->setText(LedgerCountText(counts[i]));
}

// Touches only rows with a positive id; a row without one falls back to -1 and is passed over.
void TFormMasRiyousyaPrint::setMarks(const QString& mark)
{
    for (int r = 0; r < GridList->filledRows(); ++r)
        if (GridList->cellInt(r, kColId, -1) > 0) GridList->setCell(r, kColMark, mark);
}

// With nothing marked an empty id list still goes through the unit of work, and the resulting
// count brings up the message. If the unit of work fails, the method ends before any message or
// report of its own.
void TFormMasRiyousyaPrint::BitBtnPrintClick()
{
    std::vector<int> ids;
    for (int r = 0; r < GridList->filledRows(); ++r) {
        const int id = GridList->cellInt(r, kColId, -1);
        if (id > 0 && GridList->cell(r, kColMark) == QLatin1String("1")) ids.push_back(id);
    }
    int count = 0;
    std::vector<TRiyousyaRow> rows;
    // The work rows are stored and read back in one unit of work, committed at its end.
    if (!act([&](TDM1::Work& w) {
            count = StoreLedgerIds(w.db(), &w.tr(), ids);
            if (count > 0) rows = LoadLedgerRows(w.db(), &w.tr());
        }))
        return;
    // Tested after act has returned, so the message box does not hold the unit of work open.
    if (count <= 0) {
        box(QStringLiteral("印刷する受給者を一人以上選択してください。"), MsgKind::Information, MsgButtons::Ok, MsgResult::Ok,
            false);
        return;
    }
    QString heading;
    for (const TLedgerClass& c : classes_)
        if (c.code == cmbHoukubun->codeOr(0)) heading = c.heading;
    TRepMasRiyousya* rep = nullptr;
    // Each report is created at its first print and reused while its QPointer is set. The member
    // hides the global of the same name, hence the "::"; the global is set here because the
    // report's constructor does not do it.
    if (LedgerRevisionFor(ServiceYMonth) == LedgerRevision::First) {
        if (!RepMasRiyousya) RepMasRiyousya = ::RepMasRiyousya = new TRepMasRiyousya(nullptr);
        rep = RepMasRiyousya;
    } else {
        if (!RepMasRiyousya_H1804) RepMasRiyousya_H1804 = ::RepMasRiyousya_H1804 = new TRepMasRiyousya_H1804(nullptr);
        rep = RepMasRiyousya_H1804;
    }
    last_ = rep;
    // The rows go in first, because PreviewLedger rewinds the data source that SetRows fills.
    rep->SetRows(rows);
    rep->PreviewLedger(heading);
}

/*
 * Builds the contract report form in code and drives it from four filter values: submission date,
 * municipality, office and view. They are read from the controls when needed, so the list, the
 * report and the data file start from the same selection with no stored copy. A changed filter
 * runs ShowKeiyakuList again, and printing picks the report by the revision of the date. The data
 * button leads to CreateKeiyakuData, which reads, encodes, asks for a path, marks, writes and
 * commits in that order. FormServiceKeiyakuPrint holds the open form: the opener sets it and the
 * destructor clears it.
 */
#include "Form_Service_KeiyakuPrint.h"

#include "BillingControls.h"
#include "DataModule1.h"
#include "FormHost.h"
#include "Rep_ServiceKeiyaku2.h"
#include "UnitKeiyakuData.h"
#include "UnitKeiyakuRead.h"
#include "UnitShare.h"
#include "platform/db/EngineMessages.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/FileOps.h"
#include "platform/win/MessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>

using namespace nb::billing;

// Null while no form is open. The form is deleted when it closes, so a copy of this pointer must
// not be kept across a close.
TFormServiceKeiyakuPrint* FormServiceKeiyakuPrint = nullptr;
std::function<QString(QWidget*)> TFormServiceKeiyakuPrint::SaveDialogHook;

namespace {

// The order of these columns is the order of the cells that ShowKeiyakuList passes to appendRow; a
// column added or moved here needs the same change there.
const TGridType KeiyakuPrintColumns[6] = {
    {QStringLiteral("ID"), -1, 0, 2, 0, {}, {}},
    {QStringLiteral("受給者番号"), 110, 0, 0, 0, {}, {}},
    {QStringLiteral("受 給 者 名"), 290, 0, 0, 0, {}, {}},
    {QStringLiteral("身障"), 50, 0, 2, 0, {}, {}},
    {QStringLiteral("知的"), 50, 0, 2, 0, {}, {}},
    {QStringLiteral("児童"), 50, 0, 2, 0, {}, {}},
};
// Both the minimum row count of the grid and the most recipients it lists: of 35 recipients read,
// the first 29 appear. Printing and the data file work from the filter values, not from the grid,
// so this limit does not reach them.
constexpr int kGridRecipientRows = 29;

using nb::billingforms::button;

} // namespace

TFormServiceKeiyakuPrint::TFormServiceKeiyakuPrint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormServiceKeiyakuPrint"));
    setWindowTitle(QStringLiteral("サービス契約報告書印刷"));
    // Closing destroys the form, so the next opening builds a new one and starts again from
    // today's date and the unfiltered lists.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(620, 600);

    auto label = [this](const QString& text, QRect r) {
        auto* l = new QLabel(text, this);
        l->setGeometry(r);
        return l;
    };
    label(QStringLiteral("提出年月日"), QRect(16, 16, 80, 26));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DateTimePicker1->setGeometry(100, 16, 130, 26);

    label(QStringLiteral("事業者名"), QRect(16, 52, 80, 26));
    ComboBoxJigyosya = new TCodeCombo(this);
    ComboBoxJigyosya->setObjectName(QStringLiteral("ComboBoxJigyosya"));
    ComboBoxJigyosya->setDisplay(TCodeCombo::Display::Name);
    ComboBoxJigyosya->setGeometry(100, 52, 260, 26);

    label(QStringLiteral("市町村名"), QRect(16, 88, 80, 26));
    ComboBoxSikyuSichosonID = new TCodeCombo(this);
    ComboBoxSikyuSichosonID->setObjectName(QStringLiteral("ComboBoxSikyuSichosonID"));
    ComboBoxSikyuSichosonID->setDisplay(TCodeCombo::Display::BlankName);
    ComboBoxSikyuSichosonID->setGeometry(100, 88, 260, 26);

    RadioGroupKeiyakuView = new QGroupBox(QStringLiteral("契約書出力"), this);
    RadioGroupKeiyakuView->setObjectName(QStringLiteral("RadioGroupKeiyakuView"));
    RadioGroupKeiyakuView->setGeometry(376, 10, 228, 74);
    RadioView0 = new QRadioButton(QStringLiteral("提出日以前の契約を表示する"), RadioGroupKeiyakuView);
    RadioView0->setObjectName(QStringLiteral("RadioView0"));
    RadioView0->setGeometry(10, 22, 214, 22);
    RadioView0->setChecked(true);
    RadioView1 = new QRadioButton(QStringLiteral("未提出の契約は全て表示する"), RadioGroupKeiyakuView);
    RadioView1->setObjectName(QStringLiteral("RadioView1"));
    RadioView1->setGeometry(10, 46, 214, 22);

    auto* mark = new QGroupBox(QStringLiteral("提出済みマーク"), this);
    mark->setGeometry(376, 88, 228, 48);
    CheckOutputOK = new QCheckBox(QStringLiteral("データ作成後に提出済みにする"), mark);
    CheckOutputOK->setObjectName(QStringLiteral("CheckOutputOK"));
    CheckOutputOK->setGeometry(10, 20, 214, 22);
    CheckOutputOK->setStyleSheet(QStringLiteral("color: red;"));

    GridList = new TMOStringGrid(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setGeometry(16, 146, 588, 390);

    BitBtnPrint = button(this, "BitBtnPrint", QStringLiteral("印刷"), QRect(240, 548, 110, 36));
    btnKeiyakuData = button(this, "btnKeiyakuData", QStringLiteral("データ作成"), QRect(362, 548, 110, 36));
    BitBtnClose = button(this, "BitBtnClose", QStringLiteral("閉じる"), QRect(494, 548, 110, 36));

    // Turns a member function into a slot that runs through runGuarded. Both lambdas copy the
    // function pointer, because the slot is called long after this constructor has returned.
    auto guarded = [this](void (TFormServiceKeiyakuPrint::*fn)()) {
        return [this, fn] { nb::win::runGuarded([this, fn] { (this->*fn)(); }); };
    };
    connect(BitBtnPrint, &QPushButton::clicked, this, guarded(&TFormServiceKeiyakuPrint::BitBtnPrintClick));
    connect(btnKeiyakuData, &QPushButton::clicked, this, guarded(&TFormServiceKeiyakuPrint::btnKeiyakuDataClick));
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormServiceKeiyakuPrint::BitBtnCloseClick);

    // Runs before the filter controls are connected below, so filling them here cannot start
    // further reads of the list.
    nb::win::runGuarded([this] { FormCreate(); });

    connect(DateTimePicker1, &QDateEdit::dateChanged, this, guarded(&TFormServiceKeiyakuPrint::DateTimePicker1Change));
    // activated fires when the user picks an item, not on setCurrentIndex, and clicked on the
    // radio buttons does not fire on setChecked. Code that changes these controls itself must
    // therefore call refresh afterwards.
    connect(ComboBoxJigyosya, qOverload<int>(&QComboBox::activated), this, guarded(&TFormServiceKeiyakuPrint::refresh));
    connect(ComboBoxSikyuSichosonID, qOverload<int>(&QComboBox::activated), this,
            guarded(&TFormServiceKeiyakuPrint::refresh));
    connect(RadioView0, &QRadioButton::clicked, this, guarded(&TFormServiceKeiyakuPrint::refresh));
    connect(RadioView1, &QRadioButton::clicked, this, guarded(&TFormServiceKeiyakuPrint::refresh));
}

TFormServiceKeiyakuPrint::~TFormServiceKeiyakuPrint()
{
    // The reports this form opened go with it.
    delete RepServiceKeiyaku2_H1810;
    // BitBtnPrintClick creates both reports without a parent, so Qt's ownership does not delete
    // them with the form. One that was never opened is null, and delete does nothing then.
    delete RepServiceKeiyaku2;
    if (FormServiceKeiyakuPrint == this)
        FormServiceKeiyakuPrint = nullptr;
}

// The order matters: ShowKeiyakuList reads the date and both combos for its filter and writes into
// the grid columns, so all of them have to be set up before it runs.
void TFormServiceKeiyakuPrint::FormCreate()
{
    LoadComboItems(ComboBoxSikyuSichosonID, QStringLiteral("M_SICHOSON"), QStringLiteral("SICHOSON_NAME"),
                   QStringLiteral("SICHOSON_ID"));
    ComboBoxSikyuSichosonID->setCurrentIndex(0);
    LoadJigyosyaList();
    SetupGrid();
    // setDate emits dateChanged. In the constructor nothing is connected yet, but without the
    // blocker a later call of FormCreate would read the list twice.
    const QSignalBlocker block(DateTimePicker1);
    DateTimePicker1->setDate(QDate::currentDate());
    ShowKeiyakuList(SubmissionDate());
    updateDataButton();
}

// Each item is the code, a tab and the name. The entry with code 0 is put in front of the rows
// read, so index 0 selects all offices even when the table yields none.
void TFormServiceKeiyakuPrint::LoadJigyosyaList()
{
    QStringList items{QStringLiteral("0\t[全ての事業者]")};
    nb::db::Query q(DM1->db());
    q.setSql(QStringLiteral("SELECT JIGYOSYA_ID, JIGYOSYA_NAME FROM M_JIGYOSYA"
                            " WHERE NOT_USE = 0 AND TAJIGYOUSYO = 0 ORDER BY JIGYOSYA_ID"));
    q.open();
    for (; !q.eof(); q.next())
        items << q.fieldByName(QStringLiteral("JIGYOSYA_ID")).asString() + QLatin1Char('\t')
                     + q.fieldByName(QStringLiteral("JIGYOSYA_NAME")).asString();
    q.close();
    ComboBoxJigyosya->setCodeItems(items);
    ComboBoxJigyosya->setCurrentIndex(0);
}

// The leading entry is fixed to the text for all municipalities, whatever table is passed. Only
// the items are set here; the caller chooses the current index.
void TFormServiceKeiyakuPrint::LoadComboItems(TCodeCombo* combo, const QString& table, const QString& nameColumn,
                                              const QString& idColumn)
{
    // The table and columns are this form's own names, never user input.
    QStringList items{QStringLiteral("0\t[全ての市町村]")};
    nb::db::Query q(DM1->db());
    q.setSql(QStringLiteral("SELECT * FROM ") + table + QStringLiteral("\nORDER BY ") + idColumn);
    q.open();
    for (; !q.eof(); q.next())
        items << q.fieldByName(idColumn).asString() + QLatin1Char('\t') + q.fieldByName(nameColumn).asString();
    q.close();
    combo->setCodeItems(items);
}

void TFormServiceKeiyakuPrint::SetupGrid()
{
    GridList->setColumns(TStringGridEx::columnsFrom(KeiyakuPrintColumns));
    GridList->setStriped(true);
    ClearGrid();
}

void TFormServiceKeiyakuPrint::ClearGrid()
{
    GridList->setMinimumRows(kGridRecipientRows);
    GridList->clearRows();
}

int TFormServiceKeiyakuPrint::SubmissionDate() const { return DateToYmd(DateTimePicker1->date()); }
// toInt gives 0 for text that is not a number, which is the same value as the entry for all
// offices.
int TFormServiceKeiyakuPrint::JigyosyaId() const { return CodeOfItem(ComboBoxJigyosya->itemFull(ComboBoxJigyosya->currentIndex())).toInt(); }
int TFormServiceKeiyakuPrint::SichosonId() const
{
    // Index 0 is the entry for all municipalities and -1 means that nothing is selected; both give
    // 0.
    if (ComboBoxSikyuSichosonID->currentIndex() <= 0)
        return 0;
    return CodeOfItem(ComboBoxSikyuSichosonID->itemFull(ComboBoxSikyuSichosonID->currentIndex())).toInt();
}
// 0 stands for contracts up to the submission date, 1 for all contracts not yet submitted. The
// number goes unchanged into the filter and to the reports.
int TFormServiceKeiyakuPrint::View() const { return RadioView1->isChecked() ? 1 : 0; }

// Clears the grid before reading, so if the read throws, the grid stays empty instead of showing
// the recipients of the previous selection. The date comes from the argument, the other three
// filter values from the controls.
void TFormServiceKeiyakuPrint::ShowKeiyakuList(int submissionDate)
{
    ClearGrid();
    // The class number for children depends on the revision of the date, while 1 and 2 for the
    // other two columns are fixed. A recipient with HouKubun 2 gets the mark under 知的; one whose
    // class matches none of the three gets no mark.
    const int child = KeiyakuChildClass(KeiyakuRevisionOf(submissionDate));
    const TKeiyakuFilter filter{submissionDate, SichosonId(), JigyosyaId(), View()};
    const std::vector<TKeiyakuRecipient> list = ReadKeiyakuRecipients(DM1->db(), filter);
    const QString mark = QStringLiteral("◎");
    for (std::size_t i = 0; i < list.size() && int(i) < kGridRecipientRows; ++i) {
        const TKeiyakuRecipient& r = list[i];
        GridList->appendRow({QString::number(r.RiyousyaId), r.JyukyusyaNo, r.RiyousyaName,
                             r.HouKubun == 1 ? mark : QString(), r.HouKubun == 2 ? mark : QString(),
                             r.HouKubun == child ? mark : QString()});
    }
    GridList->scrollToTop();
    // FormCreate calls this before the form is on screen, when there is nothing to focus. Later,
    // each reload moves the focus to the grid.
    if (isVisible())
        GridList->setFocus();
}

// Has to follow every change of the date: CreateKeiyakuData does not check the revision itself, so
// hiding the button is what limits the data file to dates of the first revision.
void TFormServiceKeiyakuPrint::updateDataButton()
{
    btnKeiyakuData->setVisible(KeiyakuRevisionOf(SubmissionDate()) == TKeiyakuRevision::First);
}

// For the office, municipality and view controls. They cannot change the revision, so the data
// button is left as it is.
void TFormServiceKeiyakuPrint::refresh() { ShowKeiyakuList(SubmissionDate()); }

void TFormServiceKeiyakuPrint::DateTimePicker1Change()
{
    ShowKeiyakuList(SubmissionDate());
    updateDataButton();
}

// Takes the date once, so the choice of report and its contents agree. Each report is created on
// first use and reused by later clicks through its global pointer.
void TFormServiceKeiyakuPrint::BitBtnPrintClick()
{
    const int date = SubmissionDate();
    TRepServiceKeiyaku2* rep = nullptr;
    if (KeiyakuRevisionOf(date) == TKeiyakuRevision::First) {
        if (!RepServiceKeiyaku2)
            RepServiceKeiyaku2 = new TRepServiceKeiyaku2;
        rep = RepServiceKeiyaku2;
    } else {
        if (!RepServiceKeiyaku2_H1810)
            RepServiceKeiyaku2_H1810 = new TRepServiceKeiyaku2_H1810;
        rep = RepServiceKeiyaku2_H1810;
    }
    bool shown = false;
    try {
        shown = rep->PreviewKeiyaku(date, SichosonId(), JigyosyaId(), View());
    } catch (...) {
        // A report that failed is dropped before the exception goes on to the guarded slot. The
        // next click reuses whatever the global pointer holds, so a deleted report must no longer
        // be reachable there.
        delete rep;
        throw;
    }
    if (!shown)
        delete rep; // nothing to report: the report closes
}

// Returns an empty string for cancel. The hook replaces only the dialog; the suffix step below
// applies to its path as well.
QString TFormServiceKeiyakuPrint::chooseFile()
{
    QString path;
    if (SaveDialogHook) {
        path = SaveDialogHook(this);
    } else {
        QFileDialog dlg(this, QStringLiteral("契約データの保存"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilter(QStringLiteral("CSVファイル（*.CSV） (*.csv *.CSV)"));
        dlg.setDefaultSuffix(QStringLiteral("csv"));
        dlg.setOption(QFileDialog::DontConfirmOverwrite); // this form asks itself
        dlg.selectFile(QString());
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().first();
    }
    // A name without a suffix gets .csv, so "keiyaku" becomes "keiyaku.csv" while "keiyaku.txt"
    // stays. This happens before the caller tests for an existing file, so that test sees the
    // final name.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return path;
}

// Each way out but the last returns false, after a message or after the user cancelled the save
// dialog. The caller reloads the list only on true.
bool TFormServiceKeiyakuPrint::CreateKeiyakuData(int submissionDate)
{
    const TKeiyakuFilter filter{submissionDate, SichosonId(), JigyosyaId(), View()};
    std::vector<TKeiyakuRow> rows;
    try {
        rows = ReadKeiyakuRows(DM1->db(), filter, TKeiyakuOrder::DataFile);
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("契約情報を読み込めませんでした。\n") + nb::db::UserErrorText(e));
        return false;
    }
    if (rows.empty()) {
        nb::win::showMessage({QStringLiteral("提出できる契約情報は存在しません"), windowTitle(),
                              nb::win::MsgKind::Information, nb::win::MsgButtons::Ok, nb::win::MsgResult::Ok});
        return false;
    }
    // Encoding comes before the path is asked for, so data that cannot be encoded ends here
    // without a dialog, a file or a mark.
    QByteArray data;
    try {
        data = EncodeKeiyakuData(rows, submissionDate);
    } catch (const KeiyakuDataError& e) {
        nb::win::showError(e.userMessage());
        return false;
    }

    nb::win::showInformation(QStringLiteral("保存先を設定してください"));
    const QString path = chooseFile();
    if (path.isEmpty())
        return false;
    // The dialog's own overwrite question is switched off in chooseFile, so this is the only one,
    // and its default answer is No.
    if (nb::win::fileExists(path)) {
        const bool overwrite = nb::win::askYesNo(QStringLiteral("すでに同名のデータが存在します。") + QFileInfo(path).fileName()
                                                     + QStringLiteral("\n上書きしてもよろしいですか？"),
                                                 nb::win::MsgResult::No);
        if (!overwrite) {
            nb::win::showInformation(QStringLiteral("契約書のデータ作成はキャンセルされました。"));
            return false;
        }
    }

    // The marks and the file belong together: the marks are committed only once the file is
    // in place, and a failure of either leaves both as they were.
    TDM1::Work work(*DM1);
    try {
        // Gets the same rows that were encoded, so a contract entered since the read is neither in
        // the file nor marked. The call is made whether or not the box is checked; its state is
        // passed along.
        MarkSubmitted(work.db(), work.tr(), rows, submissionDate, CheckOutputOK->isChecked());
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("契約の提出記録に失敗しました。データは作成していません。\n")
                           + nb::db::UserErrorText(e));
        return false;
    }
    QString error;
    // The marks are still uncommitted here. If writing fails, the return ends the unit of work
    // without a commit.
    if (!nb::win::writeFileSafely(path, data, &error)) {
        nb::win::showError(QStringLiteral("契約データ「%1」を書き込めませんでした。契約は提出済みにしていません。\n%2")
                               .arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    try {
        // The file is already in place at this point. If the commit fails, it stays on disk and
        // the message says that it was saved but the marks were not recorded.
        work.commit();
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("契約データ「%1」は保存しましたが、契約の提出記録に失敗しました。\n%2")
                               .arg(QDir::toNativeSeparators(path), nb::db::UserErrorText(e)));
        return false;
    }
    return true;
}

void TFormServiceKeiyakuPrint::btnKeiyakuDataClick()
{
    // The question is asked only when the box is checked, and Cancel is its default answer.
    if (CheckOutputOK->isChecked()
        && !nb::win::askOkCancel(QStringLiteral("提出済みチェックをすると現在の状態で出力できなくなります。続行しますか？"),
                                 nb::win::MsgKind::Warning, nb::win::MsgResult::Cancel))
        return;
    const int date = SubmissionDate();
    // New marks can change which contracts the filter finds, so the list is read again, for the
    // date that was written.
    if (CreateKeiyakuData(date))
        ShowKeiyakuList(date);
}

void TFormServiceKeiyakuPrint::BitBtnCloseClick() { close(); }

void TFormServiceKeiyakuPrint::closeEvent(QCloseEvent* e)
{
    // The menu sheet comes back only if the menu exists and this form is hosted in a parent.
    if (FormMenu && parentWidget())
        FormMenu->ShowSheet();
    e->accept();
}

// Registers the opener under the form's class name. The opener creates a form only when none is
// open; otherwise it shows the existing one again.
void RegisterServiceKeiyakuOpener()
{
    TFormHost::RegisterFormOpener(QStringLiteral("TFormServiceKeiyakuPrint"), [](TFormHost* m, int) {
        if (!FormServiceKeiyakuPrint)
            FormServiceKeiyakuPrint = new TFormServiceKeiyakuPrint(m);
        m->ShowChild(FormServiceKeiyakuPrint, nb::win::Placement::FrameCentre);
        // Follows ShowChild, because the cast succeeds only if the form's parent is an MDI sub
        // window. Qt::Dialog includes the Window bit, so the mask removes both and keeps the
        // title, system menu and close button hints.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(FormServiceKeiyakuPrint->parentWidget()))
            sub->setWindowFlags(FormServiceKeiyakuPrint->windowFlags() & ~Qt::Dialog);
    });
}

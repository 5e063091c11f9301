/*
 * Shows, for one day, the visits of a recipient and the service codes that belong to them, in two
 * grids. ShowServiceCode is the way in: it fills the grids through Fill and then runs the dialog
 * modally until it is closed. LoadCodeList supplies both lists in one call, and the dialog only
 * displays them.
 */
#include "Form_ServiceJisseki_Code.h"

#include "DataModule1.h"
#include "StringGridEx.h"
#include "StyledControls.h"
#include "UnitStrConv.h"

#include <QApplication>
#include <QLabel>

using namespace nb::records;

TFormServiceJisseki_Code* FormServiceJisseki_Code = nullptr;

namespace {
QLabel* titled(QWidget* parent, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    l->setStyleSheet(QStringLiteral("background:#006060;color:white;padding-left:4px;"));
    return l;
}
} // namespace

TFormServiceJisseki_Code::TFormServiceJisseki_Code(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormServiceJisseki_Code"));
    setWindowTitle(QStringLiteral("サービス実績コード"));
    // With this attribute the dialog deletes itself once exec ends. It must therefore be created
    // with new and not be used after ShowServiceCode returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(430, 560);
    setStyleSheet(QStringLiteral("QDialog{background:#c0c0c0;}"));
    FormServiceJisseki_Code = this;
    PanelDate = new QLabel(this);
    PanelDate->setObjectName(QStringLiteral("PanelDate"));
    PanelDate->setGeometry(8, 8, 160, 28);
    PanelDate->setAlignment(Qt::AlignCenter);
    PanelDate->setFrameShape(QFrame::Panel);
    PanelDate->setFrameShadow(QFrame::Sunken);
    PanelDate->setStyleSheet(QStringLiteral("background:white;"));
    titled(this, QStringLiteral("サービス内容一覧"), QRect(8, 44, 414, 22));
    GridJisseki = new TStringGridEx(this);
    GridJisseki->setObjectName(QStringLiteral("GridJisseki"));
    GridJisseki->setGeometry(8, 66, 414, 150);
    GridJisseki->setMinimumRows(1);
    // The column order must match the rows appended in Fill. The third column, with width -1,
    // takes the Kind number, and the fourth the content name.
    GridJisseki->setColumns({{QStringLiteral("開始"), 46, 0}, {QStringLiteral("終了"), 46, 0},
                             {QStringLiteral("サービス内容"), -1, 0}, {QStringLiteral("サービス種類"), 141, 0},
                             {QStringLiteral("実施時間"), 64, 2}, {QStringLiteral("人"), 38, 2}});
    GridJisseki->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    titled(this, QStringLiteral("サービスコード一覧"), QRect(8, 224, 414, 22));
    GridServiceMeisai = new TStringGridEx(this);
    GridServiceMeisai->setObjectName(QStringLiteral("GridServiceMeisai"));
    GridServiceMeisai->setGeometry(8, 246, 414, 250);
    GridServiceMeisai->setMinimumRows(1);
    GridServiceMeisai->setColumns({{QStringLiteral("明細ID"), -1, 0}, {QStringLiteral("コード"), 60, 0},
                                   {QStringLiteral("サービス内容"), 278, 0}, {QStringLiteral("単位数"), 55, 1}});
    GridServiceMeisai->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    GridServiceMeisai->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BitBtnClose = new TStyledButton(QStringLiteral("閉じる"), this);
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    BitBtnClose->setGeometry(318, 506, 104, 44);
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormServiceJisseki_Code::BitBtnCloseClick);
}

TFormServiceJisseki_Code::~TFormServiceJisseki_Code()
{
    // Cleared only if the global still points here, so a dialog opened later keeps its entry.
    if (FormServiceJisseki_Code == this)
        FormServiceJisseki_Code = nullptr;
}

void TFormServiceJisseki_Code::Fill(int day, int riyousyaId, int jigyosyaId)
{
    // The day is a YYYYMMDD number: for 20070415, day / 100 % 100 gives 4 and day % 100 gives 15,
    // so StrConv receives "4月15日".
    PanelDate->setText(StrConv(QString::number(day / 100 % 100) + QStringLiteral("月") + QString::number(day % 100) +
                                   QStringLiteral("日"),
                               4));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on each way out of Fill, also when LoadCodeList throws;
    // without it the wait cursor would stay on for the whole program.
    struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
    nb::db::Connection& db = DM1->db();
    const TCodeList list = LoadCodeList(db, db.defaultTransaction(), day, riyousyaId, jigyosyaId);
    // Ends the transaction if the read left it active, so that it is not held open for as long as
    // the modal dialog stays on screen.
    if (db.defaultTransaction().active())
        db.defaultTransaction().commit();
    // The grids are cleared only after the load has succeeded, so a load that throws leaves their
    // rows as they were.
    GridJisseki->clearRows();
    for (const TCodeListVisit& v : list.Visits)
        GridJisseki->appendRow({v.Start, v.End, QString::number(v.Kind), v.ContentName, v.Jikan,
                                QString::number(v.HelperNumber)});
    GridServiceMeisai->clearRows();
    for (const TCodeListCode& c : list.Codes)
        GridServiceMeisai->appendRow({QString::number(c.MeisaiId), c.Code, c.Name, QString::number(c.Point)});
    // The code grid only shows: nothing in it can be picked.
    GridServiceMeisai->setSelectionMode(QAbstractItemView::NoSelection);
    GridServiceMeisai->setFocusPolicy(Qt::NoFocus);
}

void TFormServiceJisseki_Code::ShowServiceCode(int day, const TRiyousyaInfo& riyousya, const TKeiyakuInfo& keiyaku)
{
    // Filled before exec, so an exception from the load reaches the caller without the dialog
    // having been shown.
    Fill(day, riyousya.RiyousyaId, keiyaku.JigyosyaId);
    exec();
}

// Ends exec with 2, which is neither Accepted (1) nor Rejected (0); ShowServiceCode ignores the
// value.
void TFormServiceJisseki_Code::BitBtnCloseClick() { done(2); }

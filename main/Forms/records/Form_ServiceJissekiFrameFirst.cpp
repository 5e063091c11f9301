// The record-form frame's pieces of the first revision (months before 2006-04), whose visits
// charge two payers, the user (本人) and the liable person (扶養義務者): the liable person's
// cap-reached day panel and button, both burdens per unit with the kind's unit label, the
// liable person's month burden, and the cap dialog opened in the payer's mode.
#include "Form_ServiceJissekiFrame.h"

#include "Form_ServiceJissekiGendo_First.h"
#include "UnitStrConv.h"

#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"

#include <QLabel>
#include <QLocale>

using namespace nb::records;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
QString Thousands(int n) { return QLocale(QLocale::English).toString(n); }

} // namespace

bool TFormServiceJissekiFrame::twoPayers() const { return profile_.Band && profile_.Band->TwoPayers; }

void TFormServiceJissekiFrame::buildTwoPayerControls(QWidget* totals)
{
    // The liable person's cap panel under the calendar, beside the two burdens per unit.
    PanelHuyouJougen = new QWidget(this);
    PanelHuyouJougen->setObjectName(QStringLiteral("PanelHuyouJougen"));
    PanelHuyouJougen->setGeometry(4, 432, 300, 78);
    BitBtnHuyouJogen = new TStyledButton(S("扶養上限"), PanelHuyouJougen);
    BitBtnHuyouJogen->setObjectName(QStringLiteral("BitBtnHuyouJogen"));
    BitBtnHuyouJogen->setToolTip(S("受給者の上限到達日を設定します。"));
    BitBtnHuyouJogen->setGeometry(162, 0, 138, 26);
    FrameCaption(PanelHuyouJougen, S("上限到達日"), QRect(162, 28, 70, 22));
    PanelHuyouJogenDate = FrameValuePanel(PanelHuyouJougen, "PanelHuyouJogenDate", QRect(234, 28, 66, 22), Qt::AlignCenter);
    FrameCaption(PanelHuyouJougen, S("上限額"), QRect(162, 52, 70, 22));
    PanelFuyoJogen = FrameValuePanel(PanelHuyouJougen, "PanelFuyoJogen", QRect(234, 52, 66, 22));
    FrameCaption(PanelHuyouJougen, S("本人負担"), QRect(0, 4, 66, 22));
    PanelHonninTanka = FrameValuePanel(PanelHuyouJougen, "PanelHonninTanka", QRect(68, 4, 40, 22));
    LabelHonninTani = new QLabel(PanelHuyouJougen);
    LabelHonninTani->setObjectName(QStringLiteral("LabelHonninTani"));
    LabelHonninTani->setGeometry(110, 4, 50, 22);
    FrameCaption(PanelHuyouJougen, S("扶養負担"), QRect(0, 30, 66, 22));
    PanelHuyoTanka = FrameValuePanel(PanelHuyouJougen, "PanelHuyoTanka", QRect(68, 30, 40, 22));
    LabelHuyoTani = new QLabel(PanelHuyouJougen);
    LabelHuyoTani->setObjectName(QStringLiteral("LabelHuyoTani"));
    LabelHuyoTani->setGeometry(110, 30, 50, 22);
    for (QLabel* l : {LabelHonninTani, LabelHuyoTani}) {
        QFont f = l->font();
        f.setPixelSize(10);
        l->setFont(f);
    }

    // The liable person's month burden in the totals, beside the user's.
    FrameCaption(totals, S("扶養義務者"), QRect(200, 78, 92, 24));
    PanelHuyoHutan = FrameValuePanel(totals, "PanelHuyoHutan", QRect(294, 78, 100, 24));
    connect(BitBtnHuyouJogen, &QPushButton::clicked, this, [this] { nb::win::runGuarded([this] { BitBtnHuyouJogenClick(); }); });
}

void TFormServiceJissekiFrame::showTwoPayerPanels(int lineKind)
{
    // Home care per 30 minutes, day service and short stay per day; community living has no unit.
    const QString unit = lineKind == 1 ? S("円／30分") : lineKind == 2 || lineKind == 3 ? S("円／日") : QString();
    LabelHonninTani->setText(unit);
    LabelHuyoTani->setText(unit);
    PanelHonninTanka->setText(Thousands(KeiyakuInfo.ExtraValue3));
    PanelHuyoTanka->setText(Thousands(KeiyakuInfo.ExtraValue4));
    PanelFuyoJogen->setText(Thousands(RiyousyaInfo.GimusyaGendoYen));
}

void TFormServiceJissekiFrame::SetHuyouHutanOver(int day, int time)
{
    HuyouHutanOver_ = day;
    HuyouHutanOverYobi_ = time;
}

void TFormServiceJissekiFrame::BitBtnHuyouJogenClick()
{
    // Only with a cap of the liable person and on a line row that shows its day.
    if (RiyousyaInfo.GimusyaGendoYen <= 0)
        return;
    const int row = GridList->currentDataRow();
    if (row < 0 || row >= static_cast<int>(BandRows.size()) || GridList->cellInt(row, BcDay, -1) <= 0)
        return;
    openGendoDialog(row, 2);
}

void TFormServiceJissekiFrame::openGendoDialog(int row, int mode)
{
    if (!nb::records_first::FormServiceJissekiGendo)
        new nb::records_first::TFormServiceJissekiGendo(*this, this);
    if (nb::records_first::FormServiceJissekiGendo->ExecuteGendo(GridList->cell(row, BcDay), GridList->cell(row, BcStart),
                                                                 mode) == 1) {
        LoadVisitList();
        CalcMonthTotals();
        GridCalendar1->clearPicks();
        ShowHonninJogen();
    }
}

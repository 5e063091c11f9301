/*
 * Lets the user set or release the day and time from which one payer's burden is registered as 0
 * yen. ExecuteGendo stores the clicked row's texts and the payer's mode, fills the labels and runs
 * the dialog modally. Setting and releasing each change the stored cap day and have the host
 * rewrite the month's lines in one unit of work. Only after the commit do the host's own day and
 * time follow, and then its display. The result is 1 after a change and 2 when nothing was
 * changed.
 */
#include "Form_ServiceJissekiGendo_H1904.h"

#include "DataModule1.h"
#include "StyledControls.h"
#include "UnitStrConv.h"
#include "platform/win/MessageBox.h"
#include "records/UnitVisitEntry.h"

#include <QLabel>

using namespace nb::records;

// The current dialog, or null: the constructor sets it and the destructor clears it.
TFormServiceJissekiGendo_H1904* FormServiceJissekiGendo_H1904 = nullptr;

namespace {

// The payer's day and time on the host: mode 1 the user, mode 2 the liable person.
int overDay(const TGendoHost& h, int mode) { return mode == 2 ? h.HuyouHutanOver() : h.HonninHutanOver(); }
int overTime(const TGendoHost& h, int mode) { return mode == 2 ? h.HuyouHutanOverYobi() : h.HonninHutanOverYobi(); }
void setOver(TGendoHost& h, int mode, int day, int time)
{
    if (mode == 2)
        h.SetHuyouHutanOver(day, time);
    else
        h.SetHonninHutanOver(day, time);
}
// After a change: the host refreshes its cap display and rewrites the payer's burdens.
void refresh(TGendoHost& h, int mode)
{
    h.ShowHonninJogen();
    if (mode == 2)
        h.UpdateHuyouHutan();
    else
        h.UpdateHonninHutan();
}

} // namespace

// Moves the emphasis from the second label, which the constructor made bold, to the third. Both
// fonts come from the second label, so they differ in weight alone.
void TFormServiceJissekiGendo_H1904::boldConsequence()
{
    QFont f = LabelMsg2->font();
    f.setBold(false);
    LabelMsg2->setFont(f);
    f.setBold(true);
    LabelMsg3->setFont(f);
}

// The host is kept as a reference and called from the button handlers, so it must outlive the
// dialog.
TFormServiceJissekiGendo_H1904::TFormServiceJissekiGendo_H1904(TGendoHost& host, QWidget* owner)
    : QDialog(owner), host_(host)
{
    setObjectName(QStringLiteral("FormServiceJissekiGendo_H1904"));
    setWindowTitle(QStringLiteral("本人上限日設定"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 170);
    FormServiceJissekiGendo_H1904 = this;
    auto label = [this](const char* name, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(16, y, 390, 22);
        return l;
    };
    LabelMsg1 = label("LabelMsg1", 12);
    LabelMsg2 = label("LabelMsg2", 38);
    LabelMsg3 = label("LabelMsg3", 64);
    QFont f = LabelMsg2->font();
    f.setBold(true);
    LabelMsg2->setFont(f);
    BitBtnRelease = new TStyledButton(QStringLiteral("解除"), this);
    BitBtnRelease->setObjectName(QStringLiteral("BitBtnRelease"));
    BitBtnRelease->setGeometry(64, 112, 104, 44);
    BitBtnSet = new TStyledButton(QStringLiteral("設定"), this);
    BitBtnSet->setObjectName(QStringLiteral("BitBtnSet"));
    BitBtnSet->setGeometry(184, 112, 104, 44);
    BitBtnCancel = new TStyledButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    BitBtnCancel->setGeometry(304, 112, 104, 44);
    connect(BitBtnRelease, &QPushButton::clicked, this, &TFormServiceJissekiGendo_H1904::BitBtnReleaseClick);
    connect(BitBtnSet, &QPushButton::clicked, this, &TFormServiceJissekiGendo_H1904::BitBtnSetClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormServiceJissekiGendo_H1904::BitBtnCancelClick);
}

TFormServiceJissekiGendo_H1904::~TFormServiceJissekiGendo_H1904()
{
    // A newer dialog may have taken over the global; then it must not be cleared.
    if (FormServiceJissekiGendo_H1904 == this)
        FormServiceJissekiGendo_H1904 = nullptr;
}

void TFormServiceJissekiGendo_H1904::Prepare(const QString& dayText, const QString& timeText, int mode)
{
    dayText_ = dayText.trimmed();
    timeText_ = timeText.trimmed();
    // Any mode other than 2 counts as the user, so the handlers only meet 1 or 2.
    mode_ = mode == 2 ? 2 : 1;
    // For the month 200704, day "15" and time "10:00" the text is "4月15日の10:00" before StrConv
    // converts it.
    const QString proposal = StrConv(QString::number(host_.GendoYMonth() % 100) + QStringLiteral("月") + dayText_ +
                                         QStringLiteral("日の") + timeText_,
                                     4);
    const bool user = mode_ == 1;
    LabelMsg1->setText(user ? QStringLiteral("本人の上限到達日を") : QStringLiteral("扶養義務者の上限到達日を"));
    LabelMsg2->setText(proposal + QStringLiteral("以降に設定します。"));
    LabelMsg3->setText(user ? QStringLiteral("これ以降は本人負担額は　『０円』　として登録されます。")
                            : QStringLiteral("これ以降は扶養義務者負担額は　『０円』　として登録されます。"));
    // Releasing makes sense only when the host has a cap day for this payer; day 0 stands for
    // none.
    BitBtnRelease->setEnabled(overDay(host_, mode_) > 0);
    // With the focus on cancel, pressing the space bar right after opening changes nothing.
    BitBtnCancel->setFocus();
}

int TFormServiceJissekiGendo_H1904::ExecuteGendo(const QString& dayText, const QString& timeText, int mode)
{
    Prepare(dayText, timeText, mode);
    // On return from exec the dialog has already deleted itself because of WA_DeleteOnClose, so no
    // member may be used after this call.
    return exec();
}

void TFormServiceJissekiGendo_H1904::BitBtnSetClick()
{
    // A text that is no number gives day 0, which means "no cap" in this dialog, so the caller has
    // to pass a row that shows its day.
    const int day = dayText_.toInt();
    const int time = CapTimeNumber(timeText_);
    const bool user = mode_ == 1;
    if (!nb::win::askYesNo((user ? QStringLiteral("本人の上限日") : QStringLiteral("扶養義務者の上限日")) +
                           QStringLiteral("を設定します。よろしいですか？"))) {
        done(2);
        return;
    }
    try {
        TDM1::Work work(*DM1);
        const auto row = ReadCapDay(work.db(), work.tr(), host_.GendoYMonth(), host_.GendoRiyousyaId(), mode_);
        const int currentDay = overDay(host_, mode_);
        // The second question comes only when a stored cap would really move: a stored day 15 set
        // again with the same time passes without it, another day or time asks. Refusing leaves
        // before the first write.
        if (row && currentDay > 0 && (day != currentDay || time != overTime(host_, mode_))) {
            const QString q = (user ? QStringLiteral("本人の上限到達日は既に") : QStringLiteral("扶養義務者の上限到達日は既に")) +
                              StrConv(QString::number(host_.GendoYMonth() % 100) + QStringLiteral("月") +
                                          QString::number(currentDay),
                                      4) +
                              QStringLiteral("日に設定されています。変更しますか？");
            if (!nb::win::askYesNo(q)) {
                done(2);
                return;
            }
        }
        WriteCapDay(work.db(), work.tr(), host_.GendoYMonth(), host_.GendoRiyousyaId(), day, time, mode_);
        // The old point comes from the stored row and not from the host's copy, so the lines are
        // rewritten from the cap that is in the database. Without a stored row it stays empty.
        std::optional<TGendoPoint> before;
        if (row)
            before = TGendoPoint{row->Day, row->Time};
        host_.RewriteGendoLines(work.db(), work.tr(), mode_, before, TGendoPoint{day, time});
        work.commit();
    } catch (const nb::db::DbError& e) {
        // After a database error the dialog stays open and the host keeps its old day and time.
        nb::win::showGeneralError(e);
        return;
    }
    // The host changes only after the commit, and gets the new point before refresh makes it
    // rewrite and show burdens.
    setOver(host_, mode_, day, time);
    refresh(host_, mode_);
    done(1);
}

void TFormServiceJissekiGendo_H1904::BitBtnReleaseClick()
{
    if (!nb::win::askYesNo(QStringLiteral("上限日を解除します。よろしいですか？"))) {
        done(2);
        return;
    }
    bool cleared = false;
    try {
        TDM1::Work work(*DM1);
        // The stored point is read before it is cleared, because the line rewrite still needs it
        // as the old cap.
        const auto row = ReadCapDay(work.db(), work.tr(), host_.GendoYMonth(), host_.GendoRiyousyaId(), mode_);
        cleared = ClearCapDay(work.db(), work.tr(), host_.GendoYMonth(), host_.GendoRiyousyaId(), mode_);
        if (cleared && row)
            host_.RewriteGendoLines(work.db(), work.tr(), mode_, TGendoPoint{row->Day, row->Time}, std::nullopt);
        work.commit();
    } catch (const nb::db::DbError& e) {
        nb::win::showGeneralError(e);
        return;
    }
    // No cap was cleared, so the lines and the host stay as they were and the caller gets 2, which
    // means no reload.
    if (!cleared) {
        done(2);
        return;
    }
    // Day 0 and time 0 tell the host that this payer has no cap day any more.
    setOver(host_, mode_, 0, 0);
    refresh(host_, mode_);
    done(1);
}

void TFormServiceJissekiGendo_H1904::BitBtnCancelClick() { done(2); }

// The visit-entry dialogs of the 30-minute rules (2006-10 .. 2012-03), each opened through its
// own entry class with the opening form's state on a working database and driven through its
// controls: a visit saved in 30-minute units under the dialog's own rules.

#include "Form_Ent_Kyotaku_H1810.h"
#include "Form_Ent_Kyotaku_H1904.h"
#include "Form_Ent_Kyotaku_H1910.h"
#include "Form_Ent_Kyotaku_H2104.h"
#include "Form_Ent_Kyotaku_H2110.h"
#include "Form_Ent_Kyotaku_H2210.h"
#include "RecordsFixture.h"

#include "StyledControls.h"
#include "TSaNumEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QtTest>
#include <functional>

using namespace nb::records;
using recordstest::Fixture;
namespace drive = nb::test::drive;

namespace {

// One entry class: creates its dialog (filling its global) and opens it without showing.
struct Entry {
    // entryNamed() searches by this text, and a test compares it with the names in the dialog's
    // profile and in its rules, so the three have to agree.
    const char* Name;
    // Returns a new dialog that the caller has to look after. Tests either hold it in a unique_ptr
    // with WA_DeleteOnClose switched off, or keep a QPointer and let the dialog free itself on
    // closing.
    std::function<TFormEntKyotaku*(const TVisitEntryContext&)> Create;
    // Reads the class's global pointer at the moment of the call, so it gives null again once the
    // dialog is gone.
    std::function<TFormEntKyotaku*()> Global;
};

// The global is taken by reference and captured by reference. A captured copy would keep the value
// from when the table was built, and the checks that the global is filled and emptied would
// compare with a stale pointer.
template <class T>
Entry entry(const char* name, T*& global)
{
    return {name, [](const TVisitEntryContext& c) -> TFormEntKyotaku* { return new T(c); },
            [&global]() -> TFormEntKyotaku* { return global; }};
}

const std::vector<Entry>& entries()
{
    // The table is built on the first call and lives until the program ends, so the references
    // that entryNamed() returns stay valid throughout a test.
    static const std::vector<Entry> e = {
        entry<TFormEntKyotaku_H1810>("H1810", FormEntKyotaku_H1810),
        entry<TFormEntKyotaku_H1904>("H1904", FormEntKyotaku_H1904),
        entry<TFormEntKyotaku_H1910>("H1910", FormEntKyotaku_H1910),
        entry<TFormEntKyotaku_H2104>("H2104", FormEntKyotaku_H2104),
        entry<TFormEntKyotaku_H2110>("H2110", FormEntKyotaku_H2110),
        entry<TFormEntKyotaku_H2210>("H2210", FormEntKyotaku_H2210),
    };
    return e;
}

const Entry& entryNamed(const QString& n)
{
    for (const Entry& e : entries())
        if (n == QLatin1String(e.Name))
            return e;
    // qFatal ends the program, so an unknown name in a data row stops the run at once, and no
    // value has to be returned after the loop.
    qFatal("no entry");
}

// Pixels of pure-looking blue in a widget as drawn: a caption in blue leaves many, black text none.
int bluePixels(QWidget* w)
{
    // The widget is drawn into an image, so the count reflects the colour that really appears,
    // whatever palette or style sheet set it.
    const QImage img = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The comparison adds 1 or 0. Pure blue (0, 0, 255) counts; white fails on its red and
            // green and black on its blue. Softened letter edges may drop out, so callers ask for
            // more than 20 pixels and not for an exact number.
            n += c.blue() > 180 && c.red() < 90 && c.green() < 90;
        }
    return n;
}

} // namespace

// Most tests take the entry name from a data row, create the dialog through the entries table and
// then work it as a clerk would: Prepare(), show(), controls, save. Two ways of holding a dialog
// occur. With a unique_ptr, WA_DeleteOnClose is switched off so that result() and lastSave() can
// be read after it closes. With a QPointer, the dialog frees itself, and the pointer turning null
// is the sign that the save went through.
class TestVisitEntry30 : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;

private slots:
    // Unlike the other test class, no service codes are set up here. Tests that need a certain
    // code add it for their own month and number of units.
    void init() { fx = std::make_unique<Fixture>(); }
    void cleanup() { fx.reset(); }

    void controlsPerProfileAndKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("commuteAmount");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // These two controls are expected in every mobility row. The rows add CheckBoxTuugaku to
        // the shown or the hidden list according to dialog and commuting amount.
        const QStringList mobility{"GroupBoxFutangaku", "BitCheckBoxNinzu"};
        // Home care: the driving box from 2007-10, the two addition boxes from 2009-04;
        // "(ESC)" only at the 2006-10 and 2007-04 cancel buttons.
        QTest::newRow("H1810 home") << QStringLiteral("H1810") << 1 << 0 << QStringList{"BitCheckBoxNinzu", "LabelEsc"}
                                    << QStringList{"chkUnten", "GroupBoxFutangaku", "CheckBoxTuugaku"};
        QTest::newRow("H1904 home") << QStringLiteral("H1904") << 1 << 0 << QStringList{"LabelEsc"}
                                    << QStringList{"chkUnten", "CheckBoxTuugaku"};
        QTest::newRow("H1910 home") << QStringLiteral("H1910") << 1 << 0 << QStringList{"chkUnten"}
                                    << QStringList{"chkSyokai", "chkKinkyu", "LabelEsc", "GroupBoxFutangaku"};
        QTest::newRow("H2104 home") << QStringLiteral("H2104") << 1 << 0
                                    << QStringList{"chkUnten", "chkSyokai", "chkKinkyu"}
                                    << QStringList{"LabelEsc", "GroupBoxFutangaku", "CheckBoxTuugaku"};
        QTest::newRow("H2210 home") << QStringLiteral("H2210") << 1 << 0
                                    << QStringList{"chkUnten", "chkSyokai", "chkKinkyu"} << QStringList{"LabelEsc"};
        // Mobility: the burden group; the commute box always in 2006-10 and 2007-04, from
        // 2007-10 only with a decided commuting amount.
        QTest::newRow("H1810 mobility") << QStringLiteral("H1810") << 2 << 0 << (mobility + QStringList{"CheckBoxTuugaku"})
                                        << QStringList{"chkUnten"};
        QTest::newRow("H1910 mobility 0") << QStringLiteral("H1910") << 2 << 0 << mobility
                                          << QStringList{"chkUnten", "CheckBoxTuugaku"};
        QTest::newRow("H1910 mobility 60") << QStringLiteral("H1910") << 2 << 60 << (mobility + QStringList{"CheckBoxTuugaku"})
                                           << QStringList{"chkUnten"};
        QTest::newRow("H2110 mobility 0") << QStringLiteral("H2110") << 2 << 0 << mobility
                                          << QStringList{"chkUnten", "chkSyokai", "chkKinkyu", "CheckBoxTuugaku"};
        QTest::newRow("H2110 mobility 60") << QStringLiteral("H2110") << 2 << 60
                                           << (mobility + QStringList{"CheckBoxTuugaku"}) << QStringList{"chkSyokai"};
    }
    void controlsPerProfileAndKind()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(int, commuteAmount);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        const Entry& en = entryNamed(name);
        // All rows use the month 200911 whatever the dialog, so the differences in controls can
        // come only from the profile, the kind and the commuting amount.
        TVisitEntryContext c = fx->context(200911, {4}, kind);
        c.SchoolCommuteAmount = commuteAmount;
        // The unique_ptr owns the dialog. With WA_DeleteOnClose left on, a close would free it and
        // the unique_ptr would free it a second time, so the attribute is cleared right after
        // creation.
        std::unique_ptr<TFormEntKyotaku> f(en.Create(c));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->Prepare(0, 4, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::settle();
        for (const QString& n : shown) {
            auto* w = f->findChild<QWidget*>(n);
            QVERIFY2(w && w->isVisible(), qPrintable(n));
        }
        for (const QString& n : hidden) {
            auto* w = f->findChild<QWidget*>(n);
            // A control counts as hidden both when the dialog has none of that name and when it
            // exists but is not visible, because the profiles may do either.
            QVERIFY2(!w || !w->isVisible(), qPrintable(n));
        }
        QCOMPARE(f->windowTitle(), kind == 1 ? QStringLiteral("居宅サービス登録") : QStringLiteral("移動支援サービス登録"));
        QCOMPARE(f->height(), 404);
        QVERIFY(f->LabelServiceGai->isVisible());
        QCOMPARE(f->BitBtnServiceSave->text(), QStringLiteral("追加登録"));
        QCOMPARE(f->BitBtnClose->text(), QStringLiteral("キャンセル"));
        // Five characters are just enough for a time such as 09:30, with either a colon or a dot
        // in the middle.
        QCOMPARE(f->EditStart->maxLength(), 5);
        QCOMPARE(f->EditTekiyou->maxLength(), 100);
        recordstest::shot(f.get(), QStringLiteral("visit_entry30_%1_%2_%3").arg(name).arg(kind).arg(commuteAmount));
    }

    void captionsAndBandLimits_data()
    {
        // The ninzuBlue column also stands for the date panel, which the test expects to turn blue
        // together with that box. The untenBlue column also says whether the driving box is
        // visible at all.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("ninzuBlue");
        QTest::addColumn<bool>("untenBlue");
        // "運転" in bold blue wherever the box is (from 2007-10); "２人目" and the date too from
        // 2009-04. Every one of them shows the band limits above the band cells.
        QTest::newRow("H1810") << QStringLiteral("H1810") << 200611 << false << false;
        QTest::newRow("H1910") << QStringLiteral("H1910") << 200801 << false << true;
        QTest::newRow("H2104") << QStringLiteral("H2104") << 200906 << true << true;
        QTest::newRow("H2210") << QStringLiteral("H2210") << 201105 << true << true;
    }
    void captionsAndBandLimits()
    {
        QFETCH(QString, name);
        QFETCH(int, month);
        QFETCH(bool, ninzuBlue);
        QFETCH(bool, untenBlue);
        const Entry& en = entryNamed(name);
        // One hour of body care by the second care worker.
        fx->wdb.exec(QStringLiteral(
            "INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT, "
            "  JIGYO_SERVICE_ID, HELPER_NUMBER, SERVICE_SIKAKU, KYOTAKU_SERVICE_NAIYO_ID, "
            "  KYOTAKU_SERVICE_JIKAN_SOUCHOU, KYOTAKU_SERVICE_JIKAN_NICCHUU, KYOTAKU_SERVICE_JIKAN_YAKAN, "
            "  KYOTAKU_SERVICE_JIKAN_SINYA, SERVICE_ZOUBUN, SERVICE_MATAGI, SYONINSYA, TATEMONO, CHAR_SERVICE_CODE) "
            "VALUES (900, %1, 112120, '居介身体２人', 700, 1, 2, 1, 1, 0, 2, 0, 0, 0, 0, 0, 0, '112120')")
                         .arg(*UnitHistory::GetSupplyDate(month)));

        std::unique_ptr<TFormEntKyotaku> f(en.Create(fx->context(month, {7})));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->Prepare(0, 7, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::settle();
        QCOMPARE(f->BitCheckBoxNinzu->font().bold(), ninzuBlue);
        QCOMPARE(bluePixels(f->BitCheckBoxNinzu) > 20, ninzuBlue);
        // The date is compared with the same flag as the box above, so H1910 expects a blue
        // driving box beside a date that is not blue.
        QCOMPARE(bluePixels(f->PanelDate) > 20, ninzuBlue);
        QCOMPARE(f->chkUnten->isVisible(), untenBlue);
        if (untenBlue) {
            QVERIFY(f->chkUnten->font().bold());
            QVERIFY(bluePixels(f->chkUnten) > 20);
        }

        // The band limits stand over their cells, clear of every other control of the panel.
        QWidget* panel = f->GridTime->parentWidget();
        const QStringList limits{"06:00", "08:00", "18:00", "22:00～"};
        // The labels are found by a name ending in the column number, so limits, labels and grid
        // columns have to keep the same order.
        for (int c = 0; c < BandCount; ++c) {
            auto* l = f->findChild<QLabel*>(QStringLiteral("LabelBandLimit%1").arg(c));
            QVERIFY(l && l->isVisible());
            QCOMPARE(l->text(), limits[c]);
            QVERIFY(l->geometry().bottom() < f->GridTime->y());
            // The cell's left edge is the grid's position plus the column's offset inside it. Two
            // pixels of difference are allowed, since the grid's frame shifts the cells slightly.
            const int cellLeft = f->GridTime->x() + f->GridTime->columnViewportPosition(c);
            QVERIFY2(std::abs(l->x() - cellLeft) <= 2, qPrintable(limits[c]));
            // The text must be no wider than its label, or the limit would be cut off on screen
            // even though text() returns it whole.
            QVERIFY(l->fontMetrics().horizontalAdvance(l->text()) <= l->width());
            // Only direct children are compared, because their geometries share the panel's
            // coordinates. A control nested deeper has coordinates relative to its own parent and
            // could seem to overlap.
            for (QWidget* o : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (o != l && o->isVisible())
                    QVERIFY2(!o->geometry().intersects(l->geometry()), qPrintable(o->objectName() + l->text()));
        }
        QVERIFY(f->findChild<QWidget*>(QStringLiteral("GroupBoxFutangaku"))->geometry().bottom() <
                f->EditTekiyou->y());

        // "２人目" ticked by a click: the visit is the second care worker's.
        drive::choose(f->ComboBoxServiceItem, 0);
        drive::choose(f->ComboBoxHelper1, 1);
        QVERIFY(drive::click(f->BitCheckBoxNinzu));
        QVERIFY(f->BitCheckBoxNinzu->isChecked());
        drive::enter(f->EditStart, QStringLiteral("10:00"));
        drive::enter(f->EditEnd, QStringLiteral("11:00"));
        recordstest::shot(f.get(), QStringLiteral("visit_entry30_captions_%1").arg(name));
        QVERIFY(drive::click(f->BitBtnServiceSave));
        QVERIFY2(f->result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        // With the box ticked, the chosen worker goes into HELPER_ID2 and HELPER_ID1 stays 0. Code
        // 112120 is the row inserted above for helper number 2, so this also shows that the code
        // was looked up for the second worker.
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = %1 AND SERVICE_CODE = 112120 AND HELPER_NUMBER = 2 "
                                          "AND HELPER_ID1 = 0 AND HELPER_ID2 = 42")
                                  .arg(month * 100 + 7)),
                 1);
    }

    void drivingBoxPlaceAndTabOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("besideContent");
        // The 2007-10 dialog has it right of the content list and last of the panel's tab
        // order; the 2009 dialogs keep it beside "２人目".
        QTest::newRow("H1910") << QStringLiteral("H1910") << 200801 << true;
        QTest::newRow("H2104") << QStringLiteral("H2104") << 200906 << false;
    }
    void drivingBoxPlaceAndTabOrder()
    {
        QFETCH(QString, name);
        QFETCH(int, month);
        QFETCH(bool, besideContent);
        std::unique_ptr<TFormEntKyotaku> f(entryNamed(name).Create(fx->context(month, {7})));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->Prepare(0, 7, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::settle();
        // The panel is taken from the content list's parent. The positions below are compared
        // directly, which holds as long as the controls share that parent.
        QWidget* panel = f->ComboBoxServiceItem->parentWidget();
        const QRect box = f->chkUnten->geometry();
        QVERIFY(f->chkUnten->isVisible());
        if (besideContent) {
            // Beside the content list means in the same row, starting right of the list and ending
            // left of the worker list, so the box fits between the two.
            QCOMPARE(box.y(), f->ComboBoxServiceItem->y());
            QVERIFY(box.left() > f->ComboBoxServiceItem->geometry().right());
            QVERIFY(box.right() < f->ComboBoxHelper1->x());
        } else {
            QCOMPARE(box.y(), f->BitCheckBoxNinzu->y());
            QVERIFY(box.left() > f->BitCheckBoxNinzu->geometry().right());
        }
        // The size hint is the room that the box needs for its bold caption. A narrower box would
        // cut the caption off.
        QVERIFY(f->chkUnten->sizeHint().width() <= box.width());
        for (QWidget* o : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (o != f->chkUnten && o->isVisible())
                QVERIFY2(!o->geometry().intersects(box), qPrintable(o->objectName()));
        // The focus order: the panel's controls from the content list on, then the car fare.
        QStringList order;
        QWidget* w = f->ComboBoxServiceItem;
        // The focus chain is a ring, so the loop also ends on coming back to the content list. The
        // comparison after it then tells whether the car fare was reached or the walk went all the
        // way round.
        do {
            // The chain contains labels, hidden controls and children of other parents too. Those
            // that Tab would skip and those outside the panel are left out, so order holds the
            // stops a clerk would make.
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && panel->isAncestorOf(w))
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != f->ComboBoxServiceItem && w != f->SaNumCarfare);
        QCOMPARE(w, static_cast<QWidget*>(f->SaNumCarfare));
        // Finding a known control proves that the walk collected the panel's stops, before the
        // order is used to judge the driving box.
        QVERIFY(order.contains(QStringLiteral("EditTekiyou")));
        if (besideContent)
            QCOMPARE(order.last(), QStringLiteral("chkUnten"));
        else
            QCOMPARE(order.indexOf(QStringLiteral("chkUnten")), order.indexOf(QStringLiteral("BitCheckBoxNinzu")) + 1);
        recordstest::shot(f.get(), QStringLiteral("visit_entry30_unten_%1").arg(name));
    }

    void eachEntrySavesAVisitInHalfHours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("month");
        // A month inside each dialog's period, and one of another period (the 2007-10 dialog
        // also serves mobility up to 2012-03): the dialog's rules hold, never the month's.
        QTest::newRow("H1810") << QStringLiteral("H1810") << 200611;
        QTest::newRow("H1904") << QStringLiteral("H1904") << 200705;
        QTest::newRow("H1910") << QStringLiteral("H1910") << 200801;
        QTest::newRow("H1910 in 2011") << QStringLiteral("H1910") << 201102;
        QTest::newRow("H2104") << QStringLiteral("H2104") << 200906;
        QTest::newRow("H2110") << QStringLiteral("H2110") << 201001;
        QTest::newRow("H2210") << QStringLiteral("H2210") << 201105;
    }
    void eachEntrySavesAVisitInHalfHours()
    {
        QFETCH(QString, name);
        QFETCH(int, month);
        const Entry& en = entryNamed(name);
        // 1.5 h of body care in the daytime: three 30-minute units.
        fx->code(month, 1, 3, 111130, 580);

        // WA_DeleteOnClose is left alone here, because this test is also about the dialog freeing
        // itself after a save.
        QPointer<TFormEntKyotaku> f = en.Create(fx->context(month, {12}));
        QCOMPARE(en.Global(), f.data());
        // The name is compared twice: once for the profile that the class passes on and once for
        // the rules inside it. A profile joined to another period's rules would be caught by the
        // second line.
        QCOMPARE(QString::fromLatin1(f->profile().Name), name);
        QCOMPARE(QString::fromLatin1(f->profile().Rules->Name), name);
        QVERIFY(f->Prepare(0, 12, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        QCOMPARE(f->PanelKeikakuJissi->text(), QStringLiteral("実績　追加"));
        drive::choose(f->ComboBoxServiceItem, 0);  // 身体介護
        drive::choose(f->ComboBoxHelper1, 1);
        drive::enter(f->EditStart, QStringLiteral("9.30"));
        drive::enter(f->EditEnd, QStringLiteral("11:00"));
        QCOMPARE(f->EditStart->text(), QStringLiteral("09:30"));
        QCOMPARE(f->PanelTime->text(), QStringLiteral("01:30"));
        // The visit lies wholly between 08:00 and 18:00, so the daytime cell takes all of the
        // 01:30.
        QCOMPARE(f->GridTime->item(0, 1)->text(), QStringLiteral("01:30"));
        drive::enter(f->EditTekiyou, QStringLiteral("通院付き添い"));
        QVERIFY(drive::click(f->BitBtnServiceSave));
        // Qt defers the deletion on close, so the event loop has to run before the QPointer can be
        // seen to be null.
        drive::settle();
        QVERIFY2(!f, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));  // saved, closed and freed
        // The global is emptied with the object, so code that asks it whether a dialog is open
        // does not meet a freed one.
        QVERIFY(!en.Global());
        const int date = month * 100 + 12;
        // The condition names the units, band, length, worker and remark together, so all of them
        // have to be right on the same line.
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = %1 AND SERVICE_CODE = 111130 AND SERVICE_JIKAN_TANI = 3 "
                                          "AND SERVICE_JIKANTAI = 1 AND SERVICE_JIKAN = '01:30' AND HELPER_ID1 = 42 "
                                          "AND TEKIYOU = '通院付き添い'")
                                  .arg(date)),
                 1);

        // The visit opens again for a change through a fresh dialog of the same entry.
        QPointer<TFormEntKyotaku> g = en.Create(fx->context(month));
        // The start is passed with a leading blank, " 9:30", and the stored visit is still found.
        // The box then shows it as 09:30.
        QVERIFY(g->Prepare(-1, 12, QStringLiteral(" 9:30"), QStringLiteral("11:00"), 1, 1, 0, 0, 0));
        QCOMPARE(g->PanelKeikakuJissi->text(), QStringLiteral("実績　修正"));
        QCOMPARE(g->EditStart->text(), QStringLiteral("09:30"));
        QCOMPARE(g->EditTekiyou->text(), QStringLiteral("通院付き添い"));
        QCOMPARE(g->GridTime->item(0, 1)->text(), QStringLiteral("01:30"));
        // This dialog was never shown, so no close will free it. It is deleted by hand, and the
        // global has to be empty again afterwards.
        delete g.data();
        QVERIFY(!en.Global());
    }

    // A band cell typed "00:00" by hand holds a time and counts one unit (the other cells left
    // empty count none): the mobility visit is billed for its unit, never saved at 0 units.
    void handEnteredZeroBandCellCountsOneUnit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kind");
        QTest::newRow("H1810 mobility") << QStringLiteral("H1810") << 200611 << 2;
        QTest::newRow("H1910 mobility in 2011") << QStringLiteral("H1910") << 201103 << 2;
        QTest::newRow("H2210 home care") << QStringLiteral("H2210") << 201105 << 1;
    }
    void handEnteredZeroBandCellCountsOneUnit()
    {
        QFETCH(QString, name);
        QFETCH(int, month);
        QFETCH(int, kind);
        // Only the home-care row is checked against this code and its 250 points. For the mobility
        // rows the test asks for a code and points above 0 without naming them.
        fx->code(month, 1, 1, 111110, 250);  // 30 minutes of body care in the daytime
        const Entry& en = entryNamed(name);
        QPointer<TFormEntKyotaku> f = en.Create(fx->context(month, {6}, kind));
        QVERIFY(f->Prepare(0, 6, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::choose(f->ComboBoxServiceItem, 0);
        drive::choose(f->ComboBoxHelper1, 1);
        drive::enter(f->EditStart, QStringLiteral("9:00"));
        drive::enter(f->EditEnd, QStringLiteral("9:30"));
        drive::tick(f->BitCheckJikanTai, true);
        // The times have filled the daytime cell with 00:30. It is overwritten with 00:00 and the
        // others are emptied, so the unit counted has to come from the hand-entered cell.
        for (int c = 0; c < BandCount; ++c)
            f->GridTime->item(0, c)->setText(c == 1 ? QStringLiteral("00:00") : QString());
        QVERIFY(drive::click(f->BitBtnServiceSave));
        drive::settle();
        QVERIFY2(!f, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));  // saved and closed
        // This condition is the common start of the queries below. The count of 1 on it alone
        // shows that the visit was stored as a single line, so the scalar queries read that line.
        const QString day = QStringLiteral("SERVICE_DATE = %1 AND JIGYO_SERVICE_ID = %2").arg(month * 100 + 6).arg(kind);
        QCOMPARE(fx->count(day), 1);
        // The line holds one unit although the cell said 00:00, the length is stored as 00:30, and
        // MANUAL_JIKANTAI records that the bands were entered by hand.
        QCOMPARE(fx->count(day + QStringLiteral(" AND SERVICE_JIKAN_TANI = 1 AND SERVICE_JIKANTAI = 1 AND MANUAL_JIKANTAI = 1 "
                                                "AND SERVICE_JIKAN = '00:30' AND SERVICE_CODE > 0")),
                 1);
        const int points = fx->scalar(QStringLiteral("SELECT SERVICE_POINT FROM R_SERVICE_MEISAI WHERE ") + day).toInt();
        QVERIFY(points > 0);
        // For this visit the amount in yen equals the points, so a line with points but no amount
        // would fail here.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_YEN FROM R_SERVICE_MEISAI WHERE ") + day).toInt(), points);
        if (kind == 1)
            QCOMPARE(fx->count(day + QStringLiteral(" AND SERVICE_CODE = 111110 AND SERVICE_POINT = 250")), 1);
    }

    // 時間帯変更 ticked with every band cell empty: a mobility visit of no half hour is refused
    // with the grid focused and nothing written, on every dialog of the 30-minute rules. Home
    // care finds no code for it and says so.
    void emptyBandGridOfAMobilityVisitIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString noBand = QStringLiteral("時間帯を入力してください。");
        QTest::newRow("H1810 mobility") << QStringLiteral("H1810") << 200611 << 2 << noBand;
        QTest::newRow("H1904 mobility") << QStringLiteral("H1904") << 200705 << 2 << noBand;
        QTest::newRow("H1910 mobility") << QStringLiteral("H1910") << 200801 << 2 << noBand;
        QTest::newRow("H1910 mobility in 2011") << QStringLiteral("H1910") << 201103 << 2 << noBand;
        QTest::newRow("H2104 mobility") << QStringLiteral("H2104") << 200906 << 2 << noBand;
        QTest::newRow("H2110 mobility") << QStringLiteral("H2110") << 201001 << 2 << noBand;
        QTest::newRow("H2210 mobility") << QStringLiteral("H2210") << 201105 << 2 << noBand;
        QTest::newRow("H1910 home care") << QStringLiteral("H1910") << 200801 << 1
                                         << QStringLiteral("サービスコードは取得できませんでした。");
    }
    void emptyBandGridOfAMobilityVisitIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, month);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // A code for the full hour exists, so the home-care row does not fail for want of one. It
        // fails because the emptied grid leaves no units to look up.
        fx->code(month, 1, 2, 111120, 400);
        std::unique_ptr<TFormEntKyotaku> f(entryNamed(name).Create(fx->context(month, {6}, kind)));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->Prepare(0, 6, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::choose(f->ComboBoxServiceItem, 0);
        drive::choose(f->ComboBoxHelper1, 1);
        drive::enter(f->EditStart, QStringLiteral("9:00"));
        drive::enter(f->EditEnd, QStringLiteral("10:00"));
        drive::tick(f->BitCheckJikanTai, true);
        // Column 1 holds 01:00 from the times entered above. It has to be emptied with the rest,
        // otherwise the visit would still have a band and be saved.
        for (int c = 0; c < BandCount; ++c)
            f->GridTime->item(0, c)->setText(QString());
        fx->rec.clear();
        drive::click(f->BitBtnServiceSave);
        drive::settle();
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.texts(), QStringList{message});
        // The focus is checked for mobility only, where the refusal concerns the grid itself. The
        // home-care message is about the missing code.
        if (kind == 2)
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->GridTime));
        QCOMPARE(fx->count(QStringLiteral("1 = 1")), 0);
        if (name == QLatin1String("H2210") && kind == 2)
            recordstest::shot(f.get(), QStringLiteral("visit_entry30_mobility_no_band"));
    }

    void drivingVisitOfThe2007_10Dialog()
    {
        constexpr int month = 200801;
        fx->code(month, 1, 1, 111110, 230);
        // An earlier body-care visit ending 08:30: a driving visit is never joined to it.
        {
            std::unique_ptr<TFormEntKyotaku> f(entryNamed(QStringLiteral("H1910")).Create(fx->context(month, {9})));
            f->setAttribute(Qt::WA_DeleteOnClose, false);
            QVERIFY(f->Prepare(0, 9, {}, {}, 0, 0, 0, 0, 0));
            f->show();
            drive::choose(f->ComboBoxServiceItem, 0);
            drive::choose(f->ComboBoxHelper1, 1);
            drive::enter(f->EditStart, QStringLiteral("08:00"));
            drive::enter(f->EditEnd, QStringLiteral("08:30"));
            QVERIFY(drive::click(f->BitBtnServiceSave));
            QVERIFY2(f->result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        }
        std::unique_ptr<TFormEntKyotaku> f(entryNamed(QStringLiteral("H1910")).Create(fx->context(month, {9})));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->Prepare(0, 9, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::choose(f->ComboBoxServiceItem, 0);
        drive::choose(f->ComboBoxHelper1, 1);
        // The box is ticked before the times are entered. The visit starts at 09:00, 30 minutes
        // after the earlier one ended, which is near enough for two ordinary visits to raise the
        // two-hour rule.
        drive::tick(f->chkUnten, true);
        drive::enter(f->EditStart, QStringLiteral("09:00"));
        drive::enter(f->EditEnd, QStringLiteral("10:00"));
        QVERIFY(drive::click(f->BitBtnServiceSave));
        QVERIFY2(f->result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        // A driving visit is stored without a service code: units, points and yen are all 0, the
        // name is 運転, and UNTEN marks it. The one-hour length therefore cannot be read back from
        // its units.
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = 20080109 AND SERVICE_CODE = 0 AND SERVICE_NAME = '運転' "
                                          "AND SERVICE_POINT = 0 AND SERVICE_JIKAN_TANI = 0 AND SERVICE_YEN = 0 AND UNTEN = 1")),
                 1);
        QVERIFY(!fx->rec.texts().join(QString()).contains(QStringLiteral("２時間以内")));
        // The earlier visit has to keep its own code and its 230 points. Joining the two would
        // have changed this line.
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = 20080109 AND SERVICE_CODE = 111110 AND SERVICE_POINT = 230")), 1);

        // Opened again: the box is ticked and the grid shows the band times from the visit's
        // start and end, although its line holds no units.
        std::unique_ptr<TFormEntKyotaku> g(entryNamed(QStringLiteral("H1910")).Create(fx->context(month)));
        g->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(g->Prepare(-1, 9, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 1, 0, 0, 0));
        QVERIFY(g->chkUnten->isChecked());
        QCOMPARE(g->GridTime->item(0, 1)->text(), QStringLiteral("01:00"));
        // Working out the bands again while loading must not count as a change by the clerk.
        QVERIFY(!g->IsEntryChanged());
    }

    void mobilityCoPaymentBeforeTheCapPointAndCapDayOfAnEdit()
    {
        constexpr int month = 200906;
        TVisitEntryContext c = fx->context(month, {10}, 2);
        // With a ceiling of 1000 and 900 already charged, 100 is left for this visit. The cap
        // point is day 20 at 9:00, and times are given here as numbers, 900 for 9:00 and 1000 for
        // 10:00.
        c.Visit.HonninCap = 1000;
        c.Visit.HonninSoFar = 900;
        c.Visit.CapDay = 20;   // the cap point lies after this visit
        c.Visit.CapTime = 900;
        // The 900 so far: a visit of the 5th that is charged its whole amount.
        fx->wdb.exec(QStringLiteral(
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_DATE, "
            "  SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, HELPER_NUMBER, "
            "  SERVICE_POINT, SERVICE_YEN, HONNIN_HUTAN, KYUFU_IKOUGAKU, HONNIN_HUTAN_OVER, HELPER_ID1) "
            "VALUES (900, %1, 2, %2, 20090605, 1, 121111, ' 9:00', '10:00', 2, 1, 1, 90, 900, 900, 0, 0, 42)")
                         .arg(recordstest::kOffice)
                         .arg(recordstest::kRiyousya));
        const Entry& en = entryNamed(QStringLiteral("H2104"));
        std::unique_ptr<TFormEntKyotaku> f(en.Create(c));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->Prepare(0, 10, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::choose(f->ComboBoxServiceItem, 0);
        drive::choose(f->ComboBoxHelper1, 1);
        drive::enter(f->EditStart, QStringLiteral("10:00"));
        drive::enter(f->EditEnd, QStringLiteral("12:00"));
        QVERIFY(drive::click(f->BitBtnServiceSave));
        QVERIFY2(f->result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        // The over-ceiling box was not ticked on this new visit, so the save must not record a new
        // cap day.
        QVERIFY(!f->lastSave().CapDayWritten);
        // MoneyRowIds tells which stored line carries the amounts. Reading by its id keeps the
        // 900-yen line of the 5th out of the queries.
        const QString money = QStringLiteral("SERVICE_MEISAI_ID = %1").arg(f->lastSave().MoneyRowIds.at(0));
        const int amount = fx->scalar(QStringLiteral("SELECT SERVICE_YEN FROM R_SERVICE_MEISAI WHERE ") + money).toInt();
        // The amount has to exceed the remaining 100. Otherwise the whole visit would fit under
        // the ceiling and the split checked below would not be tested.
        QVERIFY(amount > 100);
        // What is left of the ceiling is charged, the rest transferred: never a negative transfer.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE ") + money).toInt(), 100);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT KYUFU_IKOUGAKU FROM R_SERVICE_MEISAI WHERE ") + money).toInt(), amount - 100);

        // The cap box ticked on the edited visit records its day and time and hands them back.
        TVisitEntryContext e = c;
        // An edit is found through the arguments of Prepare(), so the copied context has its
        // picked days removed. The ceiling values stay as they were.
        e.Visit.PickedDays.clear();
        // Opens the stored visit, ticks the box, enters the amount and saves. The dialog is
        // destroyed on return, so its result and its save record are handed back as copies; -1
        // means that it did not open.
        auto edit = [&](const QString& yen) {
            std::unique_ptr<TFormEntKyotaku> g(en.Create(e));
            g->setAttribute(Qt::WA_DeleteOnClose, false);
            if (!g->Prepare(-1, 10, QStringLiteral("10:00"), QStringLiteral("12:00"), 1, 1, 0, 0, 0))
                return std::make_pair(-1, TSaveVisitResult{});
            g->show();
            drive::tick(g->CheckBoxHonninOver, true);
            drive::enter(g->SaNumEditHonninYen, yen);
            drive::click(g->BitBtnServiceSave);
            return std::make_pair(g->result(), g->lastSave());
        };
        // A co-payment one yen above the visit's amount has to be refused, since the part
        // transferred would become negative.
        auto [refusedResult, refused] = edit(QString::number(amount + 1));
        QCOMPARE(refused.Status, TSaveVisitStatus::Refused);
        QVERIFY(fx->rec.last().text.contains(QStringLiteral("利用者負担額")));
        // After the refusal the line still has the split of the first save, and no cap record
        // exists, so the refused save left neither half done.
        QCOMPARE(fx->count(QStringLiteral("HONNIN_HUTAN = 100 AND KYUFU_IKOUGAKU = %1").arg(amount - 100)), 1);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_OVER")).toInt(), 0);
        Q_UNUSED(refusedResult);

        auto [result, saved] = edit(QStringLiteral("50"));
        QCOMPARE(result, 1);
        QVERIFY(saved.CapDayWritten);
        // The cap point moves from day 20 to this visit: day 10, and 1000 for its 10:00 start. The
        // save result carries both values, so the opening form can take them over without reading
        // them again.
        QCOMPARE(saved.CapDay, 10);
        QCOMPARE(saved.CapTime, 1000);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN_OVER FROM R_SERVICE_OVER WHERE SERVICE_YMONTH = 200906")).toInt(), 10);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN_OVER_YOBI FROM R_SERVICE_OVER")).toInt(), 1000);
        // The 50 typed in replaces the 100 charged before, and the transfer grows to amount - 50,
        // so the two parts still add up to the amount.
        QCOMPARE(fx->count(QStringLiteral("HONNIN_HUTAN_OVER = 1 AND HONNIN_HUTAN = 50 AND KYUFU_IKOUGAKU = %1").arg(amount - 50)), 1);
    }

    // A stored co-payment longer than its box's five digits is shown whole when the visit is
    // edited, and the save judges the figure there (refused as more than the amount) rather
    // than storing five of its digits.
    void storedCoPaymentLongerThanItsBoxIsShownWhole()
    {
        constexpr int month = 200906;
        TVisitEntryContext c = fx->context(month, {10}, 2);
        const Entry& en = entryNamed(QStringLiteral("H2104"));
        std::unique_ptr<TFormEntKyotaku> f(en.Create(c));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->Prepare(0, 10, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::choose(f->ComboBoxServiceItem, 0);
        drive::choose(f->ComboBoxHelper1, 1);
        drive::enter(f->EditStart, QStringLiteral("10:00"));
        drive::enter(f->EditEnd, QStringLiteral("12:00"));
        QVERIFY(drive::click(f->BitBtnServiceSave));
        QCOMPARE(f->result(), 1);
        const QString money = QStringLiteral("SERVICE_MEISAI_ID = %1").arg(f->lastSave().MoneyRowIds.at(0));
        // Six digits cannot be typed into this box, so the value is written straight to the
        // database. HONNIN_HUTAN_OVER is set too, as it would be on a visit whose amount was
        // entered by hand.
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN = 123456, HONNIN_HUTAN_OVER = 1 WHERE ") + money);
        TVisitEntryContext e = c;
        e.Visit.PickedDays.clear();
        std::unique_ptr<TFormEntKyotaku> g(en.Create(e));
        g->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(g->Prepare(-1, 10, QStringLiteral("10:00"), QStringLiteral("12:00"), 1, 1, 0, 0, 0));
        g->show();
        // The five-digit limit must not apply to a value loaded by the program. Cut to 12345, the
        // figure would look plausible and could be saved in place of the stored one.
        QCOMPARE(g->SaNumEditHonninYen->text(), QStringLiteral("123456"));
        fx->rec.clear();
        drive::click(g->BitBtnServiceSave);
        // The save is refused with no control changed, so it was the loaded 123456 that was
        // judged, and the next query shows the stored value untouched.
        QCOMPARE(g->lastSave().Status, TSaveVisitStatus::Refused);
        QVERIFY2(fx->rec.last().text.contains(QStringLiteral("利用者負担額")), qPrintable(fx->rec.last().text));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE ") + money).toInt(), 123456);
        // What the clerk types stops at five digits.
        g->SaNumEditHonninYen->clear();
        // The digits are typed into an emptied box. The sixth is refused, so the limit still holds
        // for typing after a longer value was shown.
        drive::type(g->SaNumEditHonninYen, QStringLiteral("123456"));
        QCOMPARE(g->SaNumEditHonninYen->text(), QStringLiteral("12345"));
    }

    void badInputIsRefusedAndKept_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("no time") << QStringLiteral("25.00") << QStringLiteral("11:00") << QStringLiteral("提供開始時間を確認してください。");
        QTest::newRow("no end") << QStringLiteral("10:00") << QString() << QStringLiteral("提供終了時間を確認してください。");
        // The two times are written differently but mean the same. They can be found equal only
        // after the dot has been turned into a colon.
        QTest::newRow("same times") << QStringLiteral("10:00") << QStringLiteral("10.00")
                                    << QStringLiteral("開始時間と終了時間は同じ時間に設定されています。");
    }
    void badInputIsRefusedAndKept()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        fx->code(200611, 1, 2, 111120, 400);
        std::unique_ptr<TFormEntKyotaku> f(entryNamed(QStringLiteral("H1810")).Create(fx->context(200611, {6})));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->Prepare(0, 6, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::choose(f->ComboBoxServiceItem, 0);
        drive::enter(f->EditStart, start);
        drive::enter(f->EditEnd, end);
        drive::click(f->BitBtnServiceSave);
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.last().text, message);
        // A text that is no time stays as typed, so the clerk can correct it. In the other rows
        // the start is valid and reads 10:00.
        QCOMPARE(f->EditStart->text(), start == QStringLiteral("25.00") ? start : QStringLiteral("10:00"));
        QCOMPARE(fx->count(QStringLiteral("1 = 1")), 0);
    }

    void bandCellsInHalfHoursForEveryContent()
    {
        // The dialog is asked directly through GridTimeExit(), and nothing is saved, so no service
        // code is set up.
        std::unique_ptr<TFormEntKyotaku> f(entryNamed(QStringLiteral("H1810")).Create(fx->context(200611, {6})));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->Prepare(0, 6, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::choose(f->ComboBoxServiceItem, 1);  // 家事援助: half hours too under these rules
        drive::tick(f->BitCheckJikanTai, true);
        QVERIFY(f->GridTime->isEnabled());
        // Off the half hour: taken on leaving the grid (it was warned about when the cell was
        // left), normalised and coded rounded up.
        fx->rec.clear();
        // setText() puts the value into the cell without an editor and without leaving it for
        // another cell, so the warning given on leaving a cell plays no part. GridTimeExit() takes
        // 0:45 silently and rewrites it as 00:45.
        f->GridTime->item(0, 1)->setText(QStringLiteral("0:45"));
        QVERIFY(f->GridTimeExit());
        QCOMPARE(fx->rec.count(), 0);
        QCOMPARE(f->GridTime->item(0, 1)->text(), QStringLiteral("00:45"));
        f->GridTime->item(0, 1)->setText(QStringLiteral("ab"));
        // Text that is no time is still refused on leaving the grid. The message names 30 minutes
        // although the content is 家事援助, which goes by quarter hours in the later R0304 dialog.
        QVERIFY(!f->GridTimeExit());
        QCOMPARE(fx->rec.last().text, QStringLiteral("時間帯は３０分単位で入力してください。"));
        // A dot is accepted in a band cell as in the time boxes, and 1.30 becomes 01:30.
        f->GridTime->item(0, 1)->setText(QStringLiteral("1.30"));
        QVERIFY(f->GridTimeExit());
        QCOMPARE(f->GridTime->item(0, 1)->text(), QStringLiteral("01:30"));
    }

    // A hand-entered band cell off the half hour is warned about when the cell is left for
    // another, the move happens, and the visit is saved with the cell rounded up to whole half
    // hours (00:45 two units); a cell that is no time keeps the focus. Every dialog of the
    // 30-minute rules.
    void bandCellOffTheHalfHourWarnedAndCodedRoundedUp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("month");
        QTest::newRow("H1810") << QStringLiteral("H1810") << 200611;
        QTest::newRow("H1904") << QStringLiteral("H1904") << 200705;
        QTest::newRow("H1910") << QStringLiteral("H1910") << 200801;
        QTest::newRow("H2104") << QStringLiteral("H2104") << 200906;
        QTest::newRow("H2110") << QStringLiteral("H2110") << 201001;
        QTest::newRow("H2210") << QStringLiteral("H2210") << 201105;
    }
    void bandCellOffTheHalfHourWarnedAndCodedRoundedUp()
    {
        QFETCH(QString, name);
        QFETCH(int, month);
        const Entry& en = entryNamed(name);
        // The visit lasts 45 minutes, yet the code prepared is the one for two units, since 45 /
        // 30 is 1.5 and is rounded up to 2.
        fx->code(month, 1, 2, 111120, 400);  // one hour of body care in the daytime
        QPointer<TFormEntKyotaku> f = en.Create(fx->context(month, {12}));
        QVERIFY(f->Prepare(0, 12, {}, {}, 0, 0, 0, 0, 0));
        f->show();
        drive::choose(f->ComboBoxServiceItem, 0);  // 身体介護
        drive::choose(f->ComboBoxHelper1, 1);
        drive::enter(f->EditStart, QStringLiteral("9:00"));
        drive::enter(f->EditEnd, QStringLiteral("9:45"));
        drive::tick(f->BitCheckJikanTai, true);
        QTableWidget* g = f->GridTime;
        // The grid gets the focus and a current cell first, so the Tab below counts as leaving the
        // daytime cell for its neighbour.
        g->setFocus();
        g->setCurrentCell(0, 1);
        // Typed into the daytime cell through its editor, then the next cell is chosen.
        g->editItem(g->item(0, 1));
        auto* editor = g->findChild<QLineEdit*>(QStringLiteral("BandCellEditor"));
        QVERIFY(editor);
        // The editor opens with the cell's present text. Selecting it makes the typed keys replace
        // that text and not add to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("0.45"));
        // Cleared just before the key, so the counts below cover only what leaving the cells
        // reports.
        fx->rec.clear();
        QTest::keyClick(editor, Qt::Key_Tab);
        drive::settle();
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(fx->rec.last().text, QStringLiteral("３０分単位での時間を入力してください。"));
        QCOMPARE(fx->rec.last().kind, nb::win::MsgKind::Error);
        QCOMPARE(g->currentColumn(), 2);                            // the move happened
        QCOMPARE(g->item(0, 1)->text(), QStringLiteral("0.45"));    // the cell as typed
        // No time at all: the same message, the cell keeps the focus.
        g->item(0, 2)->setText(QStringLiteral("9"));
        // Here the move is undone. The count rises to 2 and the current column is still 2, whereas
        // 0.45, which is a time, was let go with the same message.
        g->setCurrentCell(0, 3);
        QCOMPARE(fx->rec.count(), 2);
        QCOMPARE(fx->rec.last().text, QStringLiteral("３０分単位での時間を入力してください。"));
        QCOMPARE(g->currentColumn(), 2);
        g->item(0, 2)->setText(QString());
        // A whole half hour moves without a word.
        g->item(0, 2)->setText(QStringLiteral("1:30"));
        // 1:30 is three whole half hours, so the count of messages stays at 2 and the current
        // column becomes 3.
        g->setCurrentCell(0, 3);
        QCOMPARE(fx->rec.count(), 2);
        QCOMPARE(g->currentColumn(), 3);
        // The cell is emptied again so that the daytime cell alone decides the units. With 1:30
        // left here the visit would carry three more.
        g->item(0, 2)->setText(QString());
        recordstest::shot(f, QStringLiteral("visit_entry_%1_band_cell_0045").arg(name));

        // The cell still reads 0.45 as typed. The save has to understand it, round it up to two
        // units and find code 111120, marking the bands as entered by hand.
        QVERIFY(drive::click(f->BitBtnServiceSave));
        drive::settle();
        QVERIFY2(!f, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));  // saved and closed
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = %1 AND SERVICE_CODE = 111120 AND SERVICE_JIKAN_TANI = 2 "
                                          "AND SERVICE_JIKANTAI = 1 AND MANUAL_JIKANTAI = 1")
                                  .arg(month * 100 + 12)),
                 1);
    }
};

QTEST_MAIN(TestVisitEntry30)
#include "tst_visit_entry30.moc"

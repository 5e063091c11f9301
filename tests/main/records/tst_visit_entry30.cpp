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
    const char* Name;
    std::function<TFormEntKyotaku*(const TVisitEntryContext&)> Create;
    std::function<TFormEntKyotaku*()> Global;
};

template <class T>
Entry entry(const char* name, T*& global)
{
    return {name, [](const TVisitEntryContext& c) -> TFormEntKyotaku* { return new T(c); },
            [&global]() -> TFormEntKyotaku* { return global; }};
}

const std::vector<Entry>& entries()
{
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
    qFatal("no entry");
}

} // namespace

class TestVisitEntry30 : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;

private slots:
    void init() { fx = std::make_unique<Fixture>(); }
    void cleanup() { fx.reset(); }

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

        QPointer<TFormEntKyotaku> f = en.Create(fx->context(month, {12}));
        QCOMPARE(en.Global(), f.data());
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
        QCOMPARE(f->GridTime->item(0, 1)->text(), QStringLiteral("01:30"));
        drive::enter(f->EditTekiyou, QStringLiteral("通院付き添い"));
        QVERIFY(drive::click(f->BitBtnServiceSave));
        drive::settle();
        QVERIFY2(!f, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));  // saved, closed and freed
        QVERIFY(!en.Global());
        const int date = month * 100 + 12;
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = %1 AND SERVICE_CODE = 111130 AND SERVICE_JIKAN_TANI = 3 "
                                          "AND SERVICE_JIKANTAI = 1 AND SERVICE_JIKAN = '01:30' AND HELPER_ID1 = 42 "
                                          "AND TEKIYOU = '通院付き添い'")
                                  .arg(date)),
                 1);

        // The visit opens again for a change through a fresh dialog of the same entry.
        QPointer<TFormEntKyotaku> g = en.Create(fx->context(month));
        QVERIFY(g->Prepare(-1, 12, QStringLiteral(" 9:30"), QStringLiteral("11:00"), 1, 1, 0, 0, 0));
        QCOMPARE(g->PanelKeikakuJissi->text(), QStringLiteral("実績　修正"));
        QCOMPARE(g->EditStart->text(), QStringLiteral("09:30"));
        QCOMPARE(g->EditTekiyou->text(), QStringLiteral("通院付き添い"));
        QCOMPARE(g->GridTime->item(0, 1)->text(), QStringLiteral("01:30"));
        delete g.data();
        QVERIFY(!en.Global());
    }
};

QTEST_MAIN(TestVisitEntry30)
#include "tst_visit_entry30.moc"

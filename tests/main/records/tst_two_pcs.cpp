// Two PCs on one database server: the record form of this program (PC A, the data module)
// and a second connection that saves through the same units (PC B), both against the
// private loopback server of the test support. Without the server binary the cases are
// skipped, unless NOBELSA_REQUIRE_SERVER is set (CI), where that is a failure.
#include "Form_Ent_Kyotaku.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecordList.h"
#include "RecordsFixture.h"
#include "ShellPlatform.h"
#include "records/UnitMonthTotal.h"
#include "records/UnitJissekiMonth.h"
#include "records/UnitVisitCoding.h"
#include "records/UnitVisitStore.h"
#include "tests/main/units/records/JissekiRows.h"
#include "tests/support/FirebirdServer.h"
#include "platform/win/Registry.h"
#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"

#include <QComboBox>
#include <QLineEdit>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <map>
#include <set>

using namespace recordstest;
using namespace nb::test;
using namespace nb::records;
using nb::db::Connection;
using nb::db::DbError;
using nb::db::Query;
using nb::db::Transaction;
using nb::win::MsgResult;

namespace {

constexpr int kMonth = 202305;
constexpr int kSecond = 10;  // a second recipient
constexpr int kThird = 11;

class NoUi : public TVisitStoreUi {
public:
    QStringList told;
    bool AskYesNo(const QString&) override { return false; }
    void Inform(const QString& m) override { told << m; }
};

TVisitEntry visit(const QString& start, const QString& end)
{
    TVisitEntry v;
    v.Content = 1;
    v.StartText = start;
    v.EndText = end;
    v.HelperId = 42;
    return v;
}

// What another PC's record form stores for a month: the total of the lines as `tr` holds them.
void writeTotal(Connection& db, Transaction& tr, int riyousya, int month = kMonth)
{
    TMonthTotalRecord rec;
    rec.Key = TMonthTotalKey{kOffice, 1, riyousya, month};
    rec.RiyousyaHistoryNo = 1;
    TMonthTotalInput in;
    in.Kind = 1;
    in.YMonth = month;
    in.Lines = ReadMonthLineSums(db, tr, rec.Key);
    in.TiikiWariai = 1000;
    in.HonninGendoYen = 9300;
    rec.Totals = CalcMonthTotals(in);
    SaveMonthTotal(db, tr, rec);
}

int scalarOn(Connection& db, const QString& sql)
{
    Transaction tr(db);
    tr.start();
    Query q(db, &tr);
    q.setSql(sql);
    q.open();
    const int v = q.eof() || q.field(0).isNull() ? 0 : q.field(0).asInteger();
    q.close();
    tr.commit();
    return v;
}

} // namespace

class TestTwoPcs : public QObject {
    Q_OBJECT
    QTemporaryDir settings;
    std::unique_ptr<FirebirdServer> server;
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;
    std::unique_ptr<Connection> pcB;
    QPointer<TFormServiceJissekiList> list;
    QString remote;

    TFormServiceJisseki_H2404* openForm(int month)
    {
        if (!recordstest::chooseOnList(list, month))
            return nullptr;
        drive::click(list->BitBtnKyotaku);
        return FormServiceJisseki_H2404;
    }
    // PC A's new visit on one day through the record form's dialog.
    void addVisitOnForm(TFormServiceJisseki_H2404* f, int day, const QString& start, const QString& end)
    {
        pickDays(f->GridCalendar1, {day});
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            QVERIFY(d);
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::choose(d->ComboBoxHelper1, 1);
            drive::enter(d->EditStart, start);
            drive::enter(d->EditEnd, end);
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        // The dialog runs inside the click; when it never opened (the save was refused first),
        // the wait ends here rather than typing this call's times into a later call's dialog.
        endModalWaits();
    }
    std::unique_ptr<Connection> connect(int lockTimeout = 0)
    {
        auto c = std::make_unique<Connection>();
        c->setLockTimeout(lockTimeout);
        c->open(remote, WorkingDatabase::user(), server->password());
        return c;
    }
    TVisitContext context(int riyousya, std::vector<int> days)
    {
        TVisitContext c = fx->context(kMonth, std::move(days)).Visit;
        c.RiyousyaId = riyousya;
        return c;
    }
    int onServer(const QString& sql) { return scalarOn(*pcB, sql); }

private slots:
    void init()
    {
        recordstest::endModalWaits();  // a wait left by the test before ends here
        QString why;
        if (!FirebirdServer::available(&why)) {
            if (qEnvironmentVariableIsSet("NOBELSA_REQUIRE_SERVER"))
                QFAIL(qPrintable(QStringLiteral("the test server is required: ") + why));
            QSKIP(qPrintable(why));
        }
        // Settings of this test alone (the lock timeout is one).
        qputenv("NOBELSA_SETTINGS_DIR", settings.path().toLocal8Bit());
        fx = std::make_unique<Fixture>();
        rows = std::make_unique<jissekirows::Rows>(jissekirows::Rows{fx->wdb});
        RegisterRecordForms();
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000);
        rows->sichoson(131016, QStringLiteral("千代田区"));
        for (int r : {kRiyousya, kSecond, kThird}) {
            rows->riyousya(r, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 1, 20110401, 20261231, 20110401,
                           20261231, 9300, 0, 4600);
            rows->keiyaku(r, 1, 1, 1, kOffice, 6000, 20110401);
        }
        fx->code(kMonth, 1, 2, 111120, 400);  // 1 h daytime
        fx->code(kMonth, 1, 3, 111130, 580);  // 1.5 h daytime

        // The prepared file moves to the server; both PCs open it there.
        server = std::make_unique<FirebirdServer>();
        if (!server->start(&why)) {
            if (qEnvironmentVariableIsSet("NOBELSA_REQUIRE_SERVER"))
                QFAIL(qPrintable(QStringLiteral("the test server did not start: ") + why));
            QSKIP(qPrintable(why));
        }
        fx->dm->Disconnect();
        fx->wdb.connection().close();
        const QString file = server->dir() + QStringLiteral("/two.fdb");
        QVERIFY(QFile::copy(fx->wdb.path(), file));
        remote = server->remote(file);
        fx->dm->DatabaseName = remote;
        fx->dm->Connect();
        pcB = connect(2);
    }
    void cleanup()
    {
        if (FormServiceJisseki_H2404 && fx) {
            fx->rec.setFallbackAnswer(MsgResult::Yes);
            FormServiceJisseki_H2404->close();
        }
        delete list.data();
        drive::settle();
        pcB.reset();
        if (fx)
            fx->dm->Disconnect();
        rows.reset();
        fx.reset();
        server.reset();
    }

    // A month total derived from the lines as stored, in the visit's own commit, and derived
    // again when the form closes: another PC's visit in between is counted.
    void monthTotalFollowsTheLinesOfBothPcs()
    {
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        addVisitOnForm(f, 3, QStringLiteral("10:00"), QStringLiteral("11:00"));
        QCOMPARE(onServer(QStringLiteral("SELECT SUM(SERVICE_POINT) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 9")), 400);
        // The visit and its month total came in one commit.
        QCOMPARE(onServer(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 400);

        // PC B adds a visit of the same month and stores its total.
        {
            NoUi ui;
            Transaction tr(*pcB);
            tr.start();
            const TSaveVisitResult r = SaveVisit(*pcB, tr, context(kRiyousya, {10}), visit(QStringLiteral("13:00"), QStringLiteral("14:30")),
                                                 std::nullopt, ui);
            QCOMPARE(int(r.Status), int(TSaveVisitStatus::Saved));
            writeTotal(*pcB, tr, kRiyousya);
            tr.commit();
        }
        QCOMPARE(onServer(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 980);

        // PC A closes its form, whose last figures were 400 units on one day.
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        f->close();
        drive::settle();
        QCOMPARE(onServer(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 980);
        QCOMPARE(onServer(QStringLiteral("SELECT JISSEKI_USED_SU FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 2);
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL")), 1);
    }

    // Two PCs saving at the same moment take different line ids, read no table for them,
    // and neither waits for the other.
    void lineIdsFromTheGeneratorNeverClash()
    {
        std::unique_ptr<Connection> pcC = connect(2);
        NoUi ui;
        Transaction open(*pcC);
        open.start();
        const TSaveVisitResult held = SaveVisit(*pcC, open, context(kSecond, {5}), visit(QStringLiteral("10:00"), QStringLiteral("11:00")),
                                                std::nullopt, ui);
        QCOMPARE(int(held.Status), int(TSaveVisitStatus::Saved));
        // PC B saves another recipient while PC C's save is not committed yet.
        Transaction tr(*pcB);
        QElapsedTimer t;
        t.start();
        const TSaveVisitResult r = SaveVisit(*pcB, tr, context(kThird, {5}), visit(QStringLiteral("10:00"), QStringLiteral("11:00")),
                                             std::nullopt, ui);
        QVERIFY2(r.Status == TSaveVisitStatus::Saved, qPrintable(r.Message));
        QVERIFY(t.elapsed() < 1500);
        open.commit();
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(DISTINCT SERVICE_MEISAI_ID) FROM R_SERVICE_MEISAI")),
                 onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI")));
        QVERIFY(held.MoneyRowIds.at(0) != r.MoneyRowIds.at(0));

        // The look for ids written past the generator reads the key's index only.
        Transaction look(*pcB);
        look.start();
        Query q(*pcB, &look);
        q.setSql(QStringLiteral("SELECT MAX(SERVICE_MEISAI_ID) AS TOP_ID FROM R_SERVICE_MEISAI "
                                "WHERE SERVICE_MEISAI_ID >= :FIRST_ID"));
        const QString plan = q.plan();
        QVERIFY2(plan.contains(QStringLiteral("PK_R_SERVICE_MEISAI")) && !plan.contains(QStringLiteral("NATURAL")),
                 qPrintable(plan));
        look.commit();
        // A line written by other means above the generator is stepped over.
        tr.start();
        const int top = TakeMeisaiIdBlock(*pcB, tr, 1);
        tr.commit();
        {
            Transaction w(*pcB);
            w.start();
            Query ins(*pcB, &w);
            ins.setSql(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, RIYOUSYA_ID, SERVICE_DATE) "
                                      "VALUES (:ID, 99, 20230501)"));
            ins.paramByName(QStringLiteral("ID")).setInteger(top + 5);
            ins.execute();
            w.commit();
        }
        tr.start();
        QCOMPARE(TakeMeisaiIdBlock(*pcB, tr, 3), top + 6);
        tr.commit();
    }

    // The month's first total written by two PCs at once: one row, and the second writer is
    // told the other PC is saving.
    void oneMonthTotalRowWhenTwoPcsWriteTheFirstAtOnce()
    {
        rows.reset();
        std::unique_ptr<Connection> pcC = connect(1);
        {
            Transaction tr(*pcC);
            tr.start();
            Query ins(*pcC, &tr);
            ins.setSql(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                      "RIYOUSYA_ID, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_POINT) "
                                      "VALUES (GEN_ID(GEN_R_SERVICE_MEISAI_ID, 1), 3, 1, 10, 20230504, 1, 111120, 400)"));
            ins.execute();
            tr.commit();
        }
        Transaction a(*pcC), b(*pcB);
        a.start();
        b.start();
        writeTotal(*pcC, a, kSecond);
        bool clash = false;
        try {
            writeTotal(*pcB, b, kSecond);
        } catch (const DbError& e) {
            clash = IsRecipientClash(e);
            QVERIFY2(clash, qPrintable(e.message()));
        }
        QVERIFY(clash);
        b.rollback();
        a.commit();
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 10")), 1);
        // Tried again, the second PC updates the one row.
        b.start();
        writeTotal(*pcB, b, kSecond);
        b.commit();
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 10")), 1);
        QCOMPARE(onServer(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 10")), 400);
    }

    // A save that meets another PC's uncommitted save of the same recipient waits only the
    // lock timeout of the settings, then says so in Japanese; nothing of it is kept.
    void clashWithAnotherPcsSaveIsToldAfterTheLockTimeout()
    {
        nb::shell::writeSettingInt(QStringLiteral("LockTimeout"), 1);
        fx->dm->Disconnect();
        fx->dm->Connect();
        QCOMPARE(fx->dm->IBDatabase1.lockTimeout(), 1);
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        addVisitOnForm(f, 3, QStringLiteral("10:00"), QStringLiteral("11:00"));
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 1);

        // PC B is in the middle of a save of the same recipient (its total written, not committed).
        NoUi ui;
        Transaction held(*pcB);
        held.start();
        QCOMPARE(int(SaveVisit(*pcB, held, context(kRiyousya, {12}), visit(QStringLiteral("13:00"), QStringLiteral("14:00")),
                               std::nullopt, ui)
                         .Status),
                 int(TSaveVisitStatus::Saved));
        writeTotal(*pcB, held, kRiyousya);

        fx->rec.clear();
        QElapsedTimer t;
        t.start();
        addVisitOnForm(f, 17, QStringLiteral("10:00"), QStringLiteral("11:00"));
        const qint64 waited = t.elapsed();
        held.rollback();
        QVERIFY2(fx->rec.texts().contains(RecipientClashMessage()), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QVERIFY2(waited < 5000, qPrintable(QString::number(waited)));
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = 20230517")), 0);
        QCOMPARE(onServer(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 400);
        nb::shell::deleteSetting(QStringLiteral("LockTimeout"));
    }

    // The server goes down and comes back between two actions of PC A's record form: the
    // action that meets the broken connection says so in Japanese and keeps nothing; the next
    // action connects again and saves.
    void lostConnectionIsToldAndTheNextActionConnectsAgain()
    {
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        addVisitOnForm(f, 3, QStringLiteral("10:00"), QStringLiteral("11:00"));
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 9")), 1);

        QString why;
        QVERIFY2(server->restart(&why), qPrintable(why));
        pcB = connect(2);  // the other PC logs in again
        fx->rec.clear();
        addVisitOnForm(f, 5, QStringLiteral("10:00"), QStringLiteral("11:00"));
        const QStringList told = fx->rec.texts();
        QVERIFY2(told.size() == 1 && told.at(0).contains(QStringLiteral("データベースサーバーとの接続が切れたため")),
                 qPrintable(told.join(QLatin1Char('/'))));
        QVERIFY(fx->dm->WorkDepth() == 0);
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 9")), 1);
        QCOMPARE(onServer(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 400);

        // The failed save is not tried again on its own; the clerk's next one goes through.
        fx->rec.clear();
        addVisitOnForm(f, 5, QStringLiteral("10:00"), QStringLiteral("11:00"));
        QVERIFY2(!fx->rec.texts().join(QString()).contains(QStringLiteral("接続")), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 9")), 2);
        QCOMPARE(onServer(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 800);
        QVERIFY(fx->dm->IBDatabase1.isOpen() && !fx->dm->IBDatabase1.connectionLost());

        // The server ends PC A's attachment: a read outside any unit of work fails the same
        // way, the next read connects again.
        auto readLines = [&] {
            Query q(fx->dm->db(), &fx->dm->IBTransaction1);
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 9"));
            q.open();
            const int n = q.field(0).asInteger();
            q.close();
            fx->dm->IBTransaction1.commit();
            return n;
        };
        QCOMPARE(readLines(), 2);
        {
            Transaction kill(*pcB);
            Query q(*pcB, &kill);
            q.setSql(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                    "AND MON$SYSTEM_FLAG = 0"));
            q.execute();
            kill.commit();
        }
        try {
            readLines();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.connectionLost() && QString::fromUtf8(e.what()).startsWith(QStringLiteral("データベースサーバーとの接続が切れたため")),
                     e.what());
        }
        QCOMPARE(readLines(), 2);
    }

    // The server stops answering (a server PC that hangs or sleeps) while PC A saves on the
    // record form: after the setting "QueryTimeout" the clerk is told in Japanese that the
    // server does not answer and nothing of the save is kept; once the server answers again
    // the next save connects again and goes through. The limit never undercuts the lock
    // timeout, since a save that waits for another PC's rows is answered by that.
    void stalledServerIsToldAfterTheQueryTimeoutAndTheNextActionConnectsAgain()
    {
        auto setQueryTimeout = [](int seconds) {
            nb::win::TRegistry reg;
            QVERIFY(reg.OpenKey(QStringLiteral("SOFTWARE\\NOBELSA\\Database"), true));
            if (seconds < 0)
                reg.DeleteValue(QStringLiteral("QueryTimeout"));
            else
                reg.WriteInteger(QStringLiteral("QueryTimeout"), seconds);
        };
        QCOMPARE(fx->dm->IBDatabase1.queryTimeout(), nb::win::kDefaultQueryTimeout);
        setQueryTimeout(2);
        fx->dm->Disconnect();
        fx->dm->Connect();
        QCOMPARE(fx->dm->IBDatabase1.queryTimeout(), TDM1::kDefaultLockTimeout + TDM1::kLockTimeoutMargin);
        nb::shell::writeSettingInt(QStringLiteral("LockTimeout"), 0);
        fx->dm->Disconnect();
        fx->dm->Connect();
        QCOMPARE(fx->dm->IBDatabase1.queryTimeout(), 2);

        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        addVisitOnForm(f, 3, QStringLiteral("10:00"), QStringLiteral("11:00"));
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 9")), 1);

        // The save that meets the silence, then one while the server is still silent (its
        // connect gives up after the same time).
        QVERIFY(server->freeze());
        for (int attempt = 0; attempt < 2; ++attempt) {
            fx->rec.clear();
            QElapsedTimer waited;
            waited.start();
            addVisitOnForm(f, 5, QStringLiteral("10:00"), QStringLiteral("11:00"));
            const qint64 ms = waited.elapsed();
            const QStringList told = fx->rec.texts();
            QVERIFY2(told.size() == 1 && told.at(0).startsWith(QStringLiteral("データベースサーバーが2秒以上応答しないため、この操作を打ち切りました")),
                     qPrintable(told.join(QLatin1Char('/'))));
            QVERIFY2(ms >= 1900 && ms < 5000, qPrintable(QString::number(ms)));
            QVERIFY(fx->dm->WorkDepth() == 0);
        }
        QVERIFY(server->thaw());
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 9")), 1);
        QCOMPARE(onServer(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 400);

        fx->rec.clear();
        addVisitOnForm(f, 5, QStringLiteral("10:00"), QStringLiteral("11:00"));
        QVERIFY2(!fx->rec.texts().join(QString()).contains(QStringLiteral("応答")), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 9")), 2);
        QCOMPARE(onServer(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")), 800);
        QVERIFY(fx->dm->IBDatabase1.isOpen() && !fx->dm->IBDatabase1.connectionLost());
        setQueryTimeout(-1);
        nb::shell::deleteSetting(QStringLiteral("LockTimeout"));
    }

    // Two clients, a few recipients, a few hundred saves, edits and deletes interleaved so
    // that one's unit of work is open while the other commits: afterwards every month total
    // is the sum of its lines and no line or total is doubled.
    void randomTwoClientsKeepEveryTotalEqualToItsLines()
    {
        std::unique_ptr<Connection> pcC = connect(1);
        std::unique_ptr<Connection> pcD = connect(1);
        Connection* pcs[2] = {pcC.get(), pcD.get()};
        QRandomGenerator rnd(4411);
        const int recipients[] = {kRiyousya, kSecond, kThird};
        int saved = 0, clashes = 0;
        NoUi ui;
        struct Pending {
            std::unique_ptr<Transaction> tr;
            int riyousya = 0;
        } pending[2];
        // One step of a client: a new visit, an edit (a new end) or a delete of a stored visit.
        auto step = [&](int c, int riyousya, Transaction& tr) -> bool {
            Connection& db = *pcs[c];
            const int kind = int(rnd.bounded(3));
            const int day = 1 + int(rnd.bounded(28));
            const int hour = 7 + 2 * int(rnd.bounded(5));
            const QString start = QStringLiteral("%1:00").arg(hour);
            const QString end = rnd.bounded(2) ? QStringLiteral("%1:00").arg(hour + 1) : QStringLiteral("%1:30").arg(hour + 1);
            TVisitContext ctx = context(riyousya, {day});
            TVisitKey key{day, hour * 60, 0, 1, 1};
            {
                Query q(db, &tr);
                q.setSql(QStringLiteral("SELECT FIRST 1 END_JIKAN FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = :R AND "
                                        "SERVICE_DATE = :D AND START_JIKAN = :S AND SERVICE_POINT > 0"));
                q.paramByName(QStringLiteral("R")).setInteger(riyousya);
                q.paramByName(QStringLiteral("D")).setInteger(kMonth * 100 + day);
                q.paramByName(QStringLiteral("S")).setString(StoredTimeText(hour * 60));
                q.open();
                if (!q.eof())
                    key.EndMinutes = TimeTextMinutes(q.fieldByName(QStringLiteral("END_JIKAN")).asString()).value_or(0);
                q.close();
            }
            TSaveVisitResult r;
            if (key.EndMinutes == 0)
                r = SaveVisit(db, tr, ctx, visit(start, end), std::nullopt, ui);
            else if (kind == 0)
                r = DeleteVisit(db, tr, ctx, key);
            else
                r = SaveVisit(db, tr, ctx, visit(start, end), key, ui);
            if (r.Status == TSaveVisitStatus::Failed)
                return false;
            writeTotal(db, tr, riyousya);
            return true;
        };
        auto finish = [&](int c, bool commit) {
            Pending& p = pending[c];
            if (!p.tr)
                return;
            if (commit) {
                try {
                    p.tr->commit();
                    ++saved;
                } catch (const DbError& e) {
                    QVERIFY2(IsRecipientClash(e), qPrintable(e.message()));
                    ++clashes;
                    p.tr->rollback();
                }
            } else {
                p.tr->rollback();
            }
            p.tr.reset();
        };
        for (int op = 0; op < 300; ++op) {
            const int c = int(rnd.bounded(2));
            const int other = 1 - c;
            const int riyousya = recipients[rnd.bounded(3)];
            // A client never works on the recipient its own open unit holds; the other
            // client's open unit is what the interleaving tests.
            if (pending[c].tr)
                finish(c, true);
            if (pending[other].tr && pending[other].riyousya == riyousya && rnd.bounded(2))
                finish(other, true);
            auto tr = std::make_unique<Transaction>(*pcs[c]);
            tr->start();
            bool ok = false;
            try {
                ok = step(c, riyousya, *tr);
            } catch (const DbError& e) {
                QVERIFY2(IsRecipientClash(e), qPrintable(e.message()));
                ++clashes;
            }
            if (!ok) {
                tr->rollback();
                continue;
            }
            pending[c].tr = std::move(tr);
            pending[c].riyousya = riyousya;
            if (rnd.bounded(3) == 0)
                finish(c, true);  // committed before the other client moves
        }
        finish(0, true);
        finish(1, true);
        QVERIFY(saved > 100);
        QVERIFY(clashes > 0);
        for (int r : recipients) {
            const int lines = onServer(QStringLiteral("SELECT COALESCE(SUM(SERVICE_POINT), 0) FROM R_SERVICE_MEISAI "
                                                      "WHERE RIYOUSYA_ID = %1 AND JIGYOSYA_ID = 3").arg(r));
            const int rowsOf = onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = %1").arg(r));
            QVERIFY(rowsOf <= 1);
            const int total = onServer(QStringLiteral("SELECT COALESCE(SERVICE_TOTAL_YEN, 0) FROM R_SERVICE_TOTAL "
                                                      "WHERE RIYOUSYA_ID = %1").arg(r));
            QCOMPARE(total, lines);
        }
        QCOMPARE(onServer(QStringLiteral("SELECT COUNT(DISTINCT SERVICE_MEISAI_ID) FROM R_SERVICE_MEISAI")),
                 onServer(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI")));
        qInfo("saved %d, clashes %d", saved, clashes);
    }
};

QTEST_MAIN(TestTwoPcs)
#include "tst_two_pcs.moc"

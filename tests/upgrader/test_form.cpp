// The progress window: the bar per database, a database that cannot be opened, the end.

#include "tests/support/TempDatabase.h"
#include "upgrader/Form_DBChange.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace nb::upgrader;

class TestFormDBChange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { nb::test::TempDatabase::usePrivateLockFolder(); }

    void barPerDatabaseAndTheWindowCloses()
    {
        QTemporaryDir prog;
        QVERIFY(prog.isValid());
        const QDir d(prog.path());
        const QString good1 = d.filePath(QStringLiteral("Data/a/DB_NOBELSA2012.FDB"));
        const QString broken = d.filePath(QStringLiteral("Data/b/DB_NOBELSA2012.FDB"));
        const QString good2 = d.filePath(QStringLiteral("other/DB_NOBELSA2012.FDB"));
        for (const QString& p : {good1, good2}) {
            QDir().mkpath(QFileInfo(p).path());
            nb::db::Connection::create(p, QStringLiteral("SYSDBA"), QStringLiteral("plumtower"));
        }
        QDir().mkpath(QFileInfo(broken).path());
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        const IniReader ini = [&](const QString& key) {
            return key == QStringLiteral("DatabaseName2") ? d.filePath(QStringLiteral("other/Main.FDB")) : QString();
        };
        auto* form = new TFormDBChange(prog.path(), ini, Credentials());
        form->setAttribute(Qt::WA_DeleteOnClose);
        // With NB_SHOT_DIR set (a look under a real display), the failure report stays a moment
        // and is saved as a PNG while it shows.
        const QString shotDir = qEnvironmentVariable("NB_SHOT_DIR");
        form->ReportShowMs = shotDir.isEmpty() ? 0 : 1500;
        QPointer<TFormDBChange> guard(form);
        QCOMPARE(form->size(), QSize(349, 64));
        QStringList shownFailures;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (guard && !guard->failures().isEmpty() && shownFailures.isEmpty()) {
                shownFailures = guard->failures();
                if (!shotDir.isEmpty())
                    guard->grab().save(shotDir + QStringLiteral("/upgrader_failure.png"));
            }
        });
        watch.start(100);

        // Search results first (in the order found), then the ini values.
        QCOMPARE(form->databaseList().size(), 3);
        QCOMPARE(form->databaseList().last(), good2);

        QList<int> values;
        connect(form->progressBar(), &QProgressBar::valueChanged, [&](int v) { values << v; });
        form->show();
        // The run starts from the message the window posted to itself and closes the window.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 120000);

        // Two databases opened: each time the bar starts again at 0 and climbs to 46, one step
        // per group; the broken one leaves it alone; at the end it is filled to 100.
        QList<int> expected;
        for (int db = 0; db < 2; ++db) {
            if (db > 0)
                expected << 0;
            for (int g = 1; g <= kGroupCount; ++g)
                expected << g;
        }
        for (int v = kGroupCount + 1; v <= 100; ++v)
            expected << v;
        QCOMPARE(values, expected);
        // The broken database makes the run a failure the main program sees.
        QCOMPARE(UpgradeExitCode, 1);
        if (!shotDir.isEmpty()) {
            // The broken file and the two empty databases (no change of the list in them).
            QCOMPARE(shownFailures.size(), 3);
            QVERIFY2(shownFailures.first().contains(QStringLiteral("Data/b/DB_NOBELSA2012.FDB")),
                     qPrintable(shownFailures.first()));
        }
    }

    // The folder search and an ini entry naming the same broken file: its failure is listed
    // once, with the entry's name.
    void aFileNamedTwiceIsListedOnce()
    {
        QTemporaryDir prog;
        const QDir d(prog.path());
        const QString broken = d.filePath(QStringLiteral("Data/b/DB_NOBELSA2012.FDB"));
        QDir().mkpath(QFileInfo(broken).path());
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        const IniReader ini = [&](const QString& key) {
            if (key == QStringLiteral("DatabaseName0"))
                return QStringLiteral("Data\\b\\DB_NOBELSA2012.FDB");
            return key == QStringLiteral("Name0") ? QStringLiteral("本社") : QString();
        };
        auto* form = new TFormDBChange(prog.path(), ini, Credentials());
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->ReportShowMs = 400;
        QPointer<TFormDBChange> guard(form);
        QCOMPARE(form->databaseList().size(), 2);  // both are run, as before
        QStringList shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (guard && !guard->failures().isEmpty() && shown.isEmpty())
                shown = guard->failures();
        });
        watch.start(20);
        form->show();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 60000);
        QCOMPARE(UpgradeExitCode, 1);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("本社")), qPrintable(shown.first()));
    }

    void nothingToDoStillEnds()
    {
        QTemporaryDir prog;
        auto* form = new TFormDBChange(prog.path(), {}, Credentials());
        form->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TFormDBChange> guard(form);
        QVERIFY(form->databaseList().isEmpty());
        QList<int> values;
        connect(form->progressBar(), &QProgressBar::valueChanged, [&](int v) { values << v; });
        form->show();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        QCOMPARE(values.size(), 100);
        QCOMPARE(values.last(), 100);
        QCOMPARE(UpgradeExitCode, 0);
    }
};

QTEST_MAIN(TestFormDBChange)
#include "test_form.moc"

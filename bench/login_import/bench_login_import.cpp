// The login that imports a new service-code revision, against the import alone.
//
// A program folder as the build assembles it (nobelsa.ini, the seed, the upgrader) gets its
// working database by a first login (the seed copied and upgraded). Each round then puts a
// copy of that working database in place, as an office's existing data, with a revision file
// of `lines` lines in Version/13, and times:
//   - bench/import's figure for the same file: the import into a fresh database that holds
//     only the code table;
//   - the import alone on a copy of the working database (no login around it);
//   - the login dialog's ログイン on the working database, to the dialog's accept, with its
//     phases (what the status line said when) and the import's own part of it;
//   - the same login after a program update (the upgrader due again);
//   - and, where this PC has a Firebird server, the import alone through it.
// Prints the medians of the rounds and, last, the ratios to bench/import's figure.
//   bench_login_import [lines] [rounds]

#include "DataModule1.h"
#include "Form_Login.h"
#include "ServiceCodeFixture.h"
#include "ShellGlobals.h"
#include "ShellLogin.h"
#include "ShellPlatform.h"
#include "UnitServiceCodeImport.h"
#include "platform/win/IniFile.h"
#include "platform/win/MessageBox.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QByteArray serviceCodeFile(int lines)
{
    // The lines bench/import writes.
    QStringList rows;
    rows.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        const QString item = i % 10 == 0 ? QStringLiteral("A%1").arg(i % 1000, 3, 10, QLatin1Char('0'))
                                         : QString::number(1000 + i % 9000);
        rows << shelltest::csvLine(QString::number(11 + i / 9000), item,
                                   QStringLiteral("身体介護日中%1・基本").arg(i));
    }
    return shelltest::cp932Lines(rows);
}

bool copyOver(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Watches the login dialog: when its status line changes and when its counter is painted.
class DialogWatch : public QObject {
public:
    DialogWatch(TFormLogin* dlg, QElapsedTimer* clock) : dlg_(dlg), clock_(clock)
    {
        dlg->LabelUpdate->installEventFilter(this);
        dlg->Label2->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint)
            return false;
        const double ms = clock_->nsecsElapsed() / 1e6;
        if (o == dlg_->LabelUpdate && !dlg_->LabelUpdate->text().isEmpty()) {
            if (firstCounterMs < 0)
                firstCounterMs = ms;
            lastCounterMs = ms;
            ++counterPaints;
        } else if (o == dlg_->Label2) {
            const QString t = dlg_->Label2->text();
            if (!t.isEmpty() && (statuses.empty() || statuses.back().second != t))
                statuses.emplace_back(ms, t);
        }
        return false;
    }
    double firstCounterMs = -1, lastCounterMs = -1;
    int counterPaints = 0;
    std::vector<std::pair<double, QString>> statuses;
private:
    TFormLogin* dlg_;
    QElapsedTimer* clock_;
};

struct LoginTiming {
    double totalMs = 0;
    double firstCounterMs = 0, lastCounterMs = 0;
    int counterPaints = 0;
    std::vector<std::pair<double, QString>> statuses;
    bool ok = false;
};

LoginTiming timeDialogLogin()
{
    LoginTiming t;
    auto* dlg = new TFormLogin(nullptr);
    FormLogin = dlg;
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    DialogWatch watch(dlg, &clock);
    clock.start();
    dlg->btnLoginClick();
    t.totalMs = clock.nsecsElapsed() / 1e6;
    t.ok = dlg->result() == QDialog::Accepted;
    t.firstCounterMs = watch.firstCounterMs;
    t.lastCounterMs = watch.lastCounterMs;
    t.counterPaints = watch.counterPaints;
    t.statuses = watch.statuses;
    delete dlg;
    FormLogin = nullptr;
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2623;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    // The program folder in a folder of the work disk's temporary space.
    QTemporaryDir root;
    const QString program = root.path() + QStringLiteral("/program");
    QDir().mkpath(program);
    qputenv("NOBELSA_PROGRAM_DIR", program.toLocal8Bit());
    qputenv("NOBELSA_SETTINGS_DIR", (root.path() + QStringLiteral("/settings")).toLocal8Bit());
    nb::test::TempDatabase::usePrivateLockFolder();
    const QString built = QStringLiteral(NB_PROGRAM_DIR);
    QFile::copy(built + QStringLiteral("/nobelsa.ini"), program + QStringLiteral("/nobelsa.ini"));
    const QString dbName = nb::win::TIniFile(program + QStringLiteral("/nobelsa.ini"))
                               .ReadString(QStringLiteral("Database"), QStringLiteral("DatabaseName0"), QString());
    const QString folder = program + QLatin1Char('/') + QFileInfo(dbName).path();
    QDir().mkpath(folder);
    if (!QFile::copy(built + QLatin1Char('/') + QFileInfo(dbName).path() + QStringLiteral("/DB_NOBELSA2006.FDB"),
                     folder + QStringLiteral("/DB_NOBELSA2006.FDB"))
        || !QFile::copy(QStringLiteral(NB_TESSAROLL), program + QStringLiteral("/Tessaroll"))) {
        std::fprintf(stderr, "cannot assemble the program folder from %s\n", NB_PROGRAM_DIR);
        return 1;
    }
    const QString version = program + QStringLiteral("/Version");
    QDir(program).mkdir(QStringLiteral("Version"));
    TFormLogin::ConnectPauseMs = 0;
    nb::shell::ReadDataFiles();
    DataIndex = 0;
    DM1 = new TDM1;
    nb::win::MessageRecorder messages;  // the first login's region notice, answered at once

    // The office's existing working database: the seed copied and upgraded by a first login.
    {
        const LoginTiming first = timeDialogLogin();
        std::fprintf(stderr, "first login (the seed copied and upgraded): %.1f ms\n", first.totalMs);
        for (const auto& [ms, text] : first.statuses)
            std::fprintf(stderr, "    %8.1f ms  %s\n", ms, text.toUtf8().constData());
        if (!first.ok) {
            std::fprintf(stderr, "the first login failed: %s\n", messages.texts().join(QLatin1Char('|')).toUtf8().constData());
            return 1;
        }
        DM1->Disconnect();
    }
    const QString working = folder + QLatin1Char('/') + QLatin1String(nb::shell::kWorkingDbName);
    // The revisions of earlier years are in it already, as earlier logins imported them; their
    // folders stay beside the new one, as an installation keeps them.
    const QByteArray content = serviceCodeFile(lines);
    for (int n = 10; n <= 12; ++n) {
        shelltest::writeRevision(version, n, content);
        const LoginTiming earlier = timeDialogLogin();
        DM1->Disconnect();
        if (!earlier.ok) {
            std::fprintf(stderr, "the import of revision %d failed: %s\n", n, messages.texts().join(QLatin1Char('|')).toUtf8().constData());
            return 1;
        }
    }
    const QString existing = root.path() + QStringLiteral("/existing.fdb");
    if (!QFile::copy(working, existing)) {
        std::fprintf(stderr, "cannot keep the working database\n");
        return 1;
    }

    shelltest::writeRevision(version, 13, content);
    const QDate today = QDate::currentDate();
    const int importDay = today.year() * 10000 + today.month() * 100 + today.day();

    nb::test::FirebirdServer server;
    QString why;
    if (!nb::test::FirebirdServer::available(&why) || !server.start(&why))
        std::fprintf(stderr, "no server on this PC: %s\n", why.toUtf8().constData());
    std::vector<double> remote;
    std::vector<double> bare, alone, login, loginImport, update, updateImport;
    std::vector<double> beforeImport, linesPhase, commitPhase, statisticsPhase;
    for (int round = 0; round < rounds; ++round) {
        // bench/import's figure: a fresh database holding only the code table.
        std::fprintf(stderr, "round %d: import into a fresh code table\n", round + 1);
        {
            nb::test::TempDatabase db;
            shelltest::createServiceCodeTable(db.connection());
            QTemporaryDir only13;
            shelltest::writeRevision(only13.path(), 13, content);
            QElapsedTimer t;
            t.start();
            const auto r = ImportServiceCodes(db.connection(), db.connection().defaultTransaction(), only13.path(), importDay);
            bare.push_back(t.nsecsElapsed() / 1e6);
            if (r.outcome != ServiceCodeImportOutcome::Imported || r.lines != lines) {
                std::fprintf(stderr, "import failed: %s\n", r.message.toUtf8().constData());
                return 1;
            }
        }
        // The import alone on the office's working database.
        std::fprintf(stderr, "round %d: import into the working database\n", round + 1);
        {
            const QString copy = root.path() + QStringLiteral("/alone.fdb");
            copyOver(existing, copy);
            nb::db::Connection c;
            c.open(copy, nb::shell::dbUserName(), nb::shell::dbPassword());
            QElapsedTimer t;
            t.start();
            const auto r = ImportServiceCodes(c, c.defaultTransaction(), version, importDay);
            alone.push_back(t.nsecsElapsed() / 1e6);
            c.close();
            if (r.outcome != ServiceCodeImportOutcome::Imported || r.lines != lines) {
                std::fprintf(stderr, "import on the working database failed: %s\n", r.message.toUtf8().constData());
                return 1;
            }
        }
        // The import alone through a server on this PC.
        if (server.running()) {
            std::fprintf(stderr, "round %d: import through a server\n", round + 1);
            const QString copy = QDir(server.dir()).filePath(QStringLiteral("remote.fdb"));
            copyOver(existing, copy);
            nb::db::Connection c;
            c.open(server.remote(copy), nb::shell::dbUserName(), server.password());
            QElapsedTimer t;
            t.start();
            const auto r = ImportServiceCodes(c, c.defaultTransaction(), version, importDay);
            remote.push_back(t.nsecsElapsed() / 1e6);
            c.close();
            if (r.outcome != ServiceCodeImportOutcome::Imported || r.lines != lines) {
                std::fprintf(stderr, "import through the server failed: %s\n", r.message.toUtf8().constData());
                return 1;
            }
        }
        // The login around it, with and without the upgrader due.
        for (int withUpdate = 0; withUpdate < 2; ++withUpdate) {
            copyOver(existing, working);
            if (withUpdate)
                nb::shell::deleteSetting(QStringLiteral("DataBaseUp0"));
            messages.clear();
            std::fprintf(stderr, "round %d: login%s\n", round + 1, withUpdate ? " after an update" : "");
            const LoginTiming t = timeDialogLogin();
            DM1->Disconnect();
            if (!t.ok) {
                std::fprintf(stderr, "the login failed: %s\n", messages.texts().join(QLatin1Char('|')).toUtf8().constData());
                return 1;
            }
            // The phases by the status line: before the import (upgrader, connection), the
            // file and its lines (the counter runs), the commit, the index statistics.
            auto when = [&](const QString& status, double otherwise) {
                for (const auto& [ms, text] : t.statuses)
                    if (text == status)
                        return ms;
                return otherwise;
            };
            const double importStart = when(QStringLiteral("マスターを更新しています．．．"), t.firstCounterMs);
            const double commitStart = when(QString::fromUtf8(kServiceCodeCommitStatus), t.lastCounterMs);
            const double statisticsStart = when(QString::fromUtf8(kServiceCodeStatisticsStatus), t.totalMs);
            (withUpdate ? update : login).push_back(t.totalMs);
            (withUpdate ? updateImport : loginImport).push_back(t.totalMs - importStart);
            if (!withUpdate) {
                beforeImport.push_back(importStart);
                linesPhase.push_back(commitStart - importStart);
                commitPhase.push_back(statisticsStart - commitStart);
                statisticsPhase.push_back(t.totalMs - statisticsStart);
            }
            std::fprintf(stderr, "round %d, login%s: %.1f ms; counter painted %d times, %.1f to %.1f ms\n",
                         round + 1, withUpdate ? " after an update" : "", t.totalMs, t.counterPaints,
                         t.firstCounterMs, t.lastCounterMs);
            for (const auto& [ms, text] : t.statuses)
                std::fprintf(stderr, "    %8.1f ms  %s\n", ms, text.toUtf8().constData());
        }
    }

    const double b = median(bare);
    std::printf("service-code import at login: %d lines, %d rounds (medians)\n", lines, rounds);
    std::printf("import into a fresh code table (bench/import) %.1f ms, into the working database %.1f ms\n", b, median(alone));
    if (!remote.empty())
        std::printf("import through a server on this PC %.1f ms\n", median(remote));
    std::printf("login %.1f ms (its import from the status line on %.1f ms); after an update %.1f ms (import %.1f ms)\n",
                median(login), median(loginImport), median(update), median(updateImport));
    std::printf("login's phases: before the import %.1f ms, file and lines %.1f ms, commit %.1f ms, index statistics %.1f ms\n",
                median(beforeImport), median(linesPhase), median(commitPhase), median(statisticsPhase));
    std::printf("ratio of the login's import to bench/import: %.2f (after an update %.2f)\n",
                median(loginImport) / b, median(updateImport) / b);
    delete DM1;
    DM1 = nullptr;
    return 0;
}

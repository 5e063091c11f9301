#pragma once
// A working database with the data module pointed at it, a message recorder, and the rows
// the record dialogs read: a recipient, care workers (one hidden), a small code master; and
// the helpers that answer a modal dialog and pick days on a form's calendar.

#include "DataModule1.h"
#include "UnitHistory.h"
#include "platform/widgets/GridCalendar.h"
#include "platform/win/MessageBox.h"
#include "records/UnitVisitEntry.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QVariant>
#include <QtTest>
#include <functional>
#include <initializer_list>
#include <memory>

namespace recordstest {

inline constexpr int kRiyousya = 9;
inline constexpr int kOffice = 3;

struct Fixture {
    std::unique_ptr<TDM1> dm = std::make_unique<TDM1>();
    nb::test::WorkingDatabase wdb;
    nb::win::MessageRecorder rec;
    int serviceId = 1;

    Fixture()
    {
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
        wdb.attach(*dm);
        DM1 = dm.get();
        wdb.exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, SIKAKU_ID1, NON_DISPLAY) "
                                "VALUES (42, '42', '山田　花子', 1, 0)"));
        wdb.exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, SIKAKU_ID1, NON_DISPLAY) "
                                "VALUES (43, '43', '鈴木　退職', 1, 1)"));
    }
    ~Fixture()
    {
        nb::test::drive::settle();
        if (DM1 == dm.get())
            DM1 = nullptr;
    }

    // A body-care code of the month's code table: daytime 30-minute units.
    void code(int month, int naiyo, int nicchuu, int c, int points)
    {
        nb::db::Connection& db = wdb.connection();
        nb::db::Query q(db, &db.defaultTransaction());
        q.setSql(QStringLiteral(
            "INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT, "
            "  JIGYO_SERVICE_ID, HELPER_NUMBER, SERVICE_SIKAKU, KYOTAKU_SERVICE_NAIYO_ID, "
            "  KYOTAKU_SERVICE_JIKAN_SOUCHOU, KYOTAKU_SERVICE_JIKAN_NICCHUU, KYOTAKU_SERVICE_JIKAN_YAKAN, "
            "  KYOTAKU_SERVICE_JIKAN_SINYA, SERVICE_ZOUBUN, SERVICE_MATAGI, SYONINSYA, TATEMONO, CHAR_SERVICE_CODE) "
            "VALUES (:ID, :SUPPLY, :CODE, :NAME, :POINT, 1, 1, 1, :NAIYO, 0, :J1, 0, 0, 0, 0, 0, 0, :CHAR_CODE)"));
        q.paramByName(QStringLiteral("ID")).setInteger(serviceId++);
        q.paramByName(QStringLiteral("SUPPLY")).setInteger(*UnitHistory::GetSupplyDate(month));
        q.paramByName(QStringLiteral("CODE")).setInteger(c);
        q.paramByName(QStringLiteral("CHAR_CODE")).setString(QString::number(c));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("居介身体%1").arg(c));
        q.paramByName(QStringLiteral("POINT")).setInteger(points);
        q.paramByName(QStringLiteral("NAIYO")).setInteger(naiyo);
        q.paramByName(QStringLiteral("J1")).setInteger(nicchuu);
        q.execute();
        db.defaultTransaction().commit();
    }
    void kasan(int month, int c, int points)
    {
        nb::db::Connection& db = wdb.connection();
        nb::db::Query q(db, &db.defaultTransaction());
        q.setSql(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, "
                                "  SERVICE_NAME, SERVICE_POINT, JIGYO_SERVICE_ID, CHAR_SERVICE_CODE) "
                                "VALUES (:ID, :SUPPLY, :CODE, :NAME, :POINT, 1, :CHAR_CODE)"));
        q.paramByName(QStringLiteral("ID")).setInteger(serviceId++);
        q.paramByName(QStringLiteral("SUPPLY")).setInteger(*UnitHistory::GetSupplyDate(month));
        q.paramByName(QStringLiteral("CODE")).setInteger(c);
        q.paramByName(QStringLiteral("CHAR_CODE")).setString(QString::number(c));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("加算%1").arg(c));
        q.paramByName(QStringLiteral("POINT")).setInteger(points);
        q.execute();
        db.defaultTransaction().commit();
    }

    // The context a home-care record form of the month hands in.
    nb::records::TVisitEntryContext context(int month, std::vector<int> days = {}, int kind = 1)
    {
        nb::records::TVisitEntryContext c;
        c.Visit.YMonth = month;
        c.Visit.RiyousyaId = kRiyousya;
        c.Visit.JigyosyaId = kOffice;
        c.Visit.Kind = kind;
        c.Visit.JigyoServiceId = kind;
        c.Visit.ContractStart = month * 100 + 1;
        c.Visit.HonninTanka = 6;
        c.Visit.HuyouTanka = 7;
        c.Visit.PickedDays = std::move(days);
        c.Visit.HonninCap = 9300;
        c.ContentAmounts = {10, 10, 0, 0, 0};
        return c;
    }

    int count(const QString& where)
    {
        return wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE ") + where).toInt();
    }
    QVariant scalar(const QString& sql) { return wdb.scalar(sql); }
};

// Screenshots land in NB_SHOT_DIR when it is set (run under a real display to look at them).
inline void shot(QWidget* w, const QString& name)
{
    const QByteArray dir = qgetenv("NB_SHOT_DIR");
    if (dir.isEmpty())
        return;
    w->show();
    nb::test::drive::settle();
    nb::test::drive::grabPng(w, QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

// Which test a wait for a modal window belongs to: a wait whose window never came ends when
// the next test begins, instead of catching (with the captures of a finished test) a window
// of the next one.
inline int& modalWaitRound()
{
    static int round = 0;
    return round;
}
inline void endModalWaits() { ++modalWaitRound(); }

// Runs fn on the next modal dialog once it is shown (tries for a second).

inline void whenModal(std::function<void(QWidget*)> fn, int tries = 100, int round = -1)
{
    if (round < 0)
        round = modalWaitRound();
    QTimer::singleShot(10, [fn, tries, round] {
        if (round != modalWaitRound())
            return;
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible())
            fn(w);
        else if (tries > 0)
            whenModal(fn, tries - 1, round);
    });
}

// Picks the days on the calendar, one click each, after clearing the picks.
inline void pickDays(TGridCalendar* c, std::initializer_list<int> days)
{
    c->clearPicks();
    for (int d : days) {
        const QPoint cell = c->cellOfDay(d);
        const QPoint p = c->cellRect(cell.x(), cell.y()).center();
        QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, p);
    }
}

} // namespace recordstest

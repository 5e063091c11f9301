#pragma once
// What every master-form test needs: a working database (the upgraded seed) with the main
// program's data module pointed at it, the application title, and a message recorder
// answering the boxes. One per test function; everything goes at its end.

#include "DataModule1.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>
#include <memory>

namespace masterstest {

struct Fixture {
    std::unique_ptr<TDM1> dm = std::make_unique<TDM1>();  // outlives wdb, which detaches it
    nb::test::WorkingDatabase wdb;
    nb::win::MessageRecorder rec;

    Fixture()
    {
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
        wdb.attach(*dm);
        DM1 = dm.get();
    }
    ~Fixture()
    {
        nb::test::drive::settle();
        if (DM1 == dm.get()) DM1 = nullptr;
    }
    // What a second connection (another PC) sees.
    QVariant seen(const QString& sql)
    {
        auto other = wdb.openAnother();
        nb::db::Query q(*other);
        q.setSql(sql);
        q.open();
        QVariant v = q.eof() ? QVariant() : q.field(0).value();
        q.close();
        other->defaultTransaction().commit();
        return v;
    }
    void exec(const QString& sql) { wdb.exec(sql); }
    // With NB_SCREENSHOT_DIR set (a look under a real display), saves the form as a PNG.
    static void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w->show();
        QCoreApplication::processEvents();
        nb::test::drive::grabPng(w, dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

} // namespace masterstest

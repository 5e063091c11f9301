/*
 * Opens the database connection on first use and brackets work in transactions on it. A Work
 * commits whatever is still active, starts afresh, and rolls back on destruction unless commit or
 * rollback was called.
 */
#include "DataModule1.h"

#include "ShellPlatform.h"

TDM1* DM1 = nullptr;

TDM1::TDM1()
    : IBTransaction1(IBDatabase1.defaultTransaction())
{
}

TDM1::~TDM1()
{
    // An exception must not leave a destructor, so a failing close is dropped.
    try { Disconnect(); } catch (...) {}
}

void TDM1::Connect()
{
    if (IBDatabase1.isOpen())
        return;
    IBDatabase1.open(DatabaseName, nb::shell::dbUserName(), nb::shell::dbPassword());
}

void TDM1::Disconnect()
{
    if (IBDatabase1.isOpen())
        IBDatabase1.close();
}

nb::db::Connection& TDM1::db()
{
    if (!IBDatabase1.isOpen())
        Connect();
    return IBDatabase1;
}

TDM1::Work::Work(TDM1& dm) : dm_(dm)
{
    dm_.db();
    // Nothing of an earlier action may be taken into this one.
    if (dm_.IBTransaction1.active())
        dm_.IBTransaction1.commit();
    dm_.IBTransaction1.start();
}

TDM1::Work::~Work()
{
    if (!done_) {
        try { rollback(); } catch (...) {}
    }
}

void TDM1::Work::commit()
{
    done_ = true;
    if (dm_.IBTransaction1.active())
        dm_.IBTransaction1.commit();
}

void TDM1::Work::rollback()
{
    done_ = true;
    if (dm_.IBTransaction1.active())
        dm_.IBTransaction1.rollback();
}

#pragma once
// The record list driven as a clerk drives it to reach a recipient's month.

#include "Form_ServiceJissekiList.h"
#include "RecordsFixture.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "tests/support/WidgetDriver.h"

#include <QPointer>

namespace recordstest {

// Opens the record list on the month (into `list`), chooses the recipient and presses 編集,
// which enables the buttons of the recipient's kinds. False when the list does not hold the
// recipient.
inline bool chooseOnList(QPointer<TFormServiceJissekiList>& list, int month, int riyousya = kRiyousya)
{
    ServiceYMonth = month;
    list = new TFormServiceJissekiList;
    list->show();
    const int row = list->GridList->findRow(0, QString::number(riyousya));
    if (row < 0)
        return false;
    nb::test::drive::selectRow(list->GridList, row);
    nb::test::drive::click(list->BitBtnEdit);
    return true;
}

} // namespace recordstest

#pragma once
// What the statement and record-sheet reports share: the paying-municipality text of their
// entries and the message of a month without data.
#include <QString>

namespace UnitStatementShare {

// The paying-municipality id of an entry's text: a number above 0, else 0 (all municipalities).
int SichosonIdFromText(const QString& text);
// An id given as text (the office of the dialog's list): the number, 0 when it is none.
int IdFromText(const QString& text);
// "2021年4月分の印刷データは見つかりませんでした。"
QString NoDataMessage(int month);

} // namespace UnitStatementShare

/*
 * Turns id texts into numbers, with 0 for text that is none, and words the no-data message from a
 * month like 202104.
 */
#include "UnitStatementShare.h"

namespace UnitStatementShare {

int IdFromText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int SichosonIdFromText(const QString& text)
{
    const int v = IdFromText(text);
    return v > 0 ? v : 0;
}

QString NoDataMessage(int month)
{
    return QStringLiteral("%1年%2月分の印刷データは見つかりませんでした。").arg(month / 100).arg(month % 100);
}

} // namespace UnitStatementShare

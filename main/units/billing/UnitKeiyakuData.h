#pragma once
// The contract data file of submissions before 2006-10-01: one line of 28 comma-joined fields
// per contract, CP932, each line closed by CR LF, no heading. Each field is limited to its
// number of bytes and cut at whole characters; only the two readings are quoted, and a
// reading is cut so that the quoted field, doubled quotes counted, still fits. No widgets,
// no database.
#include "UnitKeiyakuReport.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <stdexcept>
#include <vector>

namespace nb::billing {

inline constexpr int KeiyakuDataFieldCount = 28;
// The byte limit of each field.
extern const std::array<int, KeiyakuDataFieldCount> KeiyakuDataFieldBytes;
// The name of each field, for messages.
extern const std::array<const char*, KeiyakuDataFieldCount> KeiyakuDataFieldNames;

struct TKeiyakuDataRecord {
    std::array<QString, KeiyakuDataFieldCount> Fields;
};

// The record of one contract for the submission date (YYYYMMDD).
TKeiyakuDataRecord MakeKeiyakuDataRecord(const TKeiyakuRow& row, int submissionDate);

// A reading in double quotes, a quote inside doubled, cut at whole characters so that the
// whole quoted field takes at most maxBytes CP932 bytes; empty for an empty reading.
QString QuoteReading(const QString& reading, int maxBytes);

// The comma-joined line of a record (without CR LF), each field cut to its limit.
QString FormatDataLine(const TKeiyakuDataRecord& record);

// A value that CP932 cannot hold: the recipient and the field it is in.
class KeiyakuDataError : public std::runtime_error {
public:
    KeiyakuDataError(QString recipient, QString field, QString character);
    // "利用者「…」の…に、契約データに書けない文字「…」があります。"
    QString userMessage() const;
    QString Recipient, Field, Character;
};

// The whole file: every row's line in CP932 followed by CR LF. Throws KeiyakuDataError.
QByteArray EncodeKeiyakuData(const std::vector<TKeiyakuRow>& rows, int submissionDate);

} // namespace nb::billing

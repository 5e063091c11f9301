/*
 * Turns contract rows into the comma-joined CP932 lines of the data file. Each row first becomes a
 * record of 28 texts, whose positions are shared with the byte limits and the field names, so the
 * three must change together. Limits are applied when a line is written, except for the two
 * readings, which are cut while they are quoted so that the closing quote survives.
 * EncodeKeiyakuData writes the same cells as FormatDataLine but encodes them one at a time, so
 * that an error can name its field.
 */
#include "UnitKeiyakuData.h"

#include "UnitKeiyakuFormat.h"
#include "platform/text/Cp932.h"

#include <QStringList>

namespace nb::billing {

const std::array<int, KeiyakuDataFieldCount> KeiyakuDataFieldBytes = {
    4, 1, 6, 1, 14, 2, 8, 10, 2, 1, 1, 2, 2, 2, 1, 6, 6, 8, 8, 2, 2, 2, 2, 2, 30, 30, 1, 1};

const std::array<const char*, KeiyakuDataFieldCount> KeiyakuDataFieldNames = {
    "レコード種別", "変更理由", "市町村番号", "福祉事務所コード", "事業者番号", "事業者枝番",
    "報告年月日", "受給者証番号", "記載欄番号", "予備欄", "請求区分", "契約コード1",
    "契約コード2", "契約コード3", "固定値", "契約支給量", "既提供量", "契約開始年月日",
    "契約終了年月日", "障害種別", "予備1", "予備2", "予備3", "予備4",
    "受給者名カナ", "児童名カナ", "予備5", "予備6"};

namespace {
constexpr int kReading = 24, kChildReading = 25;
} // namespace

TKeiyakuDataRecord MakeKeiyakuDataRecord(const TKeiyakuRow& r, int submissionDate)
{
    TKeiyakuDataRecord rec;
    auto& f = rec.Fields;
    // The same kind that KeiyakuCountsMinutes treats as minutes in the First revision, whose codes
    // this file uses.
    const bool minutes = r.JigyoServiceNaiyouId == 1;
    f[0] = QStringLiteral("S001");
    f[1] = QString::number(r.HenkouRiyuuId);
    f[2] = QStringLiteral("%1").arg(r.SichosonId, 6, 10, QLatin1Char('0'));
    f[3] = r.HukusiJimusyoCode;
    f[4] = r.JigyosyaNo1;
    f[5] = r.JigyosyaNo2;
    f[6] = QString::number(submissionDate);
    f[7] = r.JyukyusyaNo;
    f[8] = r.KisaiNo;
    f[9] = r.YobiKubun != 0 ? QStringLiteral("*") : QString();
    // HouKubun 2 gives 2 when SiteiKijyunKubunId is 1 and 7 otherwise. The field holds one byte,
    // so the sum must stay below 10.
    f[10] = QString::number(r.SiteiKijyunKubunId == 1 ? r.HouKubun : r.HouKubun + 5);
    // Padding to six characters keeps the three parts in place when the code is short or empty:
    // "1234" gives "12", "34" and two blanks.
    const QString code = KeiyakuCodeOf(r, TKeiyakuRevision::First).Code.leftJustified(6, QLatin1Char(' '));
    f[11] = code.mid(0, 2);
    f[12] = code.mid(2, 2);
    f[13] = code.mid(4, 2);
    f[14] = QStringLiteral("0");
    // The supply amount is written only for reasons 1 and 3, the ones the report treats as
    // contracts; for other reasons, or an amount of 0, the cell stays empty.
    if (r.KeiyakuServiceSu != 0 && (r.HenkouRiyuuId == 1 || r.HenkouRiyuuId == 3))
        f[15] = ContractFileAmount(r.KeiyakuServiceSu, minutes);
    if (r.UsedServiceSu != 0)
        f[16] = ContractFileAmount(r.UsedServiceSu, minutes);
    f[17] = QString::number(r.StartDate);
    if (r.EndDate != 0)
        f[18] = QString::number(r.EndDate);
    f[19] = QString::number(r.HouKubun);
    f[kReading] = QuoteReading(r.Kana, KeiyakuDataFieldBytes[kReading]);
    f[kChildReading] = QuoteReading(r.JidouKana, KeiyakuDataFieldBytes[kChildReading]);
    return rec;
}

QString QuoteReading(const QString& reading, int maxBytes)
{
    if (reading.isEmpty())
        return {};
    QString out = QStringLiteral("\"");
    int bytes = 2; // the two quotes
    for (const QChar c : reading) {
        // A doubled quote is handled as one piece, so the cut cannot fall between its two halves
        // and leave a quote that closes the field early.
        const QString piece = c == QLatin1Char('"') ? QStringLiteral("\"\"") : QString(c);
        const int n = nb::text::cp932Length(piece);
        // With a limit of 30, 28 bytes remain for the text, which is 14 two-byte characters; a
        // fifteenth would make 32 and ends the loop.
        if (bytes + n > maxBytes)
            break;
        out += piece;
        bytes += n;
    }
    return out + QLatin1Char('"');
}

QString FormatDataLine(const TKeiyakuDataRecord& record)
{
    QStringList cells;
    for (int i = 0; i < KeiyakuDataFieldCount; ++i)
        cells << nb::text::cutToCp932Bytes(record.Fields[std::size_t(i)], KeiyakuDataFieldBytes[std::size_t(i)]);
    return cells.join(QLatin1Char(','));
}

KeiyakuDataError::KeiyakuDataError(QString recipient, QString field, QString character)
    : std::runtime_error("contract data: a character CP932 cannot hold"), Recipient(std::move(recipient)),
      Field(std::move(field)), Character(std::move(character))
{
}

QString KeiyakuDataError::userMessage() const
{
    // The three texts are filled in by one call, so a "%2" inside a recipient's name is not taken
    // for a placeholder.
    return QStringLiteral("利用者「%1」の%2に、契約データに書けない文字「%3」があります。\n"
                          "文字を直してから、もう一度データを作成してください。")
        .arg(Recipient, Field, Character);
}

QByteArray EncodeKeiyakuData(const std::vector<TKeiyakuRow>& rows, int submissionDate)
{
    QByteArray out;
    // Only a size hint: a full line takes 186 bytes (157 of fields, 27 commas, CR LF), and the
    // array grows when needed.
    out.reserve(int(rows.size()) * 140);
    for (const TKeiyakuRow& r : rows) {
        const TKeiyakuDataRecord rec = MakeKeiyakuDataRecord(r, submissionDate);
        for (int i = 0; i < KeiyakuDataFieldCount; ++i) {
            if (i > 0)
                out += ',';
            const QString cell = nb::text::cutToCp932Bytes(rec.Fields[std::size_t(i)], KeiyakuDataFieldBytes[std::size_t(i)]);
            try {
                out += nb::text::toCp932(cell);
            } catch (const nb::text::CodecError& e) {
                // The first failing cell ends the whole run, so the caller never receives a
                // partial file.
                throw KeiyakuDataError(r.RiyousyaName, QString::fromUtf8(KeiyakuDataFieldNames[std::size_t(i)]),
                                       e.character());
            }
        }
        out += "\r\n";
    }
    return out;
}

} // namespace nb::billing

/*
 * Builds the CSV records of the upper-limit results and frames them as a file. CreateJougenFile
 * checks the input, then has buildRecipient fill the records of one result after another. The
 * setters used there throw EJougenError for a value the record cannot hold, which leaves out that
 * recipient and lets the run go on. A missing managing office number, by contrast, ends the whole
 * run.
 */
#include "claims/UnitJougenFile.h"

#include "densou/UnitDensouCsv.h"
#include "densou/UnitDensouFrame.h"
#include "platform/text/Cp932.h"
#include "UnitStrConv.h"

#include <algorithm>

namespace nb::claims {

namespace {

using nb::densou::TRecord;

// Keeps the message as a QString next to the one in what(), so the catch can pass it on without
// converting it back.
class EJougenError : public std::runtime_error {
public:
    explicit EJougenError(const QString& t) : std::runtime_error(t.toStdString()), text(t) {}
    QString text;
};

std::string bytesOf(const QString& value, const QString& column) {
    QByteArray b;
    try {
        b = nb::text::toCp932(value);
    } catch (const nb::text::CodecError& e) {
        throw EJougenError(QStringLiteral("%1「%2」に使えない文字「%3」があります。").arg(column, value, e.character()));
    }
    // Commas separate the fields of a CSV line and quotes can enclose them, so either one inside a
    // value could shift the cells after it.
    if (b.contains(',') || b.contains('"'))
        throw EJougenError(QStringLiteral("%1「%2」にカンマまたは引用符があります。").arg(column, value));
    return b.toStdString();
}

// Names are cut to their field at whole characters; numbers are refused, never cut.
void setName(TRecord& r, int cell, const QString& value, const QString& column) {
    r.SetText(cell, bytesOf(value, column));
}
void setId(TRecord& r, int cell, const QString& value, const QString& column) {
    const std::string b = bytesOf(value, column);
    // Measured in CP932 bytes, where a full-width character takes two.
    if (b.size() > r.Layout().Cell(cell).width)
        throw EJougenError(QStringLiteral("%1「%2」が %3 桁を超えています。").arg(column, value).arg(r.Layout().Cell(cell).width));
    r.SetText(cell, b);
}

// A line's office number: ten ASCII digits, as the results entry takes it. A line stored
// before the entry refused other numbers leaves its recipient out, never goes into the file.
void setOfficeNo(TRecord& r, int cell, const QString& value) {
    const QString column = QStringLiteral("事業所番号");
    // The width is tested first: a number too long for the field gets the message about length,
    // one that fits but is short or not numeric gets the message about digits.
    setId(r, cell, value, column);
    if (!IsJougenOfficeNo(value))
        throw EJougenError(QStringLiteral("%1「%2」は 10 桁の数字ではありません。").arg(column, value));
}

std::string format(const TRecord& r) {
    std::string out;
    nb::densou::RecordToCsv(r, nb::densou::TWriter::Claim, out);
    return out;
}

// Returns the basic record followed by the office lines in their given order, or throws without
// returning any of them.
std::vector<std::string> buildRecipient(int month, const TJougenResult& j) {
    std::vector<std::string> lines;
    nb::densou::TJougenKihonRec k;
    const QString m = QString::number(month);
    const QString municipality = QString::number(j.SikyuSichosonId);
    k.SetText(2, "J411");
    k.SetText(3, "01");
    setId(k, 4, m, QStringLiteral("年月"));
    k.SetInt(5, j.Sakusei);
    setId(k, 6, municipality, QStringLiteral("市町村番号"));
    setId(k, 7, j.ManagingOfficeNo, QStringLiteral("上限額管理事業所番号"));
    setId(k, 8, j.JyukyusyaNo, QStringLiteral("受給者番号"));
    setName(k, 9, j.Kana, QStringLiteral("フリガナ"));
    setName(k, 10, j.JidouKana, QStringLiteral("児童フリガナ"));
    k.SetInt(11, j.HonninGendoYen);
    k.SetInt(12, j.KanriKekka);
    k.SetInt(13, j.Souhiyou);
    k.SetInt(14, j.Futan);
    k.SetInt(15, j.KekkaFutan);
    lines.push_back(format(k));
    for (const TJougenFileLine& l : j.Lines) {
        nb::densou::TJougenMeisaiRec r;
        r.SetText(2, "J411");
        r.SetText(3, "02");
        setId(r, 4, m, QStringLiteral("年月"));
        setId(r, 5, municipality, QStringLiteral("市町村番号"));
        setId(r, 6, j.ManagingOfficeNo, QStringLiteral("上限額管理事業所番号"));
        setId(r, 7, j.JyukyusyaNo, QStringLiteral("受給者番号"));
        r.SetInt(8, l.LineNo);
        setOfficeNo(r, 9, l.JigyousyoNo);
        r.SetInt(10, l.Souhiyou);
        r.SetInt(11, l.Futan);
        r.SetInt(12, l.KekkaFutan);
        lines.push_back(format(r));
    }
    return lines;
}

} // namespace

bool IsJougenOfficeNo(const QString& number) {
    // QChar::isDigit would also accept full-width digits, which this number must not contain.
    const auto asciiDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    return number.size() == 10 && std::all_of(number.begin(), number.end(), asciiDigit);
}

QString JougenOfficeMessage(const QString& name) {
    return name + QStringLiteral("さんの上限管理事業者に異常があります。\n\r上限管理データの作成を中止します。");
}

TSeikyuRunResult CreateJougenFile(const TJougenRunInput& in) {
    TSeikyuRunResult res;
    if (in.Checked.isEmpty()) {
        res.StopMessage = NoCheckedMessage();
        return res;
    }
    if (!in.Office || in.Office->JigyosyaId == 0 || in.Office->JigyosyaNo1.isEmpty()) {
        res.StopMessage = QStringLiteral("事業所が選択されていないか、事業所番号が設定されていません。");
        return res;
    }
    const int m = in.Month;
    if (in.Results.empty()) {
        res.StopMessage = StrConv(QStringLiteral("%1年%2月分の上限管理結果は見つかりませんでした。").arg(m / 100).arg(m % 100), SC_WIDE);
        return res;
    }
    nb::densou::TOutputLines lines;
    for (const TJougenResult& j : in.Results) {
        // A checked result without lines is passed over silently, even when it has a left-out
        // message.
        if (!in.Checked.contains(j.JyukyusyaNo) || j.Lines.empty()) continue;
        if (!j.LeftOutMessage.isEmpty()) {
            res.LeftOut.push_back({j.JyukyusyaNo, j.RiyousyaName, j.LeftOutMessage, true});
            continue;
        }
        if (j.ManagingOfficeNo.isEmpty()) {
            // Starts from an empty result, so that counts and left-out entries from earlier
            // recipients do not travel with the stop message.
            res = TSeikyuRunResult{};
            res.StopMessage = JougenOfficeMessage(j.RiyousyaName);
            return res;
        }
        try {
            // buildRecipient finishes before the first Add, so a recipient that fails has no
            // partial records in lines.
            for (const std::string& l : buildRecipient(m, j)) lines.Add(l);
            ++res.StatementCount;
        } catch (const EJougenError& e) {
            res.LeftOut.push_back({j.JyukyusyaNo, j.RiyousyaName, e.text});
        }
    }
    // The left-out entries remain in the result beside this message.
    if (res.StatementCount == 0) {
        res.StopMessage = StrConv(QStringLiteral("%1年%2月分の作成する上限管理データは見つかりませんでした。").arg(m / 100).arg(m % 100), SC_WIDE);
        return res;
    }
    // At this point lines holds the data records alone; the control record is made from their
    // count, so it has to come after the loop.
    res.DataCount = lines.Count();
    res.FileBytes = nb::densou::FramedFileText(
        nb::densou::MakeControlRecord(lines.Count(), "J411", in.Office->JigyosyaNo1.toStdString(), in.ClaimDate / 100),
        lines);
    return res;
}

} // namespace nb::claims

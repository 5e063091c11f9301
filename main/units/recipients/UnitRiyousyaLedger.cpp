/*
 * Turns stored recipient rows into the texts of the ledger report. The provision month picks the
 * revision and, separately, the list of law classes; the revision then picks both the captions and
 * the values. LedgerCaptions and LedgerValues have to agree row for row, since they are joined
 * only by position: 19 rows in the first revision and 17 in the later one. Nothing here touches
 * the database, so a row must arrive with SICHOSON_NAME already joined in.
 */
#include "UnitRiyousyaLedger.h"

#include "main/units/UnitShare.h"

#include <QDate>

namespace nb::recipients {

LedgerRevision LedgerRevisionFor(int yyyymm)
{
    // 200603 gives First and 200604 gives H1804. The change of classes at 200610 leaves the report
    // revision as it is.
    return yyyymm < 200604 ? LedgerRevision::First : LedgerRevision::H1804;
}

std::vector<TLedgerClass> LedgerClasses(int yyyymm)
{
    // Code 3 means 精神 from 200610 but 児童 before, so a stored code can only be named together with
    // its month.
    if (yyyymm >= 200610)
        return {{1, QStringLiteral("身体障害"), QStringLiteral("身体"), QStringLiteral("法別【身体】")},
                {2, QStringLiteral("知的障害"), QStringLiteral("知的"), QStringLiteral("法別【知的】")},
                {3, QStringLiteral("精神障害"), QStringLiteral("精神"), QStringLiteral("法別【精神】")},
                {4, QStringLiteral("障害児"), QStringLiteral("障害児"), QStringLiteral("法別【障害児】")}};
    return {{1, QStringLiteral("身体障害"), QStringLiteral("身体"), QStringLiteral("法別【身体】")},
            {2, QStringLiteral("知的障害"), QStringLiteral("知的"), QStringLiteral("法別【知的】")},
            {3, QStringLiteral("児童"), QStringLiteral("児童"), QStringLiteral("法別【児童】")}};
}

const std::vector<QString>& LedgerCaptions(LedgerRevision rev)
{
    // The lists are static so that the returned reference stays valid. A caption added, removed or
    // moved here needs the same change in LedgerValues, or the later rows print under wrong
    // captions.
    static const std::vector<QString> first = {
        QStringLiteral("受給者番号"), QStringLiteral("ﾌﾘｶﾞﾅ"), QStringLiteral("氏名"), QStringLiteral("生年月日"),
        QStringLiteral("性別"), QStringLiteral("本人負担額　/30分"), QStringLiteral("義務者負担額/30分"),
        QStringLiteral("本人限度額　/月"), QStringLiteral("義務者限度額/月"), QStringLiteral("交付年月日"),
        QStringLiteral("支給決定日"), QStringLiteral("支給市町村"), QStringLiteral("支給決定期間 開始日"),
        QStringLiteral("支給決定期間 終了日"), QStringLiteral("身体介護"), QStringLiteral("家事援助"),
        QStringLiteral("移動"), QStringLiteral("移動（身体伴う）"), QStringLiteral("日常生活")};
    static const std::vector<QString> h1804 = {
        QStringLiteral("受給者番号"), QStringLiteral("ﾌﾘｶﾞﾅ"), QStringLiteral("氏名"), QStringLiteral("生年月日"),
        QStringLiteral("性別"), QStringLiteral("利用者負担額"), QStringLiteral("利用者負担上限月額"),
        QStringLiteral("交付年月日"), QStringLiteral("支給決定日"), QStringLiteral("支給市町村"),
        QStringLiteral("支給決定期間 開始日"), QStringLiteral("支給決定期間 終了日"), QStringLiteral("身体介護"),
        QStringLiteral("家事援助"), QStringLiteral("外出介護"), QStringLiteral("外出介護（身体伴う）"),
        QStringLiteral("日常生活")};
    return rev == LedgerRevision::First ? first : h1804;
}

namespace {

QString DateText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    const qlonglong ymd = v.toLongLong();
    // 20060401 splits into 2006, 4 and 1. A number that is no calendar date, 0 included, prints
    // empty instead of reaching FormatEraDate.
    if (!QDate(int(ymd / 10000), int(ymd / 100 % 100), int(ymd % 100)).isValid())
        return QString();
    return FormatEraDate(int(ymd));
}

// "#,##0"; a NULL amount prints empty.
QString YenText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    qlonglong n = v.toLongLong();
    const bool minus = n < 0;
    // The sign is taken off before grouping, because counting it as a digit would turn -123456
    // into "-,123,456".
    QString digits = QString::number(minus ? -n : n);
    // Works from the right so that earlier insertions do not shift later positions: 1234567 gets
    // commas at 4 and then 1, giving 1,234,567.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return minus ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString LedgerTimeText(qlonglong minutes)
{
    int h = 0, m = 0;
    SplitMinutes(int(minutes), h, m);
    if (h == 0 && m == 0)
        return QString();
    return QString::asprintf("%3d", h) + QStringLiteral("時間") + QString::asprintf("%3d", m) + QStringLiteral("分/月");
}

QString LedgerCountText(int count)
{
    QString out;
    // 0xFF10 is the full-width zero, so 12 becomes １２; a minus sign is no digit and passes through
    // unchanged.
    for (QChar c : QString::number(count))
        out += c.isDigit() ? QChar(0xFF10 + (c.unicode() - '0')) : c;
    return out + QStringLiteral(" 人");
}

std::vector<QString> LedgerValues(LedgerRevision rev, const TRiyousyaRow& row)
{
    const auto text = [&](const char* c) { return row.value(QLatin1String(c)).toString(); };
    // A NULL supply converts to 0 minutes and therefore prints empty, just like a stored 0.
    const auto minutes = [&](const char* c) { return LedgerTimeText(row.value(QLatin1String(c)).toLongLong()); };
    const qlonglong sex = row.value(QStringLiteral("SEX")).toLongLong();
    std::vector<QString> v = {text("JYUKYUSYA_NO"), text("KANA"), text("RIYOUSYA_NAME"),
                              DateText(row.value(QStringLiteral("BIRTH_DAY"))),
                              sex == 1 ? QStringLiteral("男") : sex == 2 ? QStringLiteral("女") : QString()};
    // Only this block differs between the revisions: four amounts in the first, a fixed text and
    // one amount in the later one. The rows before and after it are shared.
    if (rev == LedgerRevision::First) {
        for (const char* c : {"KYOTAKU_RIYOSYA_HUTAN_YEN", "KYOTAKU_HUYO_HUTAN_YEN", "HONNIN_GENDO_YEN", "GIMUSYA_GENDO_YEN"})
            v.push_back(YenText(row.value(QLatin1String(c))));
    } else {
        v.push_back(QStringLiteral("１割"));
        v.push_back(YenText(row.value(QStringLiteral("HONNIN_GENDO_YEN"))));
    }
    v.push_back(DateText(row.value(QStringLiteral("KOUHU_DATE"))));
    v.push_back(DateText(row.value(QStringLiteral("SIKYU_SUPPLY_DATE"))));
    v.push_back(text("SICHOSON_NAME"));
    v.push_back(DateText(row.value(QStringLiteral("KYOTAKU_SUPPLY_START_DATE"))));
    v.push_back(DateText(row.value(QStringLiteral("KYOTAKU_SUPPLY_END_DATE"))));
    for (const char* c : {"KYOTAKU_SINTAI_MINUTE", "KYOTAKU_KAJI_MINUTE", "KYOTAKU_IDO_MINUTE", "KYOTAKU_IDOSINTAI_MINUTE",
                          "KYOTAKU_NITIJYO_MINUTE"})
        v.push_back(minutes(c));
    return v;
}

} // namespace nb::recipients

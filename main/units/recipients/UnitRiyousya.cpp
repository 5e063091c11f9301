/*
 * Describes the recipient register as data and moves a row between its stored form and the form's
 * texts by that description. A profile, one per revision and picked by month, holds an ordered
 * list of columns with their kinds and an ordered list of checks, and generic loops work through
 * both. A stored row becomes field texts in RowToFields, the edited texts pass CheckInput, and
 * BuildRow turns them back into a row by comparing them with the texts first shown. CheckInput
 * belongs before BuildRow, because the conversion throws on text it cannot read. The profiles are
 * built once and shared as constants.
 */
#include "UnitRiyousya.h"

#include "main/units/UnitShare.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace nb::recipients {

// A column missing from the map gives an invalid QVariant, whose isNull() is true. Callers
// therefore treat a missing column like a stored null and need no separate test for an empty row.
QVariant TRiyousyaRow::value(const QString& column) const
{
    const auto it = values.find(column);
    return it == values.end() ? QVariant() : it->second;
}

// Gives the page the cover checks report for a law category. H1810 has one cover for all
// categories, page 0; the older revisions send category 3 to page 1 and any other value, even an
// unreadable 0, to page 0.
int TRiyousyaProfile::coverPage(int category) const
{
    if (revision == Revision::H1810)
        return 0;
    return category == 3 ? 1 : 0;
}

// Searches the list in order and returns a pointer into the profile's own vector, so it stays
// valid as long as that vector is unchanged. An unknown name gives nullptr, which BuildRow and
// CheckInput test before they look at the kind.
const TColumn* TRiyousyaProfile::column(const QString& name) const
{
    for (const TColumn& c : columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

namespace {

// Half-width katakana and the space. The "+" asks for at least one character, so an empty text
// fails unless the check lets empty pass. These strings are copied into the profiles when those
// are first built, so a profile must not be requested from another file's static initialiser,
// which may run before this one.
const QString kKana = QStringLiteral("^[\\x{FF66}-\\x{FF9F} ]+$");
// The child's reading may also contain the digits 0 to 9, which kKana refuses.
const QString kChildKana = QStringLiteral("^[\\x{FF66}-\\x{FF9F}0-9 ]+$");
const QString kPost = QStringLiteral("^[0-9]{3}-[0-9]{4}$");
const QString kDigits = QStringLiteral("^[0-9]+$");

// The search itself is not anchored, so each pattern must carry its own ^ and $. Without them a
// single fitting character anywhere in the text would be enough.
bool Matches(const QString& text, const QString& pattern)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}

// The default matters for Carried columns: BuildRow writes it when there is no stored row to carry
// the value from. Left out, it is a null value.
TColumn Col(const char* name, ColKind kind, QVariant def = QVariant())
{
    return TColumn{QString::fromLatin1(name), kind, std::move(def)};
}

// The columns every revision writes in the same place up to TOKKI/YOBI.
void AddColumns(std::vector<TColumn>& c, std::initializer_list<std::pair<const char*, ColKind>> list)
{
    for (const auto& [n, k] : list)
        c.push_back(Col(n, k));
}

using K = ColKind;

// The kinds in which the revisions differ among the first 64 columns: the cap of the person
// liable, the boarding count and the burden amounts of the three services.
struct TBurdenKinds {
    // DecisionColumns receives these by position in a braced list, and all of them have the same
    // type. A changed order here would compile and silently give the amounts each other's kinds,
    // so both callers must be changed with it.
    K gimusyaGendo, nitijyo, kyotakuYen, kyotakuHuyoYen, dayYen, dayHuyoYen, tankiYen, tankiHuyoYen;
};

// Columns 1 to 64, in the same place in every revision (up to TOKKI, YOBI).
std::vector<TColumn> DecisionColumns(const TBurdenKinds& b)
{
    std::vector<TColumn> c;
    // The list order is the column order. The name is also the key in the row and in the field
    // texts, and the checks refer to it as a string, so a renamed column must be renamed in the
    // check lists and in BuildRow too.
    AddColumns(c, {{"RIYOUSYA_ID", K::Key}, {"HISTORY_NO", K::Key}, {"ENTRY_DATE", K::EntryDate},
                   {"RIYOUSYA_NAME", K::Text}, {"HOU_KUBUN", K::Integer}, {"JYUKYUSYA_NO", K::Digits},
                   {"HONNIN_GENDO_YEN", K::Integer}, {"GIMUSYA_GENDO_YEN", b.gimusyaGendo},
                   {"POST_NUMBER", K::Text}, {"ADDRESS1", K::Text}, {"ADDRESS2", K::Text}, {"TEL", K::Text},
                   {"KANA", K::Text}, {"BIRTH_DAY", K::Date}, {"SEX", K::Sex},
                   {"HUYO_POST_NUMBER", K::Text}, {"HUYO_ADDRESS1", K::Text}, {"HUYO_ADDRESS2", K::Text},
                   {"HUYO_TEL", K::Text}, {"HUYO_NAME", K::Text}, {"HUYO_TUDUKIGARA", K::Text},
                   {"JIDOU_KANA", K::Text}, {"JIDOU_NAME", K::Text}, {"JIDOU_BIRTH_DAY", K::Date},
                   {"JIDOU_SEX", K::Sex}, {"KOUHU_DATE", K::Date}, {"SIKYU_SUPPLY_DATE", K::Date},
                   {"SIKYU_SICHOSON_ID", K::Code0},
                   {"KYOTAKU_SUPPLY_START_DATE", K::Date}, {"KYOTAKU_SUPPLY_END_DATE", K::Date},
                   {"KYOTAKU_SINTAI_MINUTE", K::Minutes}, {"KYOTAKU_KAJI_MINUTE", K::Minutes},
                   {"KYOTAKU_IDO_MINUTE", K::Minutes}, {"KYOTAKU_IDOSINTAI_MINUTE", K::Minutes},
                   {"KYOTAKU_NITIJYO_MINUTE", b.nitijyo},
                   {"KYOTAKU_RIYOSYA_HUTAN_KAISOU_ID", K::FixedZero}, {"KYOTAKU_RIYOSYA_HUTAN_YEN", b.kyotakuYen},
                   {"KYOTAKU_HUYO_KAISOU_ID", K::FixedZero}, {"KYOTAKU_HUYO_HUTAN_YEN", b.kyotakuHuyoYen},
                   {"DAY_SUPPLY_START_DATE", K::Date}, {"DAY_SUPPLY_END_DATE", K::Date},
                   {"DAY_NISUU", K::Integer}, {"DAY_SYOKUJI_KAISUU", K::Integer}, {"DAY_SOUGEI_KAISUU", K::Integer},
                   {"DAY_NYUYOKU_KAISUU", K::Integer},
                   {"DAY_RIYOSYA_HUTAN_KAISOU_ID", K::FixedZero}, {"DAY_RIYOSYA_HUTAN_YEN", b.dayYen},
                   {"DAY_HUYO_KAISOU_ID", K::FixedZero}, {"DAY_HUYO_HUTAN_YEN", b.dayHuyoYen},
                   {"TANKI_SUPPLY_START_DATE", K::Date}, {"TANKI_SUPPLY_END_DATE", K::Date},
                   {"TANKI_NISUU", K::Integer}, {"TANKI_SOUGEI_KAISUU", K::Integer},
                   {"TANKI_MANEN_SYOGAI", K::Flag}, {"TANKI_JYUDO_SYOGAI", K::Flag},
                   {"TANKI_RIYOSYA_HUTAN_KAISOU_ID", K::FixedZero}, {"TANKI_RIYOSYA_HUTAN_YEN", b.tankiYen},
                   {"TANKI_HUYO_HUTAN_KAISOU_ID", K::FixedZero}, {"TANKI_HUYO_HUTAN_YEN", b.tankiHuyoYen},
                   {"TITEKI_SUPPLY_START_DATE", K::Date}, {"TITEKI_SUPPLY_END_DATE", K::Date},
                   {"TITEKI_SUPPLY_MONTH", K::Integer}, {"TOKKI", K::Text}, {"YOBI", K::Text}});
    return c;
}

// The payment columns 65 to 74 as the older registers read and write them.
void AddTransferColumns(std::vector<TColumn>& c)
{
    // HURIKAE_KUBN_ID has the kind TransferKind here and Carried in H1810. BuildRow tells the two
    // layouts apart by that kind and clears unused payment columns only for this one.
    AddColumns(c, {{"HURIKAE_KUBN_ID", K::TransferKind}, {"GINKO_CODE", K::Integer}, {"GINKO_NAME", K::Text},
                   {"SITEN_CODE", K::Integer}, {"SITEN_NAME", K::Text}, {"KOUZA_TYPE", K::Integer},
                   {"KOUZA_NO", K::Integer}, {"KOUZA_MEIGI", K::Text},
                   {"HURIKAE_START_MONTH", K::Month}, {"HURIKAE_END_MONTH", K::Month}});
}

std::vector<TColumn> ColumnsH1810()
{
    // TimesX60 makes KYOTAKU_NITIJYO_MINUTE a plain count in the form: 3 typed is stored as 180
    // and shown again as 180 / 60 = 3. The fixed kinds have no field; on a new row they become 0
    // or null, and on an existing row BuildRow keeps what is stored.
    std::vector<TColumn> c = DecisionColumns({K::FixedZero, K::TimesX60, K::FixedNull, K::FixedZero, K::FixedNull,
                                              K::FixedNull, K::FixedNull, K::FixedNull});
    // The transfer page is hidden in this revision: its columns pass through unchanged.
    c.push_back(Col("HURIKAE_KUBN_ID", K::Carried, QVariant(qlonglong(1))));
    // No default is given, so a new row gets null in these columns, while HURIKAE_KUBN_ID above
    // gets 1.
    for (const char* n : {"GINKO_CODE", "GINKO_NAME", "SITEN_CODE", "SITEN_NAME", "KOUZA_TYPE", "KOUZA_NO",
                          "KOUZA_MEIGI", "HURIKAE_START_MONTH", "HURIKAE_END_MONTH"})
        c.push_back(Col(n, K::Carried));
    // Names are matched letter by letter between row, fields and checks, so uneven spellings such
    // as GAISYUTU_TUUGAKU_NIMUTE must stay as they are. The two code kinds differ in what an empty
    // choice stores: 0 for Code0, -1 for CodeMinus1.
    AddColumns(c, {{"RIYOSYA_KAISOU_ID", K::Code0}, {"HUYO_KAISOU_ID", K::FixedZero},
                   {"SYOUGAI_TEIDO_START_DATE", K::Date}, {"SYOUGAI_TEIDO_END_DATE", K::Date},
                   {"SYOUGAI_TEIDO_KUBUN", K::Code0}, {"KYUUHOU_NYUUSYO", K::Flag}, {"KYUUHOU_TUUSYO", K::Flag},
                   {"KYUUHOU_SISETU_START_DATE", K::Date}, {"KYUUHOU_SISETU_END_DATE", K::Date},
                   {"KYUUHOU_SISETU_MEMO", K::Text}, {"KYUUHOU_SISETU_TEIDO_KUBUN", K::CodeMinus1},
                   {"SERVICE_KEIKAKU_START_DATE", K::Date}, {"SERVICE_KEIKAKU_END_DATE", K::Date},
                   {"SERVICE_KEIKAKU_JIGYOUSYA", K::CodeMinus1}, {"SERVICE_KEIKAKU_YOBI", K::Text},
                   {"RIYOUSYA_FUTAN_START_DATE", K::Date}, {"RIYOUSYA_FUTAN_END_DATE", K::Date},
                   {"RIYOUSYA_FUTAN_JOSEI", K::Flag}, {"RIYOUSYA_FUTAN_JOSEI_GAKU", K::Integer},
                   {"RIYOUSYA_FUTAN_SYAFUKU_KEIGEN", K::Flag},
                   {"RIYOUSYA_KEIGEN_START_DATE", K::Date}, {"RIYOUSYA_KEIGEN_END_DATE", K::Date},
                   {"RIYOUSYA_FUTAN_JIGYOUSYO", K::CodeMinus1}, {"RIYOUSYA_FUTAN_TOKKI", K::Text},
                   {"RIYOUSYA_FUTAN_YOBI", K::Text}, {"GAISYUTU_JYUKYUSYA_NO", K::DigitsOptional},
                   {"GAISYUTU_SUPPLY_START_DATE", K::Date}, {"GAISYUTU_SUPPLY_END_DATE", K::Date},
                   {"GAISYUTU_SINTAI_MINUTE", K::Minutes}, {"GAISYUTU_1B_MINUTE", K::Minutes},
                   {"GAISYUTU_MINUTE", K::Minutes}, {"GAISYUTU_TUUGAKU_NIMUTE", K::Minutes},
                   {"GAISYUTU_HONNIN_GENDO_YEN", K::Integer},
                   {"GAISYUTU_HUTAN_START_DATE", K::Date}, {"GAISYUTU_HUTAN_END_DATE", K::Date},
                   {"GAISYUTU_TOKKI", K::Text}, {"TATEMONO", K::Integer}, {"NON_DISPLAY", K::Flag}});
    return c;
}

// The first revision (first = true) and the April 2006 revision.
std::vector<TColumn> ColumnsOlder(bool first)
{
    // A column that can be edited in the first revision and is written as 0 in the April 2006 one.
    // There the stored value is overwritten too, because BuildRow preserves fixed columns for
    // H1810 only.
    const K firstOnly = first ? K::Integer : K::FixedZero;
    // The values follow the member order of TBurdenKinds. The sixth, DAY_HUYO_HUTAN_YEN, becomes
    // null rather than 0 in the April 2006 revision, which is why it does not use firstOnly. The
    // last, TANKI_HUYO_HUTAN_YEN, stays editable in both.
    std::vector<TColumn> c = DecisionColumns({firstOnly, K::Minutes, K::Integer, firstOnly, K::Integer,
                                              first ? K::Integer : K::FixedNull, K::Integer, K::Integer});
    AddTransferColumns(c);
    AddColumns(c, {{"RIYOSYA_KAISOU_ID", K::Code0}, {"HUYO_KAISOU_ID", first ? K::Code0 : K::FixedZero}});
    // Must agree with hasHiddenFlag in MakeOlder, which is likewise set for the first revision
    // only.
    if (first)
        c.push_back(Col("NON_DISPLAY", K::Flag));
    return c;
}

// Builds a check that the whole text fits a pattern. With emptyPasses an empty text is accepted
// before the pattern is tried; a text of blanks is not empty and still has to match.
TCheck Pat(const char* field, const QString& pattern, bool emptyPasses, const char* msg, int page)
{
    TCheck c;
    c.kind = CheckKind::Pattern;
    c.field = QString::fromLatin1(field);
    c.pattern = pattern;
    c.emptyPasses = emptyPasses;
    c.message = QString::fromUtf8(msg);
    c.page = page;
    return c;
}

// Builds the checks that need just one field and a message. emptyPasses has an effect for
// DateReads only: CheckInput does not look at it for NotEmpty, CodeChosen, DigitsFull or
// MonthReads.
TCheck Simple(CheckKind kind, const char* field, bool emptyPasses, const char* msg, int page)
{
    TCheck c;
    c.kind = kind;
    c.field = QString::fromLatin1(field);
    c.emptyPasses = emptyPasses;
    c.message = QString::fromUtf8(msg);
    c.page = page;
    return c;
}

// A supply block: when any of its fields or flags holds an entry, both dates must read.
TCheck Group(const char* prefix, std::vector<QString> fields, std::vector<QString> flags, int page)
{
    TCheck c;
    c.kind = CheckKind::Group;
    // The prefix is the bare block name: "DAY" gives DAY_SUPPLY_START_DATE. Period and Notice add
    // only _START_DATE and _END_DATE, so they need "DAY_SUPPLY" for the same field.
    c.field = QString::fromLatin1(prefix) + QStringLiteral("_SUPPLY_START_DATE");
    c.endField = QString::fromLatin1(prefix) + QStringLiteral("_SUPPLY_END_DATE");
    c.message = QStringLiteral("不正な支給決定日が入力されました");
    c.page = page;
    c.groupFields = std::move(fields);
    c.groupFlags = std::move(flags);
    return c;
}

// Checks that each filled date reads and that the end is not before the start. No message is set,
// because CheckInput builds it from the caption. One or both dates may be empty; a block that
// needs both has a Group check as well.
TCheck Period(const QString& start, const QString& end, const char* caption, int page)
{
    TCheck c;
    c.kind = CheckKind::PeriodDates;
    c.field = start;
    c.endField = end;
    c.caption = QString::fromUtf8(caption);
    c.page = page;
    return c;
}

// Derives both field names from one prefix: "TANKI_SUPPLY" gives TANKI_SUPPLY_START_DATE and
// TANKI_SUPPLY_END_DATE.
TCheck Period(const char* prefix, const char* caption, int page)
{
    return Period(QString::fromLatin1(prefix) + QStringLiteral("_START_DATE"),
                  QString::fromLatin1(prefix) + QStringLiteral("_END_DATE"), caption, page);
}

// Borrows the two field names from Period and then changes the kind, so CheckInput passes over it
// and SaveNotices picks it up. requiredBy names the field whose positive number makes the period
// necessary; when it is empty, a filled start date does.
TCheck Notice(const char* prefix, const char* requiredBy, const char* msg, int page)
{
    TCheck c = Period(prefix, "", page);
    c.kind = CheckKind::Notice;
    c.requiredBy = QString::fromLatin1(requiredBy);
    c.message = QString::fromUtf8(msg);
    return c;
}

// A duration is one column but two fields, so each name yields two keys, for example
// KYOTAKU_KAJI_MINUTE.H and KYOTAKU_KAJI_MINUTE.M. The suffixes must match those in FieldKeys,
// RowToFields and ValueOf, since a key that is not found reads as empty.
std::vector<QString> MinuteFields(std::initializer_list<const char*> cols)
{
    std::vector<QString> f;
    for (const char* c : cols) {
        f.push_back(QString::fromLatin1(c) + QStringLiteral(".H"));
        f.push_back(QString::fromLatin1(c) + QStringLiteral(".M"));
    }
    return f;
}

std::vector<QString> Names(std::initializer_list<const char*> cols)
{
    std::vector<QString> f;
    for (const char* c : cols)
        f.push_back(QString::fromLatin1(c));
    return f;
}

// The two arguments must be different vectors: inserting a vector's own range into itself is
// undefined.
template <class V>
void Append(V& to, const V& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// The cover checks (the older revisions run them on the cover of the category).
void CoverChecks(std::vector<TCheck>& c, int page, bool older)
{
    // CheckInput stops at the first failure, so the order here is the order in which the user
    // hears of problems. NotEmpty stands before the pattern or date check of the same field, so
    // that an empty field gets the "not entered" message instead of the "invalid" one.
    c.push_back(Simple(CheckKind::DigitsFull, "JYUKYUSYA_NO", false, "不正な受給者番号が入力されました", page));
    c.push_back(Pat("POST_NUMBER", kPost, true, "不正な郵便番号が入力されました", page));
    c.push_back(Simple(CheckKind::NotEmpty, "KANA", false, "フリガナが入力されていません", page));
    c.push_back(Pat("KANA", kKana, false, "フリガナは半角カタカナで入力してください", page));
    c.push_back(Simple(CheckKind::NotEmpty, "RIYOUSYA_NAME", false, "氏名が入力されていません", page));
    c.push_back(Simple(CheckKind::DateReads, "BIRTH_DAY", true, "不正な生年月日が入力されました", page));
    // The older revisions demand the child's reading and name, but for category 3 only. H1810 does
    // not demand them.
    if (older) {
        TCheck k1 = Simple(CheckKind::NotEmpty, "JIDOU_KANA", false, "児童フリガナが入力されていません", page);
        TCheck k2 = Pat("JIDOU_KANA", kChildKana, false, "児童フリガナは半角カタカナで入力してください", page);
        TCheck k3 = Simple(CheckKind::NotEmpty, "JIDOU_NAME", false, "児童氏名が入力されていません", page);
        for (TCheck* k : {&k1, &k2, &k3}) {
            k->onlyCategory = 3;
            c.push_back(*k);
        }
    }
    // In H1810 the child's birth date is checked for every category; in the older revisions for
    // category 3, as BuildRow empties the child's name and reading for the others.
    TCheck child = Simple(CheckKind::DateReads, "JIDOU_BIRTH_DAY", true, "不正な児童生年月日が入力されました", page);
    if (older)
        child.onlyCategory = 3;
    c.push_back(child);
    c.push_back(Pat("HUYO_POST_NUMBER", kPost, true, "不正な郵便番号が入力されました", page));
    c.push_back(Simple(CheckKind::NotEmpty, "KOUHU_DATE", false, "交付年月日が入力されていません", page));
    c.push_back(Simple(CheckKind::DateReads, "KOUHU_DATE", false, "不正な交付年月日が入力されました", page));
    c.push_back(Simple(CheckKind::NotEmpty, "SIKYU_SUPPLY_DATE", false, "支給決定日が入力されていません", page));
    c.push_back(Simple(CheckKind::DateReads, "SIKYU_SUPPLY_DATE", false, "不正な支給決定日が入力されました", page));
    c.push_back(Simple(CheckKind::CodeChosen, "SIKYU_SICHOSON_ID", false, "支給市町村が選択されていません", page));
}

std::vector<TCheck> ChecksH1810()
{
    std::vector<TCheck> c;
    // Comes first because later checks depend on the category. The range 1 to 4 goes with
    // categories = 4 in MakeH1810.
    c.push_back(Pat("HOU_KUBUN", QStringLiteral("^[1-4]$"), false, "不正な法区分が入力されました", -1));
    c.push_back(Pat("HONNIN_GENDO_YEN", kDigits, true, "不正な本人限度額が入力されました", -1));
    CoverChecks(c, 0, false);
    // The group checks come before the periods below. A group counts its own dates as entries, so
    // a home, day, short-stay or TITEKI period with just one date already fails here, and the
    // later Period adds the test of the order. The other blocks have no group and may stay open at
    // either end.
    c.push_back(Group("KYOTAKU",
                      MinuteFields({"KYOTAKU_SINTAI_MINUTE", "KYOTAKU_KAJI_MINUTE", "KYOTAKU_IDO_MINUTE",
                                    "KYOTAKU_IDOSINTAI_MINUTE"}), {}, 1));
    c.push_back(Group("DAY", Names({"DAY_NISUU", "DAY_SYOKUJI_KAISUU", "DAY_SOUGEI_KAISUU", "DAY_NYUYOKU_KAISUU"}),
                      {}, 1));
    c.push_back(Group("TANKI", Names({"TANKI_NISUU", "TANKI_SOUGEI_KAISUU"}),
                      Names({"TANKI_MANEN_SYOGAI", "TANKI_JYUDO_SYOGAI"}), 2));
    c.push_back(Group("TITEKI", Names({"TITEKI_SUPPLY_MONTH"}), {}, 2));
    // No period is stored unread or upside down, and the mobility number is all ten digits
    // or none.
    c.push_back(Period("KYOTAKU_SUPPLY", "居宅介護", 1));
    c.push_back(Period("DAY_SUPPLY", "デイサービス", 1));
    c.push_back(Period("SYOUGAI_TEIDO", "認定有効期間", 1));
    c.push_back(Period("TANKI_SUPPLY", "短期入所", 2));
    c.push_back(Period("TITEKI_SUPPLY", "知的障害者地域生活援助", 2));
    c.push_back(Period("KYUUHOU_SISETU", "旧法施設支援", 2));
    c.push_back(Period("SERVICE_KEIKAKU", "支給期間", 3));
    c.push_back(Period("RIYOUSYA_FUTAN", "適用期間", 3));
    c.push_back(Period("RIYOUSYA_KEIGEN", "軽減適用期間", 3));
    // emptyPasses is false, yet an empty number passes: CheckInput looks up the column's kind, and
    // DigitsOptional allows ten blanks.
    c.push_back(Simple(CheckKind::DigitsFull, "GAISYUTU_JYUKYUSYA_NO", false, "不正な受給者番号が入力されました", 4));
    c.push_back(Period("GAISYUTU_SUPPLY", "移動支援事業支給決定の内容", 4));
    c.push_back(Period("GAISYUTU_HUTAN", "移動支援の適用期間", 4));
    // Saved, but then used nowhere: the upper-limit results entry lists a managed recipient
    // only within the co-payment block's period, the record list a mobility recipient only up
    // to the end of the supply period.
    c.push_back(Notice("RIYOUSYA_FUTAN", "RIYOUSYA_FUTAN_JIGYOUSYO",
                       "利用者負担・上限管理事業所の適用期間が入っていないため、この利用者は上限管理結果入力の一覧に出ません。", 3));
    // With no requiredBy field the start date decides: a start without an end brings the notice,
    // and a wholly empty period stays silent.
    c.push_back(Notice("GAISYUTU_SUPPLY", "",
                       "移動支援の支給決定期間に終了日がないため、この利用者はサービス実績の一覧に出ません。", 4));
    return c;
}

std::vector<TCheck> ChecksOlder(bool first)
{
    std::vector<TCheck> c;
    // Three categories here, in step with categories = 3 in MakeOlder.
    c.push_back(Pat("HOU_KUBUN", QStringLiteral("^[1-3]$"), false, "不正な法区分が入力されました", -1));
    c.push_back(Pat("HONNIN_GENDO_YEN", kDigits, true, "不正な本人限度額が入力されました", -1));
    if (first)
        c.push_back(Pat("GIMUSYA_GENDO_YEN", kDigits, true, "不正な義務者限度額が入力されました", -1));
    // The page is left open as kCoverPage, since it depends on the category entered; CheckInput
    // asks coverPage for it each time.
    CoverChecks(c, kCoverPage, true);
    std::vector<QString> home = MinuteFields({"KYOTAKU_SINTAI_MINUTE", "KYOTAKU_KAJI_MINUTE", "KYOTAKU_IDO_MINUTE",
                                              "KYOTAKU_IDOSINTAI_MINUTE", "KYOTAKU_NITIJYO_MINUTE"});
    // An amount counts as use of the block, so entering one without supply dates fails the group
    // check. The HUYO amounts of the home and day services join in the first revision only, as
    // they have no field in the April 2006 one.
    Append(home, Names({"KYOTAKU_RIYOSYA_HUTAN_YEN"}));
    if (first)
        Append(home, Names({"KYOTAKU_HUYO_HUTAN_YEN"}));
    std::vector<QString> day = Names({"DAY_NISUU", "DAY_SYOKUJI_KAISUU", "DAY_SOUGEI_KAISUU", "DAY_NYUYOKU_KAISUU",
                                      "DAY_RIYOSYA_HUTAN_YEN"});
    if (first)
        Append(day, Names({"DAY_HUYO_HUTAN_YEN"}));
    c.push_back(Group("KYOTAKU", home, {}, 2));
    c.push_back(Group("DAY", day, {}, 2));
    c.push_back(Group("TANKI", Names({"TANKI_NISUU", "TANKI_SOUGEI_KAISUU", "TANKI_RIYOSYA_HUTAN_YEN",
                                      "TANKI_HUYO_HUTAN_YEN"}),
                      Names({"TANKI_MANEN_SYOGAI", "TANKI_JYUDO_SYOGAI"}), 3));
    c.push_back(Group("TITEKI", Names({"TITEKI_SUPPLY_MONTH"}), {}, 3));
    // Takes the check by value, ties it to one transfer kind and adds it. For the other kinds
    // CheckInput skips it, so fields left over from a changed choice do not block the save.
    auto pay = [&c](TCheck k, int kind) {
        k.onlyTransferKind = kind;
        c.push_back(k);
    };
    const auto months = [&](int kind) {
        pay(Simple(CheckKind::MonthReads, "HURIKAE_START_MONTH", false, "不正な振替開始月が入力されました", 4), kind);
        pay(Simple(CheckKind::MonthReads, "HURIKAE_END_MONTH", false, "不正な振替終了月が入力されました", 4), kind);
    };
    pay(Pat("GINKO_CODE", QStringLiteral("^[0-9]{4}$"), false, "不正な銀行コードが入力されました", 4), 2);
    pay(Pat("GINKO_NAME", kKana, false, "銀行名は半角カタカナで入力してください", 4), 2);
    pay(Pat("SITEN_CODE", QStringLiteral("^[0-9]{3}$"), false, "不正な支店コードが入力されました", 4), 2);
    pay(Pat("SITEN_NAME", kKana, false, "支店名は半角カタカナで入力してください", 4), 2);
    pay(Pat("KOUZA_NO", QStringLiteral("^[0-9]{1,7}$"), false, "不正な口座番号が入力されました", 4), 2);
    months(2);
    // Kind 3 uses the same columns as kind 2 under other rules: SITEN_CODE may have 1 to 9 digits
    // instead of exactly 3. SITEN_NAME is not checked, and BuildRow stores null for it.
    pay(Pat("GINKO_CODE", QStringLiteral("^[0-9]{4}$"), false, "不正な郵政省番号が入力されました", 4), 3);
    pay(Pat("GINKO_NAME", kKana, false, "郵政省名は半角カタカナで入力してください", 4), 3);
    pay(Pat("SITEN_CODE", QStringLiteral("^[0-9]{1,9}$"), false, "不正な振替口座記号が入力されました", 4), 3);
    pay(Pat("KOUZA_NO", QStringLiteral("^[0-9]{1,7}$"), false, "不正な振替口座番号が入力されました", 4), 3);
    months(3);
    c.push_back(Period("KYOTAKU_SUPPLY", "居宅介護", 2));
    c.push_back(Period("DAY_SUPPLY", "デイサービス", 2));
    c.push_back(Period("TANKI_SUPPLY", "短期入所", 3));
    c.push_back(Period("TITEKI_SUPPLY", "知的障害者地域生活援助", 3));
    return c;
}

// Sets the confirmation texts. The %1 is left in place for the caller to fill. askSaveOnClose
// copies askSaveOnSwitch in the older revisions, so it has to be assigned after it.
void Questions(TRiyousyaProfile& p, bool older)
{
    p.askAddHistory = QStringLiteral("これまでの内容を履歴として保存し、現在入力された内容を新しい利用者情報として保存しますか？");
    p.askDeleteHistory1 = QStringLiteral("利用者：[%1]の履歴を削除しますか？");
    p.askDeleteHistory2 = QStringLiteral("履歴を削除すると契約情報が削除されます。よろしいですか？");
    p.askDelete1 = QStringLiteral("利用者：[%1]を削除しますか？");
    p.askDelete2 = QStringLiteral("削除すると契約情報や実績情報が削除されます。よろしいですか？");
    p.askSaveOnSwitch = QStringLiteral("登録内容を変更しています。登録しますか？");
    p.askSaveOnClose = older ? p.askSaveOnSwitch : QStringLiteral("登録内容は変更されています。登録しますか？");
}

TRiyousyaProfile MakeH1810()
{
    TRiyousyaProfile p;
    p.revision = Revision::H1810;
    p.formName = QStringLiteral("TFormMasRiyousya_H1810");
    p.columns = ColumnsH1810();
    p.checks = ChecksH1810();
    p.categories = 4;
    p.hasHiddenFlag = true;
    Questions(p, false);
    return p;
}

// Builds both older profiles. The same flag must reach ColumnsOlder and ChecksOlder: a check on a
// column that has no field would always see an empty text.
TRiyousyaProfile MakeOlder(bool first)
{
    TRiyousyaProfile p;
    p.revision = first ? Revision::H1804Before : Revision::H1804;
    p.formName = first ? QStringLiteral("TFormMasRiyousya") : QStringLiteral("TFormMasRiyousya_H1804");
    p.columns = ColumnsOlder(first);
    p.checks = ChecksOlder(first);
    p.categories = 3;
    p.hasHiddenFlag = first;
    p.childOnlyForCategory3 = true;
    Questions(p, true);
    return p;
}

// Null counts as 0, which suits comparisons with codes and flags. For display use NumberText,
// which keeps null (empty) apart from a stored 0 ("0").
qlonglong IntOf(const QVariant& v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

QString NumberText(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// A number field: empty -> 0; anything but digits (an optional minus) is refused.
qlonglong ReadNumber(const QString& text, const QString& field)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // The conversion also fails for a number beyond the 64-bit range, so overflow is refused by
    // the same exception and never wraps. The message names the column.
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(("not a number: " + field).toStdString());
    return v;
}

// Reads a month by adding day 1 and using the date parser, then drops the day: 20061001 / 100 =
// 200610. Empty and unreadable both give nullopt, so ValueOf tests for empty first to store null
// for the one and throw for the other.
std::optional<int> ReadMonth(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<int> ymd = ParseDateText(text.trimmed() + QStringLiteral("/1"));
    if (!ymd)
        return std::nullopt;
    return *ymd / 100;
}

// A missing key reads as a null QString, which compares equal to an empty one. BuildRow has to
// tell the two apart and therefore also searches the map itself.
QString Field(const TFieldTexts& f, const QString& key)
{
    const auto it = f.find(key);
    return it == f.end() ? QString() : it->second;
}

// The keys of the fields a column shows.
std::vector<QString> FieldKeys(const TColumn& c)
{
    if (c.kind == K::Minutes)
        return {c.name + QStringLiteral(".H"), c.name + QStringLiteral(".M")};
    // These kinds have no field in the form. The empty list is how BuildRow knows there is nothing
    // to compare.
    switch (c.kind) {
    case K::Key: case K::EntryDate: case K::FixedZero: case K::FixedNull: case K::Carried:
        return {};
    default:
        return {c.name};
    }
}

// Turns the field texts of one column into the value to store. Numbers, dates, months and
// ten-digit numbers that do not read throw std::invalid_argument; Sex, Flag and TransferKind fall
// back to a fixed value instead.
QVariant ValueOf(const TColumn& c, const TFieldTexts& f)
{
    const QString t = Field(f, c.name);
    switch (c.kind) {
    case K::Integer:
        return qlonglong(ReadNumber(t, c.name));
    case K::Date: {
        if (t.trimmed().isEmpty())
            return QVariant();
        const std::optional<int> ymd = ParseDateText(t);
        if (!ymd)
            throw std::invalid_argument(("not a date: " + c.name).toStdString());
        return qlonglong(*ymd);
    }
    case K::Minutes:
        // The minutes part is not limited to 59: 1 and 30 give 90, and 0 and 90 give 90 as well,
        // which comes back as hours and minutes when shown again.
        return qlonglong(ReadNumber(Field(f, c.name + QStringLiteral(".H")), c.name) * 60 +
                         ReadNumber(Field(f, c.name + QStringLiteral(".M")), c.name));
    case K::TimesX60:
        return qlonglong(ReadNumber(t, c.name) * 60);
    case K::Text:
        // A null QString is replaced by an empty one that is not null, so an absent field is
        // stored as "" and not as a null string.
        return t.isNull() ? QString(QLatin1String("")) : t;
    case K::Code0:
    case K::CodeMinus1:
        if (t.trimmed().isEmpty())
            return qlonglong(c.kind == K::Code0 ? 0 : -1);
        return qlonglong(ReadNumber(t, c.name));
    case K::Flag:
        return qlonglong(t == QLatin1String("1") ? 1 : 0);
    case K::Sex: {
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        return qlonglong(ok ? v : 0);
    }
    case K::Digits:
    case K::DigitsOptional: {
        // Pads with blanks, or cuts, to exactly ten cells. A short entry such as "123" keeps seven
        // blanks and is refused below, instead of being stored as a shorter number.
        const QString cells = t.leftJustified(10, QLatin1Char(' '), true);
        if (c.kind == K::DigitsOptional && cells.trimmed().isEmpty())
            return QString(QLatin1String(""));
        if (!DigitCellsComplete(cells))
            throw std::invalid_argument(("incomplete number: " + c.name).toStdString());
        return cells;
    }
    case K::Month: {
        if (t.trimmed().isEmpty())
            return QVariant();
        const std::optional<int> m = ReadMonth(t);
        if (!m)
            throw std::invalid_argument(("not a month: " + c.name).toStdString());
        return qlonglong(*m);
    }
    case K::TransferKind: {
        const int k = t.trimmed().toInt();
        // Anything outside 1 to 3, an empty text included, becomes 1, the kind for which BuildRow
        // clears the bank columns.
        return qlonglong(k >= 1 && k <= 3 ? k : 1);
    }
    case K::FixedZero:
        return qlonglong(0);
    case K::FixedNull:
    case K::Key:
    case K::EntryDate:
    case K::Carried:
        return QVariant();
    }
    return QVariant();
}

} // namespace

// Built at the first call and kept until the program ends, so callers may hold the reference and
// the column pointers taken from it.
const TRiyousyaProfile& ProfileH1810()
{
    static const TRiyousyaProfile p = MakeH1810();
    return p;
}
const TRiyousyaProfile& ProfileH1804()
{
    static const TRiyousyaProfile p = MakeOlder(false);
    return p;
}
const TRiyousyaProfile& ProfileFirst()
{
    static const TRiyousyaProfile p = MakeOlder(true);
    return p;
}
// Picks the profile by comparing yyyymm as a number: 200610 and later gives H1810, 200604 to
// 200609 gives H1804, and anything smaller, 0 included, gives the first. The later limit must be
// tested first, as it also satisfies the earlier one.
const TRiyousyaProfile& ProfileForMonth(int yyyymm)
{
    if (yyyymm >= 200610)
        return ProfileH1810();
    if (yyyymm >= 200604)
        return ProfileH1804();
    return ProfileFirst();
}

QString DigitCellsOf(const QString& stored)
{
    if (stored.isEmpty())
        return QString(10, QLatin1Char(' '));
    // As the register always showed it: a short stored number fills the first cells and
    // shows "0" in the rest.
    return stored.left(10).leftJustified(10, QLatin1Char('0'));
}

// True for exactly ten ASCII digits. The size test also keeps out a trailing line break, which $
// alone would let through.
bool DigitCellsComplete(const QString& cells)
{
    return cells.size() == 10 && Matches(cells, QStringLiteral("^[0-9]{10}$"));
}

// Turns a stored row into the texts the form shows. The caller should keep this result as `shown`
// for BuildRow, which finds edited fields by comparing with it. Some stored values lose detail
// here, such as a null flag shown as "0", and that comparison is what preserves them.
TFieldTexts RowToFields(const TRiyousyaProfile& p, const TRiyousyaRow& row)
{
    TFieldTexts f;
    for (const TColumn& c : p.columns) {
        const QVariant v = row.value(c.name);
        switch (c.kind) {
        case K::Integer:
        case K::Code0:
        case K::CodeMinus1:
            f[c.name] = NumberText(v);
            break;
        case K::Date:
            f[c.name] = v.isNull() ? QString() : FormatEraDate(int(v.toLongLong()));
            break;
        case K::Minutes: {
            if (v.isNull()) {
                f[c.name + QStringLiteral(".H")] = QString();
                f[c.name + QStringLiteral(".M")] = QString();
            } else {
                // A stored 90 shows as 1 and 30. A stored 0 shows as "0" in both fields, which
                // GroupInUse does not count as an entry.
                int h = 0, m = 0;
                SplitMinutes(int(v.toLongLong()), h, m);
                f[c.name + QStringLiteral(".H")] = QString::number(h);
                f[c.name + QStringLiteral(".M")] = QString::number(m);
            }
            break;
        }
        case K::TimesX60:
            f[c.name] = v.isNull() ? QString() : QString::number(v.toLongLong() / 60);
            break;
        case K::Text:
            f[c.name] = v.isNull() ? QString() : v.toString();
            break;
        case K::Flag:
            f[c.name] = IntOf(v) >= 1 ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case K::Sex: {
            const qlonglong s = IntOf(v);
            f[c.name] = (s == 1 || s == 2) ? QString::number(s) : QString();
            break;
        }
        case K::Digits:
        case K::DigitsOptional:
            f[c.name] = DigitCellsOf(v.isNull() ? QString() : v.toString());
            break;
        case K::Month: {
            const qlonglong m = IntOf(v);
            // Appends day 1 because the formatter takes a whole date: 200610 * 100 + 1 = 20061001.
            // Null and 0 show as empty.
            f[c.name] = m > 0 ? FormatEraYm(int(m * 100 + 1)) : QString();
            break;
        }
        case K::TransferKind: {
            const qlonglong k = IntOf(v);
            f[c.name] = (k >= 1 && k <= 3) ? QString::number(k) : QString();
            break;
        }
        // Keys, the entry date, fixed and carried columns get no text at all, matching the empty
        // list from FieldKeys.
        default:
            break;
        }
    }
    return f;
}

namespace {

// Tells whether the block holds an entry. "0" counts as none, because a stored zero is shown that
// way and an untouched block would otherwise demand dates. Either date alone makes the block used,
// so the other one becomes compulsory.
bool GroupInUse(const TCheck& c, const TFieldTexts& f)
{
    const auto entry = [](const QString& t) { return !t.isEmpty() && t != QLatin1String("0"); };
    if (entry(Field(f, c.field)) || entry(Field(f, c.endField)))
        return true;
    for (const QString& k : c.groupFields)
        if (entry(Field(f, k)))
            return true;
    for (const QString& k : c.groupFlags)
        if (Field(f, k) == QLatin1String("1"))
            return true;
    return false;
}

} // namespace

// Runs the profile's checks in list order and returns the first failure with its message, page and
// field, or nullopt when the input may be saved. It changes nothing, so it can be run again after
// each correction.
std::optional<TCheckFailure> CheckInput(const TRiyousyaProfile& p, const TFieldTexts& f)
{
    // Unreadable or empty text gives 0, which no limited check matches. The HOU_KUBUN pattern
    // stands first in each list, so such a category has already failed by then.
    const int category = Field(f, QStringLiteral("HOU_KUBUN")).trimmed().toInt();
    const int transfer = Field(f, QStringLiteral("HURIKAE_KUBN_ID")).trimmed().toInt();
    for (const TCheck& c : p.checks) {
        if (c.onlyCategory > 0 && c.onlyCategory != category)
            continue;
        // H1810 hides the transfer page, so a check tied to a transfer kind never applies there.
        if (c.onlyTransferKind > 0 && (p.revision == Revision::H1810 || c.onlyTransferKind != transfer))
            continue;
        const int page = c.page == kCoverPage ? p.coverPage(category) : c.page;
        const QString t = Field(f, c.field);
        const auto fail = [&](const QString& msg, const QString& field) {
            return std::optional<TCheckFailure>(TCheckFailure{msg, page, field});
        };
        switch (c.kind) {
        case CheckKind::Pattern:
            if (!(c.emptyPasses && t.isEmpty()) && !Matches(t, c.pattern))
                return fail(c.message, c.field);
            break;
        case CheckKind::NotEmpty:
            if (t.isEmpty())
                return fail(c.message, c.field);
            break;
        case CheckKind::DateReads:
            if (!(c.emptyPasses && t.trimmed().isEmpty()) && !ParseDateText(t))
                return fail(c.message, c.field);
            break;
        case CheckKind::DigitsFull: {
            const QString cells = t.leftJustified(10, QLatin1Char(' '), true);
            // Whether the number may be left out is read from the column's kind and not from
            // emptyPasses, so the check and ValueOf follow the same rule.
            const bool optional = p.column(c.field) && p.column(c.field)->kind == K::DigitsOptional;
            if (!(optional && cells.trimmed().isEmpty()) && !DigitCellsComplete(cells))
                return fail(c.message, c.field);
            break;
        }
        case CheckKind::CodeChosen:
            if (t.trimmed().isEmpty())
                return fail(c.message, c.field);
            break;
        case CheckKind::Group:
            if (GroupInUse(c, f)) {
                if (!ParseDateText(t))
                    return fail(c.message, c.field);
                if (!ParseDateText(Field(f, c.endField)))
                    return fail(c.message, c.endField);
            }
            break;
        case CheckKind::PeriodDates: {
            const QString e = Field(f, c.endField);
            const std::optional<int> s = t.trimmed().isEmpty() ? std::nullopt : ParseDateText(t);
            const std::optional<int> en = e.trimmed().isEmpty() ? std::nullopt : ParseDateText(e);
            const QString bad = QStringLiteral("「%1」の日付が正しくありません。").arg(c.caption);
            if (!t.trimmed().isEmpty() && !s)
                return fail(bad, c.field);
            if (!e.trimmed().isEmpty() && !en)
                return fail(bad, c.endField);
            // The dates are compared as yyyymmdd numbers: an end of 20060930 against a start of
            // 20061001 fails, while an end on the start day passes. The failure points to the end
            // field.
            if (s && en && *en < *s)
                return fail(QStringLiteral("「%1」の終了日が開始日より前です。").arg(c.caption), c.endField);
            break;
        }
        case CheckKind::MonthReads:
            if (!ReadMonth(t))
                return fail(c.message, c.field);
            break;
        case CheckKind::Notice:
            break;  // said after the save (SaveNotices)
        }
    }
    return std::nullopt;
}

// Collects the messages of all notices that apply, unlike CheckInput, which stops at the first. It
// does not test whether the dates read, so it relies on CheckInput having passed the same texts.
std::vector<QString> SaveNotices(const TRiyousyaProfile& p, const TFieldTexts& f)
{
    std::vector<QString> notices;
    for (const TCheck& c : p.checks) {
        if (c.kind != CheckKind::Notice)
            continue;
        const bool start = !Field(f, c.field).trimmed().isEmpty();
        const bool end = !Field(f, c.endField).trimmed().isEmpty();
        // A code field left empty or at -1 is not above 0, so no notice is due without a chosen
        // office.
        const bool needed = c.requiredBy.isEmpty() ? start : Field(f, c.requiredBy).trimmed().toInt() > 0;
        if (needed && !(start && end))
            notices.push_back(c.message);
    }
    return notices;
}

// Builds the complete row to write. `stored` is the row that was loaded, empty for a new
// recipient, and `shown` must be the texts RowToFields made from that same row; otherwise an
// unedited field would take its value from the wrong row. The ids, today's date and the carried
// columns do not depend on the texts.
TRiyousyaRow BuildRow(const TRiyousyaProfile& p, const TFieldTexts& f, const TRiyousyaRow& stored,
                      const TFieldTexts& shown, int id, int history, int today)
{
    const bool wasStored = !stored.values.empty();
    TRiyousyaRow row;
    for (const TColumn& c : p.columns) {
        QVariant v;
        if (c.name == QLatin1String("RIYOUSYA_ID"))
            v = qlonglong(id);
        else if (c.name == QLatin1String("HISTORY_NO"))
            v = qlonglong(history);
        else if (c.kind == K::EntryDate)
            v = qlonglong(today);
        else if (c.kind == K::Carried)
            v = wasStored ? stored.value(c.name) : c.carriedDefault;
        else if ((c.kind == K::FixedZero || c.kind == K::FixedNull) && p.revision == Revision::H1810 && wasStored)
            // The columns only the older registers use are left as they stand.
            v = stored.value(c.name);
        else {
            // An untouched field keeps its stored value instead of being converted back. The texts
            // lose detail: a stored "12345" shows as "1234500000", and a TimesX60 value of 90
            // shows as 1 and would come back as 60. For a duration both fields must be untouched,
            // and a key missing from `shown` counts as edited.
            bool unchanged = wasStored;
            for (const QString& k : FieldKeys(c))
                if (Field(f, k) != Field(shown, k) || shown.find(k) == shown.end())
                    unchanged = false;
            v = unchanged && !FieldKeys(c).empty() ? stored.value(c.name) : ValueOf(c, f);
        }
        row.values[c.name] = v;
    }
    // Runs after the loop, since it needs the final category and must also override child values
    // kept from the stored row. Moving a recipient out of category 3 therefore drops the child's
    // details.
    if (p.childOnlyForCategory3 && IntOf(row.value(QStringLiteral("HOU_KUBUN"))) != 3) {
        row.values[QStringLiteral("JIDOU_KANA")] = QString(QLatin1String(""));
        row.values[QStringLiteral("JIDOU_NAME")] = QString(QLatin1String(""));
        row.values[QStringLiteral("JIDOU_BIRTH_DAY")] = qlonglong(0);
        row.values[QStringLiteral("JIDOU_SEX")] = qlonglong(0);
    }
    // True for the older profiles. In H1810 the column is Carried, so its payment data passes
    // through without being cleared.
    if (p.column(QStringLiteral("HURIKAE_KUBN_ID")) &&
        p.column(QStringLiteral("HURIKAE_KUBN_ID"))->kind == K::TransferKind) {
        // The payment columns are written only for the kind that uses them.
        const qlonglong kind = IntOf(row.value(QStringLiteral("HURIKAE_KUBN_ID")));
        std::vector<const char*> none;
        if (kind == 1)
            none = {"GINKO_CODE", "GINKO_NAME", "SITEN_CODE", "SITEN_NAME", "KOUZA_TYPE", "KOUZA_NO",
                    "KOUZA_MEIGI", "HURIKAE_START_MONTH", "HURIKAE_END_MONTH"};
        else if (kind == 3)
            none = {"SITEN_NAME", "KOUZA_TYPE"};
        else if (IntOf(row.value(QStringLiteral("KOUZA_TYPE"))) != 1)
            row.values[QStringLiteral("KOUZA_TYPE")] = qlonglong(2);
        for (const char* n : none)
            row.values[QString::fromLatin1(n)] = QVariant();
    }
    return row;
}

// Takes the highest number plus one, not the count, so gaps left by deleted rows cause no clash:
// {1, 3} gives 4. The list need not be sorted.
int NextHistoryNo(const std::vector<int>& historyNos)
{
    if (historyNos.empty())
        return 1;
    return *std::max_element(historyNos.begin(), historyNos.end()) + 1;
}

// Gives the history number in use after a delete. Deleting an unused row changes nothing; deleting
// the used one moves to the highest remaining: {1, 2, 3} with 3 used and deleted gives 2. When
// nothing remains the result is -1, which the caller must handle.
int UsedAfterDelete(const std::vector<int>& historyNos, int used, int deleted)
{
    if (deleted != used)
        return used;
    int top = -1;
    for (int h : historyNos)
        if (h != deleted)
            top = std::max(top, h);
    return top;
}

} // namespace nb::recipients

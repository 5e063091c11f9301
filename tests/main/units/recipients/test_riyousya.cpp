// The recipient register's engine without widgets: the three profiles round-trip a stored
// row unchanged, each field writes its own column, the checks run in order and name their
// page and field, history numbering.

#include "main/units/recipients/UnitRiyousya.h"
#include "main/units/UnitShare.h"

#include <gtest/gtest.h>

using namespace nb::recipients;

namespace {

// Runs the register's engine on rows and field texts held in memory. RowToFields turns a stored
// row into texts, and BuildRow turns edited texts back into a row, given the stored row and the
// texts first shown, so that untouched fields can keep values their text cannot express.
// CheckInput takes the same texts and returns the first failure with its page and field. The
// profile passed to each call decides the columns, conversions and checks. This constant stands in
// for the entry date, which keeps results independent of the clock.
const int kToday = 20261215;

// A stored row with a distinct value in every column the profile writes (and some the
// register cannot show exactly: 150 minutes of boarding, codes no list offers, flag 2).
TRiyousyaRow DistinctRow(const TRiyousyaProfile& p)
{
    TRiyousyaRow r;
    int n = 0;
    for (const TColumn& c : p.columns) {
        ++n;
        QVariant v;
        // Values follow the column's position n, so a value written to the wrong column shows up.
        // Digit texts are ten characters long, as the digit cells need: n = 7 gives 9876543207.
        // Months stay within 200601 to 200612.
        switch (c.kind) {
        case ColKind::Date: v = qlonglong(20060101 + n); break;  // 20060102 .. 20060212 would overflow days
        case ColKind::Text: v = QStringLiteral("文%1").arg(n); break;
        case ColKind::Digits: case ColKind::DigitsOptional: v = QStringLiteral("98765432%1").arg(n % 100, 2, 10, QLatin1Char('0')); break;
        case ColKind::Month: v = qlonglong(200601 + n % 12); break;
        default: v = qlonglong(n * 7 + 1); break;
        }
        // The day stays within 1 to 28 and every 28 columns move on a month, so each result is a
        // real date: n = 30 gives day 3 of month 2, 20060203.
        if (c.kind == ColKind::Date)
            v = qlonglong(20060100 + (n % 28) + 1 + (n / 28) * 100);
        r.values[c.name] = v;
    }
    // The older revisions write the child columns only for category 3; with another category the
    // round trip would lose them.
    r.values[QStringLiteral("HOU_KUBUN")] = qlonglong(3);
    r.values[QStringLiteral("SEX")] = qlonglong(2);
    r.values[QStringLiteral("JIDOU_SEX")] = qlonglong(1);
    // 150 minutes is not a whole number of 60-minute times, so a conversion through the shown text
    // would come back as 120.
    if (p.column(QStringLiteral("KYOTAKU_NITIJYO_MINUTE")))
        r.values[QStringLiteral("KYOTAKU_NITIJYO_MINUTE")] = qlonglong(150);
    r.values[QStringLiteral("TANKI_MANEN_SYOGAI")] = qlonglong(2);
    // Kind 2 keeps the whole set of bank columns in the older revisions. Kinds 1 and 3 null some
    // of them, which would break the round trip.
    if (p.revision != Revision::H1810) {
        r.values[QStringLiteral("HURIKAE_KUBN_ID")] = qlonglong(2);
        r.values[QStringLiteral("KOUZA_TYPE")] = qlonglong(1);
    }
    return r;
}

// The profile is held as a function and called inside the test body, so registering the suite does
// not need a profile yet.
struct ProfileCase {
    const char* name;
    const TRiyousyaProfile& (*profile)();
    size_t columns;
};

class PerProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(PerProfile, WritesItsColumnsAndRoundTripsAStoredRowUnchanged)
{
    const TRiyousyaProfile& p = GetParam().profile();
    // The column count is pinned, so adding or dropping a column in a profile also means changing
    // the number in the suite's list below.
    EXPECT_EQ(p.columns.size(), GetParam().columns);
    const TRiyousyaRow stored = DistinctRow(p);
    const TFieldTexts shown = RowToFields(p, stored);
    // The same texts go in as both the edited and the first shown ones, which means the user
    // changed nothing. 7 and 3 are the recipient id and the history number to write.
    const TRiyousyaRow out = BuildRow(p, shown, stored, shown, 7, 3, kToday);
    for (const TColumn& c : p.columns) {
        SCOPED_TRACE(c.name.toStdString());
        // Four groups are expected to come out differently: the entry date becomes today, the keys
        // become the numbers passed in, and in the older revisions the fixed columns become 0 or
        // null whatever was stored. H1810 leaves its fixed columns as stored, so they fall to the
        // last branch.
        if (c.kind == ColKind::EntryDate)
            EXPECT_EQ(out.value(c.name).toLongLong(), kToday);
        else if (c.kind == ColKind::Key)
            EXPECT_EQ(out.value(c.name).toLongLong(), c.name == "RIYOUSYA_ID" ? 7 : 3);
        else if ((c.kind == ColKind::FixedZero || c.kind == ColKind::FixedNull) && p.revision != Revision::H1810)
            EXPECT_EQ(out.value(c.name), c.kind == ColKind::FixedZero ? QVariant(qlonglong(0)) : QVariant());
        else
            EXPECT_EQ(out.value(c.name), stored.value(c.name));
    }
}

// A valid new text for a field of the given kind, different from what the row shows.
QString ChangedText(ColKind kind, const QString& shown)
{
    // The fixed texts differ from every stored value because DistinctRow keeps its dates and
    // months in 2006 and starts its digit texts with 9. The default adds one to the number, and an
    // empty text counts as 0 and becomes 1.
    switch (kind) {
    case ColKind::Date: return QStringLiteral("2007/03/04");
    case ColKind::Month: return QStringLiteral("H19/05");
    case ColKind::Text: return shown + QStringLiteral("改");
    case ColKind::Flag: return shown == "1" ? QStringLiteral("0") : QStringLiteral("1");
    case ColKind::Sex: return shown == "1" ? QStringLiteral("2") : QStringLiteral("1");
    case ColKind::Digits: case ColKind::DigitsOptional: return QStringLiteral("1111111111");
    case ColKind::TransferKind: return QStringLiteral("3");
    default: return QString::number(shown.toLongLong() + 1);
    }
}

TEST_P(PerProfile, EachFieldChangedAloneWritesItsColumnAlone)
{
    const TRiyousyaProfile& p = GetParam().profile();
    const TRiyousyaRow stored = DistinctRow(p);
    const TFieldTexts shown = RowToFields(p, stored);
    // The comparison is with an unchanged build, not with the stored row, since the entry date,
    // the keys and the fixed columns differ from the stored row even without an edit.
    const TRiyousyaRow base = BuildRow(p, shown, stored, shown, 7, 3, kToday);
    for (const auto& [key, text] : shown) {
        // A time has two fields for one column, such as KYOTAKU_SINTAI_MINUTE.H and .M, so the
        // part before the dot names the column.
        const QString col = key.section('.', 0, 0);
        const TColumn* c = p.column(col);
        ASSERT_NE(c, nullptr);
        if (c->kind == ColKind::TransferKind || col == "HOU_KUBUN")
            continue;  // these change which other columns are written; tested below
        SCOPED_TRACE(key.toStdString());
        TFieldTexts f = shown;
        f[key] = ChangedText(c->kind, text);
        const TRiyousyaRow out = BuildRow(p, f, stored, shown, 7, 3, kToday);
        // Every other column of the base must be untouched; a field that leaks into a neighbour
        // fails here under that neighbour's name.
        for (const auto& [name, v] : base.values) {
            if (name != col) {
                EXPECT_EQ(out.value(name), v) << name.toStdString();
            }
        }
        EXPECT_NE(out.value(col), base.value(col));
    }
}

// The last argument names each run after its case. Google Test needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Revisions, PerProfile,
                         ::testing::Values(ProfileCase{"H1810", &ProfileH1810, 112},
                                           ProfileCase{"H1804", &ProfileH1804, 76},
                                           ProfileCase{"First", &ProfileFirst, 77}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RiyousyaMapping, ValuesTheUserChangesAreWrittenByTheirKind)
{
    const TRiyousyaProfile& p = ProfileH1810();
    TRiyousyaRow stored = DistinctRow(p);
    const TFieldTexts shown = RowToFields(p, stored);
    EXPECT_EQ(shown.at("KYOTAKU_NITIJYO_MINUTE"), "2");   // 150 minutes show as 2 times
    TFieldTexts f = shown;
    // Once the text differs from the one shown, the stored 150 no longer counts and the new number
    // is converted: 3 times 60 gives 180.
    f["KYOTAKU_NITIJYO_MINUTE"] = "3";
    // Both parts go into one column: 1 hour and 30 minutes give 1 * 60 + 30 = 90.
    f["KYOTAKU_SINTAI_MINUTE.H"] = "1";
    f["KYOTAKU_SINTAI_MINUTE.M"] = "30";
    f["SIKYU_SICHOSON_ID"] = "";                // no choice
    f["SERVICE_KEIKAKU_JIGYOUSYA"] = "";        // no choice of the office lists
    f["RIYOUSYA_FUTAN_JOSEI_GAKU"] = "";        // an empty subsidy amount stores 0
    f["GAISYUTU_JYUKYUSYA_NO"] = "          ";  // all cells empty: no mobility number
    f["BIRTH_DAY"] = "";
    f["SEX"] = "";
    const TRiyousyaRow out = BuildRow(p, f, stored, shown, 1, 1, kToday);
    EXPECT_EQ(out.value("KYOTAKU_NITIJYO_MINUTE").toLongLong(), 180);
    EXPECT_EQ(out.value("KYOTAKU_SINTAI_MINUTE").toLongLong(), 90);
    // Clearing a field has no single stored form: the municipality and the sex become 0, the
    // office -1, the mobility number an empty text and the birth day null.
    EXPECT_EQ(out.value("SIKYU_SICHOSON_ID").toLongLong(), 0);
    EXPECT_EQ(out.value("SERVICE_KEIKAKU_JIGYOUSYA").toLongLong(), -1);
    EXPECT_EQ(out.value("RIYOUSYA_FUTAN_JOSEI_GAKU").toLongLong(), 0);
    EXPECT_EQ(out.value("GAISYUTU_JYUKYUSYA_NO").toString(), "");
    EXPECT_TRUE(out.value("BIRTH_DAY").isNull());
    EXPECT_EQ(out.value("SEX").toLongLong(), 0);
}

TEST(RiyousyaMapping, ANewRecipientWritesTheInsertDefaults)
{
    const TRiyousyaProfile& p = ProfileH1810();
    TFieldTexts f;
    f["HOU_KUBUN"] = "4";
    f["JYUKYUSYA_NO"] = "0123456789";
    f["TATEMONO"] = "0";
    // An empty stored row and empty shown texts stand for a new recipient. Fields missing from the
    // map do not throw; their columns get a default by their kind.
    const TRiyousyaRow out = BuildRow(p, f, {}, {}, 1, 1, kToday);
    EXPECT_EQ(out.value("HURIKAE_KUBN_ID").toLongLong(), 1);  // the hidden page's cash default
    EXPECT_TRUE(out.value("GINKO_CODE").isNull());
    EXPECT_EQ(out.value("GIMUSYA_GENDO_YEN"), QVariant(qlonglong(0)));
    EXPECT_TRUE(out.value("KYOTAKU_RIYOSYA_HUTAN_YEN").isNull());
    EXPECT_EQ(out.value("JYUKYUSYA_NO").toString(), "0123456789");
    EXPECT_EQ(out.value("GAISYUTU_JYUKYUSYA_NO").toString(), "");  // never "0000000000"
    EXPECT_EQ(out.value("KYUUHOU_SISETU_TEIDO_KUBUN").toLongLong(), -1);
    EXPECT_EQ(out.value("RIYOUSYA_NAME").toString(), "");
    // toString() gives an empty text for a null value too, so only this check proves that the name
    // is stored as an empty text and not as null.
    EXPECT_FALSE(out.value("RIYOUSYA_NAME").isNull());
    EXPECT_TRUE(out.value("KOUHU_DATE").isNull());
}

TEST(RiyousyaMapping, DigitCellsShowEmptyAsEmptyAndRefuseGaps)
{
    EXPECT_EQ(DigitCellsOf(""), QString(10, ' '));
    // A short stored number is filled with zeros on the right, while an empty one gives ten
    // blanks, so that it does not turn into a number of zeros.
    EXPECT_EQ(DigitCellsOf("12345"), "1234500000");
    EXPECT_FALSE(DigitCellsComplete("12345     "));
    // Ten blanks are not complete either, so an optional number such as the mobility number needs
    // its own test for all blank before this one.
    EXPECT_FALSE(DigitCellsComplete("          "));
    EXPECT_TRUE(DigitCellsComplete("0000000001"));
    TFieldTexts f;
    f["JYUKYUSYA_NO"] = "12345     ";
    // BuildRow throws on a number with gaps instead of storing it, so the input has to pass
    // CheckInput first.
    EXPECT_THROW(BuildRow(ProfileH1810(), f, {}, {}, 1, 1, kToday), std::invalid_argument);
}

TEST(RiyousyaMapping, OlderRevisionsWritePaymentByKindAndChildOnlyForCategory3)
{
    const TRiyousyaProfile& p = ProfileH1804();
    TRiyousyaRow stored = DistinctRow(p);
    // This replaces the category 3 set by DistinctRow, so the child columns have stored values
    // that the build must clear.
    stored.values["HOU_KUBUN"] = qlonglong(1);
    const TFieldTexts shown = RowToFields(p, stored);
    // FormatEraYm takes a full date, so the stored month is given a first day: 200610 becomes
    // 200610 * 100 + 1 = 20061001.
    EXPECT_EQ(shown.at("HURIKAE_START_MONTH"), FormatEraYm(int(stored.value("HURIKAE_START_MONTH").toLongLong() * 100 + 1)));
    TFieldTexts f = shown;
    f["HURIKAE_START_MONTH"] = "H18/10";   // as the era month edit shows it
    TRiyousyaRow out = BuildRow(p, f, stored, shown, 1, 1, kToday);
    EXPECT_EQ(out.value("HURIKAE_START_MONTH").toLongLong(), 200610);
    // For another category the child's name becomes an empty text and the birth day 0, not null,
    // although the fields still hold the old texts.
    EXPECT_EQ(out.value("JIDOU_NAME").toString(), "");
    EXPECT_EQ(out.value("JIDOU_BIRTH_DAY").toLongLong(), 0);
    // Each kind is built again from the same stored row, so nothing cleared for one kind carries
    // over to the next. Kind 1 nulls the bank columns.
    f["HURIKAE_KUBN_ID"] = "1";
    out = BuildRow(p, f, stored, shown, 1, 1, kToday);
    EXPECT_TRUE(out.value("GINKO_CODE").isNull());
    EXPECT_TRUE(out.value("HURIKAE_END_MONTH").isNull());
    // Kind 3 shares the bank code column with kind 2 but has no branch name and no account type.
    f["HURIKAE_KUBN_ID"] = "3";
    out = BuildRow(p, f, stored, shown, 1, 1, kToday);
    EXPECT_FALSE(out.value("GINKO_CODE").isNull());
    EXPECT_TRUE(out.value("SITEN_NAME").isNull());
    EXPECT_TRUE(out.value("KOUZA_TYPE").isNull());
    // No chosen kind is stored as 1, the same as cash.
    f["HURIKAE_KUBN_ID"] = "";
    EXPECT_EQ(BuildRow(p, f, stored, shown, 1, 1, kToday).value("HURIKAE_KUBN_ID").toLongLong(), 1);
}

// --- checks

TFieldTexts Valid1810()
{
    // Every check of the October 2006 register passes with these texts, so a case below changes
    // only what it is about. Dates are accepted in era and in western form. The count of 4 in
    // KYOTAKU_NITIJYO_MINUTE needs no supply dates, unlike a single minute of KYOTAKU_KAJI_MINUTE.
    return {{"HOU_KUBUN", "1"}, {"JYUKYUSYA_NO", "1234567890"}, {"KANA", QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")},
            {"RIYOUSYA_NAME", QStringLiteral("山田太郎")}, {"KOUHU_DATE", "H18/10/01"},
            {"SIKYU_SUPPLY_DATE", "2006/10/1"}, {"SIKYU_SICHOSON_ID", "1"},
            {"GAISYUTU_JYUKYUSYA_NO", "          "}, {"KYOTAKU_SINTAI_MINUTE.H", "0"},
            {"KYOTAKU_SINTAI_MINUTE.M", "0"}, {"KYOTAKU_NITIJYO_MINUTE", "4"}};
}

// The pairs in set overwrite the valid texts. Pages count from 0, and -1 stands for a field
// outside the pages; in a passing case page and field are not compared.
struct CheckCase {
    const char* what;
    std::vector<std::pair<QString, QString>> set;
    const char* message;  // "" = passes
    int page;
    const char* field;
};

TEST(RiyousyaChecks, H1810InOrderWithPageAndField)
{
    // Cases with two faults pin the order: an incomplete postcode is reported before the empty
    // kana, and the empty kana before the empty name. A supply amount or a tick makes the start
    // date required and then the end date, so filling in only the start moves the failure to the
    // end field. A period that ends before it starts is reported at its end date.
    const std::vector<CheckCase> cases = {
        {"valid", {}, "", -1, ""},
        {"category", {{"HOU_KUBUN", ","}}, "不正な法区分が入力されました", -1, "HOU_KUBUN"},
        {"negative cap", {{"HONNIN_GENDO_YEN", "-1"}}, "不正な本人限度額が入力されました", -1, "HONNIN_GENDO_YEN"},
        {"empty cell", {{"JYUKYUSYA_NO", "12345 7890"}}, "不正な受給者番号が入力されました", 0, "JYUKYUSYA_NO"},
        {"postcode before kana", {{"POST_NUMBER", "1234567"}, {"KANA", ""}}, "不正な郵便番号が入力されました", 0, "POST_NUMBER"},
        {"kana before name", {{"KANA", ""}, {"RIYOUSYA_NAME", ""}}, "フリガナが入力されていません", 0, "KANA"},
        {"full-width kana", {{"KANA", QStringLiteral("ヤマダ")}}, "フリガナは半角カタカナで入力してください", 0, "KANA"},
        {"hiragana", {{"KANA", QStringLiteral("やまだ")}}, "フリガナは半角カタカナで入力してください", 0, "KANA"},
        {"birth day", {{"BIRTH_DAY", "2006/2/30"}}, "不正な生年月日が入力されました", 0, "BIRTH_DAY"},
        {"child birth day", {{"JIDOU_BIRTH_DAY", "x"}}, "不正な児童生年月日が入力されました", 0, "JIDOU_BIRTH_DAY"},
        {"issue date", {{"KOUHU_DATE", ""}}, "交付年月日が入力されていません", 0, "KOUHU_DATE"},
        {"decision date", {{"SIKYU_SUPPLY_DATE", "abc"}}, "不正な支給決定日が入力されました", 0, "SIKYU_SUPPLY_DATE"},
        {"municipality", {{"SIKYU_SICHOSON_ID", ""}}, "支給市町村が選択されていません", 0, "SIKYU_SICHOSON_ID"},
        {"one minute needs dates", {{"KYOTAKU_KAJI_MINUTE.M", "1"}}, "不正な支給決定日が入力されました", 1, "KYOTAKU_SUPPLY_START_DATE"},
        {"home care end date", {{"KYOTAKU_KAJI_MINUTE.M", "1"}, {"KYOTAKU_SUPPLY_START_DATE", "H18/10/01"}},
         "不正な支給決定日が入力されました", 1, "KYOTAKU_SUPPLY_END_DATE"},
        {"short-stay tick alone", {{"TANKI_JYUDO_SYOGAI", "1"}}, "不正な支給決定日が入力されました", 2, "TANKI_SUPPLY_START_DATE"},
        {"reversed period", {{"DAY_SUPPLY_START_DATE", "H18/10/02"}, {"DAY_SUPPLY_END_DATE", "H18/10/01"}},
         "「デイサービス」の終了日が開始日より前です。", 1, "DAY_SUPPLY_END_DATE"},
        {"unread unchecked period", {{"RIYOUSYA_KEIGEN_START_DATE", "H18/13/01"}},
         "「軽減適用期間」の日付が正しくありません。", 3, "RIYOUSYA_KEIGEN_START_DATE"},
        {"half mobility number", {{"GAISYUTU_JYUKYUSYA_NO", "123       "}}, "不正な受給者番号が入力されました", 4, "GAISYUTU_JYUKYUSYA_NO"},
        {"full mobility number", {{"GAISYUTU_JYUKYUSYA_NO", "1234567890"}}, "", -1, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so its changes cannot reach the next one.
        TFieldTexts f = Valid1810();
        for (const auto& [k, v] : c.set)
            f[k] = v;
        const auto r = CheckInput(ProfileH1810(), f);
        if (*c.message == 0) {
            EXPECT_FALSE(r.has_value()) << (r ? r->message.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->page, c.page);
        EXPECT_EQ(r->field, QString::fromLatin1(c.field));
    }
}

TEST(RiyousyaChecks, OlderRevisionsCheckTheCoverOfTheCategoryAndThePayment)
{
    TFieldTexts base = Valid1810();
    base["HURIKAE_KUBN_ID"] = "";
    // The category and the payment kind decide which checks run. Child fields are tested here with
    // category 3. Kind 2 needs a bank code, and "123" fails where "1234" passes; kind 3 reads
    // SITEN_CODE as the postal symbol; kind 1 lets even a bank code of "x" through. An amount of 0
    // asks for no supply dates, but 100 does.
    const std::vector<CheckCase> cases = {
        {"valid", {}, "", -1, ""},
        {"no fourth category", {{"HOU_KUBUN", "4"}}, "不正な法区分が入力されました", -1, "HOU_KUBUN"},
        {"liable cap", {{"GIMUSYA_GENDO_YEN", "1a"}}, "不正な義務者限度額が入力されました", -1, "GIMUSYA_GENDO_YEN"},
        {"child kana on cover 2", {{"HOU_KUBUN", "3"}, {"JIDOU_NAME", "x"}}, "児童フリガナが入力されていません", 1, "JIDOU_KANA"},
        {"child kana with digits", {{"HOU_KUBUN", "3"}, {"JIDOU_KANA", QStringLiteral("ﾀﾛｳ2")}, {"JIDOU_NAME", "x"}}, "", -1, ""},
        {"child name", {{"HOU_KUBUN", "3"}, {"JIDOU_KANA", QStringLiteral("ﾀﾛｳ")}}, "児童氏名が入力されていません", 1, "JIDOU_NAME"},
        {"zeros need no dates", {{"KYOTAKU_NITIJYO_MINUTE.H", "0"}, {"DAY_RIYOSYA_HUTAN_YEN", "0"}}, "", -1, ""},
        {"burden needs dates", {{"DAY_RIYOSYA_HUTAN_YEN", "100"}}, "不正な支給決定日が入力されました", 2, "DAY_SUPPLY_START_DATE"},
        {"bank code", {{"HURIKAE_KUBN_ID", "2"}, {"GINKO_CODE", "123"}}, "不正な銀行コードが入力されました", 4, "GINKO_CODE"},
        {"bank account number",
         {{"HURIKAE_KUBN_ID", "2"}, {"GINKO_CODE", "1234"}, {"GINKO_NAME", QStringLiteral("ﾐﾂﾋﾞｼ")}, {"SITEN_CODE", "123"},
          {"SITEN_NAME", QStringLiteral("ﾎﾝﾃﾝ")}, {"KOUZA_NO", "12a"}},
         "不正な口座番号が入力されました", 4, "KOUZA_NO"},
        {"bank months as the era month edit shows them",
         {{"HURIKAE_KUBN_ID", "2"}, {"GINKO_CODE", "1234"}, {"GINKO_NAME", QStringLiteral("ﾐﾂﾋﾞｼ")}, {"SITEN_CODE", "123"},
          {"SITEN_NAME", QStringLiteral("ﾎﾝﾃﾝ")}, {"KOUZA_NO", "1234567"}, {"HURIKAE_START_MONTH", "H18/04"},
          {"HURIKAE_END_MONTH", "H19/03"}},
         "", -1, ""},
        {"postal symbol",
         {{"HURIKAE_KUBN_ID", "3"}, {"GINKO_CODE", "1234"}, {"GINKO_NAME", QStringLiteral("ﾕｳﾁｮ")}, {"SITEN_CODE", ""}},
         "不正な振替口座記号が入力されました", 4, "SITEN_CODE"},
        {"postal month",
         {{"HURIKAE_KUBN_ID", "3"}, {"GINKO_CODE", "1234"}, {"GINKO_NAME", QStringLiteral("ﾕｳﾁｮ")}, {"SITEN_CODE", "10"},
          {"KOUZA_NO", "55"}, {"HURIKAE_START_MONTH", ""}},
         "不正な振替開始月が入力されました", 4, "HURIKAE_START_MONTH"},
        {"cash checks nothing", {{"HURIKAE_KUBN_ID", "1"}, {"GINKO_CODE", "x"}}, "", -1, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        TFieldTexts f = base;
        for (const auto& [k, v] : c.set)
            f[k] = v;
        const auto r = CheckInput(ProfileFirst(), f);
        if (*c.message == 0) {
            EXPECT_FALSE(r.has_value()) << (r ? r->message.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->page, c.page);
        EXPECT_EQ(r->field, QString::fromLatin1(c.field));
    }
    // The April 2006 register has no liable person's cap to check.
    TFieldTexts f = base;
    // The same text is refused in the "liable cap" case above, so the difference comes from the
    // profile alone.
    f["GIMUSYA_GENDO_YEN"] = "1a";
    EXPECT_FALSE(CheckInput(ProfileH1804(), f).has_value());
}

TEST(RiyousyaHistory, NumberingAndTheUsedMark)
{
    EXPECT_EQ(NextHistoryNo({}), 1);
    // The next number is the highest plus one, so the gap at 2 is not filled and a deleted number
    // below the highest is not given out again.
    EXPECT_EQ(NextHistoryNo({1, 3, 4}), 5);
    // The arguments are the existing numbers, the one marked as used and the one deleted. Deleting
    // the used 5 moves the mark to 4, the highest left; deleting 3 leaves it on 5. With no row
    // left the result is -1.
    EXPECT_EQ(UsedAfterDelete({1, 3, 4, 5}, 5, 5), 4);
    EXPECT_EQ(UsedAfterDelete({1, 3, 4, 5}, 5, 3), 5);
    EXPECT_EQ(UsedAfterDelete({2}, 2, 2), -1);
}

TEST(RiyousyaProfiles, ByProvisionMonthAndTheirQuestions)
{
    // Addresses are compared, so ProfileForMonth must return the shared profile object itself and
    // not a copy. The months tested lie on both sides of each change: 200603 and 200604, then
    // 200609 and 200610.
    EXPECT_EQ(&ProfileForMonth(200603), &ProfileFirst());
    EXPECT_EQ(&ProfileForMonth(200604), &ProfileH1804());
    EXPECT_EQ(&ProfileForMonth(200609), &ProfileH1804());
    EXPECT_EQ(&ProfileForMonth(200610), &ProfileH1810());
    EXPECT_EQ(ProfileH1810().askSaveOnClose, QStringLiteral("登録内容は変更されています。登録しますか？"));
    EXPECT_EQ(ProfileFirst().askSaveOnClose, QStringLiteral("登録内容を変更しています。登録しますか？"));
    // column() gives a null pointer for a name the profile lacks, so callers must test the result
    // before using it.
    EXPECT_FALSE(ProfileH1804().column("NON_DISPLAY"));
    EXPECT_TRUE(ProfileFirst().column("NON_DISPLAY"));
}

} // namespace

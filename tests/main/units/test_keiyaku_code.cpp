// Contract decision codes of every revision, the service class maps and the transmission
// form codes.
#include "UnitTypeDensou.h"
#include "UnitTypeDensou_H1810.h"
#include "UnitTypeDensou_H1904.h"
#include "UnitTypeDensou_H1910.h"

#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// Six keys in the order GetKeiyakuCode takes them, then the expected code and name. Both results
// are checked because the code alone is ambiguous: 121000 stands for デイ（Ⅰ）決定, デイ単独決定 or デイ基本決定,
// depending on the law class. A key of 0 is a flag not set or a key the row does not depend on.
struct FirstRevisionCase {
    int hou, jigyo, keiyaku, teiin, manen, jyudo;
    const char* code;
    const char* name;
};

// Every row of the first revision's table, looked up by its own keys.
const FirstRevisionCase kFirstRevisionRows[] = {
    {0, 1, 1, 0, 0, 0, "111000", "居宅身体決定"},
    {0, 1, 2, 0, 0, 0, "112000", "居宅家事決定"},
    {0, 1, 3, 0, 0, 0, "113000", "居宅移動決定"},
    {0, 1, 4, 0, 0, 0, "114000", "居宅移動介護決定"},
    {0, 1, 5, 0, 0, 0, "115000", "居宅日常決定決定"},
    {0, 1, 6, 0, 0, 0, "161000", "外出介護決定"},
    {0, 1, 7, 0, 0, 0, "162000", "外出身体決定"},
    {1, 2, 1, 1, 0, 0, "121000", "デイ（Ⅰ）決定"},
    {1, 2, 2, 1, 0, 0, "121901", "デイ（Ⅰ）送迎決定"},
    {1, 2, 3, 1, 0, 0, "121962", "デイ（Ⅰ）食事決定"},
    {1, 2, 4, 1, 0, 0, "121961", "デイ（Ⅰ）入浴決定"},
    {1, 2, 1, 3, 0, 0, "121000", "デイ（Ⅰ）決定"},
    {1, 2, 2, 3, 0, 0, "121901", "デイ（Ⅰ）送迎決定"},
    {1, 2, 3, 3, 0, 0, "121962", "デイ（Ⅰ）食事決定"},
    {1, 2, 4, 3, 0, 0, "121961", "デイ（Ⅰ）入浴決定"},
    {1, 2, 1, 2, 0, 0, "122000", "デイ（Ⅱ）決定"},
    {1, 2, 2, 2, 0, 0, "122901", "デイ（Ⅱ）送迎決定"},
    {1, 2, 3, 2, 0, 0, "122962", "デイ（Ⅱ）食事決定"},
    {1, 2, 4, 2, 0, 0, "122961", "デイ（Ⅱ）入浴決定"},
    {1, 2, 1, 4, 0, 0, "122000", "デイ（Ⅱ）決定"},
    {1, 2, 2, 4, 0, 0, "122901", "デイ（Ⅱ）送迎決定"},
    {1, 2, 3, 4, 0, 0, "122962", "デイ（Ⅱ）食事決定"},
    {1, 2, 4, 4, 0, 0, "122961", "デイ（Ⅱ）入浴決定"},
    {2, 2, 1, 0, 0, 0, "121000", "デイ単独決定"},
    {2, 2, 2, 0, 0, 0, "121901", "デイ加算送迎決定"},
    {2, 2, 3, 0, 0, 0, "121962", "デイ加算食事決定"},
    {2, 2, 4, 0, 0, 0, "121961", "デイ加算入浴決定"},
    {3, 2, 1, 0, 0, 0, "121000", "デイ基本決定"},
    {3, 2, 2, 0, 0, 0, "121901", "デイ加算送迎決定"},
    {1, 3, 1, 0, 0, 0, "131000", "短期基本決定"},
    {1, 3, 1, 0, 1, 0, "132000", "短期遷延性決定"},
    {1, 3, 2, 0, 0, 0, "131902", "短期基本加算福祉送迎決定"},
    {1, 3, 2, 0, 1, 0, "132902", "短期遷延性加算福祉送迎決定"},
    {2, 3, 1, 0, 0, 0, "131000", "短期基本決定"},
    {2, 3, 1, 0, 0, 1, "132000", "短期重心決定"},
    {2, 3, 2, 0, 0, 0, "131902", "短期基本加算福祉送迎決定"},
    {2, 3, 2, 0, 0, 1, "132902", "短期重心加算福祉送迎決定"},
    {3, 3, 1, 0, 0, 0, "131000", "短期基本決定"},
    {3, 3, 1, 0, 1, 0, "132000", "短期遷延性決定"},
    {3, 3, 1, 0, 0, 1, "133000", "短期重心決定"},
    {3, 3, 2, 0, 0, 0, "131000", "短期基本加算送迎決定"},
    {3, 3, 2, 0, 1, 0, "132000", "短期遷延性加算送迎決定"},
    {3, 3, 2, 0, 0, 1, "133000", "短期重心加算送迎決定"},
    {2, 4, 1, 0, 0, 0, "142000", "地域生活援助基本決定"},
};

TEST(KeiyakuCode, EveryFirstRevisionRowIsFoundByItsOwnKeys)
{
    // The checks do not stop the loop, so one wrong row does not hide the others; the six keys in
    // the message name the row. For day service under law class 1, scales 1 and 3 lead to the (Ⅰ)
    // rows and 2 and 4 to the (Ⅱ) rows.
    for (const FirstRevisionCase& c : kFirstRevisionRows) {
        QString code, name;
        EXPECT_TRUE(UnitTypeDensou::GetKeiyakuCode(c.hou, c.jigyo, c.keiyaku, c.teiin, c.manen,
                                                   c.jyudo, code, name));
        EXPECT_EQ(code, Q(c.code)) << c.hou << c.jigyo << c.keiyaku << c.teiin << c.manen << c.jyudo;
        EXPECT_EQ(name, Q(c.name)) << c.hou << c.jigyo << c.keiyaku << c.teiin << c.manen << c.jyudo;
    }
}

TEST(KeiyakuCode, FirstRevisionWildcardsFlagsAndMisses)
{
    // These keys differ from the rows they should reach, which shows what the lookup ignores and
    // what it prefers. With both flags set under law class 3, manen wins over jyudo: the result is
    // 132000, not 133000. Law class 1 has a flagged row for manen only and law class 2 for jyudo
    // only, so the other flag falls back to the basic row.
    const FirstRevisionCase cases[] = {
        // home-care rows ignore law class, scale and flags
        {2, 1, 1, 5, 1, 1, "111000", "居宅身体決定"},
        {3, 1, 7, 2, 0, 1, "162000", "外出身体決定"},
        // day service: law 1 scale 3 gives the (Ⅰ) rows, scale 4 the (Ⅱ) rows
        {1, 2, 4, 3, 0, 0, "121961", "デイ（Ⅰ）入浴決定"},
        {1, 2, 2, 4, 0, 0, "122901", "デイ（Ⅱ）送迎決定"},
        // law 2 / 3 day service: any scale
        {2, 2, 3, 4, 0, 0, "121962", "デイ加算食事決定"},
        {3, 2, 1, 1, 0, 0, "121000", "デイ基本決定"},
        // short stay: a set flag reaches the flagged row
        {2, 3, 2, 0, 0, 0, "131902", "短期基本加算福祉送迎決定"},
        {1, 3, 1, 0, 1, 1, "132000", "短期遷延性決定"},
        {3, 3, 1, 0, 1, 1, "132000", "短期遷延性決定"},
        {3, 3, 2, 0, 0, 1, "133000", "短期重心加算送迎決定"},
        // a flag without a row of its own for the law class gives the basic row
        {2, 3, 1, 0, 1, 0, "131000", "短期基本決定"},
        {1, 3, 2, 0, 0, 1, "131902", "短期基本加算福祉送迎決定"},
    };
    for (const FirstRevisionCase& c : cases) {
        QString code, name;
        EXPECT_TRUE(UnitTypeDensou::GetKeiyakuCode(c.hou, c.jigyo, c.keiyaku, c.teiin, c.manen,
                                                   c.jyudo, code, name));
        EXPECT_EQ(code, Q(c.code)) << c.hou << c.jigyo << c.keiyaku << c.teiin << c.manen << c.jyudo;
        EXPECT_EQ(name, Q(c.name)) << c.hou << c.jigyo << c.keiyaku << c.teiin << c.manen << c.jyudo;
    }

    // The wildcards have limits. Home care accepts any law class, but day service with law class 0
    // finds nothing, and law class 1 also needs a scale.
    const FirstRevisionCase misses[] = {
        {1, 2, 1, 0, 0, 0, "", ""},  // day service, law 1 without a scale
        {1, 2, 5, 1, 0, 0, "", ""},  // no such day-service service
        {0, 2, 1, 0, 0, 0, "", ""},  // day service without a law class
        {1, 4, 1, 0, 0, 0, "", ""},  // group living is for law class 2 only
        {0, 0, 0, 0, 0, 0, "", ""},
        {0, 1, 8, 0, 0, 0, "", ""},
    };
    for (const FirstRevisionCase& c : misses) {
        // Preset so that a miss must be seen to overwrite both values; an old code left in the
        // variable would look like a result.
        QString code = Q("x"), name = Q("x");
        EXPECT_FALSE(UnitTypeDensou::GetKeiyakuCode(c.hou, c.jigyo, c.keiyaku, c.teiin, c.manen,
                                                    c.jyudo, code, name));
        // A miss gives six blanks, as wide as a real code, so testing the code for emptiness does
        // not detect it. The return value or the empty name does.
        EXPECT_EQ(code, Q("      "));
        EXPECT_TRUE(name.isEmpty());
    }
}

// The later lookups need just two keys, without law class, scale or flags, and return the code as
// a number instead of text.
struct LaterCase {
    int jigyo, naiyo, code;
    const char* name;
};

// Rows common to the three later revisions, with the same codes and names. For business 2 the
// content number does not follow the code: content 2 is 711300, and content 3, kept apart below,
// is 711200.
const LaterCase kRows1To7[] = {
    {1, 1, 111000, "居宅介護　身体介護決定"},
    {1, 2, 112000, "居宅介護　家事援助決定"},
    {1, 3, 113000, "居宅介護　通院介助（身体伴う）決定"},
    {1, 4, 114000, "居宅介護　通院介助（身体伴わない）決定"},
    {1, 5, 115000, "居宅介護　通院等乗降介助決定"},
    {2, 1, 711100, "地域生活移動支援Ⅰ（身体介護無）"},
    {2, 2, 711300, "地域生活移動支援ⅠＣ（行動援護）"},
};
// Held separately because H1810 does not have it, while H1904 and H1910 do.
const LaterCase kRow8 = {2, 3, 711200, "地域生活移動支援ⅠＢ"};

using LaterLookup = bool (*)(int, int, int&, QString&);

TEST(KeiyakuCode, LaterRevisionsByServiceBusinessAndContent)
{
    // The three lookups share one signature, so a single loop can run them as function pointers.
    // The revision text goes into the messages, since the same row is tried three times.
    const struct {
        const char* revision;
        LaterLookup lookup;
        bool hasRow8;
    } revisions[] = {
        {"H1810", UnitTypeDensou_H1810::GetKeiyakuCode_H1810, false},
        {"H1904", UnitTypeDensou_H1904::GetKeiyakuCode_H1904, true},
        {"H1910", UnitTypeDensou_H1910::GetKeiyakuCode_H1910, true},
    };
    for (const auto& rev : revisions) {
        for (const LaterCase& c : kRows1To7) {
            int code = -1;
            QString name;
            EXPECT_TRUE(rev.lookup(c.jigyo, c.naiyo, code, name)) << rev.revision;
            EXPECT_EQ(code, c.code) << rev.revision;
            EXPECT_EQ(name, Q(c.name)) << rev.revision;
        }
        // Content 3 of business 2 is a hit or a miss depending on the revision. For H1810 the
        // presets must turn into code 0 and an empty name.
        int code = -1;
        QString name = Q("x");
        EXPECT_EQ(rev.lookup(kRow8.jigyo, kRow8.naiyo, code, name), rev.hasRow8) << rev.revision;
        EXPECT_EQ(code, rev.hasRow8 ? kRow8.code : 0) << rev.revision;
        EXPECT_EQ(name, rev.hasRow8 ? Q(kRow8.name) : QString()) << rev.revision;

        // keys outside the tables: code 0, empty name
        for (const auto& [j, n] : {std::pair{1, 6}, {2, 4}, {3, 1}, {0, 0}, {0, 1}, {1, 0}}) {
            // Set again for every key pair. The round before ends with 0 and an empty name, so
            // without this a lookup that writes nothing would pass from the second pair on.
            code = -1;
            name = Q("x");
            EXPECT_FALSE(rev.lookup(j, n, code, name)) << rev.revision << j << n;
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(name.isEmpty());
        }
    }
}

TEST(KeiyakuCode, ServiceClassMaps)
{
    // The two H1904 maps agree except for business 2, which is 71 in one and 1 in the other, so
    // they cannot replace each other. Values outside 1 and 2, including -1, give 0.
    const struct {
        int business, h1810, h1904, h1904_2;
    } cases[] = {
        {1, 11, 11, 11}, {2, 71, 71, 1}, {0, 0, 0, 0}, {3, 0, 0, 0}, {-1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitTypeDensou_H1810::GetServiceSyuruiCode_H1810(c.business), c.h1810) << c.business;
        EXPECT_EQ(UnitTypeDensou_H1904::GetServiceSyuruiCode_H1904(c.business), c.h1904) << c.business;
        EXPECT_EQ(UnitTypeDensou_H1904::GetServiceSyuruiCode2_H1904(c.business), c.h1904_2) << c.business;
    }

    // In H1910 the class of business 1 also depends on the second argument: 1, 2 and 3 give 11, 12
    // and 13, and the values 0 and 4 just outside give 0. Business 2, which the older maps know,
    // gives 0 here.
    const struct {
        int business, sikaku, expected;
    } h1910[] = {
        {1, 1, 11}, {1, 2, 12}, {1, 3, 13}, {1, 0, 0}, {1, 4, 0},
        {2, 1, 0}, {2, 2, 0}, {0, 1, 0}, {3, 3, 0},
    };
    for (const auto& c : h1910)
        EXPECT_EQ(UnitTypeDensou_H1910::GetServiceSyuruiCode_H1910(c.business, c.sikaku), c.expected)
            << c.business << "," << c.sikaku;
}

TEST(KeiyakuCode, TransmissionFormCodes)
{
    const char* h1904[] = {"01", "02", "03", "04"};
    // Stops on a different size, because the loop indexes the table by the length of the expected
    // list. The order is checked too.
    ASSERT_EQ(UnitTypeDensou_H1904::DensouCodeTable_H1904.size(), std::size(h1904));
    for (std::size_t i = 0; i < std::size(h1904); ++i)
        EXPECT_EQ(UnitTypeDensou_H1904::DensouCodeTable_H1904[i], Q(h1904[i]));

    // The position does not yield the code: 0302 follows 0301, so index 4 holds 0401. Adding an
    // entry in the middle shifts the index of those after it.
    const char* h1910[] = {"0101", "0201", "0301", "0302", "0401", "0501", "0601", "0701",
                           "0801", "0901", "1001", "1101", "1201", "1301", "1401", "1501",
                           "1601", "1701", "1801"};
    ASSERT_EQ(UnitTypeDensou_H1910::DensouCodeTable_H1910.size(), std::size(h1910));
    for (std::size_t i = 0; i < std::size(h1910); ++i)
        EXPECT_EQ(UnitTypeDensou_H1910::DensouCodeTable_H1910[i], Q(h1910[i]));
}

TEST(KeiyakuCode, ContractRecordTextsAreCutToTheirWidthInBytes)
{
    // Widths are CP932 bytes; a cut never splits a double-byte character.
    UnitTypeDensou_H1910::TKeiyaku_H1910 rec;
    // One byte too long in fields 2, 4 and 6, so the last character must go: J121X becomes J121,
    // 2007100 becomes 200710, and the eleven digits become ten. The 05 in field 3 fits and comes
    // back unpadded.
    rec.SetText(2, "J121X");
    rec.SetText(3, "05");
    rec.SetText(4, "2007100");
    rec.SetText(6, "12345678901");
    // Twelve double-byte characters, while field 7 keeps ten bytes: exactly five characters
    // remain, and the cut falls on a boundary.
    const QByteArray name = nb::text::toCp932(Q("受給者番号受給者番号受給"));  // 24 bytes
    rec.SetText(7, std::string_view(name.constData(), name.size()));
    EXPECT_EQ(rec.Text(2), "J121");
    EXPECT_EQ(rec.Text(3), "05");
    EXPECT_EQ(rec.Text(4), "200710");
    EXPECT_EQ(rec.Text(6), "1234567890");
    EXPECT_EQ(nb::text::fromCp932(rec.Text(7)), Q("受給者番号"));
    // The single-byte a shifts the pairs. With four characters after it 9 bytes are used, and the
    // tenth would be the first half of 号, so that character is dropped whole and one byte stays
    // unused.
    const QByteArray odd = nb::text::toCp932(Q("a受給者番号受"));  // 1 + 12 bytes: 9 whole characters fit
    // Replaces the earlier text of field 7 instead of adding to it. The view only borrows the
    // bytes, so the QByteArray has to be a named variable that outlives it.
    rec.SetText(7, std::string_view(odd.constData(), odd.size()));
    EXPECT_EQ(nb::text::fromCp932(rec.Text(7)), Q("a受給者番"));
    // Field 5 was never set and reads as empty, so the overlong texts of fields 4 and 6 did not
    // spill into it.
    EXPECT_TRUE(rec.Text(5).empty());
}

} // namespace

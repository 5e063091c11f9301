#pragma once
// The home-care support-fee statements "居宅生活支援費明細書（居宅介護）" of the rules before
// October 2006: one small engine, two revisions as profiles (before 2006-04, and 2006-04).
// One statement per month total of a recipient; nine detail lines a sheet, the sheets counted
// as ceiling(lines / 9) (at least one), the totals and co-payment rows on the last sheet only.
// No widgets, no database (UnitSienMeisaiQuery reads the rows).
#include <QString>
#include <array>
#include <vector>

namespace UnitSienMeisai {

enum class TSienRevision { First, H1804 };

struct TSienProfile {
    TSienRevision Revision;
    QString ClassName;        // "TRepKyotakuSienMeisai2", "TRepKyotakuSienMeisai2_H1804"
    QString DesignCaption;    // the preview window's caption (the base creation is not run)
    bool FormNumber;          // "（様式第２５号）"
    QString FutanHeading;     // heading of the co-payment unit column
    bool LinesOfOffice;       // the detail lines are those of the total's office only
};

const TSienProfile& GetSienProfile(TSienRevision revision);

struct TSienLine {
    int ServiceCode = 0;
    QString ServiceName;
    int ServicePoint = 0;
    int ServiceCount = 0;
    int ServiceSum = 0;
    int ChouseiYen = 0;
    QString Tekiyou;
};

struct TSienInput {
    int ServiceYM = 0;
    // The month total and its recipient.
    QString JyukyusyaNo, RiyousyaName, JidouName;
    int HouKubun = 0;
    int ServiceTotalYen = 0;
    int HonninHutan = 0, HuyoHutan = 0;
    int HonninTanka = 0, HuyoTanka = 0;
    // The paying municipality and the office (missing rows leave their cells empty).
    bool SichosonFound = false;
    int SichosonId = 0;
    QString SichosonName;
    QString HukusiJimusyoCode;
    bool OfficeFound = false;
    QString JigyosyaNo1, JigyosyaNo2, JigyosyaName;
    std::vector<TSienLine> Lines;
};

inline constexpr int SienLinesPerSheet = 9;

struct TSienFutanRow {
    QString Title, Tanka, Amount;
};

struct TSienSheet {
    int SheetNo = 1, SheetCount = 1;
    bool Last = true;
    // Era name and the digits of the service month and of the claim date (the 10th of the
    // following month); a tens digit of 0 is a blank.
    QString EraService, ServiceY1, ServiceY2, ServiceM1, ServiceM2;
    QString EraClaim, ClaimE1, ClaimE2, ClaimM1, ClaimM2, ClaimD1, ClaimD2;
    int CircledCategory = 0;          // 1 身体障害者, 2 知的障害者, 3 児童, 0 none
    QString SichosonNo;               // six digits with leading zeros (cells 1..6)
    QString SichosonName, HukusiJimusyo;
    QString JigyosyaNo;               // 16 characters: 14 of the number, 2 of the branch
    QString JigyosyaName;
    QString JukyusyaNo, RiyousyaName, JidouName;
    struct Line {
        QString Code;                 // six characters, right-aligned ("    11")
        QString Name, Tanka, Count, Gokei, Chosei, Tekiyou;
    };
    std::array<Line, SienLinesPerSheet> Lines;
    QString ServiceSoGokei;           // ③ on the last sheet
    std::array<TSienFutanRow, 4> Futan;
    QString TogetuRiyoFutanKei;       // the month's co-payment
    QString SienhiSeikyuGaku;         // ③ + ④ − ⑦, "#,##0 円"
};

int SienSheetCount(const TSienInput& input);
TSienSheet SienSheet(const TSienProfile& profile, const TSienInput& input, int sheetIndex);

// Display masks of the form: "#,###" (0 shows nothing) and "#,##0".
QString MaskHash(long long v);
QString MaskZero(long long v);

} // namespace UnitSienMeisai

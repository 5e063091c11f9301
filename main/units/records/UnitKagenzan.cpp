/*
 * Holds the start-addition tables and turns them into choice-list lines and back into a service
 * piece. Five literal tables per revision or fewer are the base; the others are derived from them
 * by shifting the code and renaming, with a few rows then patched. Each table is built on the
 * first call of its getter, which first calls the getter of its source, so callers need no set-up
 * or order. LoadKasanItems picks a table through KagenzanTableFor and writes its rows as
 * comma-joined text; GetKasanService and SelectKasan read that text by field position, so the
 * three must agree on the field order.
 */
#include "UnitKagenzan.h"

#include <functional>

namespace nb::records {
namespace {

// Literal form of a TKagenzanCode row. The name stays a plain char pointer, so the arrays need no
// QString until fromRows converts them; the text must be UTF-8, because fromRows decodes it as
// such.
struct TRawRow {
    int StartYm;
    int EndYm;
    int Code;
    const char* Name;
    // Index 0 is region class 1 and index 4 is class 5; the amounts may be negative, as in the
    // housework tables.
    std::array<int, 5> Kingaku;
};

// KagenzanSintai_H1804: 21 rows
const TRawRow SintaiH1804Rows[] = {
    {200504, 999999, 111911, "居宅身体開始　日中０．５", {1580, 1560, 1530, 1506, 1480}},
    {200504, 999999, 111912, "居宅身体開始　夜間早朝０．５", {1980, 1960, 1910, 1883, 1850}},
    {200504, 999999, 111913, "居宅身体開始　深夜０．５", {2370, 2350, 2290, 2259, 2220}},
    {200504, 999999, 111914, "居宅身体開始　日中１", {2520, 2500, 2440, 2402, 2360}},
    {200504, 999999, 111915, "居宅身体開始　夜間早朝１", {3160, 3120, 3050, 3003, 2950}},
    {200504, 999999, 111916, "居宅身体開始　深夜１", {3790, 3750, 3660, 3603, 3540}},
    {200504, 999999, 111917, "居宅身体開始　日中１．５", {3590, 3550, 3470, 3400, 3350}},
    {200504, 999999, 111918, "居宅身体開始　夜間早朝１．５", {4480, 4430, 4330, 4245, 4180}},
    {200504, 999999, 111919, "居宅身体開始　深夜１．５", {5380, 5320, 5200, 5100, 5020}},
    {200504, 999999, 111920, "居宅身体開始　日中０．５ 夜間早朝０．５", {2760, 2730, 2670, 2626, 2580}},
    {200504, 999999, 111921, "居宅身体開始　夜間早朝０．５ 日中０．５", {2920, 2890, 2820, 2779, 2730}},
    {200504, 999999, 111922, "居宅身体開始　夜間早朝０．５ 深夜０．５", {3390, 3360, 3280, 3227, 3170}},
    {200504, 999999, 111923, "居宅身体開始　深夜０．５ 夜間早朝０．５", {3550, 3510, 3430, 3379, 3320}},
    {200504, 999999, 111924, "居宅身体開始　日中１ 夜間早朝０．５", {3850, 3810, 3720, 3644, 3590}},
    {200504, 999999, 111925, "居宅身体開始　夜間早朝０．５ 日中１", {3980, 3940, 3850, 3776, 3720}},
    {200504, 999999, 111926, "居宅身体開始　日中０．５ 夜間早朝１", {4090, 4040, 3950, 3878, 3810}},
    {200504, 999999, 111927, "居宅身体開始　夜間早朝１ 日中０．５", {4220, 4170, 4080, 4000, 3940}},
    {200504, 999999, 111928, "居宅身体開始　夜間早朝１ 深夜０．５", {4750, 4700, 4590, 4499, 4430}},
    {200504, 999999, 111929, "居宅身体開始　深夜０．５ 夜間早朝１", {4880, 4830, 4720, 4631, 4550}},
    {200504, 999999, 111930, "居宅身体開始　夜間早朝０．５ 深夜１", {4990, 4930, 4820, 4723, 4650}},
    {200504, 999999, 111931, "居宅身体開始　深夜１ 夜間早朝０．５", {5120, 5060, 4940, 4845, 4770}},
};
// KagenzanKaji_H1804: 10 rows
const TRawRow KajiH1804Rows[] = {
    {200404, 999999, 112911, "居宅家事開始　日中０．５", {-30, -30, -30, 50, -30}},
    {200404, 999999, 112912, "居宅家事開始　夜間早朝０．５", {-40, -40, -30, 61, -30}},
    {200404, 999999, 112913, "居宅家事開始　深夜０．５", {-40, -40, -40, 71, -40}},
    {200404, 999999, 112920, "居宅家事開始　日中０．５ 夜間早朝０．５", {-160, -160, -160, -10, -150}},
    {200404, 999999, 112921, "居宅家事開始　夜間早朝０．５ 日中０．５", {-140, -140, -140, 10, -130}},
    {200404, 999999, 112922, "居宅家事開始　夜間早朝０．５ 深夜０．５", {-200, -190, -190, -20, -180}},
    {200404, 999999, 112923, "居宅家事開始　深夜０．５ 夜間早朝０．５", {-180, -180, -170, 10, -170}},
    {200404, 999999, 112925, "居宅家事開始　夜間早朝０．５ 日中１", {-290, -290, -280, 10, -270}},
    {200404, 999999, 112926, "居宅家事開始　日中０．５ 夜間早朝１", {-350, -340, -340, -20, -330}},
    {200404, 999999, 112930, "居宅家事開始　夜間早朝０．５ 深夜１", {-420, -420, -410, -10, -390}},
};
// KagenzanNitijou_H1804: 36 rows
const TRawRow NitijouH1804Rows[] = {
    {200604, 999999, 115911, "居宅日常開始　日中１．５", {-310, -300, -300, -244, -290}},
    {200604, 999999, 115912, "居宅日常開始　夜早１．５", {-310, -300, -300, -305, -290}},
    {200604, 999999, 115913, "居宅日常開始　深夜１．５", {-310, -300, -300, -366, -290}},
    {200604, 999999, 115914, "居宅日常開始　日中２", {-310, -300, -300, -223, -290}},
    {200604, 999999, 115915, "居宅日常開始　夜早２", {-310, -300, -300, -274, -290}},
    {200604, 999999, 115916, "居宅日常開始　深夜２", {-310, -300, -300, -335, -290}},
    {200604, 999999, 115917, "居宅日常開始　日中２．５", {-310, -300, -300, -203, -290}},
    {200604, 999999, 115918, "居宅日常開始　夜早２．５", {-380, -380, -370, -254, -360}},
    {200604, 999999, 115919, "居宅日常開始　深夜２．５", {-460, -460, -450, -305, -430}},
    {200604, 999999, 115920, "居宅日常開始　日中３ ", {-310, -300, -300, -183, -290}},
    {200604, 999999, 115921, "居宅日常開始　夜早３", {-310, -300, -300, -223, -290}},
    {200604, 999999, 115922, "居宅日常開始　深夜３", {-310, -300, -300, -274, -290}},
    {200604, 999999, 115923, "居宅日常開始　日中１．５夜早０．５", {-310, -300, -300, -213, -290}},
    {200604, 999999, 115924, "居宅日常開始　夜早１．５ 日中０.５", {-310, -300, -300, -285, -290}},
    {200604, 999999, 115925, "居宅日常開始　夜早１．５深０.５", {-310, -300, -300, -274, -290}},
    {200604, 999999, 115926, "居宅日常開始　深１.５夜早１.５", {-310, -300, -300, -335, -290}},
    {200604, 999999, 115927, "居宅日常開始　日１．５夜早１", {-310, -300, -300, -193, -290}},
    {200604, 999999, 115928, "居宅日常開始　夜早１.５日１", {-310, -300, -300, -264, -290}},
    {200604, 999999, 115929, "居宅日常開始　夜早１.５深１", {-310, -300, -300, -244, -290}},
    {200604, 999999, 115930, "居宅日常開始　深１.５夜早１", {-380, -380, -370, -315, -360}},
    {200604, 999999, 115931, "居宅日常開始　日２夜早０．５", {-460, -460, -450, -193, -430}},
    {200604, 999999, 115932, "居宅日常開始　夜早２日０.５", {-310, -300, -300, -254, -290}},
    {200604, 999999, 115933, "居宅日常開始　夜早２深０．５", {-310, -300, -300, -244, -290}},
    {200604, 999999, 115934, "居宅日常開始　深２夜早０．５", {-310, -300, -300, -305, -290}},
    {200604, 999999, 115935, "居宅日常開始　日１．５夜早１．５", {-310, -300, -300, -162, -290}},
    {200604, 999999, 115936, "居宅日常開始　夜早１．５日１．５", {-310, -300, -300, -244, -290}},
    {200604, 999999, 115937, "居宅日常開始　夜早１．５深１．５", {-310, -300, -300, -213, -290}},
    {200604, 999999, 115938, "居宅日常開始　深１.５夜早１．５", {-310, -300, -300, -285, -290}},
    {200604, 999999, 115939, "居宅日常開始　日２夜早１", {-310, -300, -300, -173, -290}},
    {200604, 999999, 115940, "居宅日常開始　夜早２日１", {-310, -300, -300, -234, -290}},
    {200604, 999999, 115941, "居宅日常開始　夜早２深１", {-310, -300, -300, -213, -290}},
    {200604, 999999, 115942, "居宅日常開始　深２夜早１", {-380, -380, -370, -285, -360}},
    {200604, 999999, 115943, "居宅日常開始　日２．５夜早０．５", {-460, -460, -450, -173, -430}},
    {200604, 999999, 115944, "居宅日常開始　夜早２．５日０．５", {-310, -300, -300, -234, -290}},
    {200604, 999999, 115945, "居宅日常開始　夜早２．５深０．５", {-310, -300, -300, -223, -290}},
    {200604, 999999, 115946, "居宅日常開始　深２．５夜早０．５", {-310, -300, -300, -274, -290}},
};
// KagenzanSintai: 31 rows
const TRawRow SintaiRows[] = {
    {200404, 200503, 111911, "居宅身体開始　日中０．５H", {520, 510, 500, 490, 490}},
    {200404, 200503, 111912, "居宅身体開始　夜間早朝０．５H", {650, 640, 630, 620, 610}},
    {200404, 200503, 111913, "居宅身体開始　深夜０．５H", {780, 770, 760, 740, 730}},
    {200404, 200503, 111914, "居宅身体開始　日中１H", {400, 400, 390, 380, 380}},
    {200404, 200503, 111915, "居宅身体開始　夜間早朝１H", {500, 500, 490, 480, 470}},
    {200404, 200503, 111916, "居宅身体開始　深夜１H", {610, 600, 590, 580, 570}},
    {200404, 200503, 111920, "居宅身体開始　日中０．５H 夜間早朝０．５H", {370, 370, 360, 350, 350}},
    {200404, 200503, 111921, "居宅身体開始　夜間早朝０．５H 日中０．５H", {530, 530, 520, 510, 500}},
    {200404, 200503, 111922, "居宅身体開始　夜間早朝０．５H 深夜０．５H", {480, 470, 460, 450, 440}},
    {200404, 200503, 111923, "居宅身体開始　深夜０．５H 夜間早朝０．５H", {640, 630, 610, 600, 590}},
    {200504, 999999, 111911, "居宅身体開始　日中０．５H", {1580, 1560, 1530, 1500, 1480}},
    {200504, 999999, 111912, "居宅身体開始　夜間早朝０．５H", {1980, 1960, 1910, 1880, 1850}},
    {200504, 999999, 111913, "居宅身体開始　深夜０．５H", {2370, 2350, 2290, 2250, 2220}},
    {200504, 999999, 111914, "居宅身体開始　日中１H", {2520, 2500, 2440, 2400, 2360}},
    {200504, 999999, 111915, "居宅身体開始　夜間早朝１H", {3160, 3120, 3050, 3000, 2950}},
    {200504, 999999, 111916, "居宅身体開始　深夜１H", {3790, 3750, 3660, 3600, 3540}},
    {200504, 999999, 111917, "居宅身体開始　日中１．５H", {3590, 3550, 3470, 3410, 3350}},
    {200504, 999999, 111918, "居宅身体開始　夜間早朝１．５H", {4480, 4430, 4330, 4260, 4180}},
    {200504, 999999, 111919, "居宅身体開始　深夜１．５H", {5380, 5320, 5200, 5110, 5020}},
    {200504, 999999, 111920, "居宅身体開始　日中０．５H 夜間早朝０．５H", {2760, 2730, 2670, 2620, 2580}},
    {200504, 999999, 111921, "居宅身体開始　夜間早朝０．５H 日中０．５H", {2920, 2890, 2820, 2770, 2730}},
    {200504, 999999, 111922, "居宅身体開始　夜間早朝０．５H 深夜０．５H", {3390, 3360, 3280, 3220, 3170}},
    {200504, 999999, 111923, "居宅身体開始　深夜０．５H 夜間早朝０．５H", {3550, 3510, 3430, 3370, 3320}},
    {200504, 999999, 111924, "居宅身体開始　日中１H 夜間早朝０．５H", {3850, 3810, 3720, 3660, 3590}},
    {200504, 999999, 111925, "居宅身体開始　夜間早朝０．５H 日中１H", {3980, 3940, 3850, 3780, 3720}},
    {200504, 999999, 111926, "居宅身体開始　日中０．５H 夜間早朝１H", {4090, 4040, 3950, 3880, 3810}},
    {200504, 999999, 111927, "居宅身体開始　夜間早朝１H 日中０．５H", {4220, 4170, 4080, 4010, 3940}},
    {200504, 999999, 111928, "居宅身体開始　夜間早朝１H 深夜０．５H", {4750, 4700, 4590, 4510, 4430}},
    {200504, 999999, 111929, "居宅身体開始　深夜０．５H 夜間早朝１H", {4880, 4830, 4720, 4640, 4550}},
    {200504, 999999, 111930, "居宅身体開始　夜間早朝０．５H 深夜１H", {4990, 4930, 4820, 4730, 4650}},
    {200504, 999999, 111931, "居宅身体開始　深夜１H 夜間早朝０．５H", {5120, 5060, 4940, 4860, 4770}},
};
// KagenzanKaji: 21 rows
const TRawRow KajiRows[] = {
    {200404, 999999, 112911, "居宅家事開始　日中０．５H", {-30, -30, -30, -30, -30}},
    {200404, 999999, 112912, "居宅家事開始　夜間早朝０．５H", {-40, -40, -30, -30, -30}},
    {200404, 999999, 112913, "居宅家事開始　深夜０．５H", {-40, -40, -40, -40, -40}},
    {200404, 999999, 112914, "居宅家事開始　日中１H", {-130, -130, -130, -130, -130}},
    {200404, 999999, 112915, "居宅家事開始　夜間早朝１H", {-170, -170, -160, -160, -160}},
    {200404, 999999, 112916, "居宅家事開始　深夜１H", {-200, -200, -200, -190, -190}},
    {200404, 999999, 112917, "居宅家事開始　日中１．５H", {-280, -280, -270, -270, -270}},
    {200404, 999999, 112918, "居宅家事開始　夜間早朝１．５H", {-360, -350, -350, -340, -330}},
    {200404, 999999, 112919, "居宅家事開始　深夜１．５H", {-430, -420, -410, -410, -400}},
    {200404, 999999, 112920, "居宅家事開始　日中０．５H 夜間早朝０．５H", {-160, -160, -160, -150, -150}},
    {200404, 999999, 112921, "居宅家事開始　夜間早朝０．５H 日中０．５H", {-140, -140, -140, -140, -130}},
    {200404, 999999, 112922, "居宅家事開始　夜間早朝０．５H 深夜０．５H", {-200, -190, -190, -190, -180}},
    {200404, 999999, 112923, "居宅家事開始　深夜０．５H 夜間早朝０．５H", {-180, -180, -170, -170, -170}},
    {200404, 999999, 112924, "居宅家事開始　日中１H 夜間早朝０．５H", {-320, -320, -310, -310, -300}},
    {200404, 999999, 112925, "居宅家事開始　夜間早朝０．５H 日中１H", {-290, -290, -280, -280, -270}},
    {200404, 999999, 112926, "居宅家事開始　日中０．５H 夜間早朝１H", {-350, -340, -340, -330, -330}},
    {200404, 999999, 112927, "居宅家事開始　夜間早朝１H 日中０．５H", {-320, -320, -310, -300, -300}},
    {200404, 999999, 112928, "居宅家事開始　夜間早朝１H 深夜０．５H", {-390, -390, -380, -370, -370}},
    {200404, 999999, 112929, "居宅家事開始　深夜０．５H 夜間早朝１H", {-360, -360, -350, -350, -340}},
    {200404, 999999, 112930, "居宅家事開始　夜間早朝０．５H 深夜１H", {-420, -420, -410, -400, -390}},
    {200404, 999999, 112931, "居宅家事開始　深夜１H 夜間早朝０．５H", {-390, -390, -380, -370, -370}},
};
// KagenzanNitijou: 3 rows
const TRawRow NitijouRows[] = {
    {200404, 999999, 115917, "居宅日常開始　日中１．５H", {-310, -300, -300, -290, -290}},
    {200404, 999999, 115918, "居宅日常開始　夜間早朝１．５H", {-380, -380, -370, -360, -360}},
    {200404, 999999, 115919, "居宅日常開始　深夜１．５H", {-460, -460, -450, -440, -430}},
};

// Builds the table from a literal array. N is deduced from the array itself, so a row added to or
// removed from a literal needs no count changed here.
template <std::size_t N>
TKagenzanTable fromRows(const TRawRow (&rows)[N])
{
    TKagenzanTable t;
    t.reserve(N);
    for (const TRawRow& r : rows)
        t.push_back({r.StartYm, r.EndYm, r.Code, QString::fromUtf8(r.Name), r.Kingaku});
    return t;
}

// A table derived row for row from another: the code moved by `codeStep` and the first
// `from` in each name replaced by `to`; amounts and validity as the source.
TKagenzanTable derive(const TKagenzanTable& source, int codeStep, const char* from, const char* to)
{
    // Works on a copy: the source is another getter's shared static table and must stay as it is.
    TKagenzanTable t = source;
    const QString f = QString::fromUtf8(from), r = QString::fromUtf8(to);
    for (TKagenzanCode& row : t) {
        // The code moves for each row, even one whose name lacks `from`. The steps in use keep the
        // 9 in the hundreds digit that IsKasanLineCode tests: 40 takes 115946 to 115986, and 1000,
        // 3000, 49000 and 51000 leave the last three digits alone. A step of 40 also keeps the
        // second worker's codes clear of the first's, 115951..115986 against 115911..115946.
        row.KasanCode += codeStep;
        // Replaces by position so that just the first match changes; a name without `from` is kept
        // whole.
        const int at = row.KasanName.indexOf(f);
        if (at >= 0)
            row.KasanName.replace(at, f.size(), r);
    }
    return t;
}

// Sets the name (and optionally the class-1 amount) of the row of `code` in the months of
// `ymonth`: the exceptions of the derived tables.
void patch(TKagenzanTable& t, int code, int ymonth, const char* name, std::optional<int> class1 = {})
{
    // The month is needed besides the code because the first revision's body-care table holds
    // codes such as 111914 twice, once for 200404..200503 and once from 200504. A code or month
    // that matches no row changes nothing and gives no sign of it, so a changed step in derive
    // also needs the codes of the patches changed.
    for (TKagenzanCode& row : t)
        if (row.KasanCode == code && row.appliesIn(ymonth)) {
            // A null name leaves the derived name, for a patch that concerns the amount alone.
            if (name)
                row.KasanName = QString::fromUtf8(name);
            // Index 0 is region class 1; the other four amounts stay as derived.
            if (class1)
                row.Kingaku[0] = *class1;
        }
}

} // namespace

// --- April 2006 ------------------------------------------------------------------------------

const TKagenzanTable& KagenzanSintai_H1804()
{
    // A function-local static is built once, on the first call, also when threads race for it.
    // This lets a derived table call its source's getter without depending on the order of global
    // initialisation, and the returned reference stays valid until the statics are destroyed at
    // exit.
    static const TKagenzanTable t = fromRows(SintaiH1804Rows);
    return t;
}
const TKagenzanTable& KagenzanSintai2_H1804()
{
    // Second worker: 111911 becomes 111951, with a full-width ２ after 開始. Amounts and months are
    // those of the first worker.
    static const TKagenzanTable t = derive(KagenzanSintai_H1804(), 40, "居宅身体開始", "居宅身体開始２");
    return t;
}
const TKagenzanTable& KagenzanKaji_H1804()
{
    static const TKagenzanTable t = fromRows(KajiH1804Rows);
    return t;
}
const TKagenzanTable& KagenzanKaji2_H1804()
{
    static const TKagenzanTable t = derive(KagenzanKaji_H1804(), 40, "居宅家事開始", "居宅家事開始２");
    return t;
}
const TKagenzanTable& KagenzanIdou_H1804()
{
    // Outing care without body care takes the housework amounts: 112911 becomes 161911. It has the
    // same ten rows as its source, so an amount changed in KajiH1804Rows changes here too.
    static const TKagenzanTable t = derive(KagenzanKaji_H1804(), 49000, "居宅家事開始", "外出基本開始");
    return t;
}
const TKagenzanTable& KagenzanIdou2_H1804()
{
    // Derived from the outing table, not from the second housework table, so `from` must be the
    // name already replaced there: 112911 goes to 161911 and then to 161951.
    static const TKagenzanTable t = derive(KagenzanIdou_H1804(), 40, "外出基本開始", "外出基本開始２");
    return t;
}
const TKagenzanTable& KagenzanIdouSintai_H1804()
{
    // Outing care with body care takes the body-care amounts: 111911 becomes 162911.
    static const TKagenzanTable t = derive(KagenzanSintai_H1804(), 51000, "居宅身体開始", "外出身体介護開始");
    return t;
}
const TKagenzanTable& KagenzanIdouSintai2_H1804()
{
    // The lambda gives patch a table it can still change; the static is const once initialised,
    // and the lambda runs just that one time.
    static const TKagenzanTable t = [] {
        TKagenzanTable d = derive(KagenzanIdouSintai_H1804(), 40, "外出身体介護開始", "外出身体介護開始２");
        // 162970 comes from 111930 (+51000, +40). The derived name has a full-width ２ after 開始,
        // this one a half-width 2.
        patch(d, 162970, 200604, "外出身体介護開始2　夜間早朝０．５ 深夜１");
        return d;
    }();
    return t;
}
const TKagenzanTable& KagenzanNitijou_H1804()
{
    static const TKagenzanTable t = fromRows(NitijouH1804Rows);
    return t;
}
const TKagenzanTable& KagenzanNitijou2_H1804()
{
    static const TKagenzanTable t = [] {
        TKagenzanTable d = derive(KagenzanNitijou_H1804(), 40, "居宅日常開始", "居宅日常開始２");
        // 115964 comes from 115924. The patched name drops the blank that the source has between
        // 夜早１．５ and 日中０.５.
        patch(d, 115964, 200604, "居宅日常開始２　夜早１．５日中０.５");
        return d;
    }();
    return t;
}

// --- First revision --------------------------------------------------------------------------

const TKagenzanTable& KagenzanSintai()
{
    // Ten rows for 200404..200503 and 21 from 200504 on. Their months do not overlap, so a code
    // applies at most once in a month; the tables derived from this one inherit both periods.
    static const TKagenzanTable t = fromRows(SintaiRows);
    return t;
}
const TKagenzanTable& KagenzanSintai2()
{
    // This revision marks the second worker with a half-width 2, unlike the full-width ２ passed to
    // derive in the April 2006 tables.
    static const TKagenzanTable t = derive(KagenzanSintai(), 40, "開始", "開始2");
    return t;
}
const TKagenzanTable& KagenzanKaji()
{
    static const TKagenzanTable t = fromRows(KajiRows);
    return t;
}
const TKagenzanTable& KagenzanKaji2()
{
    static const TKagenzanTable t = derive(KagenzanKaji(), 40, "開始", "開始2");
    return t;
}
const TKagenzanTable& KagenzanIdou()
{
    // Mobility without body care takes the housework amounts: 112911 becomes 113911 and 居宅家事開始
    // becomes 居宅移動開始.
    static const TKagenzanTable t = derive(KagenzanKaji(), 1000, "家事", "移動");
    return t;
}
const TKagenzanTable& KagenzanIdou2()
{
    static const TKagenzanTable t = derive(KagenzanIdou(), 40, "開始", "開始2");
    return t;
}
const TKagenzanTable& KagenzanIdouSintai()
{
    static const TKagenzanTable t = [] {
        // 111914 becomes 114914 in both periods, and 身体 in the name becomes 移動介護.
        TKagenzanTable d = derive(KagenzanSintai(), 3000, "身体", "移動介護");
        // The month 200404 selects the rows of the earlier period. Those three names get a
        // half-width 1, while the rows of the same codes from 200504 on keep the full-width １ of
        // the source.
        patch(d, 114914, 200404, "居宅移動介護開始　日中1H");
        patch(d, 114915, 200404, "居宅移動介護開始　夜間早朝1H");
        patch(d, 114916, 200404, "居宅移動介護開始　深夜1H");
        // Class 1 is 360 here against 370 in the body-care row 111920 of the same period; name and
        // other classes stay.
        patch(d, 114920, 200404, nullptr, 360);
        return d;
    }();
    return t;
}
const TKagenzanTable& KagenzanIdouSintai2()
{
    static const TKagenzanTable t = [] {
        // Starts from the patched first-worker table, so the class-1 amount of 360 carries over to
        // 114960, and so do the half-width names, which the patches below set back.
        TKagenzanTable d = derive(KagenzanIdouSintai(), 40, "開始", "開始2");
        // The second worker's names keep the full-width "１H" of the body-care table.
        patch(d, 114954, 200404, "居宅移動介護開始2　日中１H");
        patch(d, 114955, 200404, "居宅移動介護開始2　夜間早朝１H");
        patch(d, 114956, 200404, "居宅移動介護開始2　深夜１H");
        return d;
    }();
    return t;
}
const TKagenzanTable& KagenzanNitijou()
{
    static const TKagenzanTable t = fromRows(NitijouRows);
    return t;
}
const TKagenzanTable& KagenzanNitijou2()
{
    static const TKagenzanTable t = derive(KagenzanNitijou(), 40, "開始", "開始2");
    return t;
}

// --- Choice list -----------------------------------------------------------------------------

const TKagenzanTable* KagenzanTableFor(TKagenzanRevision rev, int content, bool second)
{
    using Get = const TKagenzanTable& (*)();
    // Rows are the contents 1..5 in order, columns the first and second worker. The entries are
    // getters, not tables, so a lookup builds just the table asked for and those it derives from.
    static const Get h1804[5][2] = {
        {KagenzanSintai_H1804, KagenzanSintai2_H1804},     {KagenzanKaji_H1804, KagenzanKaji2_H1804},
        {KagenzanIdou_H1804, KagenzanIdou2_H1804},         {KagenzanIdouSintai_H1804, KagenzanIdouSintai2_H1804},
        {KagenzanNitijou_H1804, KagenzanNitijou2_H1804}};
    static const Get first[5][2] = {
        {KagenzanSintai, KagenzanSintai2}, {KagenzanKaji, KagenzanKaji2}, {KagenzanIdou, KagenzanIdou2},
        {KagenzanIdouSintai, KagenzanIdouSintai2}, {KagenzanNitijou, KagenzanNitijou2}};
    // Must come before the lookup, which uses content - 1 as an array index.
    if (content < 1 || content > 5)
        return nullptr;
    // Content 3 with the second worker under H1804 reads h1804[2][1], KagenzanIdou2_H1804. A
    // revision other than H1804 takes the first revision's tables.
    const Get g = (rev == TKagenzanRevision::H1804 ? h1804 : first)[content - 1][second ? 1 : 0];
    // The address outlives the call because the getter returns a reference to its static table;
    // the caller must not delete it.
    return &g();
}

// The leading 0 is what makes GetKasanService return no service for this item, and SelectKasan
// find it for code 0.
QString KasanNoneItem() { return QStringLiteral("0, なし"); }

// The month is not checked against the revision; it just filters the rows. For the first
// revision's body care, 200404 gives 11 items and 200504 gives 22, the none item included.
QStringList LoadKasanItems(TKagenzanRevision rev, int content, bool second, int ymonth)
{
    QStringList items{KasanNoneItem()};
    const TKagenzanTable* t = KagenzanTableFor(rev, content, second);
    // A content outside 1..5 still gives a usable list, holding the none item alone.
    if (!t)
        return items;
    for (const TKagenzanCode& row : *t) {
        if (!row.appliesIn(ymonth))
            continue;
        // Fields are joined without quoting, so a name must not contain an ASCII comma: it would
        // push the amounts out of the positions GetKasanService reads. The names in the tables
        // have none; their points are full stops, full- or half-width.
        QStringList f{QString::number(row.KasanCode), row.KasanName};
        for (int k : row.Kingaku)
            f << QString::number(k);
        items << f.join(QLatin1Char(','));
    }
    return items;
}

std::optional<TService> GetKasanService(const QString& item, int tiiki)
{
    const QString comma = QStringLiteral(",");
    bool ok = false;
    const int code = GetCsvField(comma, 0, item).toInt(&ok);
    // Code 0 is the none item; text that is not a number is refused in the same way.
    if (!ok || code <= 0)
        return std::nullopt;
    TService s;
    s.ServiceCode = code;
    s.ServiceName = GetCsvField(comma, 1, item);
    // A class outside the range skips the read and leaves ServicePoint at its initial value,
    // instead of taking the name field (class 0) or running past the last amount (class 6).
    if (tiiki >= 1 && tiiki <= 5) {
        // The amounts start at field 2, after code and name. For
        // "111911,…,1580,1560,1530,1506,1480" class 4 reads field 5, which is 1506.
        s.ServicePoint = GetCsvField(comma, 1 + tiiki, item).toInt(&ok);
        // An amount that does not read rejects the whole item, so that it is not taken as an
        // addition of 0.
        if (!ok)
            return std::nullopt;
    }
    return s;
}

int SelectKasan(const QStringList& items, int code)
{
    const QString comma = QStringLiteral(",");
    for (int i = 0; i < items.size(); ++i) {
        bool ok = false;
        // toInt gives 0 on failure, so without `ok` a search for code 0 would stop at an
        // unreadable item. `ok` must stand to the right of &&, where toInt has already set it.
        if (GetCsvField(comma, 0, items[i]).toInt(&ok) == code && ok)
            return i;
    }
    // Also the result when the stored code exists but its row does not apply in the month the list
    // was loaded for.
    return -1;
}

} // namespace nb::records

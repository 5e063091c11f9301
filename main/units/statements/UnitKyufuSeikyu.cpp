/*
 * Turns an office's statement records for one month into claim form sheets, one per municipality
 * number. The month and the office's SienKubunId select a layout, and the layout decides the
 * source: folded claim summaries, or quoted comma-separated lines that are parsed here. Both paths
 * reduce their input to rows that are merged by kind into a sheet's two lists, while the claim
 * amount is summed separately. Subtotals and totals are computed last, once every row is in place.
 */
#include "UnitKyufuSeikyu.h"

#include "claims/UnitSeikyuSummary.h"

#include <algorithm>
#include <map>
#include <string>

namespace UnitKyufuSeikyu {

namespace {

using nb::claims::TSeikyuLayout;
using nb::claims::TStatementRecords;

// Cells of an unframed line: every field between double quotes, separated by commas. Index 0
// is the exchange identifier (record cell 2).
std::vector<std::string> cellsOf(const std::string& line)
{
    // Quotes are dropped and only toggle the state, so a comma between them stays in its cell. The
    // last cell is pushed after the loop, so even an empty line yields one empty cell.
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ',' && !quoted) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

// Takes a record cell number, not an index: cell 11 reads cells[9]. A cell that is absent, empty,
// not numeric or out of range counts as 0.
long long num(const std::vector<std::string>& cells, int cell)
{
    const std::size_t i = std::size_t(cell - 2);
    if (i >= cells.size() || cells[i].empty())
        return 0;
    try {
        return std::stoll(cells[i]);
    } catch (const std::exception&) {
        return 0;
    }
}

// Where the unframed totals records keep their figures (record cells).
struct TOldCells {
    int Units, Cost, Seikyu, Riyousya, KeigenA, KeigenB, Josei;
};
// The values follow the member order of TOldCells, and 0 means the layout has no such cell. The
// first layout adds two reduction cells, 18 and 19, and has no subsidy; the second has one
// reduction cell, 25, and the subsidy in 26.
constexpr TOldCells kH1810{11, 14, 24, 27, 18, 19, 0};
constexpr TOldCells kH1904{11, 14, 23, 22, 25, 0, 26};

// A new sheet comes back without its number, so the caller must set SichosonNo before the next
// lookup or that municipality would get a second sheet. The reference holds only until another
// sheet is appended.
TSeikyuFormSheet& sheetOf(std::vector<TSeikyuFormSheet>& sheets, const QString& sichoson)
{
    for (TSeikyuFormSheet& s : sheets)
        if (s.SichosonNo == sichoson)
            return s;
    return sheets.emplace_back();
}

void addRow(TSeikyuFormSheet& s, const TSeikyuFormRow& r)
{
    std::vector<TSeikyuFormRow>& list = IsKunren(r.Kind) ? s.Kunren : s.Kaigo;
    auto it = std::find_if(list.begin(), list.end(), [&](const TSeikyuFormRow& x) { return x.Kind == r.Kind; });
    if (it == list.end()) {
        TSeikyuFormRow fresh;
        fresh.Kind = r.Kind;
        fresh.Name = SyuruiName(r.Kind);
        it = list.insert(list.end(), fresh);
    }
    it->add(r);
}

void finish(TSeikyuFormSheet& s)
{
    // Starting from an empty row keeps a repeated call from doubling the sums.
    s.Subtotal = TSeikyuFormRow();
    for (const auto* list : {&s.Kaigo, &s.Kunren})
        for (const TSeikyuFormRow& r : *list)
            s.Subtotal.add(r);
    s.Total = s.Subtotal;
}

} // namespace

// Adds figures only; Kind and Name stay as they are, which lets the subtotal sum rows of different
// kinds.
void TSeikyuFormRow::add(const TSeikyuFormRow& r)
{
    Count += r.Count;
    Units += r.Units;
    Cost += r.Cost;
    Seikyu += r.Seikyu;
    Riyousya += r.Riyousya;
    Keigen += r.Keigen;
    Josei += r.Josei;
}

QString SyuruiName(int kind)
{
    static const std::map<int, const char*> names = {
        {11, "居宅介護"},     {12, "重度訪問介護"}, {13, "行動援護"},   {14, "重度障害者等包括支援"},
        {15, "同行援護"},     {21, "療養介護"},     {22, "生活介護"},   {24, "短期入所"},
        {32, "施設入所支援"}, {41, "自立訓練（機能訓練）"}, {42, "自立訓練（生活訓練）"},
        {43, "就労移行支援"}, {45, "就労継続支援Ａ型"}, {46, "就労継続支援Ｂ型"}, {61, "児童デイサービス"},
    };
    const auto it = names.find(kind);
    // The code is padded to two digits, so kind 5 gives 種類05.
    return it != names.end() ? QString::fromUtf8(it->second) : QStringLiteral("種類%1").arg(kind, 2, 10, QLatin1Char('0'));
}

bool IsKunren(int kind) { return kind >= 41 && kind <= 46; }

std::vector<TSeikyuFormSheet> BuildKyufuSeikyu(int m, const nb::claims::TSeikyuOffice& office,
                                               const std::vector<TStatementRecords>& statements)
{
    std::vector<TSeikyuFormSheet> sheets;
    const TSeikyuLayout layout = nb::claims::SelectSeikyuLayout(m, office.SienKubunId);
    if (layout == TSeikyuLayout::J121 || layout == TSeikyuLayout::L121) {
        // The claim summaries of the file: per municipality the "01" record (c1 the claim
        // amount) and its per-kind "02" records (count, k1-k6).
        for (const nb::claims::TSeikyuSummary& c : nb::claims::SummariseSeikyu(statements)) {
            TSeikyuFormSheet& s = sheetOf(sheets, QString::fromStdString(std::string(c.Kihon.Text(5))));
            s.SichosonNo = QString::fromStdString(std::string(c.Kihon.Text(5)));
            for (const auto& k : c.Syurui) {
                TSeikyuFormRow r;
                r.Kind = k.Int(8);
                r.Count = k.Int(9);
                r.Units = k.Int(10);
                r.Cost = k.Int(11);
                r.Seikyu = k.Int(12);
                r.Keigen = k.Int(13);
                r.Riyousya = k.Int(14);
                r.Josei = k.Int(15);
                addRow(s, r);
            }
            // Added once per summary, outside the loop over kinds; the amount comes from the
            // summary record, not from the rows.
            s.Amount += c.Kihon.Int(7);
        }
    } else if (layout == TSeikyuLayout::J121_H1810 || layout == TSeikyuLayout::J121_H1904) {
        const TOldCells& at = layout == TSeikyuLayout::J121_H1810 ? kH1810 : kH1904;
        // The running co-payment of each municipality and kind, floored at 0 as the claim
        // summaries fold it.
        std::map<std::pair<QString, int>, long long> payment;
        for (const TStatementRecords& st : statements)
            for (const std::string& line : st.UnframedLines) {
                const std::vector<std::string> c = cellsOf(line);
                // Index 1 is record cell 3; lines of other record types are skipped.
                if (c.size() < 2 || c[1] != "04")
                    continue;
                const QString sichoson = QString::fromStdString(c.size() > 3 ? c[3] : std::string());
                TSeikyuFormSheet& s = sheetOf(sheets, sichoson);
                s.SichosonNo = sichoson;
                TSeikyuFormRow r;
                r.Kind = int(num(c, 8));
                r.Count = 1;
                r.Units = num(c, at.Units);
                r.Cost = num(c, at.Cost);
                r.Seikyu = num(c, at.Seikyu);
                r.Keigen = num(c, at.KeigenA) + (at.KeigenB ? num(c, at.KeigenB) : 0);
                r.Josei = at.Josei ? num(c, at.Josei) : 0;
                long long& pay = payment[{sichoson, r.Kind}];
                const long long before = pay;
                // The row gets the change in the running value, so a kind's rows add up to its
                // final balance. With 3000 already running, a co-payment of 500 and a subsidy of
                // 1000 give 2500 and a row of -500. From 0, the same line stays at 0 and the
                // excess is not carried on, so the order of statements matters.
                pay = std::max(0LL, pay + num(c, at.Riyousya) - r.Josei);
                r.Riyousya = pay - before;
                addRow(s, r);
                s.Amount += r.Seikyu + r.Josei;
            }
    }
    for (TSeikyuFormSheet& s : sheets) {
        s.ServiceYM = m;
        s.JigyosyaNo = office.JigyosyaNo1;
        s.JigyosyaName = office.JigyosyaName;
        finish(s);
    }
    return sheets;
}

} // namespace UnitKyufuSeikyu

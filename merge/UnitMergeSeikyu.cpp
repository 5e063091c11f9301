// The merge of claims and statements: statements of one recipient, month and municipality read
// in several files joined into one, and the claims and grant claims rebuilt from the
// statements.

#include "merge/UnitMergeParts.h"

#include "merge/UnitSeikyuClass.h"

#include <array>
#include <cstring>
#include <memory_resource>
#include <unordered_map>

namespace nb::merge {

using namespace detail;

namespace {

using TKey = std::pmr::string;
template <class V>
using TKeyMap = std::pmr::unordered_map<TKey, V>;

TKey key2(std::string_view a, std::string_view b) {
    TKey k;
    k.reserve(a.size() + b.size() + 1);
    k.append(a).push_back('\x1f');
    k.append(b);
    return k;
}

// What the reading thread keeps of a statement's basic row: its key, and its cell 17 (the
// upper-limit management result) for the totals rows after it.
struct TPrepStatement {
    uint64_t hash = 0;
    uint32_t keyOffset = 0, keyLength = 0;
    uint32_t statement = 0; // set by the merge: the statement the row is part of
};
// The cells of a totals row the claims are rebuilt from (cells 8, 11, 14, 22, 23, 25, 26),
// and whether its line was formatted for a statement with a management result of 1 to 3.
struct TPrepTotals {
    int32_t v[7];
    bool totalsResult;
};
// The recipient's certificate number (cell 7) of a days, detail, totals, contract or grant row,
// as the key cuts it: the merge holds it to that of the row's statement.
struct TPrepRecipient {
    uint8_t length = 0;
    char bytes[10] = {};
    std::string_view View() const { return std::string_view(bytes, length); }
};

struct TPrepClaims : TPrepSource {
    std::vector<TPrepStatement> statements; // one per well-formed basic row, in row order
    std::vector<TPrepTotals> totals;        // one per well-formed totals row, in row order
    std::vector<uint32_t> monthMuni;        // per group: length of the claim key in its key
    std::vector<TPrepRecipient> recipients; // one per row of kinds 02 to 06, in row order
    // The management result of the last well-formed basic row so far (none: false), whether
    // the rows had one, and how many totals rows came before the first (formatted for none).
    bool totalsResult = false, sawBasic = false;
    std::size_t leadingTotals = 0;
};

constexpr int kTotalsCells[7] = {8, 11, 14, 22, 23, 25, 26};

// The number cells the claim merge refuses: an empty one is 0, since the claim writers leave
// zeros empty (a line cut after its last comma is whole).
constexpr TNumberCells kNumbers = TNumberCells::EmptyAsZero;

bool totalsResultOf(std::string_view result) {
    const int32_t r = IntOr(result, 0);
    return r >= 1 && r <= 3;
}

// Cell `c` holding `v` as a record of `layout` holds it (a text cut to its width).
std::string_view textOf(const TRecordLayout& layout, int c, std::string_view v) {
    const TCellDef& d = layout.Cell(c);
    return d.type == TCellType::Text ? CutToBytes(v, d.width) : v;
}
std::string_view textOf(const TRecordLayout& layout, const TCsvRow& row, int c) { return textOf(layout, c, row.CellAt(c)); }

// Whether the exchange identifier (cell 2) of a record filled from the row begins with "L".
bool isExchangeL(const TRecordLayout& layout, const TCsvRow& row) {
    const std::string_view id = textOf(layout, row, 2);
    return !id.empty() && id[0] == 'L';
}

// Row kinds of a statement: 01 basic, 02 days, 03 details, 04 totals, 05 contracts, 06 grants;
// 0 for any other kind (its row only makes its claim).
uint8_t statementKind(std::string_view k) {
    if (k.size() != 2 || k[0] != '0' || k[1] < '1' || k[1] > '6') return 0;
    return static_cast<uint8_t>(k[1] - '0');
}

// Whether a line whose identifier and kind cells are `id` and `kind` is a line of the claim
// identifier `claimId` of a kind no claim has (01 basic, 02 detail). The claim lines are made
// anew from the statements; such a line is left out all the same, and told.
bool unknownClaimLine(std::string_view id, std::string_view kind, std::string_view claimId) {
    return id == claimId && kind != "01" && kind != "02";
}

// The layout and last cell of a statement row of kind 1 to 6.
const TRecordLayout& statementLayout(uint8_t kind, int& lastCell) {
    static constexpr int kLast[6] = {36, 13, 12, 34, 12, 10};
    lastCell = kLast[kind - 1];
    switch (kind) {
    case 1: return MeisaiKihonLayout();
    case 2: return MeisaiNisuLayout();
    case 3: return MeisaiMeisaiLayout();
    case 4: return MeisaiSyukeiLayout();
    case 5: return KeiyakuLayout();
    default: return MeisaiSyoguLayout();
    }
}

// The statement rows of one source: grouped by month, municipality and office (the claim
// they make), the basic rows keyed, the days, detail and contract rows formatted as they go
// out, the totals rows with the cells the claims are made of.
void prepSeikyu(TCsvFile& csv, int from, int to, TPrepClaims& p, std::string_view id, std::string_view claimId) {
    p.rows.reserve(static_cast<std::size_t>(to - from));
    std::string key, scratch;
    bool& totalsResult = p.totalsResult; // of the last basic row
    TRowReader rows(csv);
    const bool plain = rows.Plain();
    // Where the reader splits plainly with one-byte characters, the days, detail and contract
    // lines are cut and formatted in one pass, which gives the cells they are grouped by and
    // counts their cells too; every other line is split into its row first.
    const std::array<uint8_t, 256>* classes =
        plain ? TCsvFile::FastSplitClasses(csv.Separator(), csv.Delimiter(), csv.CSVFlags(), csv.DelStr()) : nullptr;
    const bool ltrim = csv.CSVFlags() & coLTrim, rtrim = csv.CSVFlags() & coRTrim;
    constexpr int kHead = 7;      // the cells every row of a statement has at least
    std::string_view head[27];    // the cells a row is grouped by and read for, as they are cut
    // The row's group (month, municipality and office: the claim it makes), the row added to it.
    // A row of kinds 02 to 06 keeps its recipient too (`recipientCell`: none for a row cut
    // before it, which is refused for its cells).
    auto place = [&](std::string_view monthCell, std::string_view muniCell, std::string_view officeCell,
                     std::string_view recipientCell, int r, uint8_t kind) -> TPrepRow& {
        if (kind >= 2) {
            const std::string_view recipient = cut(recipientCell, 10);
            TPrepRecipient& k = p.recipients.emplace_back();
            k.length = static_cast<uint8_t>(recipient.size());
            if (!recipient.empty()) std::memcpy(k.bytes, recipient.data(), recipient.size());
        }
        const std::string_view month = cut(monthCell, 6), muni = cut(muniCell, 6), office = cut(officeCell, 10);
        joinKey(key, {month, muni, office});
        const uint32_t claimKeyLength = static_cast<uint32_t>(month.size() + 1 + muni.size());
        const bool fresh = p.groups.empty() || p.monthMuni.empty() || p.monthMuni.back() != claimKeyLength;
        const std::size_t groupsBefore = p.groups.size();
        p.Group(key, fresh);
        if (p.groups.size() != groupsBefore) p.monthMuni.push_back(claimKeyLength);
        return p.Add(static_cast<uint32_t>(r), kind);
    };
    for (int r = from; r < to; ++r) {
        const std::string_view line = csv.Line(r);
        if (classes) {
            // The record type, number, identifier and kind first.
            TCellCursor cells(*classes, line);
            const int heads = HeadCells(cells, ltrim, rtrim, head, 4);
            const bool copied = heads < 0;
            if (!copied) {
                // A data line cut before its kind can be told (its identifier or its kind missing,
                // empty or blank): the merge stops at it.
                if (cutBeforeItsKind(heads, head)) {
                    p.Stop(static_cast<uint32_t>(r), 0);
                    return;
                }
                if (heads < 3 || head[2] != id) {
                    if (heads >= 4 && unknownClaimLine(head[2], head[3], claimId))
                        p.unknownKinds.push_back(static_cast<uint32_t>(r));
                    continue;
                }
                const uint8_t kind = heads < 4 ? 0 : statementKind(head[3]);
                if (kind == 2 || kind == 3 || kind == 5) {
                    const TRecordLayout& layout = kind == 2 ? MeisaiNisuLayout() : kind == 3 ? MeisaiMeisaiLayout() : KeiyakuLayout();
                    const int lastCell = kind == 2 ? 13 : 12;
                    int count = -1;
                    const bool formatted = FormatLineDirect(layout, line, csv.Separator(), csv.Delimiter(), csv.CSVFlags(),
                                                            csv.DelStr(), lastCell, false, scratch, &count, head, kHead + 1);
                    if (formatted || count >= 0) {
                        if (count < kHead) {
                            p.Stop(static_cast<uint32_t>(r), 0);
                            return;
                        }
                        TPrepRow& out = place(head[4], head[5], head[6], count > kHead ? head[7] : std::string_view(), r, kind);
                        if (count != lastCell + 1) out.flags = kSlow;
                        else if (scratch != payloadOf(line)) {
                            p.SetView(out, line);
                            out.flags = kDeferred;
                            out.format = kind == 2 ? 0 : kind == 3 ? 1 : 2;
                        } else {
                            p.SetView(out, payloadOf(line));
                        }
                        continue;
                    }
                    // A cell the line's formatting cannot write as it is cut: the row is split.
                } else if (kind == 1 || kind == 4) {
                    // The basic and totals lines: their conditional cells written for the
                    // management result (the basic line's own cell 17; for a totals line,
                    // that of the basic line before it).
                    const TRecordLayout& layout = kind == 1 ? MeisaiKihonLayout() : MeisaiSyukeiLayout();
                    const int lastCell = kind == 1 ? 36 : 34;
                    const std::string_view exchange = textOf(layout, 2, head[2]);
                    TDirectContext context;
                    context.exchangeL = !exchange.empty() && exchange[0] == 'L';
                    if (kind == 1) context.resultCell = 17;
                    else context.totalsResult = totalsResult;
                    int count = -1;
                    const bool formatted = FormatLineDirect(layout, line, csv.Separator(), csv.Delimiter(), csv.CSVFlags(),
                                                            csv.DelStr(), lastCell, context, scratch, &count, head,
                                                            kind == 1 ? 18 : 27);
                    if (formatted || count >= 0) {
                        if (count < kHead) {
                            p.Stop(static_cast<uint32_t>(r), 0);
                            return;
                        }
                        TPrepRow& out = place(head[4], head[5], head[6], count > kHead ? head[7] : std::string_view(), r, kind);
                        if (count != lastCell + 1) {
                            out.flags = kSlow;
                            continue;
                        }
                        if (kind == 1) {
                            p.Keep(out, scratch, line);
                            joinKey(key, {textOf(layout, 6, head[6]), textOf(layout, 7, head[7]), textOf(layout, 4, head[4]),
                                          textOf(layout, 5, head[5])});
                            totalsResult = totalsResultOf(textOf(layout, 17, head[17]));
                            p.sawBasic = true;
                            p.statements.push_back({keyHash(key), static_cast<uint32_t>(p.keys.size()),
                                                    static_cast<uint32_t>(key.size()), 0});
                            p.keys.append(key);
                        } else {
                            TPrepTotals t;
                            for (int k = 0; k < 7; ++k) t.v[k] = IntOr(head[kTotalsCells[k]], 0);
                            t.totalsResult = totalsResult;
                            p.totals.push_back(t);
                            if (!p.sawBasic) ++p.leadingTotals;
                            p.Keep(out, scratch, line);
                        }
                        continue;
                    }
                }
            }
        }
        const TCsvRow& row = rows.Get(r);
        if (cutBeforeItsKind(row)) {
            p.Stop(static_cast<uint32_t>(r), 0);
            return;
        }
        if (row.Count() < 3 || row.CellAt(2) != id) {
            if (row.Count() >= 4 && unknownClaimLine(row.CellAt(2), row.CellAt(3), claimId))
                p.unknownKinds.push_back(static_cast<uint32_t>(r));
            continue;
        }
        if (row.Count() < 7) {
            p.Stop(static_cast<uint32_t>(r), 0);
            return;
        }
        const uint8_t kind = statementKind(row.CellAt(3));
        if (kind != 0) {
            int lastCell = 0;
            const TRecordLayout& layout = statementLayout(kind, lastCell);
            if (RefusedCell(layout, row, lastCell) >= 0) {
                p.StopRefused(static_cast<uint32_t>(r), kind);
                return;
            }
        }
        TPrepRow& out = place(row.CellAt(4), row.CellAt(5), row.CellAt(6), row.Count() > 7 ? row.CellAt(7) : std::string_view(),
                              r, kind);
        auto formatted = [&](const TRecordLayout& layout, int lastCell, uint8_t format, auto&& toCsv, auto recType) {
            using TRec = decltype(recType);
            if (row.Count() != lastCell + 1 || unreadableNumber(layout, row, lastCell, kNumbers) >= 0) {
                out.flags = kSlow;
                return;
            }
            if (FormatRowDirect(layout, row, lastCell, false, scratch)) {
                if (scratch != payloadOf(line) && plain) {
                    p.SetView(out, line);
                    out.flags = kDeferred;
                    out.format = format;
                    return;
                }
            } else {
                TRec rec;
                FillRecord(rec, row, lastCell);
                toCsv(rec, scratch);
            }
            p.Keep(out, scratch, line);
        };
        switch (kind) {
        case 1: {
            // The cells as the record would hold them, and its line written straight from them
            // where they allow.
            const TRecordLayout& layout = MeisaiKihonLayout();
            if (row.Count() != 37 || unreadableNumber(layout, row, 36, kNumbers) >= 0) {
                out.flags = kSlow;
                break;
            }
            const std::string_view result = textOf(layout, row, 17);
            TDirectContext context;
            context.resultEmpty = result.empty();
            context.exchangeL = isExchangeL(layout, row);
            if (!FormatRowDirect(layout, row, 36, context, scratch)) {
                TMeisaiKihonRec rec;
                FillRecord(rec, row, 36);
                MeisaiKihonToCsv(rec, scratch);
            }
            p.Keep(out, scratch, line);
            joinKey(key, {textOf(layout, row, 6), textOf(layout, row, 7), textOf(layout, row, 4), textOf(layout, row, 5)});
            totalsResult = totalsResultOf(result);
            p.sawBasic = true;
            p.statements.push_back({keyHash(key), static_cast<uint32_t>(p.keys.size()), static_cast<uint32_t>(key.size()), 0});
            p.keys.append(key);
            break;
        }
        case 2:
            formatted(MeisaiNisuLayout(), 13, 0, [](const TMeisaiNisuRec& x, std::string& s) { MeisaiNisuToCsv(x, s); }, TMeisaiNisuRec{});
            break;
        case 3:
            formatted(MeisaiMeisaiLayout(), 12, 1, [](const TMeisaiMeisaiRec& x, std::string& s) { MeisaiMeisaiToCsv(x, s); }, TMeisaiMeisaiRec{});
            break;
        case 4: {
            const TRecordLayout& layout = MeisaiSyukeiLayout();
            if (row.Count() != 35 || unreadableNumber(layout, row, 34, kNumbers) >= 0) {
                out.flags = kSlow;
                break;
            }
            TPrepTotals t;
            for (int k = 0; k < 7; ++k) t.v[k] = IntOr(row.CellAt(kTotalsCells[k]), 0);
            t.totalsResult = totalsResult;
            p.totals.push_back(t);
            if (!p.sawBasic) ++p.leadingTotals;
            TDirectContext context;
            context.exchangeL = isExchangeL(layout, row);
            context.totalsResult = totalsResult;
            if (!FormatRowDirect(layout, row, 34, context, scratch)) {
                TMeisaiSyukeiRec rec;
                FillRecord(rec, row, 34);
                MeisaiSyukeiToCsv(rec, totalsResult ? "1" : "", scratch);
            }
            p.Keep(out, scratch, line);
            break;
        }
        case 5:
            formatted(KeiyakuLayout(), 12, 2, [](const TKeiyaku_H1910& x, std::string& s) { MeisaiKeiyakuToCsv(x, s); }, TKeiyaku_H1910{});
            break;
        default:
            break; // grants are taken by the merge from the row itself
        }
    }
}

// Joins a part of a source's statement rows to the parts before it: its first group goes on
// with the group before it when it makes the same claim, and its totals rows before its first
// basic row are formatted again when the basic row before them has a management result.
void joinSeikyu(TPrepClaims& into, TPrepClaims& part, std::size_t partNo, std::size_t parts, TCsvFile& csv) {
    if (into.totalsResult && part.leadingTotals != 0) {
        std::string scratch;
        TCsvRow cells;
        std::size_t t = 0;
        for (TPrepRow& row : part.rows) {
            if (t == part.leadingTotals) break;
            if (row.kind != 4 || (row.flags & kSlow)) continue;
            part.totals[t++].totalsResult = true;
            const std::string_view line = csv.Line(static_cast<int>(row.row));
            TCsvFile::SplitLine(line, csv.Separator(), csv.Delimiter(), csv.CSVFlags(), csv.DelStr(), cells);
            TMeisaiSyukeiRec rec;
            FillRecord(rec, cells, 34);
            MeisaiSyukeiToCsv(rec, "1", scratch);
            row.flags = 0;
            part.Keep(row, scratch, line);
        }
    }
    if (partNo == 1) {
        reserveForParts(into.statements, parts);
        reserveForParts(into.totals, parts);
        reserveForParts(into.monthMuni, parts);
        reserveForParts(into.recipients, parts);
    }
    const auto [continued, keyBase] = joinPart(into, part, partNo, parts,
        [](const TPrepClaims& a, const TPrepGroup&, const TPrepClaims& b, const TPrepGroup&) {
            return a.monthMuni.back() == b.monthMuni.front();
        });
    for (TPrepStatement st : part.statements) {
        st.keyOffset += keyBase;
        into.statements.push_back(st);
    }
    into.totals.insert(into.totals.end(), part.totals.begin(), part.totals.end());
    into.recipients.insert(into.recipients.end(), part.recipients.begin(), part.recipients.end());
    into.monthMuni.insert(into.monthMuni.end(), part.monthMuni.begin() + (continued ? 1 : 0), part.monthMuni.end());
    if (part.sawBasic) into.totalsResult = part.totalsResult;
    into.sawBasic = into.sawBasic || part.sawBasic;
}

// A copy of a statement in a source: its basic row among the source's prepared rows.
struct TCopyRef {
    uint32_t source, first;
};

// The rows of the copy of a statement that begins at basic row `first` of `p`: its rows of
// kinds 01 to 05 up to the next basic row (a grant line, or a line of a kind no statement has,
// is no part of it).
template <class Fn>
void forCopyRows(const TPrepClaims& p, uint32_t first, Fn&& fn) {
    for (uint32_t i = first; i < p.rows.size(); ++i) {
        const uint8_t kind = p.rows[i].kind;
        if (kind == 1 && i != first) break;
        if (kind >= 1 && kind <= 5) fn(i);
    }
}

// Statement row `i` of `p` as the merged file writes it, from its exchange identifier on (a
// line kept as read to be formatted as it is written is formatted here).
std::string_view writtenRow(const TPrepClaims& p, uint32_t i, std::string& scratch) {
    const TPrepRow& row = p.rows[i];
    if (!(row.flags & kDeferred)) return p.Payload(row);
    TCsvRow cells;
    TCsvFile::SplitLine(p.Payload(row), p.split.separator, p.split.delimiter, p.split.flags, p.split.delStr, cells);
    const TRecordLayout& layout = row.format == 0 ? MeisaiNisuLayout() : row.format == 1 ? MeisaiMeisaiLayout() : KeiyakuLayout();
    if (!FormatRowDirect(layout, cells, row.format == 0 ? 13 : 12, false, scratch))
        throw EMergeError(p.split.source->DamagedMessage());
    return scratch;
}

// The lines of a copy of a statement, read through its source's reader.
std::vector<std::string_view> copyLines(TCsvFile& reader, const TPrepClaims& p, uint32_t first) {
    std::vector<std::string_view> lines;
    forCopyRows(p, first, [&](uint32_t i) { lines.push_back(reader.Line(static_cast<int>(p.rows[i].row))); });
    return lines;
}

// Whether the copy of a statement that begins at basic row `b` of `pb` is the one at `a` of
// `pa` line for line: as many basic, days, detail, totals and contract lines, each written the
// same (a copy whose cells differ only in how a number is written, a sign or leading zeros,
// would stand in the merged file as the same lines twice).
bool sameCopy(const TPrepClaims& pa, uint32_t a, const TPrepClaims& pb, uint32_t b) {
    std::vector<uint32_t> x, y;
    forCopyRows(pa, a, [&](uint32_t i) { x.push_back(i); });
    forCopyRows(pb, b, [&](uint32_t i) { y.push_back(i); });
    if (x.size() != y.size()) return false;
    std::string sa, sb;
    for (std::size_t k = 0; k < x.size(); ++k)
        if (writtenRow(pa, x[k], sa) != writtenRow(pb, y[k], sb)) return false;
    return true;
}

// The service codes (cell 8 of the detail lines) of copy `b` that copy `a` holds too, each
// once, in `b`'s order.
std::vector<std::string> sharedServiceCodes(const std::vector<std::string_view>& a, const TLineFormat& fa,
                                            const std::vector<std::string_view>& b, const TLineFormat& fb) {
    auto codes = [](const std::vector<std::string_view>& lines, const TLineFormat& f) {
        std::vector<std::string> out;
        TCsvRow cells;
        for (std::string_view line : lines) {
            TCsvFile::SplitLine(line, f.separator, f.delimiter, f.flags, f.delStr, cells);
            if (cells.Count() > 8 && cells.CellAt(3) == "03") out.emplace_back(cells.CellAt(8));
        }
        return out;
    };
    const std::vector<std::string> inA = codes(a, fa);
    std::vector<std::string> shared;
    for (const std::string& code : codes(b, fb))
        if (std::find(inA.begin(), inA.end(), code) != inA.end() &&
            std::find(shared.begin(), shared.end(), code) == shared.end())
            shared.push_back(code);
    return shared;
}

// A grant line as read: the statement it stands under and its place among that statement's
// grant lines, the grant claim and detail it was added to, and its office.
struct TGrantLine {
    uint32_t statement, nth;
    int claim, detail;
    std::string office;
};

// A grant claim as written: its index, then those of its details in the order written.
struct TGrantOrder {
    int claim;
    std::vector<int> details;
};

// The order the grant claims and their details are written in: that of the first of their
// grant lines in the merged file (`grantAt[s][4]`: where statement s's grant lines begin), and
// each claim's office (cell 6, of its details too) that of that line. This is the order, and
// the office, a merge of the merged file makes them with, so that the merged file merges again
// as itself: the sources' grant lines are read in another order where a statement of a later
// claim comes first (the claims are written newest month first).
std::vector<TGrantOrder> grantClaimOrder(TSyoguItem& syogu, const std::vector<TGrantLine>& lines,
                                         const std::vector<std::array<std::size_t, 5>>& grantAt) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const auto claims = static_cast<std::size_t>(syogu.SyoguKihon.Count());
    std::vector<std::size_t> claimAt(claims, kNone), officeFrom(claims, 0);
    std::vector<std::vector<std::size_t>> detailAt(claims);
    for (std::size_t c = 0; c < claims; ++c)
        detailAt[c].assign(static_cast<std::size_t>(syogu.SyoguKihon.Items(static_cast<int>(c))->Meisai.Count()), kNone);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TGrantLine& g = lines[i];
        const std::size_t at = grantAt[g.statement][4] + g.nth;
        const auto c = static_cast<std::size_t>(g.claim);
        if (at < claimAt[c]) {
            claimAt[c] = at;
            officeFrom[c] = i;
        }
        std::size_t& d = detailAt[c][static_cast<std::size_t>(g.detail)];
        d = std::min(d, at);
    }
    std::vector<TGrantOrder> order(claims);
    for (std::size_t c = 0; c < claims; ++c) {
        TSyoguKihonItem* k = syogu.SyoguKihon.Items(static_cast<int>(c));
        order[c].claim = static_cast<int>(c);
        order[c].details.resize(detailAt[c].size());
        for (std::size_t d = 0; d < detailAt[c].size(); ++d) order[c].details[d] = static_cast<int>(d);
        std::stable_sort(order[c].details.begin(), order[c].details.end(), [&](int a, int b) {
            return detailAt[c][static_cast<std::size_t>(a)] < detailAt[c][static_cast<std::size_t>(b)];
        });
        if (claimAt[c] == kNone) continue;
        const std::string& office = lines[officeFrom[c]].office;
        if (k->Rec.Text(6) == office) continue;
        k->Rec.SetText(6, office);
        for (int d = 0; d < k->Meisai.Count(); ++d) k->Meisai.Items(d)->Rec.SetText(6, office);
    }
    std::stable_sort(order.begin(), order.end(), [&](const TGrantOrder& a, const TGrantOrder& b) {
        return claimAt[static_cast<std::size_t>(a.claim)] < claimAt[static_cast<std::size_t>(b.claim)];
    });
    return order;
}

} // namespace

TMergeResult MergeSeikyu(const TMergeSources& src, TCsvFile& csv) {
    const std::string& claimId = src.claimId;
    const std::string& stmtId = src.statementId;
    std::vector<TPrepClaims> prepared(src.files.size());
    auto work = prepInParts(
        prepared, [&](TCsvFile& reader, int from, int to, TPrepClaims& p) { prepSeikyu(reader, from, to, p, stmtId, claimId); },
        joinSeikyu);
    TOpenedSources sources(src, csv, work);
    TMergeResult result;
    auto seikyu = std::make_unique<TSeikyuItem>();
    auto syogu = std::make_unique<TSyoguItem>();
    TKeyIndex claimIndex;     // month, municipality
    TKeyIndex statementIndex; // office, recipient, month, municipality
    TKeyMap<int> grantIndex;  // month, prefecture
    // The statements in the order they were first read.
    struct TStatement {
        uint32_t source, row;              // its first basic row
        uint32_t claim;                    // index of its claim
        uint32_t index;                    // that row among the source's prepared rows
        std::unique_ptr<TMeisaiKihonRec> merged; // the record of copies joined, when there were
        uint32_t rows[5] = {};             // its days, detail, totals, contract and grant rows
    };
    std::vector<TStatement> statements;
    std::size_t basicRows = 0;
    for (const TPrepClaims& p : prepared) basicRows += p.statements.size();
    ReserveReady(statements, basicRows);
    statementIndex.Reserve(basicRows);

    // The copies of each statement read after its first (TStatement::source and index).
    std::unordered_map<uint32_t, std::vector<TCopyRef>> laterCopies;
    std::vector<TGrantLine> grantLines; // in read order
    TRepeatedLines grantsRead; // the grant lines of the sources merged so far, under their statements

    for (std::size_t f = 0; f < sources.Count(); ++f) {
        const std::string& path = sources.Path(f);
        TCsvFile& reader = sources.Take(f, result);
        TPrepClaims& p = prepared[f];
        // The copy of a statement read before that this file's last basic row began, and where.
        uint32_t copyOf = TKeyIndex::kNone, copyFirst = 0;
        int copyRow = 0;
        std::vector<std::pair<uint32_t, int>> copyGrants; // the copy's grant rows (row index, line)
        // Once its lines are read, the copy is held to every other source's copy of the
        // statement: the same line for line, it would claim the statement twice; with a detail
        // line of a service code another copy holds too, the clerk is told.
        auto heldToOtherCopies = [&] {
            if (copyOf == TKeyIndex::kNone) return;
            const uint32_t statement = copyOf;
            std::vector<TCopyRef> others{{statements[copyOf].source, statements[copyOf].index}};
            std::vector<TCopyRef>& later = laterCopies[copyOf];
            others.insert(others.end(), later.begin(), later.end());
            later.push_back({static_cast<uint32_t>(f), copyFirst});
            copyOf = TKeyIndex::kNone;
            const std::vector<std::string_view> own = copyLines(reader, p, copyFirst);
            std::vector<std::vector<std::string_view>> theirs;
            for (const TCopyRef& o : others) {
                theirs.push_back(o.source == f ? std::vector<std::string_view>()
                                               : copyLines(sources.Reader(o.source), prepared[o.source], o.first));
                if (o.source != f && sameCopy(prepared[o.source], o.first, p, copyFirst))
                    fail(path, copyRow, "受給者証番号「" + toDisplay(reader.GetRow(copyRow)[7]) +
                                            "」の明細書は、ファイル「" + sources.Path(o.source) +
                                            "」の明細書と内容がまったく同じです。" + kTwiceRefusal);
            }
            // A grant line the same as one of the statement's grant lines of another file would
            // claim the grant twice, whatever else the copies hold.
            for (const auto& [i, line] : copyGrants) {
                const uint32_t earlier = earlierFileOfLine(
                    grantsRead, prepared, static_cast<uint32_t>(f), statement, p.Payload(p.rows[i]),
                    [&](uint32_t s, uint32_t at, std::string&) { return prepared[s].Payload(prepared[s].rows[at]); }, 6);
                if (earlier != TKeyIndex::kNone)
                    fail(path, line, "受給者証番号「" + toDisplay(reader.GetRow(line)[7]) +
                                         "」の明細書の特別給付の行は、ファイル「" + sources.Path(earlier) +
                                         "」の同じ明細書の特別給付の行と内容がまったく同じです。" + kTwiceRefusal);
            }
            copyGrants.clear();
            if (!src.warning) return;
            for (std::size_t k = 0; k < others.size(); ++k) {
                if (others[k].source == f) continue;
                for (const std::string& code : sharedServiceCodes(theirs[k], prepared[others[k].source].split, own, p.split))
                    src.warning("受給者証番号「" + toDisplay(reader.GetRow(copyRow)[7]) + "」のサービスコード「" +
                                toDisplay(code) + "」の明細が、ファイル「" + sources.Path(others[k].source) +
                                "」とファイル「" + path + "」の両方にあります。同じサービスを二重に請求していないか確かめてください。");
            }
        };
        std::size_t nextStatement = 0, nextRecipient = 0;
        uint32_t current = TKeyIndex::kNone; // statement of the last basic row of this file
        // The month, municipality, office and recipient of this file's last basic row, and its
        // line: every other row of its statement holds the same.
        std::string_view statementCells[4];
        int statementRow = 0;
        for (std::size_t gi = 0; gi < p.groups.size(); ++gi) {
            const TPrepGroup& g = p.groups[gi];
            if (g.keyLength == TPrepGroup::kNoKey) {
                const TPrepRow& row = p.rows[g.first];
                if (row.flags & kRefused) {
                    int lastCell = 0;
                    const TRecordLayout& layout = statementLayout(row.kind, lastCell);
                    throwRefusedRow(reader, path, static_cast<int>(row.row), layout, lastCell);
                }
                throwCutLine(reader, path, static_cast<int>(row.row), 6);
            }
            const std::string_view key = p.Key(g);
            const std::string_view claimKey = key.substr(0, p.monthMuni[gi]);
            const uint64_t claimHash = keyHash(claimKey);
            const std::size_t monthEnd = std::min(claimKey.find('\x1f'), claimKey.size());
            const std::string_view groupCells[3] = {claimKey.substr(0, monthEnd),
                                                    claimKey.substr(std::min(monthEnd + 1, claimKey.size())),
                                                    key.substr(std::min<std::size_t>(p.monthMuni[gi] + 1, key.size()))};
            // The claim of the group's month and municipality, made with its first statement.
            uint32_t claimAt = claimIndex.Find(claimKey, claimHash);
            const std::string_view office = groupCells[2];
            bool headHeld = false; // the group's month, municipality and office are the statement's
            for (uint32_t i = g.first; i < g.first + g.count; ++i) {
                TPrepRow& row = p.rows[i];
                const int r = static_cast<int>(row.row);
                if (row.kind == 0) {
                    // A line of a kind no statement has: left out, and the clerk told.
                    tellUnknownKind(src, TMergeKind::Seikyu, path, r, reader.GetRow(r)[3]);
                    continue;
                }
                if (row.kind == 1) {
                    if (row.flags & kSlow) throwRowRefusal(reader, path, r, MeisaiKihonLayout(), 36, kNumbers);
                    heldToOtherCopies();
                    if (claimAt == TKeyIndex::kNone) {
                        const int ci = seikyu->SeikyuKihon.Add();
                        TSeikyuKihonItem* made = seikyu->SeikyuKihon.Items(ci);
                        made->Rec.SetText(2, claimId);
                        made->Rec.SetText(3, "01");
                        made->Rec.SetText(4, groupCells[0]);
                        made->Rec.SetText(5, groupCells[1]);
                        made->Rec.SetText(6, office);
                        claimAt = static_cast<uint32_t>(ci);
                        claimIndex.Add(claimKey, claimHash, claimAt);
                    }
                    TSeikyuKihonItem* claim = seikyu->SeikyuKihon.Items(static_cast<int>(claimAt));
                    if (claim->Rec.Text(6) != office)
                        fail(path, r, "事業所番号「" + toDisplay(office) + "」が、同じサービス提供年月と市町村の他の明細書の事業所番号「" +
                                          toDisplay(claim->Rec.Text(6)) + "」と違います。");
                    TPrepStatement& ps = p.statements[nextStatement++];
                    const std::string_view skey = std::string_view(p.keys).substr(ps.keyOffset, ps.keyLength);
                    // office, recipient, month, municipality
                    std::string_view parts[4];
                    std::size_t from = 0;
                    for (int k = 0; k < 4; ++k) {
                        const std::size_t end = k == 3 ? skey.size() : std::min(skey.find('\x1f', from), skey.size());
                        parts[k] = skey.substr(std::min(from, skey.size()), end - std::min(from, skey.size()));
                        from = end + 1;
                    }
                    statementCells[0] = parts[2];
                    statementCells[1] = parts[3];
                    statementCells[2] = parts[0];
                    statementCells[3] = parts[1];
                    statementRow = r;
                    headHeld = false;
                    const uint32_t found = statementIndex.Find(skey, ps.hash);
                    if (found == TKeyIndex::kNone) {
                        current = static_cast<uint32_t>(statements.size());
                        statements.push_back({static_cast<uint32_t>(f), row.row, claimAt, i, nullptr, {}});
                        statementIndex.Add(skey, ps.hash, current);
                    } else {
                        // Another copy of a statement read before: its amounts are added up.
                        TStatement& st = statements[found];
                        TMeisaiKihonRec rec;
                        FillRecord(rec, reader.GetRow(r), 36);
                        TMeisaiKihonRec earlier;
                        if (!st.merged) FillRecord(earlier, sources.Reader(st.source).GetRow(static_cast<int>(st.row)), 36);
                        const TMeisaiKihonRec& before = st.merged ? *st.merged : earlier;
                        if (wholeNumber64(before.Text(16)) != wholeNumber64(rec.Text(16)) ||
                            wholeNumber64(before.Text(17)) != wholeNumber64(rec.Text(17))) {
                            if (src.warning)
                                src.warning(toDisplay(before.Text(9)) + "の上限管理が違っています。\n\r" +
                                            "事業所番号または上限管理結果を修正してください。");
                        }
                        for (int c : {18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}) {
                            int32_t v = rec.Int(c);
                            addChecked(v, before.Int(c), path, r);
                            rec.SetInt(c, v);
                        }
                        st.merged = std::make_unique<TMeisaiKihonRec>(std::move(rec));
                        current = found;
                        copyOf = found;
                        copyFirst = i;
                        copyRow = r;
                    }
                    ps.statement = current;
                    continue;
                }
                if (current == TKeyIndex::kNone) {
                    const std::string kindText(reader.GetRow(r)[3]);
                    fail(path, r, "明細書の基本情報（種別 01）より前に、その明細の行（種別 " + toDisplay(kindText) + "）があります。");
                }
                // The row's month, municipality, office and recipient (cells 4 to 7, as the keys
                // cut them) are those of its statement's basic row.
                const std::string_view recipient = p.recipients[nextRecipient++].View();
                auto holdToStatement = [&] {
                    // The group's cells are compared once with each statement's.
                    if (headHeld && recipient == statementCells[3]) return;
                    static const char* const kCaptions[4] = {"サービス提供年月", "市町村番号", "事業所番号", "受給者証番号"};
                    for (int k = 0; k < 4; ++k) {
                        const std::string_view v = k < 3 ? groupCells[k] : recipient;
                        if (v == statementCells[k]) continue;
                        const std::string own(reader.GetRow(r)[4 + k]);
                        fail(path, r, std::string(kCaptions[k]) + "「" + toDisplay(own) + "」が、この行の明細書の基本情報の行（" +
                                          std::to_string(statementRow + 1) + " 行目）の" + kCaptions[k] + "「" +
                                          toDisplay(statementCells[k]) + "」と違います。");
                    }
                    headHeld = true;
                };
                if (row.kind != 6) {
                    if (row.flags & kSlow) {
                        int last = 0;
                        const TRecordLayout& layout = statementLayout(row.kind, last);
                        throwRowRefusal(reader, path, r, layout, last, kNumbers);
                    }
                    holdToStatement();
                    ++statements[current].rows[row.kind - 2];
                    continue;
                }
                // A grant row: the grant claims are made as it is read.
                const TCsvRow& cells = reader.GetRow(r);
                requireCells(cells, 10, path, r, true);
                holdToStatement();
                int32_t code;
                if (!TryParseInt(cells[8], code))
                    fail(path, r, "特別給付の種類コード「" + toDisplay(cells[8]) + "」が数値ではありません。");
                if (const int bad = unreadableNumber(MeisaiSyoguLayout(), cells, 10, kNumbers); bad >= 0)
                    throwUnreadableNumber(path, r, MeisaiSyoguLayout(), bad, cells.CellAt(bad));
                TMeisaiSyoguRec g6;
                FillRecord(g6, cells, 10);
                std::string line;
                MeisaiSyoguToCsv(g6, line);
                p.KeepCopy(row, line);
                // Held to the statement's grant lines of earlier files once the copy is read;
                // the row names its statement from here on, for the files after it.
                if (copyOf != TKeyIndex::kNone) copyGrants.emplace_back(i, r);
                row.row = current;
                const uint32_t nth = statements[current].rows[4]++;
                const int32_t amount = g6.Int(10);
                std::string pref = std::string(CutToBytes(g6.Text(5), 2)) + "0000";
                TKey gk = key2(g6.Text(4), pref);
                auto git = grantIndex.find(gk);
                TSyoguKihonItem* gc;
                int gix;
                if (git == grantIndex.end()) {
                    gix = syogu->SyoguKihon.Add();
                    gc = syogu->SyoguKihon.Items(gix);
                    gc->Rec.SetText(2, claimId);
                    gc->Rec.SetText(3, "01");
                    gc->Rec.SetText(4, g6.Text(4));
                    gc->Rec.SetText(5, pref);
                    gc->Rec.SetText(6, g6.Text(6));
                    gc->Rec.SetInt(7, amount);
                    gc->Rec.SetInt(18, 1);
                    gc->Rec.SetInt(20, amount);
                    gc->Rec.SetInt(21, amount);
                    grantIndex.emplace(std::move(gk), gix);
                } else {
                    gix = git->second;
                    gc = syogu->SyoguKihon.Items(gix);
                    int32_t total = gc->Rec.Int(7), count = gc->Rec.Int(18);
                    addChecked(total, amount, path, r);
                    addChecked(count, 1, path, r);
                    for (int c = 7; c <= 24; ++c) gc->Rec.SetInt(c, 0);
                    gc->Rec.SetInt(7, total);
                    gc->Rec.SetInt(18, count);
                    gc->Rec.SetInt(20, total);
                    gc->Rec.SetInt(21, total);
                }
                TSyoguMeisaiItem* gd = nullptr;
                int gdx = -1;
                for (int k = 0; k < gc->Meisai.Count(); ++k) {
                    TSyoguMeisaiItem* d = gc->Meisai.Items(k);
                    if (d->Rec.Text(4) == g6.Text(4) && d->Rec.Int(8) == code) { gd = d; gdx = k; break; }
                }
                grantLines.push_back({current, nth, gix, gdx, std::string(g6.Text(6))});
                if (!gd) {
                    grantLines.back().detail = gc->Meisai.Add();
                    gd = gc->Meisai.Items(grantLines.back().detail);
                    gd->Rec.SetText(2, claimId);
                    gd->Rec.SetText(3, "02");
                    gd->Rec.SetText(4, g6.Text(4));
                    gd->Rec.SetText(5, pref);
                    gd->Rec.SetText(6, gc->Rec.Text(6));
                    gd->Rec.SetInt(7, 3);
                    gd->Rec.SetInt(8, code);
                    gd->Rec.SetInt(9, 1);
                    gd->Rec.SetInt(11, amount);
                    gd->Rec.SetInt(12, amount);
                } else {
                    int32_t n = gd->Rec.Int(9), a11 = gd->Rec.Int(11), a12 = gd->Rec.Int(12);
                    addChecked(n, 1, path, r);
                    addChecked(a11, amount, path, r);
                    addChecked(a12, amount, path, r);
                    gd->Rec.SetInt(9, n);
                    gd->Rec.SetInt(10, 0);
                    gd->Rec.SetInt(11, a11);
                    gd->Rec.SetInt(12, a12);
                    for (int c = 13; c <= 15; ++c) gd->Rec.SetInt(c, 0);
                }
            }
        }
        heldToOtherCopies();
        throwIfDamaged(reader);
        for (const uint32_t r : p.unknownKinds)
            tellUnknownKind(src, TMergeKind::Seikyu, path, static_cast<int>(r), reader.GetRow(static_cast<int>(r))[3], true);
    }

    // A totals line was formatted for the management result of its own file's copy of the
    // statement; where a copy read later has another, it is formatted again for that one.
    {
        std::string line;
        for (std::size_t f = 0; f < prepared.size(); ++f) {
            TPrepClaims& p = prepared[f];
            std::size_t k = 0, t = 0;
            uint32_t cur = 0;
            for (TPrepRow& row : p.rows) {
                if (row.kind == 1) cur = p.statements[k++].statement;
                if (row.kind != 4) continue;
                const TPrepTotals& tot = p.totals[t++];
                const TMeisaiKihonRec* merged = statements[cur].merged.get();
                if (!merged || totalsResultOf(merged->Text(17)) == tot.totalsResult) continue;
                TMeisaiSyukeiRec rec;
                FillRecord(rec, sources.Reader(f).GetRow(static_cast<int>(row.row)), 34);
                MeisaiSyukeiToCsv(rec, merged->Text(17), line);
                p.KeepCopy(row, line);
            }
        }
    }
    // The rows are no longer read: the readers' lists of lines go.
    for (std::size_t f = 0; f < sources.Count(); ++f) sources.Done(f);
    claimIndex = TKeyIndex();
    for (auto& p : prepared) std::vector<uint32_t>().swap(p.monthMuni);
    releaseKeys(prepared, statementIndex, true);
    // Where each statement's lines of each kind begin among all its lines of that kind, and
    // the totals rows of each statement in read order.
    std::vector<uint32_t> totalsStart(statements.size() + 1, 0);
    for (std::size_t s = 0; s < statements.size(); ++s) totalsStart[s + 1] = totalsStart[s] + statements[s].rows[2];
    std::vector<const TPrepTotals*> totalsOf(totalsStart.back());
    {
        std::vector<uint32_t> fill(totalsStart.begin(), totalsStart.end() - 1);
        for (const TPrepClaims& p : prepared) {
            std::size_t k = 0, t = 0;
            uint32_t cur = 0;
            for (const TPrepRow& row : p.rows) {
                if (row.kind == 1) cur = p.statements[k++].statement;
                else if (row.kind == 4) totalsOf[fill[cur]++] = &p.totals[t++];
            }
        }
    }

    // A statement made of several copies whose decided co-payments (totals cell 22) add up to
    // more than the monthly cap its basic record carries (cell 13) was most likely merged
    // twice: the clerk is told which recipient it is.
    if (src.warning) {
        for (std::size_t s = 0; s < statements.size(); ++s) {
            const TMeisaiKihonRec* merged = statements[s].merged.get();
            if (!merged) continue;
            int64_t decided = 0;
            for (uint32_t t = totalsStart[s]; t < totalsStart[s + 1]; ++t) decided += totalsOf[t]->v[3];
            const int64_t cap = merged->Int(13);
            if (decided <= cap) continue;
            src.warning("受給者番号「" + toDisplay(merged->Text(7)) + "」（" + toDisplay(merged->Text(9)) +
                        "）の明細書は、合算した決定利用者負担額 " + std::to_string(decided) +
                        " 円が利用者負担上限月額 " + std::to_string(cap) +
                        " 円を超えています。\n同じ明細書を二重に合算していないか確かめてください。");
        }
    }

    // Statements of each claim, in statement order.
    std::vector<std::vector<uint32_t>> claimStatements(static_cast<std::size_t>(seikyu->SeikyuKihon.Count()));
    for (uint32_t s = 0; s < statements.size(); ++s) claimStatements[statements[s].claim].push_back(s);

    // Rebuild every claim from the statements' totals lines.
    for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) {
        TSeikyuKihonItem* claim = seikyu->SeikyuKihon.Items(ci);
        auto sum = [&](int32_t& target, int64_t add) {
            int64_t v = static_cast<int64_t>(target) + add;
            if (v > INT32_MAX || v < INT32_MIN)
                throw EMergeError("サービス提供年月 " + toDisplay(claim->Rec.Text(4)) + "、市町村番号 " +
                                  toDisplay(claim->Rec.Text(5)) + " の請求の合計が大きすぎて計算できません。");
            target = static_cast<int32_t>(v);
        };
        for (uint32_t si : claimStatements[static_cast<std::size_t>(ci)]) {
            for (uint32_t t = totalsStart[si]; t < totalsStart[si + 1]; ++t) {
                const int32_t* tot = totalsOf[t]->v; // cells 8, 11, 14, 22, 23, 25, 26
                const int32_t code = tot[0];
                TSeikyuMeisaiItem* det = nullptr;
                for (int k = 0; k < claim->Meisai.Count(); ++k)
                    if (claim->Meisai.Items(k)->Rec.Int(8) == code) { det = claim->Meisai.Items(k); break; }
                if (!det) {
                    det = claim->Meisai.Items(claim->Meisai.Add());
                    det->Rec.SetText(2, claim->Rec.Text(2));
                    det->Rec.SetText(3, "02");
                    for (int c = 4; c <= 6; ++c) det->Rec.SetText(c, claim->Rec.Text(c));
                }
                TSeikyuMeisaiRec& d = det->Rec;
                d.SetInt(7, 1);
                d.SetInt(8, code);
                int32_t v[16];
                for (int c = 9; c <= 15; ++c) v[c] = d.Int(c);
                sum(v[9], 1);
                sum(v[10], tot[1]);
                sum(v[11], tot[2]);
                sum(v[12], tot[4]);
                sum(v[13], tot[5]);
                sum(v[14], static_cast<int64_t>(tot[3]) - tot[6]);
                sum(v[15], tot[6]);
                for (int c = 9; c <= 15; ++c) d.SetInt(c, v[c]);
            }
        }
        // The claim counts its statements (copies joined count once, a statement of several
        // kinds once); each detail counts the totals lines of its kind.
        int32_t v[25] = {};
        const auto statementCount = static_cast<int64_t>(claimStatements[static_cast<std::size_t>(ci)].size());
        sum(v[8], statementCount);
        sum(v[18], statementCount);
        for (int k = 0; k < claim->Meisai.Count(); ++k) {
            const TSeikyuMeisaiRec& d = claim->Meisai.Items(k)->Rec;
            sum(v[7], static_cast<int64_t>(d.Int(12)) + d.Int(13) + d.Int(15));
            for (int c = 9; c <= 14; ++c) sum(v[c], d.Int(c + 1));
            for (int c = 19; c <= 24; ++c) sum(v[c], d.Int(c - 9));
        }
        for (int c = 7; c <= 24; ++c) claim->Rec.SetInt(c, v[c]);
    }

    // The claims' order: the items are sorted, each remembering its index.
    std::vector<int> claimOrder;
    {
        std::vector<TSeikyuKihonItem*> before;
        for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) before.push_back(seikyu->SeikyuKihon.Items(ci));
        seikyu->SeikyuKihon.Sort();
        std::unordered_map<const TSeikyuKihonItem*, int> indexOf;
        for (std::size_t i = 0; i < before.size(); ++i) indexOf[before[i]] = static_cast<int>(i);
        for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) {
            seikyu->SeikyuKihon.Items(ci)->Meisai.Sort();
            claimOrder.push_back(indexOf[seikyu->SeikyuKihon.Items(ci)]);
        }
    }

    // Where every line goes: each claim, its details, then each of its statements followed by
    // its days, detail, totals, contract and grant lines; then the grant claims.
    std::size_t total = 0;
    for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) total += 1 + static_cast<std::size_t>(seikyu->SeikyuKihon.Items(ci)->Meisai.Count());
    for (const TStatement& st : statements) total += 1 + st.rows[0] + st.rows[1] + st.rows[2] + st.rows[3] + st.rows[4];
    for (int i = 0; i < syogu->SyoguKihon.Count(); ++i) total += 1 + static_cast<std::size_t>(syogu->SyoguKihon.Items(i)->Meisai.Count());
    result.lines.Resize(total);
    std::vector<std::array<std::size_t, 5>> next;
    ResizeReady(next, statements.size());
    std::string line;
    std::size_t at = 0;
    for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) {
        TSeikyuKihonItem* claim = seikyu->SeikyuKihon.Items(ci);
        SeikyuKihonToCsv(claim->Rec, line);
        result.lines.Set(at++, result.lines.Keep(line));
        for (int k = 0; k < claim->Meisai.Count(); ++k) {
            SeikyuMeisaiToCsv(claim->Meisai.Items(k)->Rec, line);
            result.lines.Set(at++, result.lines.Keep(line));
        }
        for (uint32_t si : claimStatements[static_cast<std::size_t>(claimOrder[static_cast<std::size_t>(ci)])]) {
            TStatement& st = statements[si];
            if (st.merged) {
                MeisaiKihonToCsv(*st.merged, line);
                result.lines.Set(at++, result.lines.Keep(line));
            } else {
                result.lines.Set(at++, prepared[st.source].Payload(prepared[st.source].rows[st.index]));
            }
            for (int k = 0; k < 5; ++k) {
                next[si][static_cast<std::size_t>(k)] = at;
                at += st.rows[k];
            }
        }
    }
    const std::vector<TGrantOrder> grantOrder = grantClaimOrder(*syogu, grantLines, next);
    // The formats of lines formatted as they are written, by source and row format.
    std::vector<std::array<uint8_t, 3>> formats(prepared.size());
    auto formatOf = [&](std::size_t f, uint8_t rowFormat) {
        uint8_t& id = formats[f][rowFormat];
        if (id == 0) {
            TLineFormat lf = prepared[f].split;
            lf.layout = rowFormat == 0 ? &MeisaiNisuLayout() : rowFormat == 1 ? &MeisaiMeisaiLayout() : &KeiyakuLayout();
            lf.lastCell = rowFormat == 0 ? 13 : 12;
            id = result.lines.AddFormat(std::move(lf));
        }
        return id;
    };
    for (std::size_t f = 0; f < prepared.size(); ++f) {
        const TPrepClaims& p = prepared[f];
        std::size_t k = 0;
        uint32_t cur = 0;
        for (const TPrepRow& row : p.rows) {
            if (row.kind == 0) continue;
            if (row.kind == 1) {
                cur = p.statements[k++].statement;
                continue;
            }
            const std::size_t to = next[cur][row.kind - 2u]++;
            if (row.flags & kDeferred) {
                if (const uint8_t id = formatOf(f, row.format)) {
                    result.lines.SetFormatted(to, p.Payload(row), id);
                    continue;
                }
                // No more formats: formatted now and kept as a copy.
                const auto i = static_cast<uint32_t>(&row - p.rows.begin());
                result.lines.Set(to, result.lines.Keep(writtenRow(p, i, line)));
                continue;
            }
            result.lines.Set(to, p.Payload(row));
        }
    }
    for (const TGrantOrder& o : grantOrder) {
        const TSyoguKihonItem* k = syogu->SyoguKihon.Items(o.claim);
        SyoguKihonToCsv(k->Rec, line);
        result.lines.Set(at++, result.lines.Keep(line));
        for (const int d : o.details) {
            SyoguMeisaiToCsv(k->Meisai.Items(d)->Rec, line);
            result.lines.Set(at++, result.lines.Keep(line));
        }
    }
    keepStores(prepared, result);
    return result;
}

} // namespace nb::merge

// The merge of upper-limit results: one result per month and recipient, its office lines
// gathered from every file, the results ordered by municipality.

#include "merge/UnitMergeParts.h"

#include "merge/TItemList.h"

#include <array>
#include <cstring>

namespace nb::merge {

using namespace detail;

namespace {

// The municipality and management office of a result or office row as the key cuts them
// (cells 6 and 7 of a result, 5 and 6 of an office line): an office line is held to those of
// the result it joins.
struct TPrepPlace {
    uint8_t muniLength = 0, officeLength = 0;
    char muni[6] = {}, office[10] = {};
    TPrepPlace() = default;
    TPrepPlace(std::string_view muniCell, std::string_view officeCell) {
        const std::string_view m = cut(muniCell, 6), o = cut(officeCell, 10);
        muniLength = static_cast<uint8_t>(m.size());
        officeLength = static_cast<uint8_t>(o.size());
        if (!m.empty()) std::memcpy(muni, m.data(), m.size());
        if (!o.empty()) std::memcpy(office, o.data(), o.size());
    }
    std::string_view Muni() const { return std::string_view(muni, muniLength); }
    std::string_view Office() const { return std::string_view(office, officeLength); }
    bool operator==(const TPrepPlace& o) const { return Muni() == o.Muni() && Office() == o.Office(); }
};

// What a group's rows hold of their places: the first result row's (the one a new result is
// made from) and the office rows', or that the office rows differ among themselves.
struct TGroupPlaces {
    TPrepPlace basic, detail;
    bool hasBasic = false, hasDetail = false, mixed = false;
    void Add(uint8_t kind, std::string_view muniCell, std::string_view officeCell) {
        if (kind == 1) {
            if (!hasBasic) basic = TPrepPlace(muniCell, officeCell);
            hasBasic = true;
        } else if (!hasDetail) {
            detail = TPrepPlace(muniCell, officeCell);
            hasDetail = true;
        } else if (!mixed && (detail.Muni() != cut(muniCell, 6) || detail.Office() != cut(officeCell, 10))) {
            mixed = true;
        }
    }
    // The rows of `later` go on after these, in one group.
    void Join(const TGroupPlaces& later) {
        if (!hasBasic && later.hasBasic) {
            basic = later.basic;
            hasBasic = true;
        }
        if (!hasDetail) {
            detail = later.detail;
            hasDetail = later.hasDetail;
            mixed = later.mixed;
        } else if (later.hasDetail) {
            mixed = mixed || later.mixed || !(detail == later.detail);
        }
    }
};

struct TPrepLimits : TPrepSource {
    std::vector<TGroupPlaces> places; // one per group
    // Row `r` of `kind` added to the last group, with its place.
    TPrepRow& AddAt(uint32_t r, uint8_t kind, std::string_view muniCell, std::string_view officeCell) {
        if (places.size() < groups.size()) places.resize(groups.size());
        places.back().Add(kind, muniCell, officeCell);
        return Add(r, kind);
    }
    void StopAt(uint32_t row, uint8_t kind) {
        Stop(row, kind);
        places.resize(groups.size());
    }
    void StopRefusedAt(uint32_t row, uint8_t kind) {
        StopRefused(row, kind);
        places.resize(groups.size());
    }
};

// The upper-limit result rows of one source: grouped by month and recipient, each line
// formatted as it goes out.
void prepJougen(TCsvFile& csv, int from, int to, TPrepLimits& p) {
    p.rows.reserve(static_cast<std::size_t>(to - from));
    std::string key, scratch;
    TRowReader rows(csv);
    // Where the reader splits plainly with one-byte characters, a line is cut and formatted in
    // one pass, which gives the cells it is grouped by and counts its cells too; a line is
    // split into its row first only where that cannot be done.
    const std::array<uint8_t, 256>* classes =
        rows.Plain() ? TCsvFile::FastSplitClasses(csv.Separator(), csv.Delimiter(), csv.CSVFlags(), csv.DelStr()) : nullptr;
    const bool ltrim = csv.CSVFlags() & coLTrim, rtrim = csv.CSVFlags() & coRTrim;
    constexpr int kHead = 9;
    std::string_view head[kHead];
    for (int r = from; r < to; ++r) {
        if (classes) {
            const std::string_view line = csv.Line(r);
            // The record type, number, identifier and kind first.
            TCellCursor cells(*classes, line);
            const int heads = HeadCells(cells, ltrim, rtrim, head, 4);
            const bool copied = heads < 0;
            if (!copied) {
                // A data line cut before its kind can be told (its identifier or its kind missing,
                // empty or blank): the merge stops at it.
                if (cutBeforeItsKind(heads, head)) {
                    p.StopAt(static_cast<uint32_t>(r), 0);
                    return;
                }
                if (heads < 3 || head[2] != "J411") continue;
                if (heads < 4) {
                    p.StopAt(static_cast<uint32_t>(r), 0);
                    return;
                }
                const std::string_view kindText = head[3];
                // A line of another kind: its cells are counted on its row (below).
                const bool known = kindText == "01" || kindText == "02";
                const uint8_t kind = kindText == "01" ? 1 : 2;
                const TRecordLayout& layout = kind == 1 ? JougenKihonLayout() : JougenMeisaiLayout();
                const int lastCell = kind == 1 ? 15 : 12;
                const int recipientCell = kind == 1 ? 8 : 7;
                int count = -1;
                const bool formatted = known && FormatLineDirect(layout, line, csv.Separator(), csv.Delimiter(),
                                                                 csv.CSVFlags(), csv.DelStr(), lastCell, false, scratch,
                                                                 &count, head, kHead, true);
                if (formatted || count >= 0) {
                    if (count < recipientCell + 1) {
                        p.StopAt(static_cast<uint32_t>(r), kind);
                        return;
                    }
                    joinKey(key, {cut(head[4], 6), cut(head[recipientCell], 10)});
                    TPrepGroup& g = p.Group(key);
                    TPrepRow& out = p.AddAt(static_cast<uint32_t>(r), kind, head[recipientCell - 2], head[recipientCell - 1]);
                    if (kind == 1 && !g.hasBasic) {
                        // The group's first basic row is the one its result is made from.
                        const std::string_view muni = cut(head[6], 6);
                        g.sortKey = TextPrefixKey(muni);
                        g.sortLength = static_cast<uint8_t>(muni.size()); // cut to 6 bytes
                        g.hasBasic = true;
                    }
                    if (kind == 2) ++g.details;
                    if (count != lastCell + 1) out.flags = kSlow;
                    else p.Keep(out, scratch, line);
                    continue;
                }
                // A cell the line's formatting cannot write as it is cut: the row is split.
            }
        }
        const TCsvRow& row = rows.Get(r);
        if (cutBeforeItsKind(row)) {
            p.StopAt(static_cast<uint32_t>(r), 0);
            return;
        }
        if (row.Count() < 3 || row.CellAt(2) != "J411") continue;
        if (row.Count() < 4) {
            // A line of a result without its kind: the merge stops at it.
            p.StopAt(static_cast<uint32_t>(r), 0);
            return;
        }
        const std::string_view kindText = row.CellAt(3);
        if (kindText != "01" && kindText != "02") {
            // A line of another kind is left out (and told) where it is whole, as far as the
            // cells the results are keyed on; one cut before them stops the merge as a cut
            // line does.
            if (row.Count() < 8) {
                p.StopAt(static_cast<uint32_t>(r), 0);
                return;
            }
            p.unknownKinds.push_back(static_cast<uint32_t>(r));
            continue;
        }
        const uint8_t kind = kindText == "01" ? 1 : 2;
        const int recipientCell = kind == 1 ? 8 : 7;
        if (row.Count() < recipientCell + 1) {
            p.StopAt(static_cast<uint32_t>(r), kind);
            return;
        }
        if (RefusedCell(kind == 1 ? JougenKihonLayout() : JougenMeisaiLayout(), row, kind == 1 ? 15 : 12) >= 0) {
            p.StopRefusedAt(static_cast<uint32_t>(r), kind);
            return;
        }
        joinKey(key, {cut(row.CellAt(4), 6), cut(row.CellAt(recipientCell), 10)});
        TPrepGroup& g = p.Group(key);
        TPrepRow& out = p.AddAt(static_cast<uint32_t>(r), kind, row.CellAt(recipientCell - 2), row.CellAt(recipientCell - 1));
        if (kind == 1) {
            if (!g.hasBasic) {
                // The group's first basic row is the one its result is made from.
                const std::string_view muni = cut(row.CellAt(6), 6);
                g.sortKey = TextPrefixKey(muni);
                g.sortLength = static_cast<uint8_t>(muni.size()); // cut to 6 bytes
                g.hasBasic = true;
            }
            if (row.Count() != 16 || unreadableNumber(JougenKihonLayout(), row, 15, TNumberCells::Every) >= 0) {
                out.flags = kSlow;
                continue;
            }
            formatRow<TJougenKihonRec>(p, out, JougenKihonLayout(), row, 15, csv.Line(r), scratch,
                                                     [](const TJougenKihonRec& rec, std::string& s) { JougenKihonToCsv(rec, s); });
        } else {
            ++g.details;
            if (row.Count() != 13 || unreadableNumber(JougenMeisaiLayout(), row, 12, TNumberCells::Every) >= 0) {
                out.flags = kSlow;
                continue;
            }
            formatRow<TJougenMeisaiRec>(p, out, JougenMeisaiLayout(), row, 12, csv.Line(r), scratch,
                                                      [](const TJougenMeisaiRec& rec, std::string& s) { JougenMeisaiToCsv(rec, s); });
        }
    }
}

// Joins a part of a source's upper-limit result rows to the parts before it: rows of one key
// are one group.
void joinJougen(TPrepLimits& into, TPrepLimits& part, std::size_t partNo, std::size_t parts, TCsvFile&) {
    if (partNo == 1) reserveForParts(into.places, parts);
    const bool continued = joinPart(into, part, partNo, parts,
                                    [](const TPrepLimits&, const TPrepGroup&, const TPrepLimits&, const TPrepGroup&) {
                                        return true;
                                    }).first;
    if (continued) into.places.back().Join(part.places.front());
    into.places.insert(into.places.end(), part.places.begin() + (continued ? 1 : 0), part.places.end());
}

} // namespace

TMergeResult MergeJougen(const TMergeSources& src, TCsvFile& csv) {
    std::vector<TPrepLimits> prepared(src.files.size());
    auto work = prepInParts(prepared, prepJougen, joinJougen);
    TOpenedSources sources(src, csv, work);
    TMergeResult result;
    // The results in the order they were first read.
    struct TKihon {
        uint32_t source, index; // its row
        uint64_t sortKey;
        uint32_t sortLength, details;
        TPrepPlace place; // of its result row
    };
    std::vector<TKihon> kihons;
    std::size_t groups = 0;
    for (const TPrepSource& p : prepared) groups += p.groups.size();
    ReserveReady(kihons, groups); // at most one record per group of rows
    TKeyIndex index; // month, recipient
    index.Reserve(groups);
    TRepeatedLines offices; // the office lines read so far

    for (std::size_t f = 0; f < sources.Count(); ++f) {
        const std::string& path = sources.Path(f);
        TCsvFile& reader = sources.Take(f, result);
        TPrepLimits& p = prepared[f];
        for (std::size_t gi = 0; gi < p.groups.size(); ++gi) {
            const TPrepGroup& g = p.groups[gi];
            if (g.keyLength == TPrepGroup::kNoKey) {
                const TPrepRow& row = p.rows[g.first];
                if (row.flags & kRefused)
                    throwRefusedRow(reader, path, static_cast<int>(row.row), row.kind == 1 ? JougenKihonLayout() : JougenMeisaiLayout(),
                                    row.kind == 1 ? 15 : 12);
                // A row without its kind is held to the cells of the shorter kind, the office line.
                throwCutLine(reader, path, static_cast<int>(row.row), row.kind == 1 ? 8 : 7);
            }
            // The group's rows against the results read before: the first result row of a new
            // key makes its result, later copies are passed over, and an office row needs a
            // result of its key before it, whose municipality and management office it holds.
            const std::string_view key = p.Key(g);
            const uint64_t hash = keyHash(key);
            uint32_t found = index.Find(key, hash);
            const TGroupPlaces& places = p.places[gi];
            int compare = -1; // whether the office rows are compared one by one (once known)
            for (uint32_t i = g.first; i < g.first + g.count; ++i) {
                TPrepRow& row = p.rows[i];
                const int r = static_cast<int>(row.row);
                if (row.kind == 1) {
                    if (found != TKeyIndex::kNone) continue;
                    if (row.flags & kSlow) throwRowRefusal(reader, path, r, JougenKihonLayout(), 15, TNumberCells::Every);
                    found = static_cast<uint32_t>(kihons.size());
                    kihons.push_back({static_cast<uint32_t>(f), i, g.sortKey, g.sortLength, 0, places.basic});
                    index.Add(key, hash, found);
                    continue;
                }
                if (found == TKeyIndex::kNone)
                    fail(path, r, "この明細の行に対応する基本情報の行（同じサービス提供年月・受給者証番号）がその前にありません。");
                if (row.flags & kSlow) throwRowRefusal(reader, path, r, JougenMeisaiLayout(), 12, TNumberCells::Every);
                const TKihon& k = kihons[found];
                if (compare < 0) compare = places.mixed || !(places.detail == k.place) ? 1 : 0;
                if (compare) {
                    const TCsvRow& cells = reader.GetRow(r);
                    const TPrepPlace own(cells.CellAt(5), cells.CellAt(6));
                    if (!(own == k.place)) {
                        const bool muniDiffers = own.Muni() != k.place.Muni();
                        const char* caption = muniDiffers ? "市町村番号" : "上限額管理事業所番号";
                        const std::string where =
                            (k.source == f ? std::string() : "ファイル「" + sources.Path(k.source) + "」の ") +
                            std::to_string(prepared[k.source].rows[k.index].row + 1) + " 行目";
                        fail(path, r,
                             std::string(caption) + "「" + toDisplay(cells.CellAt(muniDiffers ? 5 : 6)) +
                                 "」が、この行の上限管理結果の基本情報の行（" + where + "）の" + caption + "「" +
                                 toDisplay(muniDiffers ? k.place.Muni() : k.place.Office()) + "」と違います。");
                    }
                }
                if (k.source != f) {
                    // An office line of a result read in an earlier file, the same as one of that
                    // result's office lines of another file, would be claimed twice.
                    const uint32_t earlier = earlierFileOfLine(offices, prepared, static_cast<uint32_t>(f), found, p.Payload(row),
                                                               [&](uint32_t s, uint32_t at, std::string&) {
                                                                   return prepared[s].Payload(prepared[s].rows[at]);
                                                               });
                    if (earlier != TKeyIndex::kNone)
                        fail(path, r, "受給者証番号「" + toDisplay(reader.GetRow(r)[7]) +
                                          "」の上限額管理結果票の事業所の行は、ファイル「" + sources.Path(earlier) +
                                          "」の同じ結果票の事業所の行と内容がまったく同じです。" + kTwiceRefusal);
                }
                row.row = found;
            }
            kihons[found].details += g.details;
        }
        throwIfDamaged(reader);
        for (const uint32_t r : p.unknownKinds)
            tellUnknownKind(src, TMergeKind::Jougen, path, static_cast<int>(r), reader.GetRow(static_cast<int>(r))[3]);
        sources.Done(f);
    }

    releaseKeys(prepared, index, true);
    // By municipality ascending; results of one municipality keep their read order.
    std::vector<uint32_t> order(kihons.size());
    for (uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const TKihon &x = kihons[a], &y = kihons[b];
        return x.sortKey != y.sortKey ? x.sortKey < y.sortKey : x.sortLength < y.sortLength;
    });
    // Each result followed by its offices' lines in read order.
    std::size_t total = 0;
    for (const TKihon& k : kihons) total += 1 + k.details;
    result.lines.Resize(total);
    std::vector<std::size_t> next;
    ResizeReady(next, kihons.size());
    std::size_t at = 0;
    for (uint32_t k : order) {
        result.lines.Set(at, prepared[kihons[k].source].Payload(prepared[kihons[k].source].rows[kihons[k].index]));
        next[k] = at + 1;
        at += 1 + kihons[k].details;
    }
    for (const TPrepLimits& p : prepared)
        for (const TPrepRow& row : p.rows)
            if (row.kind == 2) result.lines.Set(next[row.row]++, p.Payload(row));
    keepStores(prepared, result);
    return result;
}

} // namespace nb::merge

// The merge of service provision records: every basic line of a file begins a record of its
// own, and the n-th record of a month, municipality, office, recipient and code in a later file
// is the n-th record of that key read before; the detail lines of each record gathered from
// every file in read order.

#include "merge/UnitMergeParts.h"

#include <array>

namespace nb::merge {

using namespace detail;

namespace {

// The service provision record rows of one source: grouped by month, municipality, office,
// recipient and code (and the month's own text, which decides the layout), each line formatted as it goes out
// where its cells allow, else kept as a record.
void prepJisseki(TCsvFile& csv, int from, int to, TPrepSource& p) {
    p.rows.reserve(static_cast<std::size_t>(to - from));
    std::string key, scratch, monthText;
    TRowReader rows(csv);
    const bool plain = rows.Plain();
    // Where the reader splits plainly with one-byte characters, only the cells the rows are
    // keyed on are cut first, and a line is then formatted as it is cut (which counts its
    // cells too); the whole row is split only for a line that is not formatted that way.
    const std::array<uint8_t, 256>* classes =
        plain ? TCsvFile::FastSplitClasses(csv.Separator(), csv.Delimiter(), csv.CSVFlags(), csv.DelStr()) : nullptr;
    const bool ltrim = csv.CSVFlags() & coLTrim, rtrim = csv.CSVFlags() & coRTrim;
    constexpr int kHead = 9;
    std::string_view head[kHead];
    for (int r = from; r < to; ++r) {
        const std::string_view line = csv.Line(r);
        const TCsvRow* row = nullptr;
        int heads = 0;
        if (classes) {
            TCellCursor cells(*classes, line);
            std::string_view v;
            while (heads < kHead) {
                const TCellCursor::TCell k = cells.Next(v);
                if (k == TCellCursor::End) break;
                if (k == TCellCursor::Removed) {
                    row = &rows.Get(r);
                    break;
                }
                if (ltrim) v = TCsvFile::TrimLeft(v);
                if (rtrim) v = TCsvFile::TrimRight(v);
                head[heads++] = v;
            }
        } else {
            row = &rows.Get(r);
        }
        if (row) {
            heads = std::min(kHead, row->Count());
            for (int i = 0; i < heads; ++i) head[i] = row->CellAt(i);
        }
        // A data line cut before its kind can be told (its identifier or its kind missing,
        // empty or blank): the merge stops at it.
        if (cutBeforeItsKind(heads, head)) {
            p.Stop(static_cast<uint32_t>(r), 0);
            return;
        }
        if (heads < 3 || head[2] != "J611") continue;
        if (heads < 9) {
            p.Stop(static_cast<uint32_t>(r), 0);
            return;
        }
        const std::string_view kindText = head[3];
        if (kindText != "01" && kindText != "02") {
            p.unknownKinds.push_back(static_cast<uint32_t>(r));
            continue;
        }
        const uint8_t kind = kindText == "01" ? 1 : 2;
        // The cells the records are keyed on, held to their width and written without quotes,
        // are the first nine: a line one of which is refused stops the merge there.
        if (RefusedCell(kind == 1 ? JissekiKihonLayoutR0304() : JissekiMeisaiLayoutR0304(), head, kHead) >= 0) {
            p.StopRefused(static_cast<uint32_t>(r), kind);
            return;
        }
        const std::string_view month = head[4];
        joinKey(key, {cut(month, 6), cut(head[5], 6), cut(head[6], 10), cut(head[7], 10), cut(head[8], 4)});
        const bool newMonth = p.groups.empty() || month != monthText;
        TPrepGroup& g = p.Group(key, newMonth);
        if (newMonth || g.count == 0) {
            monthText.assign(month);
            int32_t m = 0;
            g.monthIsNumber = TryParseInt(month, m);
            g.month = g.monthIsNumber ? m : 0;
            g.isLate = g.month >= 201910;
            // The writer of the layouts before 2019-10 reads the month from the stored (cut)
            // text: formatting while reading is only the same when the cell is not cut.
            g.direct = g.isLate || month.size() <= 6;
        }
        TPrepRow& out = p.Add(static_cast<uint32_t>(r), kind);
        if (kind == 2) ++g.details;
        if (!g.isLate && !g.monthIsNumber) continue; // refused where the merge meets it
        const int lastCell = kind == 1 ? (g.isLate ? 173 : JissekiKihonLastCell(g.month))
                                       : (g.isLate ? 114 : JissekiMeisaiLastCell(g.month));
        const TRecordLayout& layout = kind == 1 ? (g.isLate ? JissekiKihonLayoutR0304() : JissekiKihonLayout())
                                                : (g.isLate ? JissekiMeisaiLayoutR0304() : JissekiMeisaiLayout());
        const bool from201804 = g.isLate || g.month >= 201804;
        // The line formatted as it goes out: as it is written where it differs from the
        // source line (rather than held twice), else the source line itself.
        auto keepFormatted = [&] {
            if (scratch != payloadOf(line) && plain) {
                p.SetView(out, line);
                out.flags = kDeferred;
                out.format = static_cast<uint8_t>((kind - 1) * 3 + (g.isLate ? 2 : from201804 ? 1 : 0));
            } else {
                p.Keep(out, scratch, line);
            }
        };
        if (!row && g.direct) {
            int cells = -1;
            const bool formatted = FormatLineDirect(layout, line, csv.Separator(), csv.Delimiter(), csv.CSVFlags(),
                                                    csv.DelStr(), lastCell, from201804, scratch, &cells, nullptr, 0,
                                                    true);
            if (cells >= 0 && cells != lastCell + 1) {
                out.flags = kSlow;
                continue;
            }
            if (formatted) {
                keepFormatted();
                continue;
            }
        }
        if (!row) row = &rows.Get(r);
        // A cell count other than the layout's, or a number cell that is not a whole number
        // (the record writer writes every number as digits): refused where the merge meets
        // the row.
        if (row->Count() != lastCell + 1 || unreadableNumber(layout, *row, lastCell, TNumberCells::Every) >= 0) {
            out.flags = kSlow;
            continue;
        }
        if (g.direct && FormatRowDirect(layout, *row, lastCell, from201804, scratch)) {
            keepFormatted();
            continue;
        }
        auto rec = std::make_unique<TAnyRecord>();
        if (kind == 1 && g.isLate) rec->emplace<TJissekiKihonRecR0304>();
        else if (kind == 1) rec->emplace<TJissekiKihonRec>();
        else if (g.isLate) rec->emplace<TJissekiMeisaiRecR0304>();
        else rec->emplace<TJissekiMeisaiRec>();
        std::visit([&](TRecord& x) { FillRecord(x, *row, lastCell); }, *rec);
        out.flags = kRecord;
        p.records.emplace_back(static_cast<uint32_t>(p.rows.size() - 1), std::move(rec));
    }
}

// Joins a part of a source's service provision record rows to the parts before it: its first
// group goes on with the group before it when its rows have the same key and the same month
// text (the text of the group's first row, which decides whether a new group begins).
void joinJisseki(TPrepSource& into, TPrepSource& part, std::size_t partNo, std::size_t parts, TCsvFile& csv) {
    TCsvRow cells;
    auto monthOf = [&](const TPrepSource& p, const TPrepGroup& g) {
        TCsvFile::SplitLine(csv.Line(static_cast<int>(p.rows[g.first].row)), csv.Separator(), csv.Delimiter(),
                            csv.CSVFlags(), csv.DelStr(), cells);
        return std::string(cells.CellAt(4));
    };
    joinPart(into, part, partNo, parts, [&](const TPrepSource& a, const TPrepGroup& last, const TPrepSource& b, const TPrepGroup& first) {
        return monthOf(a, last) == monthOf(b, first);
    });
}

void jissekiToCsv(const TAnyRecord& rec, std::string& out) {
    std::visit([&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, TJissekiKihonRec>) JissekiKihonToCsv(x, out);
        else if constexpr (std::is_same_v<T, TJissekiMeisaiRec>) JissekiMeisaiToCsv(x, out);
        else if constexpr (std::is_same_v<T, TJissekiKihonRecR0304>) JissekiKihonToCsvR0304(x, out);
        else JissekiMeisaiToCsvR0304(x, out);
    }, rec);
}

// Row `i` of a source as the merged file writes it, from its exchange identifier on: kept as
// it goes out, formatted from the source line, or from the record it was kept as.
std::string_view writtenPayload(const TPrepSource& p, uint32_t i, std::string& scratch) {
    const TPrepRow& row = p.rows[i];
    if (row.flags & kRecord) {
        jissekiToCsv(p.RecordOf(i), scratch);
        return scratch;
    }
    if (!(row.flags & kDeferred)) return p.Payload(row);
    TCsvRow cells;
    TCsvFile::SplitLine(p.Payload(row), p.split.separator, p.split.delimiter, p.split.flags, p.split.delStr, cells);
    const bool kihon = row.format < 3, isLate = row.format % 3 == 2, from201804 = row.format % 3 != 0;
    const TRecordLayout& layout = kihon ? (isLate ? JissekiKihonLayoutR0304() : JissekiKihonLayout())
                                        : (isLate ? JissekiMeisaiLayoutR0304() : JissekiMeisaiLayout());
    const int lastCell = kihon ? (isLate ? 173 : JissekiKihonLastCell(from201804 ? 201804 : 0))
                               : (isLate ? 114 : JissekiMeisaiLastCell(from201804 ? 201804 : 0));
    if (!FormatRowDirect(layout, cells, lastCell, from201804, scratch)) throw EMergeError(p.split.source->DamagedMessage());
    return scratch;
}

// Whether row `a` of one source and row `b` of another are written alike.
bool writtenAlike(const TPrepSource& pa, uint32_t a, const TPrepSource& pb, uint32_t b) {
    std::string sa, sb;
    return writtenPayload(pa, a, sa) == writtenPayload(pb, b, sb);
}


} // namespace

TMergeResult MergeJisseki(const TMergeSources& src, TCsvFile& csv) {
    std::vector<TPrepSource> prepared(src.files.size());
    auto work = prepInParts(prepared, prepJisseki, joinJisseki);
    TOpenedSources sources(src, csv, work);
    TMergeResult result;
    // The records in the order they were first read: where their first row is, and the next
    // record of the same key.
    struct TKihon {
        uint32_t source, row;
        uint32_t details;
        uint32_t next;
        uint32_t joinedBy = TKeyIndex::kNone; // the last later file a basic line of which joined it
    };
    std::vector<TKihon> kihons;
    std::size_t groups = 0;
    for (const TPrepSource& p : prepared) groups += p.groups.size();
    ReserveReady(kihons, groups);
    // The records of each key, and what the file being read has made of them: the record its
    // detail lines go under (that of its last basic line of the key), and the record its next
    // basic line of the key repeats.
    struct TKeyRecords {
        uint32_t first, last;
        uint32_t file, current, upcoming;
    };
    constexpr uint32_t kNone = TKeyIndex::kNone;
    std::vector<TKeyRecords> keys;
    ReserveReady(keys, groups);
    TKeyIndex index; // month, municipality, office, recipient, code
    index.Reserve(groups);
    bool layoutSet = false, late = false;
    // Where the first line of the layout in use was read, for the message on a mix.
    std::string firstPath;
    int firstRow = 0;
    int firstMonth = 0;

    // The basic lines of the file being read that repeat a record of an earlier file as it is
    // (by row, in row order), and the record each joins; and the visit lines read so far.
    std::vector<std::pair<uint32_t, uint32_t>> same;
    std::size_t sameAt = 0;
    TRepeatedLines visits;
    // A basic line of file `file` written as a record of its key read in an earlier file is
    // written joins the first such record that no basic line of the file has joined yet. These
    // are matched before any other basic line of the file takes a record, so that a changed
    // line read first cannot take the record of a line read after it unchanged.
    auto matchSameRecords = [&](uint32_t file) {
        same.clear();
        sameAt = 0;
        if (kihons.empty()) return;
        const TPrepSource& p = prepared[file];
        for (const TPrepGroup& g : p.groups) {
            if (g.keyLength == TPrepGroup::kNoKey || (!g.isLate && !g.monthIsNumber)) break; // the merge stops there
            const std::string_view key = p.Key(g);
            const uint32_t slot = index.Find(key, keyHash(key));
            if (slot == kNone) continue;
            for (uint32_t i = g.first; i < g.first + g.count; ++i) {
                if (p.rows[i].kind != 1 || (p.rows[i].flags & kSlow)) continue;
                for (uint32_t x = keys[slot].first; x != kNone && kihons[x].source < file; x = kihons[x].next) {
                    if (kihons[x].joinedBy == file || !writtenAlike(prepared[kihons[x].source], kihons[x].row, p, i)) continue;
                    kihons[x].joinedBy = file;
                    same.emplace_back(i, x);
                    break;
                }
            }
        }
    };

    for (std::size_t f = 0; f < sources.Count(); ++f) {
        const std::string& path = sources.Path(f);
        TCsvFile& reader = sources.Take(f, result);
        TPrepSource& p = prepared[f];
        const auto file = static_cast<uint32_t>(f);
        matchSameRecords(file);
        for (TPrepGroup& g : p.groups) {
            const int r0 = static_cast<int>(p.rows[g.first].row);
            if (g.keyLength == TPrepGroup::kNoKey) {
                const TPrepRow& row = p.rows[g.first];
                if (row.flags & kRefused)
                    throwRefusedRow(reader, path, r0, row.kind == 1 ? JissekiKihonLayoutR0304() : JissekiMeisaiLayoutR0304(),
                                    8);
                throwCutLine(reader, path, r0, 8);
            }
            if (!layoutSet) {
                layoutSet = true;
                late = g.isLate;
                firstPath = path;
                firstRow = r0;
                firstMonth = g.month;
            } else if (g.isLate != late) {
                fail(path, r0, "サービス提供年月 " + toDisplay(reader.GetRow(r0)[4]) + " の記録票は、" + std::to_string(firstMonth) +
                                   " の記録票（ファイル「" + firstPath + "」の " + std::to_string(firstRow + 1) +
                                   " 行目）と様式が違います（2019年9月以前と2019年10月以降）。様式の違う記録票は一つのファイルに結合できません。");
            }
            if (!g.isLate && !g.monthIsNumber)
                fail(path, r0, "サービス提供年月「" + toDisplay(reader.GetRow(r0)[4]) + "」が数値ではありません。");
            const TRecordLayout& kihonLayout = late ? JissekiKihonLayoutR0304() : JissekiKihonLayout();
            const TRecordLayout& meisaiLayout = late ? JissekiMeisaiLayoutR0304() : JissekiMeisaiLayout();
            const int kihonLast = late ? 173 : JissekiKihonLastCell(g.month);
            const int meisaiLast = late ? 114 : JissekiMeisaiLastCell(g.month);
            const std::string_view key = p.Key(g);
            const uint64_t hash = keyHash(key);
            uint32_t slot = index.Find(key, hash);
            for (uint32_t i = g.first; i < g.first + g.count; ++i) {
                TPrepRow& row = p.rows[i];
                const int r = static_cast<int>(row.row);
                if (row.kind == 1) {
                    if (row.flags & kSlow) throwRowRefusal(reader, path, r, kihonLayout, kihonLast, TNumberCells::Every);
                    if (slot == kNone) {
                        slot = static_cast<uint32_t>(keys.size());
                        keys.push_back({kNone, kNone, kNone, kNone, kNone});
                        index.Add(key, hash, slot);
                    }
                    TKeyRecords& k = keys[slot];
                    if (k.file != file) {
                        k.file = file;
                        k.current = kNone;
                        k.upcoming = k.first;
                    }
                    // A record read before, in an earlier file: this basic line is dropped. Its
                    // own copy where there is one, else the first record of its key no basic
                    // line of this file has joined.
                    uint32_t joined = kNone;
                    if (sameAt < same.size() && same[sameAt].first == i) {
                        joined = same[sameAt++].second;
                    } else {
                        while (k.upcoming != kNone &&
                               (kihons[k.upcoming].source == file || kihons[k.upcoming].joinedBy == file))
                            k.upcoming = kihons[k.upcoming].source == file ? kNone : kihons[k.upcoming].next;
                        if (k.upcoming != kNone) {
                            joined = k.upcoming;
                            k.upcoming = kihons[joined].next;
                            kihons[joined].joinedBy = file;
                            const TKihon& x = kihons[joined];
                            if (src.warning && !writtenAlike(prepared[x.source], x.row, p, i))
                                src.warning("ファイル「" + path + "」の " + std::to_string(r + 1) +
                                            " 行目の実績記録票の基本情報が、同じ記録票（ファイル「" + sources.Path(x.source) +
                                            "」の " + std::to_string(prepared[x.source].rows[x.row].row + 1) +
                                            " 行目）と違います。この行の明細は、その記録票に結合しました。");
                        }
                    }
                    if (joined != kNone) {
                        k.current = joined;
                    } else {
                        const auto made = static_cast<uint32_t>(kihons.size());
                        kihons.push_back({file, i, 0, kNone});
                        if (k.last != kNone) kihons[k.last].next = made;
                        else k.first = made;
                        k.last = made;
                        k.current = made;
                    }
                    continue;
                }
                // A detail line goes under the last basic line of its key before it in its file;
                // before any in its file, under the first record of its key read before.
                uint32_t record = kNone;
                if (slot != kNone) {
                    const TKeyRecords& k = keys[slot];
                    record = k.file == file && k.current != kNone ? k.current : k.first;
                }
                if (record == kNone)
                    fail(path, r,
                         "この明細の行に対応する基本情報の行（同じサービス提供年月・市町村番号・事業所番号・受給者証番号・コード）がその前にありません。");
                if (row.flags & kSlow) throwRowRefusal(reader, path, r, meisaiLayout, meisaiLast, TNumberCells::Every);
                if (kihons[record].source != file) {
                    // A visit line of a record read in an earlier file, the same as one of that
                    // record's visit lines of another file, would be claimed twice.
                    std::string scratch;
                    const uint32_t earlier = earlierFileOfLine(visits, prepared, file, record, writtenPayload(p, i, scratch),
                                                               [&](uint32_t s, uint32_t at, std::string& into) {
                                                                   return writtenPayload(prepared[s], at, into);
                                                               });
                    if (earlier != kNone)
                        fail(path, r, "受給者証番号「" + toDisplay(reader.GetRow(r)[7]) + "」の実績記録票の明細は、ファイル「" +
                                          sources.Path(earlier) + "」の同じ記録票の明細と内容がまったく同じです。" +
                                          kTwiceRefusal);
                }
                row.row = record;
                ++kihons[record].details;
            }
        }
        throwIfDamaged(reader);
        for (const uint32_t r : p.unknownKinds)
            tellUnknownKind(src, TMergeKind::Jisseki, path, static_cast<int>(r), reader.GetRow(static_cast<int>(r))[3]);
        sources.Done(f);
    }

    releaseKeys(prepared, index, true);
    // Each record followed by its detail lines in read order. Lines kept as records are
    // formatted last, in the order they go out, so that the first that cannot be written is
    // the one refused.
    std::size_t total = 0;
    for (const TKihon& k : kihons) total += 1 + k.details;
    result.lines.Resize(total);
    struct TLater {
        std::size_t at;
        const TAnyRecord* rec;
    };
    std::vector<TLater> later;
    // The formats of lines formatted as they are written, by source and row format.
    std::vector<std::array<uint8_t, 6>> formats(prepared.size());
    auto formatOf = [&](std::size_t f, uint8_t rowFormat) {
        uint8_t& id = formats[f][rowFormat];
        if (id == 0) {
            TLineFormat lf = prepared[f].split;
            const bool kihon = rowFormat < 3, isLate = rowFormat % 3 == 2;
            lf.from201804 = rowFormat % 3 != 0;
            lf.layout = kihon ? (isLate ? &JissekiKihonLayoutR0304() : &JissekiKihonLayout())
                              : (isLate ? &JissekiMeisaiLayoutR0304() : &JissekiMeisaiLayout());
            lf.lastCell = kihon ? (isLate ? 173 : JissekiKihonLastCell(lf.from201804 ? 201804 : 0))
                                : (isLate ? 114 : JissekiMeisaiLastCell(lf.from201804 ? 201804 : 0));
            id = result.lines.AddFormat(std::move(lf));
        }
        return id;
    };
    std::string line;
    auto place = [&](std::size_t at, std::size_t f, uint32_t i) {
        const TPrepSource& p = prepared[f];
        const TPrepRow& row = p.rows[i];
        if (row.flags & kRecord) {
            later.push_back({at, &prepared[f].RecordOf(i)});
        } else if (row.flags & kDeferred) {
            if (const uint8_t id = formatOf(f, row.format)) {
                result.lines.SetFormatted(at, p.Payload(row), id);
            } else {
                // No more formats: formatted now and kept as a copy.
                result.lines.Set(at, result.lines.Keep(writtenPayload(p, i, line)));
            }
        } else {
            result.lines.Set(at, p.Payload(row));
        }
    };
    std::vector<std::size_t> next;
    ResizeReady(next, kihons.size());
    std::size_t at = 0;
    for (std::size_t k = 0; k < kihons.size(); ++k) {
        place(at, kihons[k].source, kihons[k].row);
        next[k] = at + 1;
        at += 1 + kihons[k].details;
    }
    for (std::size_t f = 0; f < prepared.size(); ++f)
        for (uint32_t i = 0; i < prepared[f].rows.size(); ++i)
            if (prepared[f].rows[i].kind == 2) place(next[prepared[f].rows[i].row]++, f, i);
    std::sort(later.begin(), later.end(), [](const TLater& a, const TLater& b) { return a.at < b.at; });
    for (const TLater& l : later) {
        jissekiToCsv(*l.rec, line);
        result.lines.Set(l.at, result.lines.Keep(line));
    }
    keepStores(prepared, result);
    return result;
}

} // namespace nb::merge

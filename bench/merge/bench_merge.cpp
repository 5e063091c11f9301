// Merges three generated transmission files of 100,000 lines each (read, check, merge,
// write through a temporary file) and times it next to `cat` of the same three files into
// one file in the same folder, the raw I/O floor. Each kind of merge is timed; the best of
// five runs is reported.
//
//     bench_merge [folder [kind]]   (default: a new folder under /tmp, removed afterwards;
//                                    a folder given keeps the generated files; a kind,
//                                    "claims", "records" or "limits", times only that one)

#include "merge/UnitMerge.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace nb::merge;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLines = 100000;

std::string zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += ",0";
    return s;
}

// Writes a framed file whose data lines come from `line(i)`, i = 0.. until kLines - 2 data
// lines exist (control and end record make the 100,000).
template <class Fn>
void writeFile(const fs::path& p, const char* prefix, Fn line) {
    std::string body;
    const int n = kLines - 2;
    for (int i = 0; i < n; ++i) {
        body += "2," + std::to_string(i + 2) + ",";
        body += line(i);
        body += "\r\n";
    }
    std::ofstream out(p, std::ios::binary);
    out << "1,1,0," << n << ",\"" << prefix << "\",0,1312345678,0,\"1\",202405,\r\n" << body << "3," << n + 2 << "\r\n";
}

// Claim files: per recipient a basic, a days, six detail and one totals line; every file has
// its own recipients, spread over 40 municipalities and two service months.
void claimFiles(const fs::path& dir, std::vector<std::string>& files) {
    for (int f = 0; f < 3; ++f) {
        fs::path p = dir / ("claim" + std::to_string(f) + ".csv");
        writeFile(p, "J11", [f](int i) {
            int rcp = f * 100000 + i / 9;
            char head[96];
            std::snprintf(head, sizeof head, "%s,%06d,1312345678,\"%010d\"", (rcp % 7) ? "202404" : "202403",
                          131000 + rcp % 40, rcp);
            std::string h = std::string(",") + head;
            switch (i % 9) {
            case 0: return "\"J121\",01" + h + ",,\"\xC3\xBD\xC4 \xC0\xDB\xB3\",\"\",03,1,9300,,\"21\",,,,,1200,13440,12096,1344,0,0,1344,,12096" + zeros(8);
            case 1: return "\"J121\",02" + h + ",11,20240401,0,5,0,0";
            case 8: return "\"J121\",04" + h + ",11,0,5,1000,1120,90,11200,10080,1120,1120,0,0,0,,1120,10080,0,0,0" + zeros(8);
            default: return "\"J121\",03" + h + ",111111,200,5,1000,\"\"";
            }
        });
        files.push_back(p.string());
    }
}

// Service provision record files of the 2019-10 layout: a basic line and 24 detail lines per
// record.
void jissekiFiles(const fs::path& dir, std::vector<std::string>& files) {
    const std::string basicTail = zeros(173 - 8);
    const std::string lineA = zeros(35 - 8), lineB = zeros(114 - 36);
    for (int f = 0; f < 3; ++f) {
        fs::path p = dir / ("jisseki" + std::to_string(f) + ".csv");
        writeFile(p, "J61", [&, f](int i) {
            char head[96];
            std::snprintf(head, sizeof head, "202404,131016,1312345678,\"%010d\",1111", f * 100000 + i / 25);
            if (i % 25 == 0) return "\"J611\",01," + std::string(head) + basicTail;
            return "\"J611\",02," + std::string(head) + lineA + ",\"\"" + lineB;
        });
        files.push_back(p.string());
    }
}

// Upper-limit result files: a basic line and three office lines per result.
void jougenFiles(const fs::path& dir, std::vector<std::string>& files) {
    for (int f = 0; f < 3; ++f) {
        fs::path p = dir / ("jougen" + std::to_string(f) + ".csv");
        writeFile(p, "J41", [f](int i) {
            char buf[160];
            int rcp = f * 100000 + i / 4;
            if (i % 4 == 0)
                std::snprintf(buf, sizeof buf, "\"J411\",01,202404,1,%06d,1310000001,\"%010d\",\"\xC3\xBD\xC4\",\"\",9300,2,50000,5000,4000",
                              131000 + rcp % 40, rcp);
            else
                std::snprintf(buf, sizeof buf, "\"J411\",02,202404,%06d,1310000001,\"%010d\",%d,1310000002,30000,3000,3000",
                              131000 + rcp % 40, rcp, i % 4);
            return std::string(buf);
        });
        files.push_back(p.string());
    }
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double timeCat(const std::vector<std::string>& files, const fs::path& out) {
    std::string cmd = "cat";
    for (const auto& f : files) cmd += " '" + f + "'";
    cmd += " > '" + out.string() + "'";
    auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
    return seconds(Clock::now() - t0);
}

// The whole merge; `write` receives the part spent writing the file (with its flush to disk).
double timeMerge(TMergeKind kind, const std::vector<std::string>& files, const fs::path& out, int& lines,
                 double& write) {
    auto t0 = Clock::now();
    TCsvFile csv;
    csv.SetCSVFlags(coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate);
    TMergeSources src;
    src.files = files;
    TMergeResult r = RunMerge(kind, src, csv);
    auto t1 = Clock::now();
    WriteMergedFile(out.string(), r);
    lines = r.lines.Count();
    auto t2 = Clock::now();
    write = seconds(t2 - t1);
    return seconds(t2 - t0);
}

} // namespace

int main(int argc, char** argv) {
    fs::path dir;
    bool own = argc < 2;
    if (own) {
        char tmpl[] = "/tmp/bench-merge-XXXXXX";
        if (!mkdtemp(tmpl)) return 1;
        dir = tmpl;
    } else {
        dir = argv[1];
        fs::create_directories(dir);
    }
    struct Kind { const char* name; TMergeKind kind; void (*make)(const fs::path&, std::vector<std::string>&); };
    const Kind kinds[] = {{"claims and statements", TMergeKind::Seikyu, claimFiles},
                          {"service provision records", TMergeKind::Jisseki, jissekiFiles},
                          {"upper-limit results", TMergeKind::Jougen, jougenFiles}};
    const std::string only = argc > 2 ? argv[2] : "";
    const char* const shortNames[] = {"claims", "records", "limits"};
    int rc = 0;
    try {
        for (const Kind& k : kinds) {
            if (!only.empty() && only != shortNames[&k - kinds]) continue;
            std::vector<std::string> files;
            k.make(dir, files);
            std::uintmax_t bytes = 0;
            for (const auto& f : files) bytes += fs::file_size(f);
            double bestCat = 1e9, bestMerge = 1e9, bestWrite = 0;
            int lines = 0;
            timeCat(files, dir / "cat.out"); // warm the page cache
            for (int run = 0; run < 5; ++run) {
                bestCat = std::min(bestCat, timeCat(files, dir / "cat.out"));
                double write = 0;
                double t = timeMerge(k.kind, files, dir / "merged.CSV", lines, write);
                if (t < bestMerge) { bestMerge = t; bestWrite = write; }
            }
            std::printf("%-26s 3 x %d lines, %.1f MB: merge %.3f s (of which writing %.3f s; %d data lines), "
                        "cat %.3f s, ratio %.2f\n", k.name, kLines, static_cast<double>(bytes) / 1e6, bestMerge,
                        bestWrite, lines, bestCat, bestMerge / bestCat);
            if (own) for (const auto& f : files) fs::remove(f);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    if (own) fs::remove_all(dir);
    return rc;
}

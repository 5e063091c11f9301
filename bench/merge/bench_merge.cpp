// Merges three generated transmission files of 100,000 lines each, one merge per process as
// the user runs it (read, check, merge, write through a temporary file flushed to disk), and
// times it against `cat` of the same three files into one file in the same folder followed
// by an fsync of that file: the honest floor, since the merge's safe write syncs too. The two
// run in turns, pair by pair; each kind's figures are the medians of the pairs. The peak
// resident memory of each merge process is set against the size of its input.
//
//     bench_merge [folder [kind [pairs]]]
//         folder: default a new folder under /tmp, removed afterwards; a folder given keeps
//                 the generated files
//         kind:   "claims", "records" or "limits" times only that one ("all" for every kind)
//         pairs:  pairs per kind, at least 5 (default 7)
//     bench_merge --merge kind output file...   one merge (the timed child process)
//
// The last line reads "ratio to cat+fsync: <claims> <records> <limits>" ("-" for a kind not
// timed).

#include "merge/UnitMerge.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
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

struct Run {
    double wall = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs `argv` as a child process and returns its wall time and peak resident memory.
Run runProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Run run;
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage ru{};
    if (::wait4(pid, &status, 0, &ru) != pid) return run;
    run.wall = seconds(Clock::now() - t0);
    run.peakKb = ru.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string selfPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("bench_merge") : p.string();
}

// One merge as the main window runs it: the sources merged in list order, the merged file
// written and flushed.
int mergeOnce(const std::string& kindName, const std::string& out, const std::vector<std::string>& files) {
    const TMergeKind kind = kindName == "records" ? TMergeKind::Jisseki
                            : kindName == "limits" ? TMergeKind::Jougen
                                                   : TMergeKind::Seikyu;
    try {
        TCsvFile csv;
        csv.SetCSVFlags(coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate);
        TMergeSources src;
        src.files = files;
        TMergeResult r = RunMerge(kind, src, csv);
        csv.Close();
        WriteMergedFile(out, r);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--merge") == 0)
        return mergeOnce(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));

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
    struct Kind { const char* name; const char* shortName; void (*make)(const fs::path&, std::vector<std::string>&); };
    const Kind kinds[] = {{"claims and statements", "claims", claimFiles},
                          {"service provision records", "records", jissekiFiles},
                          {"upper-limit results", "limits", jougenFiles}};
    const std::string only = argc > 2 && std::strcmp(argv[2], "all") != 0 ? argv[2] : "";
    const int pairs = argc > 3 ? std::max(5, std::atoi(argv[3])) : 7;
    const std::string self = selfPath();
    std::string ratios;
    int rc = 0;
    for (const Kind& k : kinds) {
        if (!only.empty() && only != k.shortName) {
            ratios += " -";
            continue;
        }
        std::vector<std::string> files;
        k.make(dir, files);
        std::uintmax_t bytes = 0;
        for (const auto& f : files) bytes += fs::file_size(f);
        const std::string merged = (dir / "merged.CSV").string(), catOut = (dir / "cat.out").string();
        std::vector<std::string> mergeArgs = {self, "--merge", k.shortName, merged};
        mergeArgs.insert(mergeArgs.end(), files.begin(), files.end());
        const std::vector<std::string> floorArgs = {"/bin/sh", "-c", "cat \"$@\" > \"$0\" && sync \"$0\"", catOut,
                                                    files[0], files[1], files[2]};
        runProcess(floorArgs); // warm the page cache
        runProcess(mergeArgs);
        std::vector<double> mergeT, floorT, ratio;
        long peakKb = 0;
        bool ok = true;
        for (int i = 0; i < pairs; ++i) {
            const Run m = runProcess(mergeArgs);
            const Run f = runProcess(floorArgs);
            ok = ok && m.ok && f.ok;
            mergeT.push_back(m.wall);
            floorT.push_back(f.wall);
            ratio.push_back(m.wall / f.wall);
            peakKb = std::max(peakKb, m.peakKb);
        }
        const double mb = static_cast<double>(bytes) / 1e6, peakMb = static_cast<double>(peakKb) * 1024 / 1e6;
        std::printf("%-26s 3 x %d lines, %.1f MB: merge %.3f s, cat+fsync %.3f s, ratio %.2f (%.2f-%.2f); "
                    "peak memory %.1f MB, %.2f x the input%s\n",
                    k.name, kLines, mb, median(mergeT), median(floorT), median(ratio),
                    *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
                    peakMb, peakMb / mb, ok ? "" : " (A RUN FAILED)");
        std::fflush(stdout);
        if (!ok) rc = 1;
        char r[32];
        std::snprintf(r, sizeof r, " %.2f", median(ratio));
        ratios += r;
        fs::remove(merged);
        fs::remove(catOut);
        if (own) for (const auto& f : files) fs::remove(f);
    }
    std::printf("ratio to cat+fsync:%s\n", ratios.c_str());
    if (own) fs::remove_all(dir);
    return rc;
}

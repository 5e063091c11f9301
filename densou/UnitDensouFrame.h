#pragma once
// The frame of a framed transmission file: a control record first, the data records numbered
// from 2, an end record last; every line ends with CR LF. Shared by the merge tool, which
// rebuilds the control record of its first source, and by the main program's claim writer,
// which makes its own. Bytes in, bytes out: texts are CP932 already.

#include <cstdint>
#include <string>
#include <string_view>

namespace nb::densou {

// The numbered data lines of a framed file, each "2," number "," payload CR LF, numbered
// from 2 in the order added (the control record is number 1).
class TOutputLines {
public:
    void Add(std::string_view payload);
    void Reserve(std::size_t bytes) { data_.reserve(bytes); }
    int Count() const { return count_; }
    const std::string& Data() const { return data_; }

private:
    std::string data_;
    int count_ = 0;
};

// The control record of a file the program makes itself, without its line end:
// "1,1,0," count ",\"" first three characters of the exchange identifier "\",0," office
// number ",0,\"1\"," claim month ",". The office number is written as given (empty when the
// office has none).
std::string MakeControlRecord(int count, std::string_view exchangeId, std::string_view officeNo,
                              int32_t claimMonth);
// The end record "3," number, without its line end, for a file of `count` data records.
std::string MakeEndRecord(int count);
// The whole framed file: the control record given (without its line end), the data lines,
// the end record.
std::string FramedFileText(std::string_view controlRecord, const TOutputLines& lines);

} // namespace nb::densou

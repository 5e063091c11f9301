/*
 * Numbers and joins the lines of a framed file: TOutputLines gives the payloads running numbers as
 * they arrive, and FramedFileText puts the control record before them and an end record, numbered
 * from their count, after them.
 */
#include "densou/UnitDensouFrame.h"

#include "densou/UnitDensouCsv.h"

namespace nb::densou {

void TOutputLines::Add(std::string_view payload) {
    ++count_;
    data_.append("2,");
    // count_ is already raised here, so the first payload gets number 2.
    AppendInt(data_, count_ + 1);
    data_.push_back(',');
    data_.append(payload);
    data_.append("\r\n");
}

std::string MakeControlRecord(int count, std::string_view exchangeId, std::string_view officeNo,
                              int32_t claimMonth) {
    std::string out = "1,1,0,";
    AppendInt(out, count);
    out.append(",\"");
    out.append(exchangeId.substr(0, 3));
    out.append("\",0,");
    out.append(officeNo);
    out.append(",0,\"1\",");
    AppendInt(out, claimMonth);
    out.push_back(',');
    return out;
}

std::string MakeEndRecord(int count) {
    std::string out = "3,";
    // The control record and the end record take numbers too: 3 data records hold 2 to 4, so the
    // end record is 5.
    AppendInt(out, count + 2);
    return out;
}

std::string FramedFileText(std::string_view controlRecord, const TOutputLines& lines) {
    std::string text;
    text.reserve(controlRecord.size() + lines.Data().size() + 32);
    text.append(controlRecord);
    text.append("\r\n");
    text.append(lines.Data());
    text.append(MakeEndRecord(lines.Count()));
    text.append("\r\n");
    return text;
}

} // namespace nb::densou

/*
 * Walks rows held in memory with an index that runs from 0 to the row count, the last value
 * meaning the end. Replacing the data or closing rewinds without firing AfterScroll; open(),
 * first() and a successful next() fire it.
 */
#include "platform/report/RowSource.h"

namespace nb::report {

void MemoryRowSource::setData(QStringList fields, std::vector<std::vector<QVariant>> rows)
{
    fields_ = std::move(fields);
    rows_ = std::move(rows);
    pos_ = 0;
}

void MemoryRowSource::open()
{
    open_ = true;
    pos_ = 0;
    scrolled();
}

void MemoryRowSource::close()
{
    open_ = false;
    pos_ = 0;
}

void MemoryRowSource::first()
{
    if (!open_)
        open_ = true;
    pos_ = 0;
    scrolled();
}

void MemoryRowSource::next()
{
    if (!open_ || pos_ >= int(rows_.size()))
        return;
    ++pos_;
    scrolled();
}

bool MemoryRowSource::eof() const
{
    return !open_ || pos_ >= int(rows_.size());
}

QVariant MemoryRowSource::fieldValue(const QString& name) const
{
    if (eof())
        return QVariant();
    const qsizetype i = fields_.indexOf(name, 0);
    if (i < 0 || i >= qsizetype(rows_[pos_].size())) {
        // The second try finds only fields stored in upper case: "kana" matches "KANA" but not
        // "Kana". Rows shorter than the field list yield null.
        const qsizetype j = fields_.indexOf(name.toUpper());
        if (j < 0 || j >= qsizetype(rows_[pos_].size()))
            return QVariant();
        return rows_[pos_][j];
    }
    return rows_[pos_][i];
}

} // namespace nb::report

#pragma once
// The rows a report walks: its master data (`dsMast`) and any other data it reads while it
// lays out. A database query is adapted by QueryRowSource (QueryRowSource.h); tests and
// small reports use MemoryRowSource.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace nb::report {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual bool isOpen() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    // Back to the first row (reopening when the source can only move forward).
    virtual void first() = 0;
    virtual void next() = 0;
    // True when there is no current row (past the last row, or no rows at all).
    virtual bool eof() const = 0;
    // The current row's value of a field; a null QVariant for NULL or when at the end.
    virtual QVariant fieldValue(const QString& name) const = 0;

    // Called after the source has arrived at a row (after open, first and next), as the
    // data sets' after-scroll event; reports rebuild their per-row state in it.
    std::function<void(RowSource&)> AfterScroll;

    QString asString(const QString& name) const { return fieldValue(name).toString(); }
    qint64 asInt64(const QString& name) const { return fieldValue(name).toLongLong(); }
    int asInteger(const QString& name) const { return fieldValue(name).toInt(); }
    bool isNull(const QString& name) const { return fieldValue(name).isNull(); }

protected:
    void scrolled()
    {
        if (AfterScroll)
            AfterScroll(*this);
    }
};

// Rows held in memory: field names and one vector of values per row.
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource() = default;
    MemoryRowSource(QStringList fields, std::vector<std::vector<QVariant>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}

    void setData(QStringList fields, std::vector<std::vector<QVariant>> rows);
    void appendRow(std::vector<QVariant> row) { rows_.push_back(std::move(row)); }
    int rowCount() const { return int(rows_.size()); }
    int currentRow() const { return pos_; }

    bool isOpen() const override { return open_; }
    void open() override;
    void close() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant fieldValue(const QString& name) const override;

private:
    QStringList fields_;
    std::vector<std::vector<QVariant>> rows_;
    bool open_ = false;
    int pos_ = 0;
};

} // namespace nb::report

/*
 * Lets a report walk a database query it does not own: the query is held by reference and must
 * outlive this object. Opening, rewinding and stepping each end in scrolled(), so per-row state
 * follows the cursor.
 */
#pragma once
// A database query as a report's row source. The query is forward-only: first() reopens it.
#include "platform/db/Database.h"
#include "platform/report/RowSource.h"

namespace nb::report {

class QueryRowSource : public RowSource {
public:
    explicit QueryRowSource(nb::db::Query& query) : query_(query) {}
    nb::db::Query& query() { return query_; }

    bool isOpen() const override { return query_.isOpen(); }
    void open() override
    {
        query_.open();
        scrolled();
    }
    void close() override { query_.close(); }
    void first() override
    {
        query_.close();
        query_.open();
        scrolled();
    }
    // Stepping off the last row still fires AfterScroll, with eof() now true, so handlers must
    // allow for having no row. Further calls do nothing.
    void next() override
    {
        if (query_.eof())
            return;
        query_.next();
        scrolled();
    }
    bool eof() const override { return !query_.isOpen() || query_.eof(); }
    QVariant fieldValue(const QString& name) const override
    {
        if (eof())
            return QVariant();
        return query_.fieldByName(name).value();
    }

private:
    nb::db::Query& query_;
};

} // namespace nb::report

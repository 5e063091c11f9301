#pragma once
// The master data of a report laid out from a page plan: opening it runs the loader, which
// reads the rows and returns the number of pages; each row of the source is one page, and
// the report's after-page hook moves it on. Every layout run (preview, zoom, print) opens it
// again and so starts from the first page with freshly read rows.
#include "platform/report/RowSource.h"

#include <functional>

class TPlanRowSource : public nb::report::RowSource {
public:
    explicit TPlanRowSource(std::function<int()> loader) : loader_(std::move(loader)) {}
    bool isOpen() const override { return open_; }
    void open() override
    {
        pages_ = loader_();
        open_ = true;
        page_ = 0;
        scrolled();
    }
    void close() override
    {
        open_ = false;
        page_ = 0;
        pages_ = 0;
    }
    void first() override
    {
        close();
        open();
    }
    void next() override
    {
        if (!eof()) {
            ++page_;
            scrolled();
        }
    }
    bool eof() const override { return !open_ || page_ >= pages_; }
    QVariant fieldValue(const QString&) const override { return eof() ? QVariant() : QVariant(page_); }
    // The page being laid out (0-based).
    int page() const { return page_; }

private:
    std::function<int()> loader_;
    bool open_ = false;
    int page_ = 0;
    int pages_ = 0;
};

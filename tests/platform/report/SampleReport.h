#pragma once
// A small list report used by the engine tests: a header band with the title and the page
// number, a grid band of five rows (one data row each, from the master rows), and a footer on
// the bottom margin. Its rows move on as the grid prints them, so every page ends after five
// rows and the report ends with its data.
#include "platform/report/LightRep.h"
#include "platform/report/RowSource.h"

#include <QString>

namespace sample {

using namespace nb::report;

struct ListReport {
    static constexpr int kRows = 5;
    static constexpr double kHeaderHeight = 60;
    static constexpr double kGap = 8;
    static constexpr double kRowHeight = 24;

    TLightRep rep;
    MemoryRowSource data;
    TLRLayoutPanel* header = nullptr;
    TLRGridPanel* body = nullptr;
    TLRSubPanel* row = nullptr;
    TLRLayoutPanel* footer = nullptr;
    int afterPrintCalls = 0;

    explicit ListReport(int records)
    {
        std::vector<std::vector<QVariant>> rows;
        for (int i = 1; i <= records; ++i)
            rows.push_back({QStringLiteral("利用者%1").arg(i), qint64(i) * 1500});
        data.setData({QStringLiteral("NAME"), QStringLiteral("KINGAKU")}, std::move(rows));

        rep.Title = QStringLiteral("利用者一覧");
        header = rep.addLayoutPanel(QStringLiteral("Header"), kHeaderHeight);
        auto* title = header->addItem(QStringLiteral("ItemTitle"), QRectF(0, 0, 722, 30), rep.Title);
        title->Alignment = HAlign::Center;
        title->Font.pointSize = 16;
        title->Font.bold = true;
        header->addItem(QStringLiteral("ItemPage"), QRectF(600, 34, 122, 20));
        header->OnBeforePrint = [this](TLRPanel& p, PrintStatus&) {
            p.item(QStringLiteral("ItemPage"))->Text = QStringLiteral("%1 頁").arg(rep.pagesLaidOut());
        };

        body = rep.addGridPanel(QStringLiteral("Body"), kRows * kRowHeight,
                                QRectF(0, 0, 722, kRows * kRowHeight), 1, kRows);
        body->SpaceBefore = kGap;
        row = rep.addSubPanel(QStringLiteral("SubRow"), 722, kRowHeight);
        auto* name = row->addItem(QStringLiteral("ItemName"), QRectF(0, 0, 400, kRowHeight));
        name->setLines(lsSingle);
        auto* amount = row->addItem(QStringLiteral("ItemKingaku"), QRectF(400, 0, 322, kRowHeight));
        amount->setLines(lsSingle);
        amount->LineBottom = lsDouble;
        amount->Alignment = HAlign::Right;
        amount->Mask = QStringLiteral("#,##0");
        body->Grid->OnPrintPanel = [this](TLRGrid&, int, int) { return row; };
        row->OnBeforePrint = [this](TLRPanel& p, PrintStatus& status) {
            if (data.eof()) {
                status = psLineOnly;
                return;
            }
            p.item(QStringLiteral("ItemName"))->Text = data.asString(QStringLiteral("NAME"));
            p.item(QStringLiteral("ItemKingaku"))->setValue(data.asInt64(QStringLiteral("KINGAKU")));
        };
        row->OnAfterPrint = [this](TLRPanel&) {
            ++afterPrintCalls;
            data.next();
        };

        footer = rep.addLayoutPanel(QStringLiteral("Footer"), 20);
        footer->AlignBottom = true;
        footer->addItem(QStringLiteral("ItemFooter"), QRectF(0, 0, 722, 20), QStringLiteral("事業所控"));
    }

    bool atEnd() const { return data.eof(); }

    // A preview run from the first record to the end.
    std::vector<Page> layoutAll()
    {
        std::vector<Page> pages;
        data.first();
        rep.beginPreview();
        while (!atEnd())
            pages.push_back(rep.layoutNextPage());
        rep.endPreview();
        return pages;
    }
};

} // namespace sample

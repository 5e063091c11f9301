// The visit-entry dialog on a full database, from the dialog's creation to its close: a stored
// visit opened in edit mode, its end time changed and saved (an edit saves its own day), and
// a new visit saved on five picked days; on a database holding months x recipients x visits
// delivered lines (defaults 12 x 300 x 60).
//
//     bench_visit_entry [months] [recipients] [visits per recipient and month]

#include "DataModule1.h"
#include "Form_Ent_Kyotaku.h"
#include "bench/RecordsBench.h"
#include "platform/widgets/StyledControls.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>

using namespace nb::records;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int months = argc > 1 ? std::atoi(argv[1]) : 12;
    const int recipients = argc > 2 ? std::atoi(argv[2]) : 300;
    const int visits = argc > 3 ? std::atoi(argv[3]) : 60;
    const int lastYm = recordsbench::ymFrom2022(months - 1);

    nb::win::MessageRecorder boxes;
    boxes.setFallbackAnswer(nb::win::MsgResult::Yes);
    auto dm = std::make_unique<TDM1>();  // outlives wdb, which detaches it
    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    QElapsedTimer fill;
    fill.start();
    {
        nb::db::Query q(db, &tr);
        recordsbench::insertHelper(q);
        recordsbench::insertBodyCareCodes(q, lastYm, QStringLiteral("居介身体日中"));
    }
    recordsbench::insertVisitLines(db, tr, months, recipients, visits, &recordsbench::ymFrom2022, 4);
    std::printf("filled %d lines: %.1f s\n", months * recipients * visits, fill.elapsed() / 1000.0);

    wdb.attach(*dm);
    DM1 = dm.get();

    const std::function<TFormEntKyotaku*(int)> make = [&](int r) {
        return new TFormEntKyotaku(EntryProfileR0304(), recordsbench::entryContext(lastYm, r));
    };
    recordsbench::runEntryDialog(make, boxes, -1, "edit dialog opened, visit changed and saved, closed:", 1, 52, 0.3);
    recordsbench::runEntryDialog(make, boxes, 0, "new visit saved on five picked days, closed:", 11, 52, 0.3);
    const int edited = wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE END_JIKAN = '%1'")
                                      .arg(StoredTimeText(570)))
                           .toInt();
    const int added = wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE START_JIKAN = '%1'")
                                     .arg(StoredTimeText(600)))
                          .toInt();
    std::printf("  (%d lines edited, %d lines added; %d boxes answered)\n", edited, added, boxes.count());
    if (!boxes.messages().empty())
        std::printf("  first box: %s\n", qPrintable(boxes.messages().front().text));
    DM1 = nullptr;
    return 0;
}

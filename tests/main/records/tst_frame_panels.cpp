// The record form's value panels and captions draw their ground, frame and plain text in one
// pass from a shared image of the empty panel. What they show must be what a framed label of
// the same look shows: the same pixels for text inside the padding, and for longer text the
// ground and frame kept clear of it.
#include "Form_ServiceJissekiFrame.h"

#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {

// A plain label set up as the panel is: its palette, font, frame, alignment and indent.
void copyLook(const QLabel* from, QLabel* to)
{
    to->setPalette(from->palette());
    to->setFont(from->font());
    to->setAutoFillBackground(true);
    to->setFrameShape(from->frameShape());
    to->setFrameShadow(from->frameShadow());
    to->setAlignment(from->alignment());
    to->setIndent(from->indent());
    to->setGeometry(from->geometry());
    to->setText(from->text());
}

QImage picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

class TestFramePanels : public QObject {
    Q_OBJECT
private slots:
    void panelsPaintAsFramedLabelsOfTheSameLook_data()
    {
        QTest::addColumn<bool>("caption");
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("red");
        const int right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("amount right") << false << right << QStringLiteral("12,345") << true << false;
        QTest::newRow("name left") << false << left << QStringLiteral("佐藤　一郎") << true << false;
        QTest::newRow("date centred") << false << int(Qt::AlignCenter) << QStringLiteral("５月８日") << true << false;
        QTest::newRow("header, disabled") << false << left << QStringLiteral("千代田区") << false << false;
        QTest::newRow("burden over its cap, red") << false << right << QStringLiteral("9,301") << true << true;
        QTest::newRow("empty") << false << right << QString() << true << false;
        QTest::newRow("caption") << true << int(Qt::AlignCenter) << QStringLiteral("契約残量") << true << false;
        QTest::newRow("caption, disabled") << true << int(Qt::AlignCenter) << QStringLiteral("受給者") << false << false;
    }
    void panelsPaintAsFramedLabelsOfTheSameLook()
    {
        QFETCH(bool, caption);
        QFETCH(int, align);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(bool, red);
        // Two panels of the same look: the second paints from the image the first one made.
        for (int round = 0; round < 2; ++round) {
            QWidget host, refHost;
            host.setEnabled(enabled);
            refHost.setEnabled(enabled);
            const QRect r(0, 0, 100, 24);
            QLabel* panel = caption ? FrameCaption(&host, text, r)
                                    : FrameValuePanel(&host, "PanelTest", r, Qt::Alignment(align));
            if (!caption)
                panel->setText(text);
            if (red)
                SetFramePanelTextColor(panel, Qt::red);
            auto* ref = new QLabel(&refHost);
            copyLook(panel, ref);
            QCOMPARE(picture(panel), picture(ref));
        }
    }

    // Text longer than the panel stops at the padding: frame and ground stay whole around it,
    // and inside the padding it is the label's text.
    void longTextStopsAtThePadding()
    {
        QWidget host, refHost, emptyHost;
        const QRect r(0, 0, 60, 22);
        const QString longText = QStringLiteral("12,345,678,901");
        QLabel* panel = FrameValuePanel(&host, "PanelLong", r);
        panel->setText(longText);
        QLabel* empty = FrameValuePanel(&emptyHost, "PanelEmpty", r);
        auto* ref = new QLabel(&refHost);
        copyLook(panel, ref);
        const QImage got = picture(panel), bare = picture(empty), label = picture(ref);
        QVERIFY(got != bare);  // the text shows
        const int fw = panel->frameWidth(), padding = 3;
        const QRect inside = QRect(QPoint(0, 0), r.size()).adjusted(fw + padding, fw, -fw - padding, -fw);
        int outsideDiffers = 0, insideDiffers = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                if (!inside.contains(x, y))
                    outsideDiffers += got.pixel(x, y) != bare.pixel(x, y);
                else
                    insideDiffers += got.pixel(x, y) != label.pixel(x, y);
            }
        QCOMPARE(outsideDiffers, 0);
        QCOMPARE(insideDiffers, 0);
    }

    // A panel that takes a ground colour of its own (a remaining amount used up) shows it.
    void panelWithItsOwnGroundShowsIt()
    {
        QWidget host;
        QLabel* panel = FrameValuePanel(&host, "PanelZan", QRect(0, 0, 60, 22));
        panel->setText(QStringLiteral("0.0"));
        SetFramePanelColor(panel, QColor(0xFF, 0xC0, 0xC0));
        const QImage got = picture(panel);
        QCOMPARE(QColor(got.pixel(got.width() / 2, 3)), QColor(0xFF, 0xC0, 0xC0));
    }
};

QTEST_MAIN(TestFramePanels)
#include "tst_frame_panels.moc"

#include "Form_ServiceJissekiFrame.h"

#include "Form_Ent_Day.h"
#include "Form_Ent_Kyotaku_First.h"
#include "Form_Ent_Kyotaku_H1804.h"
#include "Form_Ent_Kyotaku_H1810.h"
#include "Form_Ent_Kyotaku_H1904.h"
#include "Form_Ent_Kyotaku_H1910.h"
#include "Form_Ent_Kyotaku_H2104.h"
#include "Form_Ent_Kyotaku_H2110.h"
#include "Form_Ent_Kyotaku_H2210.h"
#include "Form_Ent_Kyotaku_H2404.h"
#include "Form_Ent_Kyotaku_H2704.h"
#include "Form_Ent_Kyotaku_R0304.h"
#include "Form_ServiceJissekiGendo_H1804.h"
#include "Form_ServiceJissekiGendo_H1810.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_Code.h"
#include "Form_ServiceJisseki_Syogu.h"
#include "FormHost.h"
#include "ShellPlatform.h"
#include "UniKokuhoCode_H1810.h"
#include "UniKokuhoCode_H2404.h"
#include "UnitCareerPathCover.h"
#include "UnitGaisyutuServiceCode_H1810.h"
#include "UnitStrConv.h"
#include "my_year.h"
#include "records/UnitGendoStore.h"

#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

using namespace nb::records;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
QString Thousands(int n) { return QLocale(QLocale::English).toString(n); }
QString Wide(int n) { return StrConv(QString::number(n), SC_WIDE); }

// The space a value panel keeps between its frame and its text, each side.
constexpr int PanelPadding = 3;

// The largest pixel size from 10 down to 8 at which the caption fits the width (8 when none
// does). The captions are the same on every opening of a form: each is measured once.
int CaptionPixelSize(const QFont& font, const QString& text, int width)
{
    static QHash<QString, int> measured;
    const QString key = font.key() + QLatin1Char('\n') + QString::number(width) + QLatin1Char('\n') + text;
    if (const auto it = measured.constFind(key); it != measured.constEnd())
        return *it;
    int px = 10;
    for (QFont f = font; px > 8; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text) <= width)
            break;
    }
    measured.insert(key, px);
    return px;
}

QMap<QString, TFormServiceJissekiFrame::RecordSheetOpener>& recordSheets()
{
    static QMap<QString, TFormServiceJissekiFrame::RecordSheetOpener> map;
    return map;
}

} // namespace

namespace {

// A value panel or caption: its ground and its frame's bevel shades come from the palette, its
// padding from the label's indent, as a style sheet's background and padding would give them,
// without a style sheet on each of the form's hundreds of labels (Qt parses and polishes each
// one on its own). As with the padding of a style sheet, text longer than the panel stops at
// the padding.
class TFramePanel : public QLabel {
public:
    TFramePanel(const QString& text, QWidget* parent, const QColor& ground, int padding)
        : QLabel(text, parent), padding_(padding)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, ground);
        p.setColor(QPalette::Light, ground.lighter(115));
        p.setColor(QPalette::Midlight, ground.lighter(107));
        p.setColor(QPalette::Dark, ground.darker(150));
        p.setColor(QPalette::Shadow, ground.darker(300));
        setPalette(p);
        setAutoFillBackground(true);
        updateIndent();
    }

    // A style sheet of the panel's own takes over ground and padding.
    void useStyleSheet(const QString& sheet)
    {
        padding_ = 0;
        setIndent(-1);
        setStyleSheet(sheet);
    }

protected:
    void changeEvent(QEvent* e) override
    {
        QLabel::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            updateIndent();
    }

    void paintEvent(QPaintEvent* e) override
    {
        if (!styleSheet().isEmpty() || !plainText()) {
            QLabel::paintEvent(e);
            if (!styleSheet().isEmpty())
                return;
            // Whatever of the text reached past the padding is covered again by ground and frame.
            QPainter p(this);
            p.setClipRegion(QRegion(rect()) - QRegion(textRect()));
            p.fillRect(rect(), palette().window());
            drawFrame(&p);
            return;
        }
        // Plain text, the common case: ground and frame as one image (the same for every panel
        // of this size and look, made once), then the text as the label draws it, kept inside
        // the padding.
        QStyleOption opt;
        opt.initFrom(this);
        QPainter p(this);
        p.drawImage(0, 0, frameImage(opt.state));
        const QString t = text();
        if (t.isEmpty())
            return;
        p.setClipRect(textRect());
        const Qt::LayoutDirection dir = t.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int flags = QStyle::visualAlignment(dir, alignment()) |
                          (dir == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        style()->drawItemText(&p, labelTextRect(dir), flags, opt.palette, isEnabled(), t, foregroundRole());
    }

private:
    // The text's room inside the frame and the padding.
    QRect textRect() const
    {
        const int fw = frameWidth();
        return rect().adjusted(fw + padding_, fw, -fw - padding_, -fw);
    }

    bool plainText() const
    {
        // What a label draws through a text document or a style sheet keeps the label's own way.
        constexpr Qt::TextInteractionFlags documentFlags =
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
        return !wordWrap() && margin() == 0 && !(textInteractionFlags() & documentFlags) &&
               !style()->inherits("QStyleSheetStyle") &&
               (textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text())));
    }

    // Where a label places its plain text: its contents, moved in by the indent on the sides
    // the text is aligned to (a framed label without an indent keeps half an "x").
    QRect labelTextRect(Qt::LayoutDirection dir) const
    {
        QRect cr = contentsRect();
        const int align = QStyle::visualAlignment(dir, alignment());
        int m = indent();
        if (m < 0 && frameWidth())
            m = halfX();
        if (m > 0) {
            if (align & Qt::AlignLeft)
                cr.setLeft(cr.left() + m);
            if (align & Qt::AlignRight)
                cr.setRight(cr.right() - m);
            if (align & Qt::AlignTop)
                cr.setTop(cr.top() + m);
            if (align & Qt::AlignBottom)
                cr.setBottom(cr.bottom() - m);
        }
        return cr;
    }

    // The panel's ground with its frame drawn on it, shared by every panel of the same size,
    // frame and colours.
    QImage frameImage(QStyle::State state) const
    {
        const qreal dpr = devicePixelRatioF();
        QByteArray key;
        key.reserve(160);
        const auto add = [&key](qint64 v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
        add(width());
        add(height());
        add(qRound(dpr * 100));
        add(frameStyle());
        add(lineWidth());
        add(midLineWidth());
        add(static_cast<qint64>(state));
        add(reinterpret_cast<qintptr>(style()));
        const QPalette& pal = palette();
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            add(pal.color(pal.currentColorGroup(), static_cast<QPalette::ColorRole>(r)).rgba64());
        static QHash<QByteArray, QImage> images;
        if (const auto it = images.constFind(key); it != images.constEnd())
            return *it;
        QImage img(QSize(qCeil(width() * dpr), qCeil(height() * dpr)), QImage::Format_RGB32);
        img.setDevicePixelRatio(dpr);
        img.fill(pal.window().color());
        {
            QPainter ip(&img);
            const_cast<TFramePanel*>(this)->drawFrame(&ip);
        }
        if (images.size() >= 512)
            images.clear();
        images.insert(key, img);
        return img;
    }

    // What a framed label without an indent keeps between its frame and its text.
    int halfX() const { return fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2; }

    void updateIndent()
    {
        // The padding comes on top of the label's own half "x".
        if (padding_ > 0)
            setIndent(halfX() + padding_);
    }

    int padding_;
};

} // namespace

QLabel* FrameValuePanel(QWidget* parent, const char* name, const QRect& r, Qt::Alignment a)
{
    auto* l = new TFramePanel(QString(), parent, Qt::white, PanelPadding);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(a);
    return l;
}

QLabel* FrameCaption(QWidget* parent, const QString& text, const QRect& r)
{
    auto* l = new TFramePanel(text, parent, QColor(0xE7, 0xE7, 0xE7), 0);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    return l;
}

void SetFramePanelTextColor(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

void SetFramePanelColor(QLabel* l, const QColor& c)
{
    // The remaining-amount panels (a few) keep their colour in a style sheet of their own.
    const QString sheet = QStringLiteral("QLabel{background:%1; padding:0 3px;}").arg(c.name());
    if (l->styleSheet() == sheet)
        return;  // the same colour again (a save refreshes the panels): no new polish
    if (auto* panel = dynamic_cast<TFramePanel*>(l))
        panel->useStyleSheet(sheet);
    else
        l->setStyleSheet(sheet);
}

namespace {

// The whole yen of a numeric field; none when its text is no integer.
std::optional<int> IntOf(const TSaNumEdit* e)
{
    QString t = e->text();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

TFormServiceJissekiFrame::TFormServiceJissekiFrame(const TRecordFormProfile& profile, QWidget* parent)
    : QWidget(parent), profile_(profile)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(S("サービス実績入力"));
    setFixedSize(profile_.Width, 685);
    buildControls();
}

TFormServiceJissekiFrame::~TFormServiceJissekiFrame()
{
    // The form's members go before its child widgets do: a box that loses the focus on the way
    // (the amount after management, focused by a refused close) must not run its exit handler
    // on a form that is half gone.
    for (QObject* c : findChildren<QObject*>())
        QObject::disconnect(c, nullptr, this, nullptr);
}

void TFormServiceJissekiFrame::RegisterRecordSheet(const QString& reportClass, RecordSheetOpener opener)
{
    recordSheets().insert(reportClass, std::move(opener));
}

void TFormServiceJissekiFrame::setList(TFormServiceJissekiList* list) { list_ = list; }

QLabel* TFormServiceJissekiFrame::amountPanel(const QString& name) const
{
    const auto it = amountPanels_.find(name);
    return it != amountPanels_.end() ? it->second : nullptr;
}

void TFormServiceJissekiFrame::buildControls()
{
    // Header band.
    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setGeometry(0, 0, profile_.Width, 54);
    Panel6->setEnabled(false);
    struct H { const char* cap; int x, y, w; const char* name; int vw; };
    // The band forms show the child's name and no support level or upper-limit office.
    const H bandHs[] = {
        {"受給者", 4, 2, 56, "PanelJukyusyaNo", 96}, {nullptr, 0, 2, 0, "PanelRiyousyaName", 150},
        {"児童", 316, 2, 56, "PanelJidou", 150},
        {"事業者", 530, 2, 56, "PanelJigyosyaNo", 110}, {nullptr, 0, 2, 0, "PanelJigyosyaName", 0},
        {"市町村", 4, 28, 56, "PanelSichosonNo", 60}, {nullptr, 0, 28, 0, "PanelFukusiNo", 40},
        {nullptr, 0, 28, 0, "PanelSichosonName", 146},
        {"法区分", 316, 28, 56, "PanelHouKubun", 74}, {"地　域", 530, 28, 56, "PanelTiiki", 140},
    };
    const H hs30[] = {
        {"受給者", 4, 2, 56, "PanelJukyusyaNo", 96}, {nullptr, 0, 2, 0, "PanelRiyousyaName", 150},
        {"市町村", 4, 28, 56, "PanelSichosonNo", 60}, {nullptr, 0, 28, 0, "PanelFukusiNo", 40},
        {nullptr, 0, 28, 0, "PanelSichosonName", 146},
        {"事業者", 316, 2, 56, "PanelJigyosyaNo", 110}, {nullptr, 0, 2, 0, "PanelJigyosyaName", 236},
        {"地　域", 316, 28, 56, "PanelTiiki", 140}, {"障害区分", 518, 28, 60, "PanelHouKubun", 74},
        {"障害程度区分", 720, 2, 84, "PanelSyougaiTeidoKubun", 70},
        {"上限管理者", 720, 28, 84, "PanelJogenJigyosya", 80}, {nullptr, 0, 28, 0, "PanelJogenJigyosyaName", 0},
    };
    int x = 0;
    for (const H& h : profile_.Band ? std::vector<H>(std::begin(bandHs), std::end(bandHs))
                                    : std::vector<H>(std::begin(hs30), std::end(hs30))) {
        if (h.cap) {
            FrameCaption(Panel6, S(h.cap), QRect(h.x, h.y, h.w, 24));
            x = h.x + h.w + 2;
        }
        const int w = h.vw > 0 ? h.vw : profile_.Width - 4 - x;
        HeaderPanels[QString::fromLatin1(h.name)] =
            FrameValuePanel(Panel6, h.name, QRect(x, h.y, w, 24), Qt::AlignLeft | Qt::AlignVCenter);
        x += w + 2;
    }
    for (const char* hidden : {"PanelJidou", "PanelSyougaiTeidoKubun", "PanelJogenJigyosya", "PanelJogenJigyosyaName"})
        if (!HeaderPanels.count(QString::fromLatin1(hidden))) {
            QLabel* l = FrameValuePanel(Panel6, hidden, QRect());
            l->hide();
            HeaderPanels[QString::fromLatin1(hidden)] = l;
        }

    // Contract amounts.
    PanelKeiyakuTitle = new TTitlePanel(QString(), this);
    PanelKeiyakuTitle->setObjectName(QStringLiteral("PanelKeiyakuTitle"));
    PanelKeiyakuTitle->setGeometry(4, 58, 300, 22);
    PageControlKeiyaku = new QStackedWidget(this);
    PageControlKeiyaku->setObjectName(QStringLiteral("PageControlKeiyaku"));
    PageControlKeiyaku->setGeometry(4, 82, 300, 158);
    for (const TKindPage& pg : profile_.Pages) {
        if (pg.PageName.isEmpty())
            continue;  // a kind without a sheet of its own
        auto* page = new QWidget(PageControlKeiyaku);
        page->setObjectName(pg.PageName);
        // Pages with a unit name it in the corner cell; the others on each row's caption.
        const QString pageUnit = pg.Rows.empty() || pg.Rows.front().Unit.isEmpty() ? QString()
                                                                                   : S("（") + pg.Rows.front().Unit + S("）");
        FrameCaption(page, pageUnit, QRect(0, 0, 110, 22));
        FrameCaption(page, S("決定支給量"), QRect(112, 0, 62, 22));
        FrameCaption(page, S("契約量"), QRect(176, 0, 60, 22));
        FrameCaption(page, S("契約残量"), QRect(238, 0, 62, 22));
        int y = 24;
        for (const TAmountRow& r : pg.Rows) {
            const QString unit = !r.Unit.isEmpty() ? QString() : r.Times ? S("(回)") : S("(H)");
            // A caption longer than its cell (full-width brackets) is set a size smaller so it
            // shows whole.
            QLabel* cap = FrameCaption(page, r.Caption + unit, QRect(0, y, 110, 22));
            QFont f = cap->font();
            f.setPixelSize(CaptionPixelSize(f, cap->text(), cap->width() - 6));
            cap->setFont(f);
            for (const auto& [suffix, px] : {std::pair{"Kettei", 112}, {"Keiyaku", 176}, {"Zan", 238}}) {
                const QString name = QStringLiteral("Panel") + r.PanelPrefix + QString::fromLatin1(suffix);
                QLabel* v = FrameValuePanel(page, name.toLatin1().constData(), QRect(px, y, px == 112 ? 62 : 60, 22));
                amountPanels_[name] = v;
            }
            y += 24;
        }
        if (pg.Kind == KindIdou && !profile_.Band) {
            FrameCaption(page, S("利用者負担額"), QRect(0, y + 4, 110, 22));
            PanelIdouHutan = FrameValuePanel(page, "PanelIdouHutan", QRect(112, y + 4, 124, 22));
        }
        PageControlKeiyaku->addWidget(page);
    }

    // Calendar.
    PanelServiceMonth = new TTitlePanel(QString(), this);
    PanelServiceMonth->setObjectName(QStringLiteral("PanelServiceMonth"));
    PanelServiceMonth->setGeometry(4, 246, 155, 22);
    GridCalendar1 = new TGridCalendar(this);
    GridCalendar1->setObjectName(QStringLiteral("GridCalendar1"));
    GridCalendar1->setCellSize(22);
    GridCalendar1->setGeometry(4, 270, 155, 155);
    BitBtnSet = new TStyledButton(S("新規登録"), this);
    BitBtnSet->setObjectName(QStringLiteral("BitBtnSet"));
    BitBtnSet->setGeometry(166, 270, 138, 44);
    BitBtnSet->setBold(true);

    PanelJougen = new QWidget(this);
    PanelJougen->setObjectName(QStringLiteral("PanelJougen"));
    PanelJougen->setGeometry(166, 320, 138, 106);
    BitBtnHonninJogen = new TStyledButton(S("本人上限"), PanelJougen);
    BitBtnHonninJogen->setObjectName(QStringLiteral("BitBtnHonninJogen"));
    BitBtnHonninJogen->setToolTip(S("受給者の上限到達日を設定します。"));
    BitBtnHonninJogen->setGeometry(0, 0, 138, 32);
    FrameCaption(PanelJougen, S("上限到達日"), QRect(0, 36, 70, 22));
    PanelHonninJogenDate = FrameValuePanel(PanelJougen, "PanelHonninJogenDate", QRect(72, 36, 66, 22), Qt::AlignCenter);
    FrameCaption(PanelJougen, S("上限額"), QRect(0, 60, 70, 22));
    PanelHonninJogen = FrameValuePanel(PanelJougen, "PanelHonninJogen", QRect(72, 60, 66, 22));

    // Visit list and non-benefit band.
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setGeometry(310, 58, profile_.Width - 314, 452);
    Splitter1->setChildrenCollapsible(false);
    GridList = new THyperGrid(Splitter1);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setColumnCount(profile_.Band ? static_cast<int>(profile_.ColumnWidths.size()) : VcCount);
    GridList->setColumnWidths(profile_.ColumnWidths);
    for (const TListHeaderCell& h : profile_.Header)
        GridList->setHeaderCell(h.Row, h.Column, h.Text, h.RowSpan, h.ColSpan);
    GridList->setDataColor(QColor(0xE8, 0x0F0, 0xFF));  // 16774120
    GridList->setShrinkLongText(22, 8);
    if (profile_.Band) {
        for (int c : {BcWeek, BcStart, BcEnd, BcCode, BcJikan, BcJikantai, BcHelperNumber, BcOver})
            GridList->setColumnAlignment(c, Qt::AlignHCenter);
        for (int c : {BcDay, BcUnits, BcPoint, BcHutan})
            GridList->setColumnAlignment(c, Qt::AlignRight);
        if (twoPayers()) {
            GridList->setColumnAlignment(FcHuyouOver, Qt::AlignHCenter);
            GridList->setColumnAlignment(FcHuyouHutan, Qt::AlignRight);
            GridList->setColumnAlignment(BcKyufu, Qt::AlignHCenter);
        }
    } else
        for (int c : {VcDay, VcWeek, VcStart, VcEnd, VcHelperNumber, VcJikan})
            GridList->setColumnAlignment(c, Qt::AlignHCenter);
    GridList->setMinimumHeight(120);

    PanelServiceGaiOwner = new QWidget(Splitter1);
    PanelServiceGaiOwner->setObjectName(QStringLiteral("PanelServiceGaiOwner"));
    PanelServiceGaiOwner->setMinimumHeight(40);
    auto* gl = new QGridLayout(PanelServiceGaiOwner);
    gl->setContentsMargins(0, 2, 0, 0);
    GridServiceGai = new TMOStringGrid(PanelServiceGaiOwner);
    GridServiceGai->setObjectName(QStringLiteral("GridServiceGai"));
    GridServiceGai->setMinimumRows(4);
    GridServiceGai->setRowHeight(18);
    GridServiceGai->setColumns({{QStringLiteral("ID"), -1}, {S("日"), 30, 2}, {S("曜"), 28, 2}, {S("給付外項目"), 150},
                                {S("数量"), 44, 1}, {S("単位"), 44, 2}, {S("単価"), 64, 1}, {S("金額"), 70, 1},
                                {S("備考"), 150}});
    GridServiceGai->setHeaderCornerMark(1);
    gl->addWidget(GridServiceGai, 0, 0, 3, 1);
    auto* gaiCap = FrameCaption(PanelServiceGaiOwner, S("給付外費用"), QRect());
    gaiCap->setFixedSize(90, 22);
    gl->addWidget(gaiCap, 0, 1);
    PanelServiceGai = FrameValuePanel(PanelServiceGaiOwner, "PanelServiceGai", QRect());
    PanelServiceGai->setFixedSize(90, 22);
    gl->addWidget(PanelServiceGai, 1, 1);
    BitBtn3 = new TStyledButton(S("給付外削除"), PanelServiceGaiOwner);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setFixedSize(90, 30);
    gl->addWidget(BitBtn3, 2, 1);
    Splitter1->setSizes({330, 122});

    // Totals area.
    auto* totals = new QWidget(this);
    totals->setObjectName(QStringLiteral("Panel28"));
    totals->setGeometry(4, 514, 982, 120);
    PanelGokei = new TTitlePanel(QString(), totals);
    PanelGokei->setObjectName(QStringLiteral("PanelGokei"));
    PanelGokei->setGeometry(0, 0, 300, 22);
    struct T { const char* cap; const char* name; QLabel** out; int col, row; };
    const T bandTs[] = {
        {"サービス金額", "PanelServiceTotal", &PanelServiceTotal, 0, 0}, {"特定加算", "PanelServiceTokutei", &PanelServiceTokutei, 1, 0},
        {"合計単位", "PanelServiceGokei", &PanelServiceGokei, 2, 0},      {"支援費合計", "PanelSienTotal", &PanelSienTotal, 0, 1},
        {"月額利用者負担", "PanelHonninHutan", &PanelHonninHutan, 1, 1}, {"利用者請求額", "PanelHutan", &PanelHutan, 2, 1},
        {"請求額", "PanelSienSeikyu", &PanelSienSeikyu, 0, 2},
    };
    const T ts30[] = {
        {"給付単位数", "PanelServiceTotal", &PanelServiceTotal, 0, 0}, {"特定加算", "PanelServiceTokutei", &PanelServiceTokutei, 1, 0},
        {"合計単位", "PanelServiceGokei", &PanelServiceGokei, 2, 0},    {"総費用", "PanelSienTotal", &PanelSienTotal, 0, 1},
        {"負担（１割）", "PanelHonninHutan", &PanelHonninHutan, 1, 1}, {"利用者請求額", "PanelHutan", &PanelHutan, 2, 1},
        {"請求額", "PanelSienSeikyu", &PanelSienSeikyu, 0, 2},
    };
    const bool tokuteiShown = !profile_.Era || profile_.Era->TokuteiKasan;
    for (const T& t : profile_.Band ? std::vector<T>(std::begin(bandTs), std::end(bandTs))
                                    : std::vector<T>(std::begin(ts30), std::end(ts30))) {
        const int tx = t.col * 200, ty = 26 + t.row * 26;
        QLabel* cap = FrameCaption(totals, S(t.cap), QRect(tx, ty, 92, 24));
        *t.out = FrameValuePanel(totals, t.name, QRect(tx + 94, ty, 100, 24));
        // The 2007-10 rules know no specific-office addition: its two panels are not shown.
        if ((!tokuteiShown || !profile_.AdditionPanels) && (t.out == &PanelServiceTokutei || t.out == &PanelServiceGokei)) {
            cap->hide();
            (*t.out)->hide();
        }
    }
    if (twoPayers())
        buildTwoPayerControls(totals);
    if (profile_.SyafukuPanel) {
        FrameCaption(totals, S("社福軽減額"), QRect(200, 78, 92, 24));
        PanelSyafukuGen = FrameValuePanel(totals, "PanelSyafukuGen", QRect(294, 78, 100, 24));
    }

    // Upper-limit management panel.
    ShapeJougen = new QFrame(totals);
    ShapeJougen->setObjectName(QStringLiteral("ShapeJougen"));
    static_cast<QFrame*>(ShapeJougen)->setFrameShape(QFrame::StyledPanel);
    ShapeJougen->setGeometry(604, 0, 378, 82);
    ShapeJougen->setVisible(!profile_.Band);  // the band forms have no upper-limit management
    ShapeJougen->setMouseTracking(true);
    ShapeJougen->installEventFilter(this);
    (new QLabel(S("上限管理結果"), ShapeJougen))->setGeometry(6, 4, 84, 22);
    ComboBoxJogenKanri = new QComboBox(ShapeJougen);
    ComboBoxJogenKanri->setObjectName(QStringLiteral("ComboBoxJogenKanri"));
    ComboBoxJogenKanri->addItems({S("0:上限管理なし"), S("1:自事業所分で上限超過"), S("2:自事業所分と関係事業所分を合算しても上限以下"),
                                  S("3:自事業所分と関係事業所分を合算して上限超過")});
    if (!profile_.JogenKanriItems.isEmpty()) {
        ComboBoxJogenKanri->clear();
        ComboBoxJogenKanri->addItems(profile_.JogenKanriItems);
    }
    ComboBoxJogenKanri->setGeometry(92, 4, 280, 24);
    (new QLabel(S("上限管理後調整額"), ShapeJougen))->setGeometry(6, 32, 110, 22);
    SaNumJogenKekka = new TSaNumEdit(ShapeJougen);
    SaNumJogenKekka->setObjectName(QStringLiteral("SaNumJogenKekka"));
    SaNumJogenKekka->setDigits(7);
    SaNumJogenKekka->setGrouping(true);
    SaNumJogenKekka->setGeometry(118, 32, 90, 24);
    SaNumJogenKekka->setAttribute(Qt::WA_InputMethodEnabled, false);
    (new QLabel(S("円"), ShapeJougen))->setGeometry(212, 32, 16, 22);
    btnJogenKeisan = new TStyledButton(S("上限管理加算"), ShapeJougen);
    btnJogenKeisan->setObjectName(QStringLiteral("btnJogenKeisan"));
    btnJogenKeisan->setGeometry(236, 30, 136, 28);

    // Treatment-improvement panel.
    auto* syogu = new QFrame(totals);
    PanelSyogu = syogu;
    syogu->setObjectName(QStringLiteral("Panel12"));
    syogu->setFrameShape(QFrame::StyledPanel);
    syogu->setGeometry(604, 86, 378, 34);
    syogu->setVisible(profile_.AdditionPanels);
    // The older grant box claims yen ("処遇改善" "請求金額" ... "円"); the 2007-10 and 2009-04
    // rules have none.
    const bool grantYen = profile_.Era != nullptr;
    (new QLabel(grantYen ? S("処遇改善") : S("処遇改善等加算"), syogu))->setGeometry(6, 6, 96, 22);
    (new QLabel(grantYen ? S("請求金額") : S("請求単位数"), syogu))->setGeometry(104, 6, 70, 22);
    PanelSyoguSeikyuGaku = FrameValuePanel(syogu, "PanelSyoguSeikyuGaku", QRect(176, 5, 80, 24));
    (new QLabel(grantYen ? S("円") : S("点"), syogu))->setGeometry(258, 6, 16, 22);
    if (profile_.Era && profile_.Era->Grant == TEraGrant::None)
        syogu->hide();
    plButtonUtieake = new TStyledButton(S("請求内訳"), syogu);
    plButtonUtieake->setObjectName(QStringLiteral("plButtonUtieake"));
    plButtonUtieake->setGeometry(280, 3, 92, 28);

    // Municipal subsidy panel of the older revisions, under the calendar.
    if (profile_.JoseiPanel) {
        PanelJosei = new QFrame(this);
        PanelJosei->setObjectName(QStringLiteral("PanelJosei"));
        static_cast<QFrame*>(PanelJosei)->setFrameShape(QFrame::StyledPanel);
        PanelJosei->setGeometry(4, 432, 300, 78);
        auto* title = new TTitlePanel(S("自治体助成"), PanelJosei);
        title->setObjectName(QStringLiteral("Panel11"));
        title->setGeometry(2, 1, 120, 18);
        // Three rows of 18 pixels under the title, within the panel's height.
        const auto field = [this](const QString& cap, const char* name, int y) {
            FrameCaption(PanelJosei, cap, QRect(6, y, 150, 18));
            auto* e = new TSaNumEdit(PanelJosei);
            e->setObjectName(QString::fromLatin1(name));
            e->setDigits(7);
            e->setGrouping(true);
            e->setGeometry(160, y, 100, 18);
            e->setAttribute(Qt::WA_InputMethodEnabled, false);
            (new QLabel(S("円"), PanelJosei))->setGeometry(264, y, 16, 18);
            connect(e, &QLineEdit::editingFinished, this, [this] { SaNumJogenKekkaExit(); });
            return e;
        };
        // The recipient's subsidy ceiling, shown only while the subsidy applies.
        FrameCaption(PanelJosei, S("助成上限額"), QRect(6, 20, 150, 18));
        PanelJoseiJougenGaku = FrameValuePanel(PanelJosei, "PanelJoseiJougenGaku", QRect(160, 20, 100, 18));
        (new QLabel(S("円"), PanelJosei))->setGeometry(264, 20, 16, 18);
        SaNumJoseiSeikyuGaku = field(S("助成対象請求額"), "SaNumJoseiSeikyuGaku", 39);
        SaNumJoseiRiyousyaSeikyuGaku = field(S("助成後利用者請求額"), "SaNumJoseiRiyousyaSeikyuGaku", 58);
    }

    // Buttons.
    const auto button = [this](const QString& cap, const char* name, int x, int w) {
        auto* b = new TStyledButton(cap, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 640, w, 40);
        return b;
    };
    BitBtnDelAll = button(S("全削除"), "BitBtnDelAll", 310, 100);
    BitBtnDel = button(S("削　除"), "BitBtnDel", 414, 100);
    BitBtnPrint = button(S("提供実績印刷"), "BitBtnPrint", 560, 120);
    btnServiceCode = button(S("サービスコード"), "btnServiceCode", 684, 120);
    BitBtnClose = button(S("閉じる"), "BitBtnClose", profile_.Width - 124, 120);
    btnServiceCode->setVisible(!profile_.Band);

    // Drawing of the visit list.
    GridList->setDisplayText([this](int row, int col, const QString& t) -> QString {
        if (profile_.Band && col != BcWeek)
            return col == BcOver || (twoPayers() && col == FcHuyouOver) ? QString() : t;  // the cap boxes are painted
        if (col == VcWeek) {
            const int w = t.toInt();
            return w >= 1 && w <= 7 ? WeekNames[static_cast<std::size_t>(w - 1)].Name : QString();
        }
        if (col == VcCode && !t.isEmpty()) {
            const int code = t.toInt();
            if (page_ && page_->MobilityNames && code >= 1 && code <= 3) {
                UnitGaisyutuServiceCode_H1810::TGaisyutuService g;
                UnitGaisyutuServiceCode_H1810::GetGaisyutuServiceRec(code, JissekiYMonth, g);
                return g.Name;
            }
            // The 2007-10 rules name home-care and mobility contents only; other kinds show the
            // content as it stands.
            if (page_ && page_->Kind > KindIdou && !page_->MobilityNames)
                return t;
            TKyotakuInfo k;
            if (profile_.Era)
                UniKokuhoCode_H1810::GetKyotakuInfo_H1810(code, GridList->cellInt(row, VcUnten, 0), k);
            else
                UniKokuhoCode_H2404::GetKyotakuInfo(code, GridList->cellInt(row, VcUnten, 0), k);
            return k.Name;
        }
        return t;
    });
    GridList->setTextColor([](int, int col, const QString& t) -> std::optional<QColor> {
        if (col == VcWeek) {
            if (t == QStringLiteral("1")) return QColor(Qt::red);
            if (t == QStringLiteral("7")) return QColor(Qt::blue);
        }
        return std::nullopt;
    });
    GridList->setSelectionColor([this](int row) {
        const bool visitRow = !GridList->cell(row, VcStart).isEmpty() || !GridList->cell(row, VcEnd).isEmpty();
        return visitRow ? QColor(0x00, 0xFF, 0x00) : palette().button().color();
    });

    if (profile_.Band)
        GridList->setCellPainter([this](QPainter& p, const QRect& r, int row, int col) { bandPaintCell(p, r, row, col); });

    // Handlers.
    auto guarded = [](auto fn) { return [fn] { nb::win::runGuarded(fn); }; };
    connect(BitBtnSet, &QPushButton::clicked, this, guarded([this] { BitBtnSetClick(); }));
    connect(GridCalendar1, &TGridCalendar::doubleClicked, this, guarded([this] { BitBtnSetClick(); }));
    connect(GridCalendar1, &TGridCalendar::clicked, this, [this] { GridCalendar1Click(); });
    connect(GridList, &THyperGrid::rowDoubleClicked, this, guarded([this] { GridListDblClick(); }));
    connect(BitBtnDelAll, &QPushButton::clicked, this, guarded([this] { BitBtnDelAllClick(); }));
    connect(BitBtnDel, &QPushButton::clicked, this, guarded([this] { BitBtnDelClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
    connect(BitBtnHonninJogen, &QPushButton::clicked, this, guarded([this] { BitBtnHonninJogenClick(); }));
    connect(BitBtnPrint, &QPushButton::clicked, this, guarded([this] { BitBtnPintClick(); }));
    connect(btnServiceCode, &QPushButton::clicked, this, guarded([this] { btnServiceCodeClick(); }));
    connect(BitBtnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(btnJogenKeisan, &QPushButton::clicked, this, guarded([this] { btnJogenKeisanClick(); }));
    connect(plButtonUtieake, &QPushButton::clicked, this, guarded([this] { plButtonUtieakeClick(); }));
    connect(ComboBoxJogenKanri, QOverload<int>::of(&QComboBox::activated), this, [this] { ComboBoxJogenKanriClick(); });
    connect(SaNumJogenKekka, &QLineEdit::editingFinished, this, [this] { SaNumJogenKekkaExit(); });
}

// ------------------------------------------------------------------ opening

bool TFormServiceJissekiFrame::ShowJisseki(const TRiyousyaInfo& riyousya, const TKeiyakuInfo& keiyaku, int kind,
                                           const QDate& date)
{
    RiyousyaInfo = riyousya;
    KeiyakuInfo = keiyaku;
    ServiceKind = kind;
    if (profile_.Band && keiyaku.JigyoServiceNaiyouId <= KindIdou) {
        // The form works on the contents of its service kind: the others' amounts are 0 for
        // the panels, the remaining amounts, the close checks and the month row. Short-stay
        // and community-living contracts keep their amounts (their sheet shows them whole).
        const std::vector<int> shown = BandContentsOf(kind);
        for (int c = 1; c <= 5; ++c)
            if (std::find(shown.begin(), shown.end(), c) == shown.end())
                KeiyakuInfo.KeiyakuAmount[c] = KeiyakuInfo.SupplyAmount[c] = 0;
    }
    JissekiYMonth = date.year() * 100 + date.month();
    JissekiLastDate = nb::records::JissekiLastDate(JissekiYMonth);
    const TKindPage* page = profile_.page(profile_.Band ? LineKind() : kind);
    page_ = page;
    // A revision works only on the months of its period and its kinds: nothing is read,
    // shown or saved for another month.
    // An older revision serves the months of its era for the kind (home care of the 2007-10
    // form ends with 2009-03; its mobility runs to 2012-03).
    const bool eraOk = !profile_.Era || MonthTotalEraFor(kind, JissekiYMonth) == profile_.Era;
    if (!profile_.covers(JissekiYMonth) || !page || !eraOk) {
        nb::win::showInformation(profile_.PeriodRefusal);
        close();
        return false;
    }
    std::optional<QString> careerPathNotice;
    const bool ok = nb::win::runGuarded([&] {
        GridCalendar1->setMonth(date.year(), date.month());
        GridCalendar1->setDay(date.day());
        fillHeader();
        CareerPath = ReadFormCareerPath(DM1->db(), DM1->IBTransaction1, KeiyakuInfo.JigyosyaId, JissekiYMonth,
                                        KeiyakuInfo.SyoguKaizen);
        if (profile_.Era) {
            // The grant is switched by the era's rule in the totals; the button follows it.
            CareerPath = TFormCareerPath{};
            EraCareerKbn.reset();
            if (profile_.Era->Grant == TEraGrant::CareerPath)
                EraCareerKbn = ReadEraCareerPath(DM1->db(), DM1->IBTransaction1, KeiyakuInfo.JigyosyaId, JissekiYMonth);
            plButtonUtieake->setEnabled(false);
        } else if (CareerPath.UtieakeEnabled)
            plButtonUtieake->setEnabled(*CareerPath.UtieakeEnabled);
        // The rules from 2012-04 price the addition by the class of the month's career-path
        // period: without one valid in the month the month gets no addition, and the clerk is
        // told (a class that has ended by its name and last month).
        if (!profile_.Era && !profile_.Band)
            careerPathNotice = UnitCareerPathCover::CareerPathNotice(DM1->db(), &DM1->IBTransaction1,
                                                                     KeiyakuInfo.JigyosyaId, KeiyakuInfo.SyoguKaizen,
                                                                     KeiyakuInfo.SyoguKaizenStartMonth, JissekiYMonth);
        // Names, amounts.
        HeaderPanels[QStringLiteral("PanelRiyousyaName")]->setText(RiyousyaInfo.RiyousyaName);
        HeaderPanels[QStringLiteral("PanelJidou")]->setText(RiyousyaInfo.JidouName);
        if (kind == KindKyotaku || profile_.Band) {
            HeaderPanels[QStringLiteral("PanelJukyusyaNo")]->setText(RiyousyaInfo.JyukyusyaNo);
            HeaderPanels[QStringLiteral("PanelJogenJigyosya")]->setText(RiyousyaInfo.FutanJigyosyaNo);
            HeaderPanels[QStringLiteral("PanelJogenJigyosyaName")]->setText(RiyousyaInfo.FutanJigyosyaName);
        } else {
            HeaderPanels[QStringLiteral("PanelJukyusyaNo")]->setText(RiyousyaInfo.GaisyutuJyukyusyaNo);
            HeaderPanels[QStringLiteral("PanelJogenJigyosya")]->clear();
            HeaderPanels[QStringLiteral("PanelJogenJigyosyaName")]->clear();
        }
        if (profile_.Band || page->WholeCounts)
            bandShowAmounts(*page);
        else
        for (const TAmountRow& r : page->Rows) {
            amountPanel(QStringLiteral("Panel") + r.PanelPrefix + QStringLiteral("Kettei"))
                ->setText(AmountText(KeiyakuInfo.SupplyAmount[r.Content], r.Times));
            amountPanel(QStringLiteral("Panel") + r.PanelPrefix + QStringLiteral("Keiyaku"))
                ->setText(AmountText(KeiyakuInfo.KeiyakuAmount[r.Content], r.Times));
        }
        LoadCalendarMarks();
        JissekiMode = true;
        // A kind without a sheet of its own (community living) changes no caption, sheet or title.
        if (!page->Title.isEmpty())
            setWindowTitle(page->Title + S("（") + QString::number(date.year()) + S("年") +
                           QString::number(date.month()) + S("月分）"));
        if (auto* sheet = PageControlKeiyaku->findChild<QWidget*>(page->PageName);
            sheet && !page->PageName.isEmpty())
            PageControlKeiyaku->setCurrentWidget(sheet);
        if (!page->PageName.isEmpty()) {
            PanelKeiyakuTitle->setText(page->KeiyakuTitle);
            PanelGokei->setText(page->GokeiTitle);
        }
        PanelJougen->setVisible(page->ShowsJougen);
        if (!profile_.Band)
            LoadJogenKanri();
        HonninHutanOver_ = HonninHutanOverYobi_ = 0;
        if (page->ShowsJougen && !page->CapDayOnly)
            if (const std::optional<TCapDayRow> cap = ReadCapDay(DM1->db(), DM1->IBTransaction1, JissekiYMonth,
                                                                 RiyousyaInfo.RiyousyaId)) {
                HonninHutanOver_ = cap->Day;
                HonninHutanOverYobi_ = cap->Time;
            }
        HuyouHutanOver_ = HuyouHutanOverYobi_ = 0;
        if (twoPayers()) {
            // The liable person's cap-reached day of the same row, its panels and unit labels.
            if (const std::optional<TCapDayRow> cap = ReadCapDay(DM1->db(), DM1->IBTransaction1, JissekiYMonth,
                                                                 RiyousyaInfo.RiyousyaId, 2)) {
                HuyouHutanOver_ = cap->Day;
                HuyouHutanOverYobi_ = cap->Time;
            }
            showTwoPayerPanels(LineKind());
        }
        ShowHonninJogen();
        LoadVisitList();
        ShowUsedAmounts();
        CalcMonthTotals();
    });
    if (DM1->IBTransaction1.active() && DM1->WorkDepth() == 0)
        DM1->IBTransaction1.commit();  // the opening only read
    if (!ok) {
        // A failed opening leaves no half-filled form behind.
        closing_ = true;
        close();
        return false;
    }
    if (FormMenu)
        FormMenu->ShowChild(this);
    else
        show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The band forms keep their designed place in the middle; the others sit top left.
        QMdiArea* area = sub->mdiArea();
        if (profile_.Band && area)
            sub->move(std::max(0, (area->viewport()->width() - sub->width()) / 2),
                      std::max(0, (area->viewport()->height() - sub->height()) / 2));
        else
            sub->move(0, 0);
    } else if (profile_.Band && !parentWidget()) {
        if (const QScreen* screen = this->screen()) {
            const QRect a = screen->availableGeometry();
            move(a.x() + std::max(0, (a.width() - frameGeometry().width()) / 2),
                 a.y() + std::max(0, (a.height() - frameGeometry().height()) / 2));
        }
    }
    if (list_)
        list_->HideForRecordForm();
    GridList->setFocus();
    if (careerPathNotice)
        nb::win::showInformation(*careerPathNotice);
    return true;
}

void TFormServiceJissekiFrame::fillHeader()
{
    const QDate first(JissekiYMonth / 100, JissekiYMonth % 100, 1);
    TEraDateRec era;
    DateToEraRec(JissekiYMonth * 100 + 1, era);
    PanelServiceMonth->setText(era.EraName + era.EraYear + S("年") + QString::number(first.month()) + S("月"));
    HeaderPanels[QStringLiteral("PanelSichosonNo")]->setText(QStringLiteral("%1").arg(RiyousyaInfo.SichosonId, 6, 10, QLatin1Char('0')));
    HeaderPanels[QStringLiteral("PanelFukusiNo")]->setText(QString::number(RiyousyaInfo.HukusiJimusyoCode));
    HeaderPanels[QStringLiteral("PanelSichosonName")]->setText(RiyousyaInfo.SichosonName);
    QString no = KeiyakuInfo.JigyosyaNo1;
    if (!KeiyakuInfo.JigyosyaNo2.isEmpty())
        no += QStringLiteral("-") + KeiyakuInfo.JigyosyaNo2;
    HeaderPanels[QStringLiteral("PanelJigyosyaNo")]->setText(no);
    HeaderPanels[QStringLiteral("PanelJigyosyaName")]->setText(KeiyakuInfo.JigyosyaName);
    static const char* hou[] = {"", "身障障害", "知的障害", "障害児", "精神障害"};
    if (RiyousyaInfo.HouKubun >= 1 && RiyousyaInfo.HouKubun <= 4)
        HeaderPanels[QStringLiteral("PanelHouKubun")]->setText(
            profile_.HouKubunNames.size() > RiyousyaInfo.HouKubun ? profile_.HouKubunNames[RiyousyaInfo.HouKubun]
                                                                  : S(hou[RiyousyaInfo.HouKubun]));
    for (const auto& c : UniKokuhoCode_H2404::SyougaiTeidoKubunCodes)
        if (c.Code == RiyousyaInfo.SyougaiTeidoKubun)
            HeaderPanels[QStringLiteral("PanelSyougaiTeidoKubun")]->setText(c.Name);
    // The unit price the month's amounts are computed with: a mobility month's is ten yen a
    // unit whatever the region, as its claim records and statements state it.
    const int price = UniKokuhoCode_H1810::StatedUnitPrice(ServiceKind == KindIdou, [&] { return KeiyakuInfo.TiikiWariai; });
    if (profile_.RegionFromTable) {
        HeaderPanels[QStringLiteral("PanelTiiki")]->setText(TiikiPanelTextEra(
            ReadTiikiKubunName(DM1->db(), DM1->IBTransaction1, KeiyakuInfo.TiikiKubunId), price));
        return;
    }
    if (profile_.Band) {
        // The region's name as M_TIIKI_KUBUN gives it, empty without a row; no unit price
        // under these rules.
        HeaderPanels[QStringLiteral("PanelTiiki")]->setText(
            ReadTiikiKubunName(DM1->db(), DM1->IBTransaction1, KeiyakuInfo.TiikiKubunId).value_or(QString()));
        return;
    }
    UniKokuhoCode_H1810::TKokuhoCode tiiki;
    UniKokuhoCode_H2404::GetTiikiKubun(KeiyakuInfo.TiikiKubunId, tiiki);
    HeaderPanels[QStringLiteral("PanelTiiki")]->setText(
        tiiki.Name + S(" 【") + QStringLiteral("%1.%2").arg(price / 100).arg(price % 100, 2, 10, QLatin1Char('0')) + S("】"));
}

// ------------------------------------------------------------------ reads

TJissekiMonthKey TFormServiceJissekiFrame::MonthKey() const
{
    return TJissekiMonthKey{JissekiYMonth, RiyousyaInfo.RiyousyaId, KeiyakuInfo.JigyosyaId, LineKind()};
}

int TFormServiceJissekiFrame::LineKind() const
{
    return profile_.Band ? KeiyakuInfo.JigyoServiceNaiyouId : ServiceKind;
}

QStringList TFormServiceJissekiFrame::SelectedDays() const { return GridCalendar1->pickedDays(); }

int TFormServiceJissekiFrame::ceilingOfKind() const
{
    if (profile_.Band)
        return RiyousyaInfo.HonninGendoYen;  // one ceiling for every kind before 2006-10
    return ServiceKind == KindIdou ? RiyousyaInfo.GaisyutuGendoYen : RiyousyaInfo.HonninGendoYen;
}

void TFormServiceJissekiFrame::LoadCalendarMarks()
{
    const TCalendarMarks m = profile_.Band
        ? ReadBandCalendarDays(DM1->db(), DM1->IBTransaction1, MonthKey(), BandContentsOf(ServiceKind))
        : ReadCalendarMarks(DM1->db(), DM1->IBTransaction1, MonthKey());
    RecordDays = m.RecordDays;
    PlanDays = m.PlanDays;
    RecordUsedDays = m.UsedDays;
    GridCalendar1->setMarks(RecordDays, PlanDays);
}

void TFormServiceJissekiFrame::ShowHonninJogen()
{
    PanelHonninJogenDate->setText(HonninJogenDateText(JissekiYMonth, HonninHutanOver_));
    // The kinds whose cap panel shows the day only leave the ceiling panel and value as they are.
    if (!page_ || !page_->CapDayOnly) {
        HonninJogenGaku = ceilingOfKind();
        PanelHonninJogen->setText(Thousands(HonninJogenGaku));
    }
    GridCalendar1->setCircledDay(HonninHutanOver_);
    if (twoPayers()) {
        PanelHuyouJogenDate->setText(HonninJogenDateText(JissekiYMonth, HuyouHutanOver_));
        GridCalendar1->setSecondCircledDay(HuyouHutanOver_);
    }
}

void TFormServiceJissekiFrame::SetHonninHutanOver(int day, int time)
{
    HonninHutanOver_ = day;
    HonninHutanOverYobi_ = time;
}

void TFormServiceJissekiFrame::RewriteGendoLines(nb::db::Connection& db, nb::db::Transaction& tr, int mode,
                                                 std::optional<TGendoPoint> before, std::optional<TGendoPoint> after)
{
    if (profile_.Band && (mode == 1 || twoPayers())) {
        bandRewrite(db, tr, mode, before, after);
        WriteMonthTotalFromLines(db, tr);
        return;
    }
    // The revisions that rewrite the lines say so by their split rule; the user's cap only.
    if (!profile_.GendoSplit || mode != 1)
        return;
    RewriteStoredGendoBurdens(db, tr, MonthKey(), before, after, ceilingOfKind(), profile_.GendoSplit);
    WriteMonthTotalFromLines(db, tr);
}

void TFormServiceJissekiFrame::ShowUsedAmounts()
{
    if (profile_.Band) {
        bandShowUsedAmounts();
        return;
    }
    if (page_ && page_->WholeCounts) {
        // Day service, short stay, community living: nothing is used up, remaining = contracted.
        UsedTani = {};
        showZanPanels(*page_);
        return;
    }
    UsedTani = ReadUsedTani(DM1->db(), DM1->IBTransaction1, MonthKey());
    if (const TKindPage* page = profile_.page(ServiceKind))
        for (const TAmountRow& r : page->Rows) {
            const TZanText z = ZanText(KeiyakuInfo.KeiyakuAmount[r.Content], UsedTani[static_cast<std::size_t>(r.Content)],
                                       r.Times, unitMinutes());
            QLabel* l = amountPanel(QStringLiteral("Panel") + r.PanelPrefix + QStringLiteral("Zan"));
            l->setText(z.Text);
            SetFramePanelColor(l, z.Over ? QColor(0xFF, 0xC5, 0xC4) : QColor(0xF0, 0xED, 0xEC));  // 12895487 / 15527920
        }
}

int TFormServiceJissekiFrame::unitMinutes() const
{
    // The stored SERVICE_JIKAN_TANI are units of the coding rules of the month's dialog.
    if (profile_.Dialog) {
        const TEntryDialogProfile& d = profile_.Dialog(ServiceKind, JissekiYMonth);
        if (d.Rules)
            return d.Rules->UnitMinutes;
    }
    return 15;
}

void TFormServiceJissekiFrame::LoadVisitList()
{
    if (profile_.Band) {
        bandLoadList();
        return;
    }
    const int top = GridList->topDataRow();
    const int current = GridList->currentDataRow();
    GridList->setUpdatesEnabled(false);
    try {
        VisitRows = ReadVisitList(DM1->db(), DM1->IBTransaction1, MonthKey());
        const TJissekiMonthKey mk = MonthKey();
        VisitKeys = ReadMonthVisitKeys(DM1->db(), DM1->IBTransaction1, mk.YMonth, mk.RiyousyaId, mk.JigyosyaId, mk.Kind);
        GaiRows = ReadServiceGaiList(DM1->db(), DM1->IBTransaction1, MonthKey());
    } catch (...) {
        GridList->setUpdatesEnabled(true);
        throw;
    }
    GridList->clearContents();
    GridList->clearCornerMarks();
    GridList->setDataRowCount(std::max<int>(1, static_cast<int>(VisitRows.size())));
    for (int i = 0; i < static_cast<int>(VisitRows.size()); ++i) {
        const TVisitListRow& v = VisitRows[static_cast<std::size_t>(i)];
        if (v.FirstOfDay) {
            GridList->setCell(i, VcDay, QString::number(v.Date % 100));
            GridList->setCell(i, VcWeek, QString::number(WeekdayNumber(v.Date)));
        }
        if (!v.Continuation) {
            GridList->setCell(i, VcStart, v.Start);
            GridList->setCell(i, VcEnd, v.End);
            GridList->setCell(i, VcHelperNumber, QString::number(v.HelperNumber));
        }
        GridList->setCell(i, VcCode, QString::number(profile_.ListShowsContent ? v.Content : v.Code));
        GridList->setCell(i, VcJikan, v.Jikan);
        GridList->setCell(i, VcSikaku, v.Sikaku);
        GridList->setCell(i, VcHelperName, v.HelperName);
        GridList->setCell(i, VcTekiyou, v.Tekiyou);
        GridList->setCell(i, VcGaiId, v.GaiId > 0 ? QString::number(v.GaiId) : QString());
        GridList->setCell(i, VcUnten, QString::number(v.Unten));
        GridList->setCell(i, VcContent, QString::number(v.Content));
    }
    // The visit's day column carries the red corner when one of its rows has non-benefit lines.
    for (int i = 0; i < static_cast<int>(VisitRows.size()); ++i)
        if (VisitRows[static_cast<std::size_t>(i)].GaiId > 0)
            GridList->setCornerMark(i, VcDay, true);

    fillGaiGridAndShowList(top, current);
}

void TFormServiceJissekiFrame::fillGaiGridAndShowList(int top, int current)
{
    GridServiceGai->clearRows();
    for (const TServiceGaiRow& g : GaiRows)
        GridServiceGai->appendRow({QString::number(g.Id), QString::number(g.Date % 100),
                                   WeekNames[static_cast<std::size_t>(std::max(1, WeekdayNumber(g.Date)) - 1)].Name, g.Name,
                                   QString::number(g.Su), g.Tani, Thousands(g.Tanka), Thousands(g.Yen), g.Bikou});
    if (top < GridList->dataRowCount())
        GridList->setTopDataRow(top);
    GridList->setCurrentDataRow(current >= 0 && current < GridList->dataRowCount() ? current : 0);
    GridList->setUpdatesEnabled(true);
    GridList->viewport()->update();
}

void TFormServiceJissekiFrame::LoadJogenKanri()
{
    ComboBoxJogenKanri->setCurrentIndex(-1);
    SaNumJogenKekka->clear();
    JogenKanriChoseiGaku = 0;
    for (QWidget* w : {static_cast<QWidget*>(ComboBoxJogenKanri), static_cast<QWidget*>(SaNumJogenKekka)})
        w->setEnabled(false);
    btnJogenKeisan->setEnabled(false);
    if (PanelJosei) {
        // The subsidy fields: enabled for a subsidised home-care recipient, filled from the row.
        const bool josei = ServiceKind != KindIdou && RiyousyaInfo.FutanJosei > 0;
        for (TSaNumEdit* e : {SaNumJoseiSeikyuGaku, SaNumJoseiRiyousyaSeikyuGaku}) {
            e->clear();
            e->setEnabled(josei);
        }
        PanelJoseiJougenGaku->setText(josei ? Thousands(RiyousyaInfo.FutanJoseiGaku) : QString());
        if (ServiceKind != KindIdou && (RiyousyaInfo.FutanJigyousyo > 0 || RiyousyaInfo.FutanJosei > 0)) {
            const TJoseiAmounts a = ReadJoseiAmounts(
                DM1->db(), DM1->IBTransaction1,
                TMonthTotalKey{KeiyakuInfo.JigyosyaId, ServiceKind, RiyousyaInfo.RiyousyaId, JissekiYMonth});
            if (a.Seikyu)
                SaNumJoseiSeikyuGaku->setText(QString::number(*a.Seikyu));
            if (a.RiyousyaFutan)
                SaNumJoseiRiyousyaSeikyuGaku->setText(QString::number(*a.RiyousyaFutan));
        }
    }
    if (ServiceKind == KindIdou) {
        const TJogenKanriRow r = ReadJogenKanri(DM1->db(), DM1->IBTransaction1, MonthKey());
        if (r.Found && r.Gaku)
            SaNumJogenKekka->setText(Thousands(*r.Gaku));
        SaNumJogenKekka->setEnabled(true);
        return;
    }
    // A result 1..3 stored for a recipient without a managing office (the office taken off his
    // history row since) is shown in an enabled result box: the close refuses it until the
    // result is chosen again.
    const TJogenKanriRow r = ReadJogenKanri(DM1->db(), DM1->IBTransaction1, MonthKey());
    const bool strayResult = RiyousyaInfo.FutanJigyousyo <= 0 && r.Found && MonthRowNeedsJogenKanriGaku(r.Kekka);
    if (RiyousyaInfo.FutanJigyousyo > 0 || RiyousyaInfo.FutanJosei > 0 || strayResult) {
        if (r.Found) {
            ComboBoxJogenKanri->setCurrentIndex(profile_.Era ? JogenKanriItemEra(r.Kekka) : JogenKanriItemFor(r.Kekka));
            // Shown in the field's own format (with separators), as typed amounts are.
            if (r.Kekka >= 1 && r.Gaku)
                SaNumJogenKekka->setUnitValue(*r.Gaku);
            else
                SaNumJogenKekka->clear();
            JogenKanriChoseiGaku = r.ChoseiGaku;
        }
        if (RiyousyaInfo.FutanJigyousyo > 0) {
            ComboBoxJogenKanri->setEnabled(true);
            SaNumJogenKekka->setEnabled(true);
            btnJogenKeisan->setEnabled(true);
        }
        if (strayResult)
            ComboBoxJogenKanri->setEnabled(true);
    }
}

std::optional<int> TFormServiceJissekiFrame::jogenKekkaValue() const
{
    QString t = SaNumJogenKekka->text();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    if (!ok || v < 0)
        return std::nullopt;
    return v;
}

TJogenKanriMonth TFormServiceJissekiFrame::jogenKanriMonth() const
{
    TJogenKanriMonth m;
    m.Kind = ServiceKind;
    m.Managed = RiyousyaInfo.FutanJigyousyo > 0;
    m.JogenKanriKekka = ComboBoxJogenKanri->currentIndex();
    m.MonthHutan = JogenKanriMonthHutan(Totals.RiyousyaHutanDefault, ceilingOfKind(), Totals.SienhiTotalYen);
    m.SienhiTotalYen = Totals.SienhiTotalYen;
    m.WithinCost = ServiceKind == KindIdou;
    return m;
}

void TFormServiceJissekiFrame::computeTotals(const std::optional<int>& amount)
{
    if (profile_.Era) {
        TMonthTotalEraInput e;
        e.Kind = ServiceKind;
        e.YMonth = JissekiYMonth;
        e.Lines = LineSums;
        e.TiikiTanka = KeiyakuInfo.TiikiWariai;
        e.TokuteiKasan = KeiyakuInfo.TokuteiKasan;
        e.HonninGendoYen = RiyousyaInfo.HonninGendoYen;
        e.GaisyutuGendoYen = RiyousyaInfo.GaisyutuGendoYen;
        e.JogenKanriKekka = ComboBoxJogenKanri->currentIndex();
        e.JogenKanriGaku = amount;
        e.Grant.SyoguKaizen = KeiyakuInfo.SyoguKaizen;
        e.Grant.SyoguKaizenStartMonth = KeiyakuInfo.SyoguKaizenStartMonth;
        e.Grant.SyoguKaizenKoufuritu = KeiyakuInfo.SyoguKaizenRate;
        e.Grant.CareerPathFound = EraCareerKbn.has_value();
        e.Grant.CareerPassKbn = EraCareerKbn.value_or(0);
        e.SyafukuKeigen = RiyousyaInfo.SyafukuKeigen;
        e.RiyosyaKaisouId = RiyousyaInfo.KaisouId;
        EraTotals = CalcMonthTotalsEra(*profile_.Era, e);
        TMonthTotals t;
        t.ServiceTotal = EraTotals.TotalPoint;
        t.KihonPoint = EraTotals.TokuteiBasePoint;
        t.KyotakuTokuteiPoint = EraTotals.TokuteiPoint;
        t.KyotakuTokuteiCode = EraTotals.TokuteiCode;
        t.GokeiPoint = EraTotals.GokeiPoint;
        t.SienhiTotalYen = EraTotals.SouhiyouYen;
        t.RiyousyaHutanDefault = EraTotals.RiyousyaHutanDefault;
        t.HutanOverCeiling = EraTotals.HutanOverCeiling;
        t.HonninRiyousyaHutan = EraTotals.HonninRiyousyaHutan;
        t.HuyoRiyousyaHutan = EraTotals.HuyoRiyousyaHutan;
        t.SienhiSeikyuYen = EraTotals.SeikyuYen;
        t.ServiceGaiTotal = EraTotals.TotalSvsGai;
        t.JougenKasanAri = EraTotals.JogenKasanFlag;
        t.IdouHutan = EraTotals.IdouHutan;
        t.SyafukuGen = EraTotals.SyafukuGen;
        if (EraTotals.SyoguKaizenFlag)
            t.SyoguSeikyuGaku = EraTotals.SyoguKaizenSeikyuGaku;
        Totals = t;
        plButtonUtieake->setEnabled(EraTotals.SyoguKaizenFlag);
    } else {
        TMonthTotalInput in;
        in.Kind = ServiceKind;
        in.YMonth = JissekiYMonth;
        in.Lines = LineSums;
        in.TiikiWariai = KeiyakuInfo.TiikiWariai;
        in.TokuteiKasan = KeiyakuInfo.TokuteiKasan;
        in.BaseUp = KeiyakuInfo.BaseUp;
        in.BaseUpRate = KeiyakuInfo.BaseUpRate;
        in.SyoguKaizenRateOld = KeiyakuInfo.SyoguKaizenRate;
        in.CareerClass = KeiyakuInfo.CareerPath;
        in.CareerPathFound = CareerPath.CareerPathFound;
        in.SyoguKaizen2 = CareerPath.SyoguKaizen2;
        in.SyoguKaizenFactor = CareerPath.Factor;
        in.SyoguKaizenRate = CareerPath.Rate;
        in.TokuteiKasanClass = CareerPath.TokuteiKasanClass;
        in.TokuteiRate = CareerPath.TokuteiRate;
        in.Tatemono = RiyousyaInfo.Tatemono;
        in.HonninGendoYen = RiyousyaInfo.HonninGendoYen;
        in.GaisyutuGendoYen = RiyousyaInfo.GaisyutuGendoYen;
        in.JogenKanriKekka = ComboBoxJogenKanri->currentIndex();
        in.JogenKanriGaku = amount;
        Totals = profile_.Totals(in);
    }
}

void TFormServiceJissekiFrame::CalcMonthTotals()
{
    if (profile_.Band) {
        bandCalcTotals();
        return;
    }
    LineSums = ReadMonthLineSums(DM1->db(), DM1->IBTransaction1,
                                 TMonthTotalKey{KeiyakuInfo.JigyosyaId, ServiceKind, RiyousyaInfo.RiyousyaId, JissekiYMonth});
    // The month's cost and co-payment before management do not depend on the amount after
    // management: known after a first computation, they decide the amount the month row takes
    // (the box's where the close takes it, else under a managed result the amount the row holds
    // where the close takes that, else none), and the totals are computed from that amount.
    computeTotals(std::nullopt);
    const TJogenKanriMonth m = jogenKanriMonth();
    std::optional<int> stored;
    if (m.Managed && MonthRowNeedsJogenKanriGaku(m.JogenKanriKekka))
        stored = StoredJogenKanriGaku(DM1->db(), DM1->IBTransaction1,
                                      TMonthTotalKey{KeiyakuInfo.JigyosyaId, ServiceKind, RiyousyaInfo.RiyousyaId, JissekiYMonth});
    rowJogenKanriGaku_ = MonthRowJogenKanriGaku(m, jogenKekkaValue(), stored);
    if (rowJogenKanriGaku_)
        computeTotals(rowJogenKanriGaku_);

    PanelSyoguSeikyuGaku->setText(Totals.SyoguSeikyuGaku ? Thousands(*Totals.SyoguSeikyuGaku) : QString());
    btnJogenKeisan->setFaceColor(Totals.JougenKasanAri ? QColor(0xFF, 0x7D, 0xFF) : palette().button().color());
    SetFramePanelTextColor(PanelHonninHutan, Totals.HutanOverCeiling ? QColor(Qt::red) : QColor(Qt::black));
    if (ServiceKind == KindIdou && PanelIdouHutan)
        PanelIdouHutan->setText(Thousands(Totals.IdouHutan));
    PanelHonninHutan->setText(Thousands(Totals.RiyousyaHutanDefault));
    PanelHutan->setText(Thousands(Totals.HonninRiyousyaHutan));
    PanelServiceTotal->setText(Thousands(Totals.ServiceTotal));
    PanelServiceTokutei->setText(Thousands(Totals.KyotakuTokuteiPoint));
    PanelServiceGokei->setText(Thousands(Totals.GokeiPoint));
    PanelSienTotal->setText(Thousands(Totals.SienhiTotalYen));
    PanelSienSeikyu->setText(Thousands(Totals.SienhiSeikyuYen));
    PanelServiceGai->setText(Thousands(Totals.ServiceGaiTotal));
    if (PanelSyafukuGen)
        PanelSyafukuGen->setText(Thousands(Totals.SyafukuGen));
}

bool TFormServiceJissekiFrame::runWork(const QString& failure, const std::function<void(TDM1::Work&)>& fn,
                                       const QString& caption)
{
    try {
        TDM1::Work w(*DM1);
        fn(w);
        w.commit();
        return true;
    } catch (...) {
        nb::win::MessageRequest r;
        r.text = failure + QStringLiteral("\n\r") + nb::win::currentExceptionText();
        // Another PC saving the same recipient: said as such (the Work was rolled back).
        try {
            throw;
        } catch (const nb::db::DbError& e) {
            if (IsRecipientClash(e))
                r.text = RecipientClashMessage();
        } catch (...) {
        }
        r.caption = caption;
        r.kind = nb::win::MsgKind::Error;
        nb::win::showMessage(r);
        return false;
    }
}

bool TFormServiceJissekiFrame::SaveMonthTotal()
{
    if (profile_.Band)
        return bandSaveMonthTotal();
    // A managed result that needs the settled amount is not written without it: the month row
    // would charge the recipient nothing.
    if (JogenKanriGakuMissing(RiyousyaInfo.FutanJigyousyo, ComboBoxJogenKanri->currentIndex(),
                              jogenKekkaValue().has_value())) {
        nb::win::showError(JogenKanriGakuMissingText());
        return false;
    }
    // Computed again from the lines as stored now (another PC may have changed them since
    // the form last computed), then written in the same transaction.
    return runWork(QString(), [&](TDM1::Work& w) { WriteMonthTotalFromLines(w.db(), w.tr()); });
}

void TFormServiceJissekiFrame::WriteMonthTotalFromLines(nb::db::Connection& db, nb::db::Transaction& tr)
{
    // The days with plan and delivered lines, and the totals, as the lines stand in `tr`.
    LoadCalendarMarks();
    CalcMonthTotals();
    if (profile_.Band)
        bandWriteMonthTotalRow(db, tr);
    else
        writeMonthTotalRow(db, tr);
}

void TFormServiceJissekiFrame::writeMonthTotalRow(nb::db::Connection& db, nb::db::Transaction& tr)
{
    // What both month rows take from the form: key, recipient, contract, days and the
    // upper-limit result.
    auto fillCommon = [this](auto& rec) {
        rec.Key = TMonthTotalKey{KeiyakuInfo.JigyosyaId, ServiceKind, RiyousyaInfo.RiyousyaId, JissekiYMonth};
        rec.RiyousyaHistoryNo = RiyousyaInfo.HistoryNo;
        rec.HonninJogenGaku = HonninJogenGaku;
        for (int i = 0; i < 5; ++i)
            rec.KeiyakuSikyuRyo[i] = KeiyakuInfo.KeiyakuAmount[i + 1];
        rec.HonninHutanTanka = KeiyakuInfo.ExtraValue3;
        rec.HuyoHutanTanka = KeiyakuInfo.ExtraValue4;
        rec.PlanDays = static_cast<int>(PlanDays.size());
        rec.RecordDays = RecordUsedDays;  // content-5 days count as used, unmarked
        rec.JissekiMode = JissekiMode;
        rec.JogenKanriKekka = ComboBoxJogenKanri->currentIndex();
        rec.JogenKanriChoseiGaku = JogenKanriChoseiGaku;
    };
    // The amount CalcMonthTotals just decided from the lines as they stand in `tr`, the one its
    // totals were computed from: no row takes an amount its close refuses, nor a charge or claim
    // computed from another amount.
    const std::optional<int> amount = rowJogenKanriGaku_;
    if (profile_.Era) {
        TMonthTotalEraRecord rec;
        fillCommon(rec);
        rec.JogenKanriGaku = amount;
        rec.JoseiJititai = ServiceKind == KindIdou ? 0 : RiyousyaInfo.FutanJosei;
        if (PanelJosei) {
            rec.JoseiSeikyu = IntOf(SaNumJoseiSeikyuGaku);
            rec.JoseiRiyousyaFutan = IntOf(SaNumJoseiRiyousyaSeikyuGaku);
        }
        rec.SyoguKaizenKoufuritu = KeiyakuInfo.SyoguKaizenRate;
        rec.Totals = EraTotals;
        SaveMonthTotalEra(db, tr, *profile_.Era, rec);
        return;
    }
    TMonthTotalRecord rec;
    fillCommon(rec);
    rec.JogenKanriGaku = amount;
    rec.TokuteiKasan = KeiyakuInfo.TokuteiKasan;
    rec.CareerPathFound = CareerPath.CareerPathFound;
    rec.SyoguKaizen2 = CareerPath.SyoguKaizen2;
    rec.Totals = Totals;
    nb::records::SaveMonthTotal(db, tr, rec);
}

// ------------------------------------------------------------------ editing

TVisitEntryContext TFormServiceJissekiFrame::EntryContext() const
{
    TVisitEntryContext c;
    auto* self = const_cast<TFormServiceJissekiFrame*>(this);
    c.WriteMonthTotal = [self](nb::db::Connection& db, nb::db::Transaction& tr) { self->WriteMonthTotalFromLines(db, tr); };
    TVisitContext& v = c.Visit;
    v.YMonth = JissekiYMonth;
    v.RiyousyaId = RiyousyaInfo.RiyousyaId;
    v.RiyousyaHistoryNo = KeiyakuInfo.RiyousyaHistoryNo;
    v.SichosonId = RiyousyaInfo.SichosonId;
    v.Tatemono = RiyousyaInfo.Tatemono;
    v.JigyosyaId = KeiyakuInfo.JigyosyaId;
    v.Kind = ServiceKind;
    v.JigyoServiceId = ServiceKind;
    v.ContractStart = KeiyakuInfo.StartDate;
    v.ContractEnd = KeiyakuInfo.EndDate;
    v.HonninTanka = KeiyakuInfo.ExtraValue3;
    v.HuyouTanka = KeiyakuInfo.ExtraValue4;
    v.Beginner = KeiyakuInfo.Syoninsya;
    for (const QString& d : GridCalendar1->pickedDays())
        v.PickedDays.push_back(d.toInt());
    v.HonninCap = ceilingOfKind();
    v.HonninSoFar = Totals.HonninRiyousyaHutan;
    v.CapDay = HonninHutanOver_;
    v.CapTime = HonninHutanOverYobi_;
    // A delete places the upper-limit addition line anew as this form's button does.
    v.Era = profile_.Era;
    for (int i = 0; i < 5; ++i)
        c.ContentAmounts[static_cast<std::size_t>(i)] = KeiyakuInfo.KeiyakuAmount[i + 1];
    c.SchoolCommuteAmount = KeiyakuInfo.SupplyAmount[4];
    if (profile_.Band) {
        v.HonninSoFar = BandTotals.RiyousyaSeikyu;
        TBandVisitContext& b = c.Band;
        b.Rules = profile_.Band;
        b.YMonth = JissekiYMonth;
        b.RiyousyaId = RiyousyaInfo.RiyousyaId;
        b.JigyosyaId = KeiyakuInfo.JigyosyaId;
        b.Kind = LineKind();
        b.JigyoServiceId = KeiyakuInfo.JigyoServiceId;
        b.TiikiKubunId = KeiyakuInfo.TiikiKubunId;
        b.HonninTanka = KeiyakuInfo.ExtraValue3;
        b.HuyouTanka = KeiyakuInfo.ExtraValue4;
        b.PickedDays = v.PickedDays;
        b.Payers.Honnin.Cap = RiyousyaInfo.HonninGendoYen;
        b.Payers.Honnin.PerUnit = KeiyakuInfo.ExtraValue3;
        b.Payers.Honnin.CapDay = HonninHutanOver_;
        b.Payers.Honnin.CapTime = HonninHutanOverYobi_;
        b.Payers.Huyou.Cap = RiyousyaInfo.GimusyaGendoYen;
        b.Payers.Huyou.PerUnit = KeiyakuInfo.ExtraValue4;
        b.Payers.Huyou.CapDay = HuyouHutanOver_;
        b.Payers.Huyou.CapTime = HuyouHutanOverYobi_;
        b.Payers.HonninSoFar = BandTotals.RiyousyaSeikyu;
        b.Payers.HuyouSoFar = BandTotals.HuyoSeikyu;
    }
    return c;
}

int TFormServiceJissekiFrame::openEntryDialog(int mode, int day, const QString& start, const QString& end, int content,
                                              int helperNumber)
{
    const TEntryDialogProfile& d = profile_.Dialog(ServiceKind, JissekiYMonth);
    const TVisitEntryContext ctx = EntryContext();
    const QString name = QString::fromLatin1(d.Name);
    // The dialogs free themselves when exec() ends: the outcome comes back by value and
    // nothing of the dialog is touched afterwards.
    TFormEntKyotaku::TEntryOutcome outcome;
    if (name == QStringLiteral("First")) {
        if (!nb::records_first::FormEntKyotaku)
            new nb::records_first::TFormEntKyotaku(ctx, this);
        auto* dialog = nb::records_first::FormEntKyotaku;
        outcome = TFormEntKyotaku::RunEntry(dialog, [&] {
            return dialog->ExecuteEntry(mode != 0 ? 1 : 0, day, start, end, content, helperNumber);
        });
    } else if (name == QStringLiteral("H1804")) {
        if (!FormEntKyotaku_H1804)
            new TFormEntKyotaku_H1804(ctx, this);
        auto* dialog = FormEntKyotaku_H1804;
        outcome = TFormEntKyotaku::RunEntry(dialog, [&] {
            return dialog->ExecuteEntry(mode, day, start, end, content, helperNumber);
        });
    } else if (name == QStringLiteral("R0304")) {
        if (!FormEntKyotaku_R0304)
            new TFormEntKyotaku_R0304(ctx, this);
        auto* dialog = FormEntKyotaku_R0304;
        outcome = TFormEntKyotaku::RunEntry(dialog, [&] {
            return dialog->ExecuteEntry(mode, day, start, end, content, helperNumber, 0, KeiyakuInfo.Syoninsya);
        });
    } else if (name == QStringLiteral("H2704")) {
        if (!FormEntKyotaku_H2704)
            new TFormEntKyotaku_H2704(ctx, this);
        auto* dialog = FormEntKyotaku_H2704;
        outcome = TFormEntKyotaku::RunEntry(dialog, [&] {
            return dialog->ExecuteEntry(mode, day, start, end, content, helperNumber, 0, RiyousyaInfo.Tatemono,
                                        KeiyakuInfo.Syoninsya);
        });
    } else if (name == QStringLiteral("H2404")) {
        if (!FormEntKyotaku_H2404)
            new TFormEntKyotaku_H2404(ctx, this);
        auto* dialog = FormEntKyotaku_H2404;
        outcome = TFormEntKyotaku::RunEntry(dialog, [&] {
            return dialog->ExecuteEntry(mode, day, start, end, content, helperNumber, 0);
        });
    } else {
        // The dialogs of the 30-minute rules, one per revision, each with its own global.
        auto open = [&](auto*& global, auto create) {
            if (!global)
                create();
            auto* dialog = global;
            outcome = TFormEntKyotaku::RunEntry(dialog, [&] {
                return dialog->ExecuteEntry(mode, day, start, end, content, helperNumber, 0);
            });
        };
        if (name == QStringLiteral("H1810"))
            open(FormEntKyotaku_H1810, [&] { new TFormEntKyotaku_H1810(ctx, this); });
        else if (name == QStringLiteral("H1904"))
            open(FormEntKyotaku_H1904, [&] { new TFormEntKyotaku_H1904(ctx, this); });
        else if (name == QStringLiteral("H1910"))
            open(FormEntKyotaku_H1910, [&] { new TFormEntKyotaku_H1910(ctx, this); });
        else if (name == QStringLiteral("H2104"))
            open(FormEntKyotaku_H2104, [&] { new TFormEntKyotaku_H2104(ctx, this); });
        else if (name == QStringLiteral("H2110"))
            open(FormEntKyotaku_H2110, [&] { new TFormEntKyotaku_H2110(ctx, this); });
        else
            open(FormEntKyotaku_H2210, [&] { new TFormEntKyotaku_H2210(ctx, this); });
    }
    const int result = outcome.Result;
    // A cap box ticked at the save recorded the cap-reached day: the form takes it at once for
    // its next visits.
    if (result == 1 && outcome.Save.CapDayWritten) {
        SetHonninHutanOver(outcome.Save.CapDay, outcome.Save.CapTime);
        ShowHonninJogen();
    }
    // Two payers: either box may have recorded its payer's day; both are read back.
    if (result == 1 && twoPayers()) {
        const auto honnin = ReadCapDay(DM1->db(), DM1->IBTransaction1, JissekiYMonth, RiyousyaInfo.RiyousyaId, 1);
        const auto huyou = ReadCapDay(DM1->db(), DM1->IBTransaction1, JissekiYMonth, RiyousyaInfo.RiyousyaId, 2);
        SetHonninHutanOver(honnin ? honnin->Day : 0, honnin ? honnin->Time : 0);
        SetHuyouHutanOver(huyou ? huyou->Day : 0, huyou ? huyou->Time : 0);
        ShowHonninJogen();
    }
    return result;
}

void TFormServiceJissekiFrame::BitBtnSetClick()
{
    const QStringList days = GridCalendar1->pickedDays();
    if (days.isEmpty())
        return;
    if (page_ && page_->Entry != TKindEntry::Visit) {
        // Kinds without entry logic open their own entry dialog, which saves nothing: nothing
        // is reloaded and the picked days stay.
        openKindEntry(0, 0);
        return;
    }
    if (openEntryDialog(0, days.front().toInt(), QString(), QString(), 0, 0) == 1) {
        LoadVisitList();
        ShowUsedAmounts();
        CalcMonthTotals();
        GridCalendar1->clearPicks();
        LoadCalendarMarks();
    }
    GridList->viewport()->update();
}

int TFormServiceJissekiFrame::dayRowAbove(int row) const
{
    for (int r = row; r >= 0; --r)
        if (GridList->cellInt(r, VcDay, -1) > 0)
            return r;
    return -1;
}

void TFormServiceJissekiFrame::GridListDblClick()
{
    if (profile_.Band) {
        bandEditRow();
        return;
    }
    const int row = GridList->currentDataRow();
    if (row < 0 || row >= static_cast<int>(VisitRows.size()))
        return;  // the empty row of an empty month
    const TVisitListRow& v = VisitRows[static_cast<std::size_t>(row)];
    if (page_ && page_->Entry != TKindEntry::Visit) {
        openKindEntry(0, v.Date % 100);
        return;
    }
    GridCalendar1->clearPicks();
    QApplication::processEvents();
    // The visit is addressed by its content id and its first row's times and ordinal, also
    // from a continuation row or an addition row.
    const int result = openEntryDialog(-1, v.Date % 100, v.KeyStart, v.KeyEnd, v.Content, v.KeyHelperNumber);
    if (result == 1) {
        LoadCalendarMarks();
        LoadVisitList();
        ShowUsedAmounts();
        CalcMonthTotals();
        SaveMonthTotal();
    } else if (result == 3) {
        reloadMonth();  // the visit changed on another PC: nothing saved, the list read again
    }
    GridList->viewport()->update();
}

void TFormServiceJissekiFrame::BitBtnDelAllClick()
{
    const QString q = RiyousyaInfo.RiyousyaName + S("さんの") + Wide(JissekiYMonth % 100) +
                      S("月分の実績を削除してもよろしいですか？");
    if (!nb::win::askYesNo(q, nb::win::MsgResult::No))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A mobility month's amount after management goes with the month's row: the box is
    // emptied with it (kept when the delete fails). Home care keeps its amount, which the
    // close asks for again when it is empty.
    const bool emptiesBox = !profile_.Band && ServiceKind == KindIdou;
    const QString boxText = SaNumJogenKekka->text();
    const bool ok = runWork(S("サービスの削除に失敗しました。"), [&](TDM1::Work& w) {
        DeleteJissekiMonth(w.db(), w.tr(), MonthKey());
        // The first revision's month delete removes both payers' cap-reached days too.
        if (twoPayers()) {
            ClearCapDay(w.db(), w.tr(), JissekiYMonth, RiyousyaInfo.RiyousyaId, 1);
            ClearCapDay(w.db(), w.tr(), JissekiYMonth, RiyousyaInfo.RiyousyaId, 2);
        }
        if (emptiesBox)
            SaNumJogenKekka->clear();
        WriteMonthTotalFromLines(w.db(), w.tr());
    }, windowTitle());
    QApplication::restoreOverrideCursor();
    if (!ok && emptiesBox)
        SaNumJogenKekka->setText(boxText);
    if (ok) {
        if (ServiceKind == KindIdou || twoPayers())
            HonninHutanOver_ = HonninHutanOverYobi_ = 0;
        if (twoPayers())
            HuyouHutanOver_ = HuyouHutanOverYobi_ = 0;
        reloadMonth();
        ShowHonninJogen();
    }
}

void TFormServiceJissekiFrame::reloadMonth()
{
    LoadCalendarMarks();
    LoadVisitList();
    ShowUsedAmounts();
    GridCalendar1->clearPicks();
    CalcMonthTotals();
}

bool TFormServiceJissekiFrame::deleteAsked(const QString& question, const QString& failure,
                                           const std::function<void(TDM1::Work&)>& del, const QString& caption)
{
    if (!nb::win::askYesNo(question, nb::win::MsgResult::No))
        return false;
    if (!runWork(failure, del, caption))
        return false;
    reloadMonth();
    return true;
}

void TFormServiceJissekiFrame::BitBtnDelClick()
{
    if (profile_.Band) {
        bandDeleteRow();
        return;
    }
    const int row = GridList->currentDataRow();
    if (row < 0 || row >= static_cast<int>(VisitRows.size()))
        return;  // no visit row: nothing is asked or deleted
    const TVisitListRow& v = VisitRows[static_cast<std::size_t>(row)];
    if (v.KasanCode == JougenKanriKasanCode) {
        // The month's upper-limit management addition line is no visit (its times are those
        // of the visit it was put on, which may have changed since): deleting it is the
        // addition button's removal, with that button's question.
        removeJougenKanriKasanAsked();
        CalcMonthTotals();
        GridList->setCurrentDataRow(std::min(row, GridList->dataRowCount() - 1));
        return;
    }
    const int day = v.Date % 100;
    const QString q = Wide(JissekiYMonth % 100) + S("月") + Wide(day) + S("日利用分") + S("【") + v.KeyStart.trimmed() +
                      S("】～【") + v.KeyEnd.trimmed() + S("】の実績を削除してもよろしいですか？");
    TVisitKey key;
    key.Day = day;
    key.StartMinutes = TimeTextMinutes(v.KeyStart).value_or(0);
    key.EndMinutes = TimeTextMinutes(v.KeyEnd).value_or(0);
    key.Content = v.Content;
    key.HelperNumber = v.KeyHelperNumber;
    for (const TVisitKey& k : VisitKeys)
        if (k.Day == key.Day && k.StartMinutes == key.StartMinutes && k.EndMinutes == key.EndMinutes &&
            k.Content == key.Content && k.HelperNumber == (key.HelperNumber == 2 ? 2 : 1))
            key.LineIds = k.LineIds;
    const TVisitEntryContext ctx = EntryContext();
    QString changed;
    const bool ok = deleteAsked(q, S("サービスの削除に失敗しました。"), [&](TDM1::Work& w) {
        const TSaveVisitResult r = DeleteVisit(w.db(), w.tr(), ctx.Visit, key);
        if (r.Status == TSaveVisitStatus::Changed) {
            changed = r.Message;  // nothing written, the month row neither; the list is read again
            return;
        }
        if (r.Status != TSaveVisitStatus::Saved)
            throw RecordsError(r.Message);
        WriteMonthTotalFromLines(w.db(), w.tr());
    }, windowTitle());
    if (!ok)
        return;
    GridList->setCurrentDataRow(std::min(row, GridList->dataRowCount() - 1));
    if (!changed.isEmpty())
        nb::win::showWarning(changed);
}

void TFormServiceJissekiFrame::BitBtn3Click()
{
    const int row = GridServiceGai->currentDataRow();
    const int id = row >= 0 && row < GridServiceGai->filledRows() ? GridServiceGai->cellInt(row, 0, -1) : -1;
    if (id <= 0)
        return;  // no non-benefit row: nothing is asked or deleted
    const QString q = Wide(GridServiceGai->cellInt(row, 1, 0)) + S("日の給付外費用を削除します。よろしいですか？");
    deleteAsked(q, S("給付外費用の削除に失敗しました。"),
                [&](TDM1::Work& w) {
                    DeleteServiceGai(w.db(), w.tr(), MonthKey(), id);
                    WriteMonthTotalFromLines(w.db(), w.tr());
                });
}

void TFormServiceJissekiFrame::BitBtnHonninJogenClick()
{
    // The kind's own ceiling decides whether a cap-reached day can be set.
    if (ceilingOfKind() <= 0)
        return;
    const int row = GridList->currentDataRow();
    if (row < 0 || GridList->cellInt(row, VcDay, -1) <= 0)
        return;
    if (twoPayers()) {
        openGendoDialog(row, 1);
        return;
    }
    TFormServiceJissekiGendo_H1904* dialog = nullptr;
    if (QString::fromLatin1(profile_.GendoDialog) == QStringLiteral("H1804")) {
        if (!FormServiceJissekiGendo_H1804)
            new TFormServiceJissekiGendo_H1804(*this, this);
        dialog = FormServiceJissekiGendo_H1804;
    } else if (QString::fromLatin1(profile_.GendoDialog) == QStringLiteral("H1810")) {
        if (!FormServiceJissekiGendo_H1810)
            new TFormServiceJissekiGendo_H1810(*this, this);
        dialog = FormServiceJissekiGendo_H1810;
    } else {
        if (!FormServiceJissekiGendo_H1904)
            new TFormServiceJissekiGendo_H1904(*this, this);
        dialog = FormServiceJissekiGendo_H1904;
    }
    if (dialog->ExecuteGendo(GridList->cell(row, VcDay), GridList->cell(row, VcStart), 1) == 1) {
        LoadVisitList();
        CalcMonthTotals();
        GridCalendar1->clearPicks();
        ShowHonninJogen();
    }
}

void TFormServiceJissekiFrame::BitBtnPintClick()
{
    const QString cls = profile_.RecordSheet(ServiceKind, JissekiYMonth);
    const auto it = recordSheets().constFind(cls);
    if (it == recordSheets().constEnd()) {
        nb::shell::showNotAvailable(BitBtnPrint->text());
        return;
    }
    it.value()(RiyousyaInfo.RiyousyaId, JissekiYMonth, QString::number(RiyousyaInfo.SichosonId), LineKind(),
               KeiyakuInfo.JigyosyaId, this);
}

void TFormServiceJissekiFrame::btnServiceCodeClick()
{
    const int row = GridList->currentDataRow();
    const int dayRow = row >= 0 ? dayRowAbove(row) : -1;
    if (dayRow < 0) {
        nb::win::showInformation(S("日付を選択してください。"));
        return;
    }
    try {
        if (!FormServiceJisseki_Code)
            new TFormServiceJisseki_Code(this);
        FormServiceJisseki_Code->ShowServiceCode(JissekiYMonth * 100 + GridList->cellInt(dayRow, VcDay, 0), RiyousyaInfo,
                                                 KeiyakuInfo);
    } catch (...) {
        nb::win::showInformation(S("日付を選択してください。"));
    }
}

bool TFormServiceJissekiFrame::FormCloseQuery()
{
    if (profile_.Band)
        return bandCloseQuery();
    TCloseCheckInput in;
    in.Kind = ServiceKind;
    for (int i = 1; i <= 5; ++i)
        in.ContractAmounts[static_cast<std::size_t>(i)] = KeiyakuInfo.KeiyakuAmount[i];
    in.UsedTani = UsedTani;
    in.UnitMinutes = unitMinutes();
    in.Ceiling = ceilingOfKind();
    in.HonninRiyousyaHutan = Totals.HonninRiyousyaHutan;
    in.GimusyaGendoYen = RiyousyaInfo.GimusyaGendoYen;
    in.HuyoRiyousyaHutan = Totals.HuyoRiyousyaHutan;
    in.FutanJigyousyo = RiyousyaInfo.FutanJigyousyo;
    in.JogenKanriItem = ComboBoxJogenKanri->currentIndex();
    in.JogenKekkaIsInteger = jogenKekkaValue().has_value();
    in.JogenKekka = jogenKekkaValue().value_or(0);
    // The month's own co-payment as its lines give it now, before management.
    in.MonthHutan = jogenKanriMonth().MonthHutan;
    // The amount the box refuses on leaving it (SaNumJogenKekkaExit), typed or stored.
    in.JogenKekkaWithinCost = ServiceKind == KindIdou;
    in.SienhiTotalYen = Totals.SienhiTotalYen;
    const TCloseChecks c = profile_.Close(in);
    for (const QString& q : c.Questions) {
        nb::win::MessageRequest r;
        r.text = q;
        r.kind = nb::win::MsgKind::Warning;
        r.buttons = nb::win::MsgButtons::YesNo;
        r.defaultButton = nb::win::MsgResult::Yes;
        // A No keeps the form open; nothing more is said.
        if (nb::win::showMessage(r) != nb::win::MsgResult::Yes)
            return false;
    }
    if (!c.Refusal.isEmpty()) {
        nb::win::showError(c.Refusal);
        if (c.FocusJogenKekka && SaNumJogenKekka->isEnabled())
            SaNumJogenKekka->setFocus();
        if (c.FocusJogenKanri && ComboBoxJogenKanri->isEnabled())
            ComboBoxJogenKanri->setFocus();
        return false;
    }
    return true;
}

void TFormServiceJissekiFrame::closeEvent(QCloseEvent* e)
{
    if (closing_) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // FormClose: the month total, the dialogs still open, the list told and shown again. A
    // month total that could not be written keeps the form open (after its message), so the
    // user can try again or put right what was refused.
    if (!SaveMonthTotal()) {
        e->ignore();
        return;
    }
    // The checks above judged the month as the form last read it; the save read its lines
    // again in its own transaction (another PC may have changed them since). An amount after
    // management the close refuses against the month as saved keeps the form open as the
    // checks would have: the month shown as it now stands, the close's sentence, the box.
    if (!profile_.Band) {
        const QString refusal = JogenKanriGakuRefusal(jogenKanriMonth(), jogenKekkaValue());
        if (!refusal.isEmpty()) {
            reloadMonth();
            nb::win::showError(refusal);
            if (SaNumJogenKekka->isEnabled())
                SaNumJogenKekka->setFocus();
            e->ignore();
            return;
        }
    }
    for (QWidget* d : {static_cast<QWidget*>(FormEntDay), static_cast<QWidget*>(FormEntTanki)})
        if (d)
            d->close();
    if (list_) {
        QCoreApplication::postEvent(list_, new TWindowMessageEvent(WM_REFRESH_JISSEKI, Totals.GokeiPoint, 0));
        list_->ShowAfterRecordForm();
    }
    closing_ = true;
    e->accept();
}

// ------------------------------------------------------------------ upper-limit panel

bool TFormServiceJissekiFrame::eventFilter(QObject* o, QEvent* e)
{
    if (o == ShapeJougen && e->type() == QEvent::MouseMove) {
        if (HeaderPanels[QStringLiteral("PanelJogenJigyosya")]->text().isEmpty()) {
            ShapeJougen->setToolTip(S("上限管理はできません。"));
            QToolTip::showText(QCursor::pos(), ShapeJougen->toolTip(), ShapeJougen);
        } else {
            ShapeJougen->setToolTip(QString());
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFormServiceJissekiFrame::SaNumJogenKekkaExit()
{
    // A form whose close went through has saved its month: the box that loses the focus as
    // the form goes neither says nor saves anything more.
    if (closing_)
        return;
    const std::optional<int> v = jogenKekkaValue();
    if (!v)
        return;
    if (*v > Totals.SienhiTotalYen) {
        nb::win::showWarning(S("上限管理後調整額は総費用（") + Thousands(Totals.SienhiTotalYen) +
                             S("円）以下の金額を入力してください。"));
        SaNumJogenKekka->setFocus();
        return;
    }
    // An amount the close refuses (under a managed result: for 2 other than the month's
    // co-payment, for 1 or 3 above it) is refused here with the close's sentence, before the
    // ceiling question, and nothing is written.
    if (!profile_.Band) {
        const QString refusal = JogenKanriGakuRefusal(jogenKanriMonth(), v);
        if (!refusal.isEmpty()) {
            nb::win::showError(refusal);
            SaNumJogenKekka->setFocus();
            return;
        }
    }
    using TCap = TRecordFormProfile::TJogenKekkaCap;
    const bool kindCap = profile_.JogenKekkaCap == TCap::KindCeiling && ceilingOfKind() > 0 && *v > ceilingOfKind();
    const bool homeCap = profile_.JogenKekkaCap == TCap::HomeCareCeiling && *v > RiyousyaInfo.HonninGendoYen;
    if (kindCap || homeCap) {
        nb::win::MessageRequest r;
        r.text = S("上限管理後調整額は本人上減額を超えています。よろしいですか？");
        r.kind = nb::win::MsgKind::Question;
        r.buttons = nb::win::MsgButtons::YesNo;
        r.defaultButton = nb::win::MsgResult::Yes;
        if (nb::win::showMessage(r) != nb::win::MsgResult::Yes) {
            // The typed amount stays; the totals wait for the next recomputation.
            SaNumJogenKekka->setFocus();
            return;
        }
    }
    SaveMonthTotal();
}

void TFormServiceJissekiFrame::ComboBoxJogenKanriClick()
{
    if (profile_.Band) {
        if (jogenKekkaValue())
            SaveMonthTotal();
        return;
    }
    // The chosen result is written with the amount the month row takes under it (the box's
    // where the close takes it, else the amount the row holds where the close takes that);
    // an amount in the box the close would refuse is then said, and the box is the place to
    // put it right.
    if (!runWork(QString(), [&](TDM1::Work& w) { WriteMonthTotalFromLines(w.db(), w.tr()); }))
        return;
    const std::optional<int> typed = jogenKekkaValue();
    const QString refusal = typed ? JogenKanriGakuRefusal(jogenKanriMonth(), typed) : QString();
    if (!refusal.isEmpty()) {
        nb::win::showError(refusal);
        if (SaNumJogenKekka->isEnabled())
            SaNumJogenKekka->setFocus();
    }
}

bool TFormServiceJissekiFrame::removeJougenKanriKasanAsked()
{
    if (!nb::win::askYesNo(S("上限管理加算を解除します。よろしいですか？"), nb::win::MsgResult::No))
        return false;
    if (!runWork(S("上限管理加算の解除に失敗しました。"), [&](TDM1::Work& w) {
            DeleteJougenKanriKasan(w.db(), w.tr(), MonthKey());
            WriteMonthTotalFromLines(w.db(), w.tr());
        }))
        return false;
    LoadVisitList();
    return true;
}

void TFormServiceJissekiFrame::btnJogenKeisanClick()
{
    if (Totals.JougenKasanAri) {
        removeJougenKanriKasanAsked();
    } else {
        if (nb::win::askYesNo(S("上限管理加算を設定します。\n\r加算コードは最終日に設定されます。よろしいですか？"),
                              nb::win::MsgResult::No))
            if (runWork(S("上限管理加算の設定に失敗しました。"),
                        [&](TDM1::Work& w) {
                            AddJougenKanriKasan(w.db(), w.tr(), MonthKey(), profile_.Era);
                            WriteMonthTotalFromLines(w.db(), w.tr());
                        }))
                LoadVisitList();
    }
    CalcMonthTotals();
}

void TFormServiceJissekiFrame::plButtonUtieakeClick()
{
    TSyoguBreakdownInput in;
    in.YMonth = JissekiYMonth;
    in.SyoguKaizenPoint = Totals.SyoguKaizenPoint;
    in.TokuteiSyoguKaizenPoint = Totals.TokuteiSyoguKaizenPoint;
    in.BaseupKasanPoint = Totals.BaseupKasanPoint;
    in.SyoguKaizenCode = Totals.SyoguKaizenCode;
    in.TokuteiSyoguKaizenCode = Totals.TokuteiSyoguKaizenCode;
    in.RateOld = KeiyakuInfo.SyoguKaizenRate;
    in.SyoguKaizenName = CareerPath.Name;
    if (profile_.Era) {
        // The older grant: the claim in yen, the cost it was taken from and the class name.
        in.SyoguSeikyuYen = EraTotals.SyoguKaizenSeikyuGaku;
        in.SouhiyouYen = EraTotals.SouhiyouYen;
        in.SyoguKaizenName = EraTotals.CareerKbnName;
    }
    in.CareerPathFound = CareerPath.CareerPathFound;
    in.SyoguKaizen2 = CareerPath.SyoguKaizen2;
    in.SyoguKaizenRate = CareerPath.Rate;
    in.TokuteiRate = CareerPath.TokuteiRate;
    in.BaseUp = KeiyakuInfo.BaseUp;
    in.BaseUpRate = KeiyakuInfo.BaseUpRate;
    const TSyoguBreakdown b = BuildSyoguBreakdown(in);
    TFormServiceJisseki_Syogu* dlg = nullptr;
    switch (profile_.Breakdown(JissekiYMonth)) {
    case TSyoguLayout::H2110:
        if (!FormServiceJisseki_Syogu) new TFormServiceJisseki_Syogu(this);
        dlg = FormServiceJisseki_Syogu;
        break;
    case TSyoguLayout::H2404:
        if (!FormServiceJisseki_Syogu_H2404) new TFormServiceJisseki_Syogu_H2404(this);
        dlg = FormServiceJisseki_Syogu_H2404;
        break;
    case TSyoguLayout::R0110:
        if (!FormServiceJisseki_Syogu_R0110) new TFormServiceJisseki_Syogu_R0110(this);
        dlg = FormServiceJisseki_Syogu_R0110;
        break;
    case TSyoguLayout::R0410:
        if (!FormServiceJisseki_Syogu_R0410) new TFormServiceJisseki_Syogu_R0410(this);
        dlg = FormServiceJisseki_Syogu_R0410;
        break;
    }
    dlg->Fill(b);
    dlg->ShowSyogu();
}

void TFormServiceJissekiFrame::GridCalendar1Click()
{
    if (GridCalendar1->day() == 1)
        GridList->setTopDataRow(0);
}

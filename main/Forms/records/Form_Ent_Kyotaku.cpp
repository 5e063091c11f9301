/*
 * Builds and runs the entry dialog in which one visit is added or changed, with its layout, boxes
 * and keys set by a profile and its data by a visit context. The constructor creates the controls
 * once; Prepare then fills them for an opening, and Execute shows them if Prepare agrees. Leaving
 * a time field recomputes the duration and the band cells, unless those cells are typed by hand.
 * Saving tidies the fields, gathers them into an entry and stores it in one transaction. The
 * dialog ends with 1 for saved, 2 for cancelled or refused at opening, and 3 when the caller's
 * list must be read again. Band profiles branch off to their own methods for controls, contents,
 * loading and saving.
 */
#include "Form_Ent_Kyotaku.h"
#include "platform/widgets/FontSize.h"

#include "DataModule1.h"
#include "StyledControls.h"
#include "TSaNumEdit.h"
#include "UniKokuhoCode_H1810.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>

using namespace nb::records;

namespace {

// The message boxes of a save.
class DialogUi : public TVisitStoreUi {
public:
    bool AskYesNo(const QString& q) override { return nb::win::askYesNo(q, nb::win::MsgResult::No); }
    void Inform(const QString& m) override { nb::win::showInformation(m); }
};

// Band cells take digits, ":" and "." only; Enter in the cell editor ends the edit there.
class BandCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class calls this at the start of a cell edit. The validator limits the characters
    // alone; whether the text is a time is decided later by GridTimeExit.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new TSaLineEdit(parent);
        // eventFilter compares against this exact name before it acts on Enter, so the two strings
        // must stay the same.
        e->setObjectName(QStringLiteral("BandCellEditor"));
        e->setMaxLength(5);
        // The star lets the empty text through, so a cell can be cleared. The editor is the
        // validator's parent and deletes it with itself.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:.]*")), e));
        return e;
    }
};

QLabel* panel(QWidget* parent, const QString& text, const QRect& r, const QString& style = {})
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

QLabel* caption(QWidget* parent, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    return l;
}

// Dots count as colons, so times can be typed on the number pad: "9.30" goes to the parser as
// "9:30". Text that fails to parse comes back with its dots as they were, for the user to correct.
QString normalisedTime(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('.'), QLatin1Char(':'));
    const std::optional<int> m = ParseTimeText(t);
    return m ? HhMm(*m) : text;  // not a time: left as typed
}

// Pads to six hex digits: 0x0000FF gives "#0000ff". Without the padding it would give "#ff", which
// is no valid colour.
QString colorCss(unsigned rgb) { return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')); }

// Bold blue text on a check box.
void boldBlue(QCheckBox* c)
{
    QFont f = c->font();
    f.setBold(true);
    c->setFont(f);
    QPalette pal = c->palette();
    // Which of the two roles paints a check box's text depends on the widget style, so both are
    // set.
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 255));
    c->setPalette(pal);
}

} // namespace

TFormEntKyotaku::TFormEntKyotaku(const TEntryDialogProfile& profile, const TVisitEntryContext& ctx, QWidget* owner)
    : QDialog(owner), profile_(profile), ctx_(ctx)
{
    // The dialog codes by its own rules, whatever month the opening form shows.
    ctx_.Visit.Rules = profile_.Rules;
    setObjectName(QStringLiteral("FormEntKyotaku_%1").arg(QString::fromLatin1(profile.Name)));
    setWindowTitle(QStringLiteral("居宅サービス登録"));
    buildControls();
    // Has to follow buildControls, because it positions the buttons and labels made there.
    SetFormHeight(1);
}

TFormEntKyotaku::~TFormEntKyotaku() = default;

// Runs once, from the constructor. Controls are created roughly in the order the focus should
// visit them, since Qt's default tab order is the order of creation and Enter follows it through
// focusNextChild.
void TFormEntKyotaku::buildControls()
{
    const int w = 560;
    PanelTitle = panel(this, QString(), QRect(8, 8, w - 16, 30));
    PanelTitle->setObjectName(QStringLiteral("PanelTitle"));
    QFont bold = PanelTitle->font();
    bold.setBold(true);
    bold = nb::widgets::EnlargedFont(bold, 2);
    PanelTitle->setFont(bold);
    PanelKeikakuJissi = panel(this, QString(), QRect(8, 44, 110, 26), QStringLiteral("background:#00ff00;"));
    PanelKeikakuJissi->setObjectName(QStringLiteral("PanelKeikakuJissi"));
    PanelDate = panel(this, QString(), QRect(124, 44, 200, 26),
                      profile_.DateBoldBlue ? QStringLiteral("background:white;color:#0000ff;font-weight:bold;")
                                            : QStringLiteral("background:white;"));
    PanelDate->setObjectName(QStringLiteral("PanelDate"));

    auto* input = new QFrame(this);
    input->setObjectName(QStringLiteral("Panel11"));
    input->setGeometry(8, 76, w - 16, 250);
    input->setFrameShape(QFrame::Panel);
    input->setFrameShadow(QFrame::Raised);
    input->setAutoFillBackground(true);
    // QLabel is a QFrame too, so the selector names the object; without the name the captions
    // inside the panel would take the background as well.
    input->setStyleSheet(QStringLiteral("QFrame#Panel11{background:%1;}").arg(colorCss(RgbOfFormColor(profile_.PanelColor))));

    caption(input, QStringLiteral("サービス内容"), QRect(4, 8, 84, 24));
    ComboBoxServiceItem = new QComboBox(input);
    ComboBoxServiceItem->setObjectName(QStringLiteral("ComboBoxServiceItem"));
    ComboBoxServiceItem->setGeometry(94, 8, 190, 24);
    QLabel* helperCaption = caption(input, QStringLiteral("ヘルパー"), QRect(288, 8, 60, 24));
    ComboBoxHelper1 = new QComboBox(input);
    ComboBoxHelper1->setObjectName(QStringLiteral("ComboBoxHelper1"));
    ComboBoxHelper1->setGeometry(354, 8, 176, 24);
    ComboBoxHelper1->setMaxVisibleItems(profile_.HelperDropRows);
    // The loop at the end of this method installs the same filter again. Qt keeps one registration
    // per filter object, so a key is still handled once.
    ComboBoxHelper1->installEventFilter(this);

    BitCheckBoxNinzu = new QCheckBox(QStringLiteral("２人目"), input);
    BitCheckBoxNinzu->setObjectName(QStringLiteral("BitCheckBoxNinzu"));
    BitCheckBoxNinzu->setGeometry(354, 38, 80, 24);
    chkUnten = new QCheckBox(QStringLiteral("運転"), input);
    chkUnten->setObjectName(QStringLiteral("chkUnten"));
    chkUnten->setGeometry(440, 38, 80, 24);
    if (profile_.NinzuBoldBlue)
        boldBlue(BitCheckBoxNinzu);
    if (profile_.UntenBoldBlue)
        boldBlue(chkUnten);

    caption(input, QStringLiteral("提供時間"), QRect(4, 38, 84, 24));
    EditStart = new TSaLineEdit(input);
    EditStart->setObjectName(QStringLiteral("EditStart"));
    EditStart->setMaxLength(5);
    EditStart->setGeometry(94, 38, 56, 24);
    // With the input method off, digits reach the field directly and are not held in a Japanese
    // composition.
    EditStart->setAttribute(Qt::WA_InputMethodEnabled, false);
    EditStart->installEventFilter(this);
    auto* tilde = new QLabel(QStringLiteral("～"), input);
    tilde->setGeometry(154, 38, 18, 24);
    EditEnd = new TSaLineEdit(input);
    EditEnd->setObjectName(QStringLiteral("EditEnd"));
    EditEnd->setMaxLength(5);
    EditEnd->setGeometry(174, 38, 56, 24);
    EditEnd->setAttribute(Qt::WA_InputMethodEnabled, false);
    EditEnd->installEventFilter(this);

    caption(input, QStringLiteral("実施時間"), QRect(4, 68, 84, 24));
    PanelTime = panel(input, QString(), QRect(94, 68, 64, 24), QStringLiteral("background:white;"));
    PanelTime->setObjectName(QStringLiteral("PanelTime"));
    BitCheckJikanTai = new QCheckBox(QStringLiteral("時間帯変更"), input);
    BitCheckJikanTai->setObjectName(QStringLiteral("BitCheckJikanTai"));
    BitCheckJikanTai->setGeometry(170, 68, 110, 24);

    // Where the profile shows them, the times at which the bands begin stand above the band
    // names; the grid and what follows it move down by their row.
    const int dy = profile_.BandLimitLabels ? 14 : 0;
    if (profile_.BandLimitLabels) {
        static const char* limits[BandCount] = {"06:00", "08:00", "18:00", "22:00～"};
        for (int c = 0; c < BandCount; ++c) {
            auto* l = new QLabel(QString::fromUtf8(limits[c]), input);
            l->setObjectName(QStringLiteral("LabelBandLimit%1").arg(c));
            // The 64 pixel pitch must match the grid's section size set below, so that a label
            // stands over the start of its column: c = 2 gives x = 95 + 128 = 223.
            l->setGeometry(95 + 64 * c, 97, 64, 14);
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    GridTime = new QTableWidget(1, BandCount, input);
    GridTime->setObjectName(QStringLiteral("GridTime"));
    GridTime->setGeometry(94, 98 + dy, 262, 50);
    GridTime->setHorizontalHeaderLabels({QStringLiteral("早朝"), QStringLiteral("日中"), QStringLiteral("夜間"), QStringLiteral("深夜")});
    GridTime->verticalHeader()->hide();
    GridTime->horizontalHeader()->setDefaultSectionSize(64);
    GridTime->verticalHeader()->setDefaultSectionSize(24);
    GridTime->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridTime->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not take ownership of its delegate, so the grid is made its parent to have it
    // deleted.
    GridTime->setItemDelegate(new BandCellDelegate(GridTime));
    for (int c = 0; c < BandCount; ++c) {
        // QTableWidget returns null for a cell without an item. The items are made here for the
        // whole row because the other methods use item(0, c) without testing it.
        auto* it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        GridTime->setItem(0, c, it);
    }
    // The cells start closed and open when BitCheckJikanTai is ticked, either by a click or by
    // Prepare loading a visit with hand-typed bands.
    GridTime->setEnabled(false);
    GridTime->installEventFilter(this);
    if (profile_.BandCellOffStepWarns)
        connect(GridTime, &QTableWidget::currentCellChanged, this, &TFormEntKyotaku::GridTimeSelectCell);

    // The addition boxes of the period, two columns.
    int k = 0;
    for (TKasanBox b : profile_.Boxes) {
        // Indexed by the enum value, so the order of these names must follow that of TKasanBox.
        static const char* names[] = {"chkSyokai", "chkKinkyu", "chkKinkyuTiiki", "chkRenkei", "chkKakutan"};
        auto* c = new QCheckBox(KasanBoxCaption(b), input);
        c->setObjectName(QString::fromLatin1(names[static_cast<int>(b)]));
        // Even k goes left and odd k right, with a new row every two boxes: k = 3 gives x = 262
        // and y = 154 + dy + 24.
        c->setGeometry(k % 2 == 0 ? 4 : 262, 154 + dy + (k / 2) * 24, k % 2 == 0 ? 256 : 276, 22);
        // The box is kept with its enum value, so loading, saving and focusOn find it by meaning
        // and do not depend on the order in the profile.
        KasanBoxes.emplace_back(b, c);
        ++k;
    }

    // Mobility support: the co-payment group and the commute box (same place as the boxes).
    GroupBoxFutangaku = new QGroupBox(QStringLiteral("利用者負担額"), input);
    GroupBoxFutangaku->setObjectName(QStringLiteral("GroupBoxFutangaku"));
    GroupBoxFutangaku->setGeometry(4, 152 + dy, 250, 52);
    CheckBoxHonninOver = new QCheckBox(QStringLiteral("上限"), GroupBoxFutangaku);
    CheckBoxHonninOver->setObjectName(QStringLiteral("CheckBoxHonninOver"));
    CheckBoxHonninOver->setGeometry(10, 22, 60, 24);
    SaNumEditHonninYen = new TSaNumEdit(GroupBoxFutangaku);
    SaNumEditHonninYen->setObjectName(QStringLiteral("SaNumEditHonninYen"));
    SaNumEditHonninYen->setDigits(5);
    SaNumEditHonninYen->setGeometry(76, 22, 100, 24);
    auto* yen = new QLabel(QStringLiteral("円"), GroupBoxFutangaku);
    yen->setGeometry(180, 22, 20, 24);
    CheckBoxTuugaku = new QCheckBox(QStringLiteral("うち通学・通所"), input);
    CheckBoxTuugaku->setObjectName(QStringLiteral("CheckBoxTuugaku"));
    CheckBoxTuugaku->setGeometry(262, 170 + dy, 200, 24);

    caption(input, QStringLiteral("備考"), QRect(4, 226, 40, 20));
    EditTekiyou = new QLineEdit(input);
    EditTekiyou->setObjectName(QStringLiteral("EditTekiyou"));
    EditTekiyou->setMaxLength(TekiyouMaxLength);
    EditTekiyou->setGeometry(50, 226, 480, 20);
    if (profile_.UntenBesideContent) {
        // The driving box follows the content list on its row, the care-worker list moving
        // right, and is the last control of the panel the focus reaches.
        ComboBoxServiceItem->setGeometry(94, 8, 180, 24);
        chkUnten->setGeometry(282, 8, 60, 24);
        helperCaption->setGeometry(344, 8, 56, 24);
        ComboBoxHelper1->setGeometry(404, 8, 126, 24);
        QWidget::setTabOrder(EditTekiyou, chkUnten);
    }

    LabelServiceGai = new QLabel(QStringLiteral(" 給付外費用"), this);
    LabelServiceGai->setObjectName(QStringLiteral("LabelServiceGai"));
    LabelServiceGai->setGeometry(8, 334, 120, 22);
    LabelServiceGai->setStyleSheet(QStringLiteral("background:#006060;color:white;"));
    auto* fare = caption(this, QStringLiteral("交通費"), QRect(134, 334, 50, 22));
    fare->setObjectName(QStringLiteral("LabelCarfare"));
    SaNumCarfare = new TSaNumEdit(this);
    SaNumCarfare->setObjectName(QStringLiteral("SaNumCarfare"));
    SaNumCarfare->setDigits(6);
    SaNumCarfare->setGrouping(true);
    SaNumCarfare->setGeometry(190, 334, 90, 22);
    SaNumCarfare->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto* fareYen = new QLabel(QStringLiteral("円"), this);
    fareYen->setGeometry(284, 334, 20, 22);

    const bool keys = profile_.KeysEscF12;
    BitBtnServiceSave = new TStyledButton(QStringLiteral("追加登録") + (keys ? QStringLiteral("\n(F12)") : QString()), this);
    BitBtnServiceSave->setObjectName(QStringLiteral("BitBtnServiceSave"));
    BitBtnClose = new TStyledButton(QStringLiteral("キャンセル") + (keys ? QStringLiteral("\n(ESC)") : QString()), this);
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    // LabelEsc is made for these profiles alone, which is why SetFormHeight tests the pointer.
    if (profile_.EscLabel) {
        LabelEsc = new QLabel(QStringLiteral("(ESC)"), this);
        LabelEsc->setObjectName(QStringLiteral("LabelEsc"));
        LabelEsc->setAlignment(Qt::AlignCenter);
    }
    connect(BitBtnServiceSave, &QPushButton::clicked, this, &TFormEntKyotaku::BitBtnServiceSaveClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormEntKyotaku::BitBtnCloseClick);
    // clicked comes from the user and not from setChecked, so code that sets this box must also
    // set the grid's enabled state, as Prepare does.
    connect(BitCheckJikanTai, &QCheckBox::clicked, this, &TFormEntKyotaku::BitCheckJikanTaiClick);
    connect(chkUnten, &QCheckBox::clicked, this, &TFormEntKyotaku::BitCheckJikanTaiClick);
    // activated fires for a choice by the user, not for setCurrentIndex. The band step depends on
    // the content, so a new content needs the cells computed again even when the times are
    // unchanged.
    connect(ComboBoxServiceItem, QOverload<int>::of(&QComboBox::activated), this, [this] { EditEndExit(); });

    // Placed before the filter loop below, so that child widgets added there get the Enter, F12
    // and Escape handling too. Widgets created after that loop do not have the filter.
    if (profile_.Band)
        bandBuildControls();

    setFixedWidth(w);
    // Enter moves the focus on (watched for every child).
    for (QWidget* c : findChildren<QWidget*>())
        c->installEventFilter(this);
}

// Flag 1 takes the height with the out-of-benefit row, any other value the height without it. The
// buttons hang from the bottom edge: a height of 400 puts them at y = 342 and, being 48 high, they
// end 10 pixels above the edge.
void TFormEntKyotaku::SetFormHeight(int flag)
{
    const int h = flag == 1 ? profile_.HeightWithGai : profile_.HeightWithoutGai;
    setFixedHeight(h);
    const int by = h - 58;
    BitBtnServiceSave->setGeometry(300, by, 120, 48);
    BitBtnClose->setGeometry(428, by, 120, 48);
    if (LabelEsc)
        LabelEsc->setGeometry(428, by - 16, 120, 16);
    LabelServiceGai->setVisible(flag == 1);
}

// Mode 0 is an addition and any other value an edit of the visit named by day, times, content and
// helper number. Returns false, after a message, when a picked day is refused. The lists must be
// loaded before a content or helper is selected by id, and the snapshot is taken last so that
// filling the fields does not count as a change by the user.
bool TFormEntKyotaku::Prepare(int mode, int day, const QString& startText, const QString& endText, int contentId,
                              int helperNumber, int keepLists, int buildingKind, int beginner)
{
    TVisitContext& v = ctx_.Visit;
    // Any non-zero beginner value becomes 1. A profile that does not take the beginner or building
    // value forces it to 0, whatever the caller passed.
    v.Beginner = profile_.TakesBeginner && beginner != 0 ? 1 : 0;
    v.Tatemono = profile_.TakesBuilding ? buildingKind : 0;
    mode_ = mode;
    day_ = day;
    // Clears what an earlier opening of the same dialog left; otherwise an addition would hand
    // SaveVisit the key of a visit edited before.
    editKey_.reset();
    editedLineId_ = 0;
    CheckBoxTuugaku->setChecked(false);
    PanelDate->setText(EntryDatePanel(v.YMonth, {day}));

    if (mode <= 0 && !v.PickedDays.empty()) {
        // Checks the days one at a time, the newest of the growing list. For days 3, 5 and 9 the
        // lists are {3}, {3, 5} and {3, 5, 9}. If 9 is refused, the date panel still shows 3 and
        // 5, the days accepted so far.
        for (std::size_t i = 1; i <= v.PickedDays.size(); ++i) {
            const std::vector<int> seen(v.PickedDays.begin(), v.PickedDays.begin() + static_cast<long>(i));
            // The 2007-10 rules take any picked day of the month, whatever the contract's period.
            const bool periodCheck = !profile_.Rules || profile_.Rules->ContractPeriodCheck;
            // A profile without rules gets the period check as well; it is skipped only where
            // rules exist and switch it off.
            if (auto problem = periodCheck ? CheckPickedDays(v.YMonth, {seen.back()}, v.ContractStart, v.ContractEnd)
                                           : std::nullopt) {
                nb::win::MessageRequest r;
                r.text = problem->Message;
                r.kind = nb::win::MsgKind::Error;
                nb::win::showMessage(r);
                return false;
            }
            PanelDate->setText(EntryDatePanel(v.YMonth, seen));
        }
    }
    // With keepLists set, the combo boxes keep their entries, and in an addition their selection
    // too, so the next visit can start from the same content and helper.
    if (!keepLists) {
        LoadServiceNaiyoList();
        LoadHelperList(0);
    }

    if (profile_.Band) {
        // An addition passes day 0. The band dialog loads its fields itself and skips the rest of
        // this method, so the snapshot has to be taken here.
        bandLoadEdit(mode != 0 ? day : 0, startText, endText, contentId, helperNumber);
        TakeEntrySnapshot();
        return true;
    }

    const bool home = v.Kind == KindKyotaku;
    PanelTitle->setText(home ? QStringLiteral("居宅サービス登録") : QStringLiteral("移動支援サービス登録"));
    PanelTitle->setStyleSheet(QStringLiteral("background:%1;").arg(colorCss(RgbOfFormColor(home ? 0xFFC4C4 : 0xC5FEFD))));
    setWindowTitle(PanelTitle->text());
    BitCheckBoxNinzu->setVisible(true);
    GroupBoxFutangaku->setVisible(!home);
    CheckBoxTuugaku->setVisible(!home && (!profile_.TuugakuNeedsAmount || ctx_.SchoolCommuteAmount > 0));
    chkUnten->setVisible(home && profile_.DrivingBox);
    for (auto& [b, c] : KasanBoxes)
        c->setVisible(home);

    const bool edit = mode != 0;
    PanelKeikakuJissi->setText(edit ? QStringLiteral("実績　修正") : QStringLiteral("実績　追加"));
    BitBtnServiceSave->setText((edit ? QStringLiteral("修正登録") : QStringLiteral("追加登録")) +
                               (profile_.KeysEscF12 ? QStringLiteral("\n(F12)") : QString()));

    TLoadedVisit loaded;
    if (edit) {
        TVisitKey key;
        key.Day = day;
        // A time that does not parse counts as 0, that is midnight. Below, a helper number other
        // than 2 is taken as 1.
        key.StartMinutes = ParseTimeText(startText).value_or(0);
        key.EndMinutes = ParseTimeText(endText).value_or(0);
        key.Content = contentId;
        key.HelperNumber = helperNumber == 2 ? 2 : 1;
        // BitBtnServiceSaveClick hands this key to SaveVisit; in an addition it stays empty.
        editKey_ = key;
        nb::db::Connection& db = DM1->db();
        loaded = LoadVisitForEdit(db, db.defaultTransaction(), profile_, v, key);
        // Ends the transaction that the reading used, so that none stays open while the dialog
        // waits for the user.
        if (db.defaultTransaction().active())
            db.defaultTransaction().commit();
        // The save writes only over the lines read here.
        editKey_->LineIds = loaded.LineIds;
    }
    if (loaded.Found) {
        editedLineId_ = loaded.FirstLineId;
        SelectServiceNaiyo(loaded.Content);
        EditStart->setText(loaded.StartText);
        EditEnd->setText(loaded.EndText);
        BitCheckJikanTai->setChecked(loaded.Manual);
        // setChecked above does not emit clicked, so the handler that opens the cells has not run.
        GridTime->setEnabled(loaded.Manual);
        // The visit's own care worker is offered even when hidden in the master.
        if (loaded.HelperId > 0 && profile_.HideNonDisplayHelpers)
            LoadHelperList(loaded.HelperId);
        // Must come after the possible reload above: that clears the combo box, and a helper not
        // yet in the list could not be found.
        SelectHelperById(loaded.HelperId);
        BitCheckBoxNinzu->setChecked(loaded.Second);
        CheckBoxTuugaku->setChecked(loaded.Tuugaku);
        // The double modulo carries a visit over midnight, as % keeps the minus sign in C++. From
        // 23:00 to 01:30 the difference is 90 - 1380 = -1290, then + 1440 = 150 minutes. Equal
        // times give 0.
        if (const auto s = ParseTimeText(loaded.StartText), e = ParseTimeText(loaded.EndText); s && e)
            PanelTime->setText(HhMm(((*e - *s) % 1440 + 1440) % 1440));
        if (profile_.EditBandsFromTimes)
            EditEndExit();  // nothing while the cells are typed by hand
        // Stored cells go over the ones just computed. When cells are computed from the times, an
        // empty stored cell leaves the computed value in place, except for a visit with hand-typed
        // bands, where empty means empty. Without that option all stored cells are copied as they
        // are.
        for (int c = 0; c < BandCount; ++c)
            if (!profile_.EditBandsFromTimes || !loaded.BandCells[c].isEmpty() || loaded.Manual)
                GridTime->item(0, c)->setText(loaded.BandCells[c]);
        // Sets each box both ways, so ticks left by an earlier opening disappear.
        for (auto& [b, c] : KasanBoxes)
            c->setChecked(std::find(loaded.Kasan.begin(), loaded.Kasan.end(), b) != loaded.Kasan.end());
        CheckBoxHonninOver->setChecked(loaded.HonninOver);
        SaNumEditHonninYen->setText(v.Kind == KindIdou ? QString::number(loaded.HonninHutan) : QString());
        chkUnten->setChecked(loaded.Unten);
        EditTekiyou->setText(loaded.Tekiyou);
        if (loaded.CarFare > 0)
            SaNumCarfare->setValue(loaded.CarFare);
    } else {
        if (!keepLists) {
            ComboBoxServiceItem->setCurrentIndex(-1);
            ComboBoxHelper1->setCurrentIndex(-1);
        }
        EditStart->clear();
        EditEnd->clear();
        PanelTime->clear();
        SaNumEditHonninYen->clear();
        CheckBoxHonninOver->setChecked(false);
        // The upper-limit box can be used for one day at most, and only where HonninTanka is not
        // zero.
        CheckBoxHonninOver->setEnabled(v.PickedDays.size() <= 1 && v.HonninTanka != 0);
        BitCheckJikanTai->setChecked(false);
        GridTime->setEnabled(false);
    }
    TakeEntrySnapshot();
    return true;
}

// On a refusal the dialog is never shown. The result is set as well as returned, so result()
// agrees with the return value.
int TFormEntKyotaku::Execute(int mode, int day, const QString& startText, const QString& endText, int contentId,
                             int helperNumber, int keepLists, int buildingKind, int beginner)
{
    if (!Prepare(mode, day, startText, endText, contentId, helperNumber, keepLists, buildingKind, beginner)) {
        refusedOpening_ = true;
        setResult(2);
        return 2;
    }
    return exec();
}

// The content code is stored as the item's data, which SelectServiceNaiyo, bandStep and toEntry
// read back. A content is offered only if its amount is above 0.
void TFormEntKyotaku::LoadServiceNaiyoList()
{
    ComboBoxServiceItem->clear();
    if (profile_.Band) {
        bandLoadContents();
        return;
    }
    if (ctx_.Visit.Kind == KindKyotaku) {
        // Codes start at 1 and the amounts at 0, so code 5 reads index 4. The range test must
        // stand before the lookup to keep the index inside the array.
        for (const TKyotakuInfo& c : UniKokuhoCode_H1810::KyotakuServiceNaiyo_H1810)
            if (c.Code >= 1 && c.Code <= 5 && ctx_.ContentAmounts[static_cast<std::size_t>(c.Code - 1)] > 0)
                ComboBoxServiceItem->addItem(c.Name, c.Code);
    } else if (ctx_.Visit.Kind == KindIdou) {
        for (const TKyotakuInfo& c : UniKokuhoCode_H1810::IdouKaigoNaiyo_H1810)
            if (c.Code >= 1 && c.Code <= 3 && ctx_.ContentAmounts[static_cast<std::size_t>(c.Code - 1)] > 0)
                ComboBoxServiceItem->addItem(c.Name, c.Code);
    }
}

// helpers_ and the combo box must stay in the same order and length, because toEntry uses the
// combo box's index to look into helpers_. Change both together. keepId names a helper to be
// listed even if hidden, and 0 names none.
void TFormEntKyotaku::LoadHelperList(int keepId)
{
    nb::db::Connection& db = DM1->db();
    helpers_ = LoadHelperItems(db, db.defaultTransaction(), profile_.HideNonDisplayHelpers, keepId);
    if (db.defaultTransaction().active())
        db.defaultTransaction().commit();
    ComboBoxHelper1->clear();
    for (const THelperItem& h : helpers_)
        ComboBoxHelper1->addItem(h.Name, h.Id);
}

// findData gives -1 for a code that is not listed, which leaves the combo box with no selection.
void TFormEntKyotaku::SelectServiceNaiyo(int id)
{
    ComboBoxServiceItem->setCurrentIndex(ComboBoxServiceItem->findData(id));
}

void TFormEntKyotaku::SelectHelperById(int id)
{
    if (id <= 0) {
        ComboBoxHelper1->setCurrentIndex(-1);
        return;
    }
    ComboBoxHelper1->setCurrentIndex(ComboBoxHelper1->findData(id));
}

// Turns the entry into one text, used both for the snapshot and for the later comparison. A new
// entry field has to be added here, or the dialog would close without asking when only that field
// was changed.
QString TFormEntKyotaku::snapshotText() const
{
    QStringList parts;
    auto tick = [](const QCheckBox* c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    parts << ComboBoxServiceItem->currentText() << EditStart->text() << EditEnd->text() << ComboBoxHelper1->currentText()
          << tick(BitCheckBoxNinzu) << tick(chkUnten) << tick(BitCheckJikanTai);
    for (int c = 0; c < BandCount; ++c)
        parts << GridTime->item(0, c)->text();
    for (const auto& [b, c] : KasanBoxes)
        parts << tick(c);
    // The start-addition choice and the car fare are no part of a band dialog's entry image.
    if (!profile_.Band)
        parts << EditTekiyou->text() << SaNumCarfare->text();
    parts << tick(CheckBoxHonninOver) << SaNumEditHonninYen->text() << tick(CheckBoxTuugaku);
    // buildControls does not make this pair itself, so the pointer is tested first.
    if (CheckBoxHuyouOver)
        parts << tick(CheckBoxHuyouOver) << SaNumEditHuyouYen->text();
    // A control character separates the parts, so text moved between neighbouring fields still
    // shows: "1" and "23" differ from "12" and "3".
    return parts.join(QChar(0x1F));
}

void TFormEntKyotaku::TakeEntrySnapshot() { snapshot_ = snapshotText(); }
bool TFormEntKyotaku::IsEntryChanged() const { return snapshotText() != snapshot_; }

void TFormEntKyotaku::EditStartExit() { EditStart->setText(normalisedTime(EditStart->text())); }

// With no content selected the data is empty and counts as code 0. profile_.Rules must be set.
int TFormEntKyotaku::bandStep() const
{
    return BandStepMinutes(*profile_.Rules, ctx_.Visit.Kind, ComboBoxServiceItem->currentData().toInt());
}

// Turns the two times into the duration and the band cells. While the cells are typed by hand it
// returns at once, as it would overwrite them.
void TFormEntKyotaku::EditEndExit()
{
    // The band-coded rules recompute the band cells from the times in every case.
    if (BitCheckJikanTai->isChecked() && !profile_.Band)
        return;
    EditEnd->setText(normalisedTime(EditEnd->text()));
    const auto s = ParseTimeText(EditStart->text());
    const auto e = ParseTimeText(EditEnd->text());
    // Until both fields hold a time, the duration and the cells keep what they showed before.
    if (!s || !e)
        return;
    PanelTime->setText(HhMm(((*e - *s) % 1440 + 1440) % 1440));
    // Rules may bring their own way of dividing the time; FillTimeBands is used where they name
    // none.
    const TBandSplitter split = profile_.Rules->Splitter ? profile_.Rules->Splitter : &FillTimeBands;
    const TBandArray cells = split(*s, *e, bandStep());
    // A band without minutes is left empty, not "00:00": GridTimeExit skips empty cells but can
    // refuse a zero.
    for (int c = 0; c < BandCount; ++c)
        GridTime->item(0, c)->setText(cells[c] > 0 ? HhMm(cells[c]) : QString());
}

// Unticking closes the cells but leaves their texts; they are replaced the next time EditEndExit
// runs with two valid times.
void TFormEntKyotaku::BitCheckJikanTaiClick() { GridTime->setEnabled(BitCheckJikanTai->isChecked()); }

// Checks the cells from left to right and returns false at the first bad one, which turns red and
// gets the focus; the save or the Enter key then goes no further. Cells before it are already
// rewritten in the normal form. With a step of 30, "0:45" is refused since 45 % 30 = 15; with a
// step of 15 it passes.
bool TFormEntKyotaku::GridTimeExit()
{
    // 家事援助 is coded in quarter hours, every other content in half hours; the 30-minute
    // rules take half hours throughout.
    const int step = profile_.Rules->UnitMinutes == 15 && ComboBoxServiceItem->currentData().toInt() == 2 &&
                             ctx_.Visit.Kind == KindKyotaku
                         ? 15
                         : 30;
    // Under the quarter-hour rules a mobility cell of "00:00" counts one quarter hour, which a
    // half-hour code bills as nothing: it is refused as "00:15" is.
    const bool zeroRefused = profile_.Rules->UnitMinutes == 15 && ctx_.Visit.Kind == KindIdou;
    for (int c = 0; c < BandCount; ++c) {
        QTableWidgetItem* it = GridTime->item(0, c);
        QString t = it->text().trimmed();
        if (t.isEmpty())
            continue;
        t.replace(QLatin1Char('.'), QLatin1Char(':'));
        const std::optional<int> m = ParseTimeText(t);
        QString msg;
        // The first message is for text that is no time at all, the second for a time off the step
        // or a refused zero. Where BandCellOffStepWarns is set, an off-step time passes here,
        // since GridTimeSelectCell warns about it.
        if (!m)
            msg = step == 15 ? QStringLiteral("時間帯は１５分単位で入力してください。") : QStringLiteral("時間帯は３０分単位で入力してください。");
        else if ((*m % step != 0 && !profile_.BandCellOffStepWarns) || (*m == 0 && zeroRefused))
            msg = step == 15 ? QStringLiteral("１５分単位での時間を入力してください。") : QStringLiteral("３０分単位での時間を入力してください。");
        if (!msg.isEmpty()) {
            it->setForeground(Qt::red);
            nb::win::showInformation(msg);
            GridTime->setCurrentCell(0, c);
            GridTime->setFocus();
            return false;
        }
        it->setText(HhMm(*m));
        it->setForeground(palette().color(QPalette::WindowText));
    }
    return true;
}

// Runs when the current cell changes and checks the one just left, in half hours whatever the
// content. Qt reports -1 for the previous cell when there was none. Empty cells pass.
void TFormEntKyotaku::GridTimeSelectCell(int row, int column, int prevRow, int prevColumn)
{
    if (prevRow < 0 || prevColumn < 0 || (row == prevRow && column == prevColumn))
        return;
    const QTableWidgetItem* it = GridTime->item(prevRow, prevColumn);
    QString t = it ? it->text().trimmed() : QString();
    if (t.isEmpty())
        return;
    // The cell itself stays as typed; the grid's exit normalises it.
    t.replace(QLatin1Char('.'), QLatin1Char(':'));
    const std::optional<int> m = ParseTimeText(t);
    if (m && *m % 30 == 0)
        return;
    nb::win::MessageRequest r;
    r.text = QStringLiteral("３０分単位での時間を入力してください。");
    r.kind = nb::win::MsgKind::Error;
    nb::win::showMessage(r);
    // Off the half hour the move happens (the cell is coded rounded up); no time keeps the cell.
    if (!m) {
        // Going back changes the current cell again; without the blocker this slot would be called
        // a second time for the cell just entered.
        const QSignalBlocker quiet(GridTime);
        GridTime->setCurrentCell(prevRow, prevColumn);
    }
}

// Collects the fields as typed, with the times and amounts still as text, so the caller must have
// run the exit methods first. Fields that do not belong to the visit's kind are left at their
// defaults or emptied.
TVisitEntry TFormEntKyotaku::toEntry() const
{
    TVisitEntry e;
    e.Content = ComboBoxServiceItem->currentIndex() >= 0 ? ComboBoxServiceItem->currentData().toInt() : 0;
    e.StartText = EditStart->text();
    e.EndText = EditEnd->text();
    e.ManualBands = BitCheckJikanTai->isChecked();
    for (int c = 0; c < BandCount; ++c)
        e.BandCellTexts[c] = GridTime->item(0, c)->text();
    const int hi = ComboBoxHelper1->currentIndex();
    if (hi >= 0 && hi < static_cast<int>(helpers_.size())) {
        e.HelperId = helpers_[static_cast<std::size_t>(hi)].Id;
        // A helper without a positive Sikaku is entered as 1.
        e.Sikaku = helpers_[static_cast<std::size_t>(hi)].Sikaku > 0 ? helpers_[static_cast<std::size_t>(hi)].Sikaku : 1;
    }
    e.Second = BitCheckBoxNinzu->isChecked();
    const bool home = ctx_.Visit.Kind == KindKyotaku;
    e.Unten = home && profile_.DrivingBox && chkUnten->isChecked();
    if (home)
        for (const auto& [b, c] : KasanBoxes)
            if (c->isChecked())
                e.Kasan.push_back(b);
    e.Tekiyou = EditTekiyou->text();
    e.CarFareText = SaNumCarfare->text();
    // The box has to be visible as well as ticked: Prepare may tick it from a loaded visit while
    // the profile keeps it hidden, and then it does not count.
    e.Tuugaku = !home && CheckBoxTuugaku->isVisible() && CheckBoxTuugaku->isChecked();
    e.HonninOver = !home && CheckBoxHonninOver->isChecked();
    e.HonninYenText = home ? QString() : SaNumEditHonninYen->text();
    return e;
}

// Takes the user to the field that SaveVisit refused. The Kinkyu box is there only if the profile
// lists it, so w can stay null, and a disabled control, such as the closed band cells, is passed
// over.
void TFormEntKyotaku::focusOn(TEntryFocus f)
{
    QWidget* w = nullptr;
    switch (f) {
    case TEntryFocus::Content: w = ComboBoxServiceItem; break;
    case TEntryFocus::Start: w = EditStart; break;
    case TEntryFocus::End: w = EditEnd; break;
    case TEntryFocus::BandCells: w = GridTime; break;
    case TEntryFocus::Tekiyou: w = EditTekiyou; break;
    case TEntryFocus::CarFare: w = SaNumCarfare; break;
    case TEntryFocus::HonninYen: w = SaNumEditHonninYen; break;
    case TEntryFocus::Kinkyu:
        for (auto& [b, c] : KasanBoxes)
            if (b == TKasanBox::Kinkyu)
                w = c;
        break;
    default: break;
    }
    if (w && w->isEnabled())
        w->setFocus();
}

// Reached by the button and by F12. F12 does not move the focus, so a time field being edited has
// not had its exit handling yet; that is why it is run here, before the entry is read.
void TFormEntKyotaku::BitBtnServiceSaveClick()
{
    if (profile_.Band) {
        EditStartExit();
        if (BitCheckJikanTai->isChecked() && !GridTimeExit())
            return;
        bandSave();
        return;
    }
    EditStartExit();
    EditEndExit();
    if (BitCheckJikanTai->isChecked() && !GridTimeExit())
        return;
    const TVisitEntry entry = toEntry();
    try {
        // A care worker removed from the master since the list was read.
        if (entry.HelperId > 0) {
            nb::db::Connection& db = DM1->db();
            const auto h = FindHelper(db, db.defaultTransaction(), entry.HelperId);
            // Closes the transaction of the lookup before the save starts its own work below.
            if (db.defaultTransaction().active())
                db.defaultTransaction().commit();
            if (!h) {
                nb::win::showWarning(QStringLiteral("ヘルパー「%1」はヘルパーマスタから削除されています。\n\r"
                                                    "ヘルパーを選択し直してください。")
                                         .arg(ComboBoxHelper1->currentText()));
                ComboBoxHelper1->setFocus();
                return;
            }
        }
        DialogUi ui;
        // The visit and the month total are written in this one unit of work, so they are
        // committed or rolled back together.
        TDM1::Work work(*DM1);
        lastSave_ = SaveVisit(work.db(), work.tr(), ctx_.Visit, entry, editKey_, ui);
        switch (lastSave_.Status) {
        case TSaveVisitStatus::Saved:
            // Has to run before the commit, so that the total and the visit it includes become
            // visible at the same moment.
            if (ctx_.WriteMonthTotal)
                ctx_.WriteMonthTotal(work.db(), work.tr());
            work.commit();
            handOverSave();
            // Shown after the commit, so that no transaction is held open while a message box
            // waits.
            for (const QString& m : lastSave_.Informations)
                nb::win::showInformation(m);
            // Tells closeEvent to let the window go without asking about changes again.
            closing_ = true;
            done(1);
            return;
        case TSaveVisitStatus::Refused:
            // Rolled back before the message for the same reason: the box may stay open for long.
            // The dialog remains with the entry intact.
            work.rollback();
            nb::win::showWarning(lastSave_.Message);
            focusOn(lastSave_.Focus);
            return;
        case TSaveVisitStatus::Cancelled:
            work.rollback();
            return;
        case TSaveVisitStatus::Failed:
            work.rollback();
            nb::win::showError(lastSave_.Message);
            return;
        case TSaveVisitStatus::Changed:
            // Nothing was written: the form reads its list again (result 3).
            work.rollback();
            nb::win::showWarning(lastSave_.Message);
            closing_ = true;
            done(3);
            return;
        }
    } catch (const nb::db::DbError& e) {
        // The dialog stays open with what was typed, so the user can try again or cancel.
        nb::win::showError(VisitSaveFailedMessage(e));
    }
}

// Asks only if the fields differ from the snapshot. Answering no leaves the dialog as it was.
void TFormEntKyotaku::BitBtnCloseClick()
{
    if (IsEntryChanged() &&
        !nb::win::askYesNo(QStringLiteral("データは修正されています。キャンセルして閉じますか？"), nb::win::MsgResult::No))
        return;
    closing_ = true;
    done(2);
}

// QDialog::reject is not called, because it would end with 0 where callers expect 2, and without
// the question about changes.
void TFormEntKyotaku::reject()
{
    // Escape cancels only where the period's dialog has the key; the close box always asks.
    BitBtnCloseClick();
}

void TFormEntKyotaku::closeEvent(QCloseEvent* e)
{
    if (closing_) {
        e->accept();
        return;
    }
    // The event is refused first, as the answer is not known yet. If the user agrees,
    // BitBtnCloseClick ends the dialog through done.
    e->ignore();
    BitBtnCloseClick();
}

void TFormEntKyotaku::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        if (profile_.KeysEscF12 || profile_.EscLabel)
            BitBtnCloseClick();
        // Escape is taken even where the profile gives it no meaning; passed on, it would make
        // QDialog call reject.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Sees the events of the watched children before they do. Returning true swallows a key. The focus
// events are handled but passed on, since the field still needs them to update itself.
bool TFormEntKyotaku::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        if (o == EditStart)
            EditStartExit();
        else if (o == EditEnd)
            EditEndExit();
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_F12) {
        if (profile_.KeysEscF12)
            BitBtnServiceSaveClick();
        // Swallowed in either case, so F12 does nothing where the profile does not use it.
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        if (profile_.KeysEscF12 || profile_.EscLabel)
            BitBtnCloseClick();
        return true;
    }
    // Backspace or "." empties the helper choice, or the ComboBoxKasan choice where that box
    // exists; the list itself has no empty entry to pick.
    if ((o == ComboBoxHelper1 || (ComboBoxKasan && o == ComboBoxKasan)) &&
        (k->key() == Qt::Key_Backspace || k->text() == QStringLiteral("."))) {
        static_cast<QComboBox*>(o)->setCurrentIndex(-1);
        return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // The band cell editor keeps Enter: it ends the cell's edit.
        if (o->objectName() == QStringLiteral("BandCellEditor"))
            return QDialog::eventFilter(o, e);
        // Enter leaves the grid only when its cells pass; otherwise the focus stays on the cell
        // that was refused.
        if (o == GridTime && !GridTimeExit())
            return true;
        // Moving the focus sends FocusOut to the field being left, which runs its exit handling
        // above. Enter is then swallowed, or QDialog could press a default button with it.
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

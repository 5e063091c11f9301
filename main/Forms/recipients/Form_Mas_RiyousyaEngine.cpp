/*
 * Builds and runs the recipient register for the revision its profile names: tables of pages,
 * blocks and items become inputs, which are then read and written by column key. A key can have a
 * widget on two covers or two payment pages, so access goes through slotOf, which picks the page
 * in use from the category and the payment kind; those two must be set before the rest. Editing
 * loads one history into the inputs, save passes them with the stored row to the store functions
 * inside one unit of work, and toIdle empties the form again.
 */
#include "Form_Mas_RiyousyaEngine.h"

#include "Form_Mas_Jigyosya.h"
#include "Form_Mas_Sichoson.h"
#include "UniKokuhoCode_H1810.h"
#include "UnitRiyousyaStore.h"
#include "UnitShare.h"
#include "UnitSupplyPeriod.h"
#include "platform/widgets/TSaLineEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace nb::recipients;
using nb::widgets::MasterController;
using nb::widgets::MasterMode;
using nb::win::MsgButtons;
using nb::win::MsgKind;
using nb::win::MsgResult;

namespace {

// ---- The layout tables ----
// An item is one row of a block: a caption, the control of `key` (named `name`), its unit;
// for a period `key2` is the end date (shown after "～"); for a supply in minutes `name` and
// `name2` are the hour and the minute inputs. A key starting with "@" is a button
// ("@name|caption"); an empty key is a caption alone.
struct TItem {
    const char* key;
    // A "%" in the name becomes "A" or "B" in buildPage, so both covers can share one table and
    // still have distinct object names.
    const char* name;
    const char* caption;
    const char* unit = "";
    // The items are filled by position, so the order of these members is part of every table
    // below; a new member belongs at the end, with a default.
    const char* key2 = "";
    const char* name2 = "";
    // 0 leaves the width to makeField, which has a default for each kind of input.
    int width = 0;
};
struct TBlock {
    // Frame title of the group box built around the items.
    QString caption;
    int column = 0;               // 0 left, 1 right
    std::vector<TItem> items;
    int stackPage = -1;           // the transfer page's inner page (1 bank, 2 postal)
};
struct TPage {
    // The tables give name, caption, slot and blocks by position; transfer and group come last
    // because few pages set them.
    TPage(const char* name, QString caption, int slot, std::vector<TBlock> blocks, bool transfer = false,
          QString group = QString())
        : name(name), caption(std::move(caption)), slot(slot), blocks(std::move(blocks)), transfer(transfer),
          group(std::move(group)) {}
    const char* name;
    QString caption;
    // Becomes the index into slots_ for the page's fields, except for blocks with a stackPage,
    // which go to slot 3 or 4 instead.
    int slot;                     // 0 common, 1 first cover, 2 second (or only) cover
    std::vector<TBlock> blocks;
    bool transfer = false;
    QString group;                // a caption framing all the page's blocks (none: empty)
};

// Captions and keys are kept as UTF-8 literals and are converted here, at the moment they are
// used.
QString U(const char* s) { return QString::fromUtf8(s); }

// Puts the end date in key2 and the name of its input in name2, which buildPage turns into a
// second input on the same row.
TItem Period(const char* start, const char* end, const char* nameStart, const char* nameEnd, const char* caption)
{
    return TItem{start, nameStart, caption, "", end, nameEnd};
}
// One column with two inputs: name2 is the minute input and key2 stays empty, since both inputs
// belong to the same key.
TItem Minutes(const char* key, const char* hour, const char* minute, const char* caption)
{
    return TItem{key, hour, caption, "", "", minute};
}

// The cover blocks; `s` is the suffix of the names ("A" or "B").
std::vector<TBlock> CoverBlocks(bool child, bool newer)
{
    // The same keys are used whichever cover is built; the slot given to the page, not the key,
    // tells the two covers apart later.
    std::vector<TBlock> b;
    b.push_back({U("支給決定障害者等"), 0,
                 {{"JYUKYUSYA_NO", "GridJyukyusyaNO_%", "番　号"},
                  {"KANA", "EditKane_%", "ﾌﾘｶﾞﾅ", "", "", "", 220},
                  {"RIYOUSYA_NAME", "EditRiyousyaNAME_%", "氏　名", "", "", "", 220},
                  {"BIRTH_DAY", "EditBirthDay_%", "生年月日"},
                  {"SEX", "EditSex_%", "性別", "1:男  2:女"},
                  {"POST_NUMBER", "EditPostNumber_%", "〒"},
                  {"ADDRESS1", "EditAddress1_%", "居住地", "", "", "", 250},
                  {"ADDRESS2", "EditAddress2_%", "", "", "", "", 250},
                  {"TEL", "EditTEL_%", "Tel"}}});
    // The child's block goes directly below the recipient's own; the cover for categories 1 and 2
    // of the older layouts is built without it.
    if (child)
        b.push_back({newer ? U("障害児") : U("児童"), 0,
                     {{"JIDOU_KANA", "EditJidouKana_%", "ﾌﾘｶﾞﾅ", "", "", "", 220},
                      {"JIDOU_NAME", "EditJidouName_%", "氏　名", "", "", "", 220},
                      {"JIDOU_BIRTH_DAY", "EditJidouBirthDay_%", "生年月日"},
                      {"JIDOU_SEX", "EditJidouSex%", "性別", "1:男  2:女"}}});
    b.push_back({U("扶養義務者"), 1,
                 {{"HUYO_NAME", "EditHuyoName_%", "氏　名", "", "", "", 200},
                  {"HUYO_TUDUKIGARA", "EditHuyoTudukigara_%", "続柄"},
                  {"HUYO_POST_NUMBER", "EditHuyoPostNumber_%", "〒"},
                  {"HUYO_ADDRESS1", "EditHuyoAddress1_%", "居住地", "", "", "", 230},
                  {"HUYO_ADDRESS2", "EditHuyoAddress2_%", "", "", "", "", 230},
                  {"HUYO_TEL", "EditHuyoTEL_%", "Tel"},
                  {"@BitBtnCopyAddress_%|住所の複写", "", ""}}});
    // The buttons listed here get no action from the table; build() finds them by their finished
    // names and connects them, so renaming one here needs the same change there.
    b.push_back({U("居宅支給決定に係る"), 1,
                 {{"KOUHU_DATE", "EditKouhuDate_%", "交 付 年 月 日"},
                  {"SIKYU_SUPPLY_DATE", "EditSikyuSupplyDate_%", "支 給 決 定 日"},
                  {"SIKYU_SICHOSON_ID", "ComboBoxSikyuSichosonID_%", "支給市町村名", "", "", "", 170},
                  {"@BitBtnSichoson%|市町村", "", ""},
                  {"@ButtonSikyuSichosonID_%|消去", "", ""}}});
    return b;
}

std::vector<TPage> LayoutH1810()
{
    std::vector<TPage> p;
    // The one cover of this revision sits in slot 2 and serves all four categories, so its names
    // end in "B" and slots_[1] stays empty; slotOf relies on this when twoCovers_ is false.
    p.push_back({"TabSheetJidou", U("身体障害者表紙"), 2, CoverBlocks(true, true)});
    p.push_back({"TabSheetKettei1", U("決定内容１"), 0,
                 {{U("居宅介護"), 0,
                   {Period("KYOTAKU_SUPPLY_START_DATE", "KYOTAKU_SUPPLY_END_DATE", "EditKyotakuSupplyStartDate",
                           "EditKyotakuSupplyEndDate", "支給決定期間"),
                    Minutes("KYOTAKU_SINTAI_MINUTE", "SaKyotakuSintaiHour", "SaKyotakuSintaiMinute", "身体介護"),
                    Minutes("KYOTAKU_KAJI_MINUTE", "SaKyotakuKajiHour", "SaKyotakuKajiMinute", "家事援助"),
                    Minutes("KYOTAKU_IDO_MINUTE", "SaKyotakuIdoHour", "SaKyotakuIdoMinute", "通院介助（身体伴う）"),
                    Minutes("KYOTAKU_IDOSINTAI_MINUTE", "SaKyotakuIdosintaiHour", "SaKyotakuIdosintaiMinute", "通院介助"),
                    {"KYOTAKU_NITIJYO_MINUTE", "SaKyotakuJoukou", "通院等乗降介助", "回／月"},
                    {"#SaKyotakuRiyosyaHutanYen", "SaKyotakuRiyosyaHutanYen", "利用者負担額 １割 上限月額", "円"}}},
                  {U("デイサービス"), 0,
                   {Period("DAY_SUPPLY_START_DATE", "DAY_SUPPLY_END_DATE", "EditDaySupplyStartDate",
                           "EditDaySupplyEndDate", "支給決定期間"),
                    {"DAY_NISUU", "SaDayNisuu", "日数", "日／月"},
                    {"DAY_SYOKUJI_KAISUU", "SaDaySyokujiKaisuu", "食事", "回／月"},
                    {"DAY_SOUGEI_KAISUU", "SaDaySougeiKaisuu", "送迎", "回／月"},
                    {"DAY_NYUYOKU_KAISUU", "SaDayNyuyokuKaisuu", "入浴", "回／月"}}},
                  {U("障害程度区分"), 1,
                   {{"SYOUGAI_TEIDO_KUBUN", "ComboBoxSyougaiTeido", "区　　分", "", "", "", 120},
                    Period("SYOUGAI_TEIDO_START_DATE", "SYOUGAI_TEIDO_END_DATE", "EditSyougaiTeidoStartDate",
                           "EditSyougaiTeidoEndDate", "認定有効期間")}},
                  {U("同一建物居住（減算）"), 1, {{"TATEMONO", "rbTatemono", ""}}}},
                 false,
                 U("居宅支給決定の内容")});
    // This page has no group caption, so its blocks lie directly on the page instead of inside a
    // common frame as on the page before.
    p.push_back({"TabSheetKettei2", U("決定内容２"), 0,
                 {{U("短期入所"), 0,
                   {Period("TANKI_SUPPLY_START_DATE", "TANKI_SUPPLY_END_DATE", "EditTankiSupplyStartDate",
                           "EditTankiSupplyEndDate", "支給決定期間"),
                    {"TANKI_NISUU", "SaTankiNisuu", "日数", "日／月"},
                    {"TANKI_SOUGEI_KAISUU", "SaTankiSougeiKaisuu", "送迎", "回／月"},
                    {"TANKI_MANEN_SYOGAI", "CheckTankiManenSyogai", "遷延性意識障害者"},
                    {"TANKI_JYUDO_SYOGAI", "CheckTankiJyudoSyogai", "重症心身障害者"}}},
                  {U("知的障害者地域生活援助"), 0,
                   {Period("TITEKI_SUPPLY_START_DATE", "TITEKI_SUPPLY_END_DATE", "EditTitekiSupplyStartDate",
                           "EditTitekiSupplyEndDate", "支給決定期間"),
                    {"TITEKI_SUPPLY_MONTH", "SaTitekiSupplyMonth", "支給量", "ヶ月"}}},
                  {U("特記事項・予備欄"), 1,
                   {{"TOKKI", "MemoTokki", "特記事項", "", "", "", 260},
                    {"YOBI", "MemoYobi", "予備欄", "", "", "", 260},
                    {"KYUUHOU_NYUUSYO", "CheckBoxTokuteiNyuusyo", "特定旧法受給者（入所）"},
                    {"KYUUHOU_TUUSYO", "CheckBoxTokuteiTuusyo", "特定旧法受給者（通所）"}}},
                  {U("旧法施設支援"), 1,
                   {Period("KYUUHOU_SISETU_START_DATE", "KYUUHOU_SISETU_END_DATE", "EditKyuuhouStartDate",
                           "EditKyuuhouEndDate", "支給決定期間"),
                    {"KYUUHOU_SISETU_MEMO", "MemoKyuuhouSikyuryou", "支給量等", "", "", "", 260},
                    {"KYUUHOU_SISETU_TEIDO_KUBUN", "ComboBoxKyuuhouSyougaiKubun", "障害程度区分", "", "", "", 120}}}}});
    // The two office combos on this page are filled by loadMasters, and plButton1 opens the office
    // master to add to them.
    p.push_back({"TabSheetRiyousyaFutan", U("サービス計画等・利用者負担"), 0,
                 {{U("サービス計画作成費等"), 0,
                   {Period("SERVICE_KEIKAKU_START_DATE", "SERVICE_KEIKAKU_END_DATE", "EditKeikakuStartDate",
                           "EditKeikakuEndDate", "支給期間"),
                    {"SERVICE_KEIKAKU_JIGYOUSYA", "ComboBoxKeikakuJigyousyo", "指定相談支援事業所名", "", "", "", 200},
                    {"SERVICE_KEIKAKU_YOBI", "MemoKeikakuYobi", "予備欄", "", "", "", 240},
                    {"@plButton1|事業所登録", "", ""}}},
                  {U("利用者負担"), 1,
                   {{"", "", "負担割合　１　割"},
                    Period("RIYOUSYA_FUTAN_START_DATE", "RIYOUSYA_FUTAN_END_DATE", "EditFutanStartDate",
                           "EditFutanEndDate", "適用期間"),
                    {"RIYOUSYA_FUTAN_JOSEI", "chkHutanJosei", "負担助成制度　適用有り"},
                    {"RIYOUSYA_FUTAN_JOSEI_GAKU", "SaHutanJoseiGaku", "助成額", "円"},
                    {"RIYOUSYA_FUTAN_SYAFUKU_KEIGEN", "CheckBoxKeigen", "社福軽減措置　適用有り"},
                    Period("RIYOUSYA_KEIGEN_START_DATE", "RIYOUSYA_KEIGEN_END_DATE", "EditKeigenStartDate",
                           "EditKeigenEndDate", "軽減適用期間"),
                    {"RIYOUSYA_FUTAN_JIGYOUSYO", "ComboBoxJougenJigyousyo", "上限管理事業所名", "", "", "", 200},
                    {"RIYOUSYA_FUTAN_TOKKI", "MemoFutanTokki", "特記事項", "", "", "", 240},
                    {"RIYOUSYA_FUTAN_YOBI", "MemoFutanYobi", "予備欄", "", "", "", 240}}}}});
    // The mobility support fields carry the GAISYUTU keys, which save() also looks up for its
    // check of the decision period, and they lie in slot 0 like those of other common pages.
    p.push_back({"TabSheet4", U("移動支援"), 0,
                 {{U("受給者証"), 0, {{"GAISYUTU_JYUKYUSYA_NO", "GridJyukyusyaNO_C", "受給者番号"}}},
                  {U("移動支援事業支給決定の内容"), 0,
                   {Period("GAISYUTU_SUPPLY_START_DATE", "GAISYUTU_SUPPLY_END_DATE", "EditIdouSupplyStartDate",
                           "EditIdouSupplyEndDate", "支給決定期間"),
                    Minutes("GAISYUTU_SINTAI_MINUTE", "SaIDouAHour", "SaIDouAMinute", "移動個別支援ⅠＡ"),
                    Minutes("GAISYUTU_MINUTE", "SaIDouCHour", "SaIDouCMinute", "移動個別支援ⅠＣ"),
                    Minutes("GAISYUTU_1B_MINUTE", "SaIDouBHour", "SaIDouBMinute", "移動個別支援ⅠＢ"),
                    Minutes("GAISYUTU_TUUGAKU_NIMUTE", "SaIDouTuuGakuHour", "SaIDouTuuGakuMinute",
                            "うち通学・通所利用")}},
                  {U("利用者負担"), 1,
                   {{"", "", "負担割合　１　割"},
                    {"GAISYUTU_HONNIN_GENDO_YEN", "SaIdouRiyosyaHutanYen", "上限月額", "円"},
                    Period("GAISYUTU_HUTAN_START_DATE", "GAISYUTU_HUTAN_END_DATE", "EditIdouFutanStartDate",
                           "EditIdouFutanEndDate", "適用期間"),
                    {"GAISYUTU_TOKKI", "MemoIdouFutanTokki", "特記事項", "", "", "", 240}}}}});
    return p;
}

// `first` selects the oldest revision, which has separate amounts for the recipient and the person
// liable and some different captions; the keys of the shared items stay the same.
std::vector<TPage> LayoutOlder(bool first)
{
    std::vector<TPage> p;
    // The two covers must stay the first two pages: SetCategory shows and hides tabs 0 and 1 by
    // index, and the mode hook selects them by index too.
    p.push_back({"TabSheetSintaiTiteki", U("身体・知的表紙"), 1, CoverBlocks(false, false)});
    p.push_back({"TabSheetJidou", U("児童表紙"), 2, CoverBlocks(true, false)});
    TBlock home{U("居　宅　介　護"), 0,
                {Period("KYOTAKU_SUPPLY_START_DATE", "KYOTAKU_SUPPLY_END_DATE", "EditKyotakuSupplyStartDate",
                        "EditKyotakuSupplyEndDate", "支給決定期間"),
                 Minutes("KYOTAKU_SINTAI_MINUTE", "SaKyotakuSintaiHour", "SaKyotakuSintaiMinute",
                         first ? "身体介護中心" : "身体介護"),
                 Minutes("KYOTAKU_KAJI_MINUTE", "SaKyotakuKajiHour", "SaKyotakuKajiMinute",
                         first ? "家事援助中心" : "家事援助"),
                 Minutes("KYOTAKU_IDO_MINUTE", "SaKyotakuIdoHour", "SaKyotakuIdoMinute", first ? "移動介護" : "外出介護"),
                 Minutes("KYOTAKU_IDOSINTAI_MINUTE", "SaKyotakuIdosintaiHour", "SaKyotakuIdosintaiMinute",
                         first ? "移動介護（身体伴う）" : "外出介護（身体伴う）"),
                 Minutes("KYOTAKU_NITIJYO_MINUTE", "SaKyotakuNitijyoHour", "SaKyotakuNitijyoMinute", "日常生活")}};
    // The same key has a different meaning by revision: the first shows an amount per 30 minutes
    // beside that of the person liable, the other a monthly cap. The unit text is all that tells
    // the clerk which one applies.
    if (first) {
        home.items.push_back({"KYOTAKU_RIYOSYA_HUTAN_YEN", "SaKyotakuRiyosyaHutanYen", "利用者負担額（本人）", "円／３０分"});
        home.items.push_back({"KYOTAKU_HUYO_HUTAN_YEN", "SaKyotakuHuyoHutanYen", "利用者負担額（扶養義務者）", "円／３０分"});
    } else {
        home.items.push_back({"KYOTAKU_RIYOSYA_HUTAN_YEN", "SaKyotakuRiyosyaHutanYen", "利用者負担額 １割 上限月額", "円"});
    }
    TBlock day{U("デイサービス"), 1,
               {Period("DAY_SUPPLY_START_DATE", "DAY_SUPPLY_END_DATE", "EditDaySupplyStartDate", "EditDaySupplyEndDate",
                       "支給決定期間"),
                {"DAY_NISUU", "SaDayNisuu", "日数", "日／月"},
                {"DAY_SYOKUJI_KAISUU", "SaDaySyokujiKaisuu", "食事", "回／月"},
                {"DAY_SOUGEI_KAISUU", "SaDaySougeiKaisuu", "送迎", "回／月"},
                {"DAY_NYUYOKU_KAISUU", "SaDayNyuyokuKaisuu", "入浴", "回／月"},
                {"DAY_RIYOSYA_HUTAN_YEN", "SaDayRiyosyaHutanYen", "利用者負担額（本人）", "円／日"}}};
    // The day service amount of the person liable exists only in the first revision, as with home
    // care above.
    if (first)
        day.items.push_back({"DAY_HUYO_HUTAN_YEN", "SaDayHuyoHutanYen", "利用者負担額（扶養義務者）", "円／日"});
    p.push_back({"TabSheetKettei1", U("決定内容１"), 0, {home, day}, false, U("居宅支給決定の内容")});
    p.push_back({"TabSheetKettei2", U("決定内容２"), 0,
                 {{U("短期入所"), 0,
                   {Period("TANKI_SUPPLY_START_DATE", "TANKI_SUPPLY_END_DATE", "EditTankiSupplyStartDate",
                           "EditTankiSupplyEndDate", "支給決定期間"),
                    {"TANKI_NISUU", "SaTankiNisuu", "日数", "日／月"},
                    {"TANKI_SOUGEI_KAISUU", "SaTankiSougeiKaisuu", "送迎", "回／月"},
                    {"TANKI_MANEN_SYOGAI", "CheckTankiManenSyogai", "遷延性意識障害者"},
                    {"TANKI_JYUDO_SYOGAI", "CheckTankiJyudoSyogai", "重症心身障害者"},
                    {"TANKI_RIYOSYA_HUTAN_YEN", "SaTankiRiyosyaHutanYen", "利用者負担額（本人）", "円／日"},
                    {"TANKI_HUYO_HUTAN_YEN", "SaTankiHuyoHutanYen", "利用者負担額（扶養義務者）", "円／日"}}},
                  {U("知的障害者地域生活援助"), 1,
                   {Period("TITEKI_SUPPLY_START_DATE", "TITEKI_SUPPLY_END_DATE", "EditTitekiSupplyStartDate",
                           "EditTitekiSupplyEndDate", "支給決定"),
                    {"TITEKI_SUPPLY_MONTH", "SaTitekiSupplyMonth", "支　給　量", "ヶ月"}}},
                  {U("特記事項・予備欄"), 1,
                   {{"TOKKI", "MemoTokki", "特記事項", "", "", "", 260},
                    {"YOBI", "MemoYobi", "予備欄", "", "", "", 260}}}}});
    // Bank and postal accounts use the same keys, such as GINKO_CODE and KOUZA_NO, on two inner
    // pages. The payment kind itself is in a block without a stackPage, so it stays in slot 0 and
    // can be read before the inner page is known. KOUZA_TYPE exists on the bank page only and
    // reads as empty for a postal account.
    TPage pay{"TabSheetFurikae", U("自動振替"), 0,
              {{U("振替区分"), 0, {{"HURIKAE_KUBN_ID", "RadioHurikaeKubnID", ""}}},
               {U("銀行口座"), 0,
                {{"GINKO_CODE", "EditGinkoCode", "銀行コード"},
                 {"GINKO_NAME", "EditGinkoName", "銀行名", "", "", "", 200},
                 {"SITEN_CODE", "EditSitenCode", "支店コード"},
                 {"SITEN_NAME", "EditSitenName", "支店名", "", "", "", 200},
                 {"KOUZA_TYPE", "RadioKouzaType", "口座種別"},
                 {"KOUZA_NO", "EditKouzaNO", "口座番号"},
                 {"KOUZA_MEIGI", "EditKouzaMeigi", "口座人名義", "", "", "", 240},
                 Period("HURIKAE_START_MONTH", "HURIKAE_END_MONTH", "EditHurikaeStartMonth", "EditHurikaeEndMonth",
                        "振替開始月～終了月")},
                1},
               {U("郵便貯金口座"), 0,
                {{"GINKO_CODE", "EditYuuseiCode", "郵政省番号"},
                 {"GINKO_NAME", "EditYuuseiName", "郵政省名", "", "", "", 200},
                 {"SITEN_CODE", "EditYuuseiKouzaKigou", "振替口座記号"},
                 {"KOUZA_NO", "EditYuuseiKouzaNo", "振替口座番号"},
                 {"KOUZA_MEIGI", "EditYuuseiSimei", "氏　　名", "", "", "", 240},
                 Period("HURIKAE_START_MONTH", "HURIKAE_END_MONTH", "EditYuuseiHurikaeStartMonth",
                        "EditYuuseiHurikaeEndMonth", "振替開始月～終了月")},
                2}},
              true};
    p.push_back(pay);
    return p;
}

std::vector<TPage> LayoutOf(const TRiyousyaProfile& p)
{
    // Any revision other than H1810 gets the older layout, and only H1804Before gets the variant
    // with the person liable.
    return p.revision == Revision::H1810 ? LayoutH1810() : LayoutOlder(p.revision == Revision::H1804Before);
}

// The radio choices of the keys shown as option buttons: value, caption.
std::vector<std::pair<int, QString>> RadioChoices(const QString& key)
{
    // A key listed here is shown as option buttons whatever kind its column has: makeField,
    // fieldText and setFieldText all ask this function first.
    if (key == QLatin1String("TATEMONO"))
        return {{0, U("該当なし")}, {1, U("同一敷地・建物内に居住")}, {2, U("該当建物に居住する２０人以上")},
                {3, U("該当建物に居住する５０人以上")}};
    if (key == QLatin1String("HURIKAE_KUBN_ID"))
        return {{1, U("現金")}, {2, U("銀行口座")}, {3, U("郵便貯金口座")}};
    if (key == QLatin1String("KOUZA_TYPE"))
        return {{1, U("普通")}, {2, U("当座")}};
    // An empty list means that the key is not a group of option buttons.
    return {};
}

bool IsMemo(const QString& key)
{
    // Consulted only in the default case of makeField; a key whose column has a kind handled
    // earlier gets that kind's input even if it is listed here.
    static const QStringList memos = {QStringLiteral("TOKKI"), QStringLiteral("YOBI"),
                                      QStringLiteral("KYUUHOU_SISETU_MEMO"), QStringLiteral("SERVICE_KEIKAKU_YOBI"),
                                      QStringLiteral("RIYOUSYA_FUTAN_TOKKI"), QStringLiteral("RIYOUSYA_FUTAN_YOBI"),
                                      QStringLiteral("GAISYUTU_TOKKI")};
    return memos.contains(key);
}

// The list columns of each revision.
const TGridType GridH1810[9] = {
    {QStringLiteral("ID"), -1, 0, 0, 0, {}, {}},       {QStringLiteral("受給者番号"), 74, 0, 0, 0, {}, {}},
    {QStringLiteral("受 給 者 名"), 116, 0, 0, 0, {}, {}}, {QStringLiteral("性別"), 34, 0, 2, 0, {}, {}},
    {QStringLiteral("身体"), 34, 0, 2, 0, {}, {}},     {QStringLiteral("知的"), 34, 0, 2, 0, {}, {}},
    {QStringLiteral("精神"), 34, 0, 2, 0, {}, {}},     {QStringLiteral("児童"), 34, 0, 2, 0, {}, {}},
    {QStringLiteral("非表示"), 52, 0, 2, 0, {}, {}},
};
// The hidden mark must stay the last column: the constructor takes only the first 7 columns when
// the profile has no hidden flag.
const TGridType GridOlder[8] = {
    {QStringLiteral("ID"), -1, 0, 2, 0, {}, {}},       {QStringLiteral("受給者番号"), 74, 0, 0, 0, {}, {}},
    {QStringLiteral("受 給 者 名"), 150, 0, 0, 0, {}, {}}, {QStringLiteral("性別"), 34, 0, 2, 0, {}, {}},
    {QStringLiteral("身障"), 34, 0, 2, 0, {}, {}},     {QStringLiteral("知的"), 34, 0, 2, 0, {}, {}},
    {QStringLiteral("児童"), 34, 0, 2, 0, {}, {}},     {QStringLiteral("非表示"), 52, 0, 2, 0, {}, {}},
};

// The position in the list is the category less one, and build() reads one caption for each of
// Profile.categories, so the list may not be shorter than that number.
QStringList CategoryCaptions(const TRiyousyaProfile& p)
{
    if (p.revision == Revision::H1810)
        return {U("01:身体障害者"), U("02:知的障害者"), U("03:精神障害者"), U("04:障害児　　")};
    return {U("1:身体障害"), U("2:知的障害"), U("3:児童　　")};
}

QString CoverTitle(const TRiyousyaProfile& p, int category)
{
    // Category 1 takes the first title and 4 the last; the bound keeps a value such as 0 from
    // reading outside the array.
    if (p.revision == Revision::H1810) {
        static const char* const t[] = {"身体障害者表紙", "知的障害者表紙", "精神障害者表紙", "障害児表紙"};
        return U(t[qBound(1, category, 4) - 1]);
    }
    // Category 3 needs no title here, because it is shown on the child's tab, whose caption never
    // changes.
    return category == 2 ? U("知的障害表紙") : U("身体障害表紙");
}

int Today()
{
    // The day as one number, year, month and day in sequence: 2006-04-01 is 20060401.
    return DateToYmd(QDate::currentDate());
}

} // namespace

// The order of the steps matters: the widgets must exist before loadMasters fills the combos, the
// columns must be set before LoadList appends rows, and toIdle comes last so that the form opens
// empty and not in entry.
TFormMasRiyousyaEngine::TFormMasRiyousyaEngine(QWidget* owner, const TRiyousyaProfile& profile, const QString& objectName)
    : TMasterForm(owner, objectName, QStringLiteral("受給者台帳")), Profile(profile)
{
    // Set ahead of everything that picks a cover: slotOf, SetCategory and the mode hook all read
    // it.
    twoCovers_ = profile.revision != Revision::H1810;
    build();
    // FormCreate
    RiyousyaId = -1;
    loadMasters();
    GridList->setColumns(profile.revision == Revision::H1810
                             ? TStringGridEx::columnsFrom(GridH1810)
                             : TStringGridEx::columnsFrom(std::vector<TGridType>(
                                   std::begin(GridOlder), std::begin(GridOlder) + (profile.hasHiddenFlag ? 8 : 7))));
    GridList->setMinimumRows(29);
    // The recipient numbers whole in the program's font: the list and the form grow by what
    // that takes, the entry keeping its width.
    if (const int grow = GridList->widenForDigits(1, 10)) {
        QWidget* listPanel = GridList->parentWidget();
        // The panel has a fixed width from build(), so its minimum width is its true width even
        // though the form has not been laid out yet.
        listPanel->setFixedWidth(listPanel->minimumWidth() + grow);
        resize(width() + grow, height());
    }
    LoadList();
    toIdle();
}

TFormMasRiyousyaEngine::~TFormMasRiyousyaEngine() = default;

// ---- building ----

void TFormMasRiyousyaEngine::registerField(const QString& key, QWidget* w, int slot)
{
    // Enters the widget under its key in its slot. keySlot_ keeps only the base of a pair, 1 for
    // the covers and 3 for the payment pages, and slotOf adds the choice between the two.
    // GINKO_CODE is thus registered in slots 3 and 4 but has the one entry 3. A key with no entry
    // in keySlot_ is found in slot 0.
    slots_[slot][key] = w;
    if (slot == 1 || slot == 2)
        keySlot_[key] = 1;
    else if (slot == 3 || slot == 4)
        keySlot_[key] = 3;
}

// Creates the input that suits the column's kind, hands it to the controller and registers it
// under the key. The caller places the widget in a layout; `parent` owns it.
QWidget* TFormMasRiyousyaEngine::makeField(const QString& key, const QString& name, int slot, QWidget* parent, int width)
{
    // The two inputs of a minutes column have keys ending in ".H" and ".M"; the part before the
    // dot is the column's name, so both find the same column. A key without a column is treated as
    // text.
    const TColumn* col = Profile.column(key.section(QLatin1Char('.'), 0, 0));
    QWidget* w = nullptr;
    const auto choices = RadioChoices(key);
    // Option buttons: the key is registered for the box around them, while the controller gets
    // each button, since the buttons are what the clerk works with.
    if (!choices.empty()) {
        auto* box = new QWidget(parent);
        auto* lay = key == QLatin1String("TATEMONO") ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                                       : static_cast<QBoxLayout*>(new QHBoxLayout(box));
        lay->setContentsMargins(0, 0, 0, 0);
        for (const auto& [value, caption] : choices) {
            auto* r = new QRadioButton(caption, box);
            r->setObjectName(name + QString::number(value));
            // fieldText and setFieldText compare this property, so the stored value does not
            // depend on the order or the captions of the buttons.
            r->setProperty("value", value);
            lay->addWidget(r);
            ctl->addField(r);
            // A change of choice sends toggled twice, once for the button going off and once for
            // the one going on; only the latter turns the inner page.
            if (key == QLatin1String("HURIKAE_KUBN_ID"))
                connect(r, &QRadioButton::toggled, this, [this, value](bool on) {
                    if (on) SetTransferKind(value);
                });
        }
        w = box;
        w->setObjectName(name);
        registerField(key, w, slot);
        return w;
    }
    const ColKind kind = col ? col->kind : ColKind::Text;
    switch (kind) {
    case ColKind::Digits:
    case ColKind::DigitsOptional: {
        // Ten cells, one digit each; fieldText returns a text of the same length, with a space for
        // an empty cell.
        auto* g = new TDigitGrid(parent, 10);
        g->setCellWidth(18);
        w = g;
        break;
    }
    case ColKind::Date: {
        auto* d = new TEraDateEdit(parent);
        d->setFixedWidth(width > 0 ? width : 90);
        w = d;
        break;
    }
    case ColKind::Month: {
        auto* m = new TEraMonthEdit(parent);
        // A month is a number such as 200604. What is typed is first read as a date with "/1"
        // added, then as a complete date, and the day is cut off: 20060401 / 100 is 200604. For
        // display the first day is put back, 200604 * 100 + 1.
        m->setFunctions([](const QString& t) -> std::optional<int> {
            const std::optional<int> ymd = ParseDateText(t.trimmed() + QStringLiteral("/1"));
            if (ymd) return *ymd / 100;
            const std::optional<int> full = ParseDateText(t.trimmed());
            if (full) return *full / 100;
            return std::nullopt;
        }, [](int ym) { return FormatEraYm(ym * 100 + 1); });
        m->setFixedWidth(70);
        w = m;
        break;
    }
    case ColKind::Integer:
        // Slots 3 and 4 are the payment pages. Integer columns in other slots fall through to the
        // numeric input below.
        if (slot >= 3) {
            // Bank, branch and account numbers keep the zeros they are typed with.
            auto* e = new TSaLineEdit(parent);
            // The bank's branch code takes 3 characters and GINKO_CODE takes 4 on either page;
            // everything else takes 9, including SITEN_CODE on the postal page, where it is the
            // account symbol.
            e->setMaxLength(key == QLatin1String("SITEN_CODE") && slot == 3 ? 3 : (key == QLatin1String("GINKO_CODE") ? 4 : 9));
            e->setFixedWidth(width > 0 ? width : 70);
            w = e;
            break;
        }
        [[fallthrough]];
    case ColKind::Minutes:
    case ColKind::TimesX60:
    case ColKind::Code0:
    case ColKind::CodeMinus1:
        // The code kinds become a combo and the number kinds a numeric input.
        if (kind == ColKind::Code0 || kind == ColKind::CodeMinus1) {
            auto* c = new TCodeCombo(parent);
            c->setDisplay(TCodeCombo::Display::BlankName);
            c->setFixedWidth(width > 0 ? width : 170);
            w = c;
        } else {
            auto* n = new TSaNumEdit(parent);
            // Minutes take two digits. The hour input is a number of whole hours in a month, so it
            // is not held to two.
            n->setDigits(key.endsWith(QLatin1String(".M")) ? 2 : 9);
            n->setFixedWidth(width > 0 ? width : (key.endsWith(QLatin1String(".M")) ? 36 : 70));
            w = n;
        }
        break;
    case ColKind::Flag: {
        w = new QCheckBox(parent);
        break;
    }
    case ColKind::Sex: {
        auto* e = new TSaLineEdit(parent);
        // One character is enough, since the sex is typed as 1 or 2.
        e->setMaxLength(1);
        e->setFixedWidth(28);
        w = e;
        break;
    }
    default:
        if (IsMemo(key)) {
            auto* m = new QPlainTextEdit(parent);
            m->setFixedSize(width > 0 ? width : 240, 40);
            // Without this, Tab would be typed into the memo instead of moving to the next input.
            m->setTabChangesFocus(true);
            w = m;
        } else {
            auto* e = new QLineEdit(parent);
            e->setFixedWidth(width > 0 ? width : 100);
            w = e;
        }
        break;
    }
    w->setObjectName(name);
    // The code combos get one more flag than the other inputs, so that their choice is dropped
    // when the form is idle.
    ctl->addField(w, kind == ColKind::Code0 || kind == ColKind::CodeMinus1
                         ? MasterController::Default | MasterController::IdleClearsSelection
                         : MasterController::Default);
    registerField(key, w, slot);
    return w;
}

// Turns one page of the layout into widgets. Each item becomes a grid row with its caption in
// column 0 and its inputs in column 1, except tick boxes and plain captions, which span both
// columns.
QWidget* TFormMasRiyousyaEngine::buildPage(int pageIndex)
{
    // The local list owns the page that `pg` refers to, so it has to live until the end of the
    // method.
    const std::vector<TPage> pages = LayoutOf(Profile);
    const TPage& pg = pages[pageIndex];
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(pg.name));
    QWidget* holder = page;
    if (!pg.group.isEmpty()) {
        // The decision page frames its blocks in one captioned group.
        auto* outer = new QVBoxLayout(page);
        outer->setContentsMargins(4, 4, 4, 4);
        auto* group = new QGroupBox(pg.group, page);
        group->setObjectName(QLatin1String(pg.name) + QStringLiteral("Group"));
        outer->addWidget(group);
        holder = group;
    }
    auto* cols = new QHBoxLayout(holder);
    cols->setContentsMargins(4, 4, 4, 4);
    QVBoxLayout* column[2] = {new QVBoxLayout, new QVBoxLayout};
    cols->addLayout(column[0]);
    cols->addLayout(column[1]);
    QWidget* stackPages[3] = {nullptr, nullptr, nullptr};
    // Three inner pages, 0 for cash, 1 for the bank and 2 for the postal account. Page 0 gets no
    // block and stays blank, which keeps the index equal to the payment kind less one.
    if (pg.transfer) {
        PageFurikae = new QStackedWidget(page);
        PageFurikae->setObjectName(QStringLiteral("PageFurikae"));
        for (int i = 0; i < 3; ++i) {
            stackPages[i] = new QWidget(PageFurikae);
            new QVBoxLayout(stackPages[i]);
            stackPages[i]->layout()->setContentsMargins(0, 0, 0, 0);
            PageFurikae->addWidget(stackPages[i]);
        }
    }
    // Only a page in slot 1 gives "A". The common pages get "B" as well, which has no effect on
    // names without a "%".
    const QString suffix = pg.slot == 1 ? QStringLiteral("A") : QStringLiteral("B");
    for (const TBlock& b : pg.blocks) {
        // The bank block with stackPage 1 goes to slot 3 and the postal block with stackPage 2 to
        // slot 4; with the value -1 the page's own slot holds.
        const int slot = b.stackPage > 0 ? 2 + b.stackPage : pg.slot;
        // Made without a parent; adding it to a layout at the end of the loop gives it to the page
        // or to an inner page.
        auto* box = new QGroupBox(b.caption);
        auto* g = new QGridLayout(box);
        g->setContentsMargins(6, 4, 6, 4);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(3);
        int row = 0;
        for (const TItem& it : b.items) {
            const QString key = U(it.key);
            const QString name = QString::fromLatin1(it.name).replace(QLatin1Char('%'), suffix);
            const QString caption = U(it.caption);
            auto* line = new QHBoxLayout;
            line->setSpacing(3);
            if (key.startsWith(QLatin1Char('@'))) {
                // "@BitBtnCopyAddress_%|住所の複写" splits into the object name and the caption; on the
                // second cover the name becomes BitBtnCopyAddress_B.
                const QStringList parts = key.mid(1).split(QLatin1Char('|'));
                auto* btn = makeButton(QString(parts[0]).replace(QLatin1Char('%'), suffix), parts.value(1), 90, 24);
                btn->setParent(box);
                // Usable only while a recipient is being entered, like the fields the button acts
                // on.
                ctl->addButton(btn, {MasterMode::New, MasterMode::Edit});
                line->addWidget(btn);
                line->addStretch(1);
                g->addLayout(line, row++, 1);
                continue;
            }
            if (key.isEmpty()) {
                delete line;  // a caption row: no line of fields
                g->addWidget(new QLabel(caption, box), row++, 0, 1, 2);
                continue;
            }
            if (key.startsWith(QLatin1Char('#'))) {
                // The mirror of the cap on the home-care block: no column of its own.
                SaKyotakuRiyosyaHutanYen = new TSaNumEdit(box);
                SaKyotakuRiyosyaHutanYen->setObjectName(name);
                SaKyotakuRiyosyaHutanYen->setFixedWidth(70);
                ctl->addField(SaKyotakuRiyosyaHutanYen);
                line->addWidget(SaKyotakuRiyosyaHutanYen);
            } else {
                const TColumn* col = Profile.column(key);
                if (col && col->kind == ColKind::Flag) {
                    // The cast holds because makeField gives a QCheckBox for the Flag kind. The
                    // box carries the caption itself, so no title is made for the row.
                    auto* cb = static_cast<QCheckBox*>(makeField(key, name, slot, box, 0));
                    cb->setText(caption);
                    g->addWidget(cb, row++, 0, 1, 2);
                    delete line;  // the box spans the row: no line of fields
                    continue;
                }
                if (col && col->kind == ColKind::Minutes) {
                    // The two inputs are registered as KEY.H and KEY.M, so the bare column name
                    // finds no widget. Code that needs a duration has to ask for both parts.
                    line->addWidget(makeField(key + QStringLiteral(".H"), name, slot, box, 50));
                    line->addWidget(new QLabel(U("時間"), box));
                    line->addWidget(makeField(key + QStringLiteral(".M"), QString::fromLatin1(it.name2), slot, box, 36));
                    line->addWidget(new QLabel(U("分／月"), box));
                } else {
                    line->addWidget(makeField(key, name, slot, box, it.width));
                    // The end of a period is a field in its own right, with its own column and
                    // key; it shares the row, the slot and the width of the start.
                    if (*it.key2) {
                        line->addWidget(new QLabel(U("～"), box));
                        line->addWidget(makeField(QString::fromLatin1(it.key2),
                                                  QString::fromLatin1(it.name2).replace(QLatin1Char('%'), suffix), slot,
                                                  box, it.width));
                    }
                }
            }
            if (*it.unit)
                line->addWidget(new QLabel(U(it.unit), box));
            line->addStretch(1);
            if (!caption.isEmpty()) {
                auto* t = new TTitlePanel(caption, box);
                // The title grows with a long caption but is at least 96 wide, so that short ones
                // line up down the block.
                t->setMinimumWidth(qMax(96, t->sizeHint().width() + 8));
                t->setFixedHeight(22);
                g->addWidget(t, row, 0);
            }
            // The row number advances here, after the title, so that title and inputs share one
            // row; the branches that leave early advance it themselves.
            g->addLayout(line, row++, 1);
        }
        if (b.stackPage > 0)
            stackPages[b.stackPage]->layout()->addWidget(box);
        else
            column[b.column]->addWidget(box);
    }
    if (pg.transfer)
        column[0]->addWidget(PageFurikae);
    // The stretch takes up the spare height, so the blocks stay at the top of their columns.
    column[0]->addStretch(1);
    column[1]->addStretch(1);
    return page;
}

// Creates every widget, tells the controller which fields and buttons exist and in which modes a
// button works, and connects the actions. It runs once, from the constructor; combos and list are
// filled afterwards.
void TFormMasRiyousyaEngine::build()
{
    const bool newer = Profile.revision == Revision::H1810;
    resize(newer ? 1150 : (Profile.hasHiddenFlag ? 1200 : 1120), newer ? 666 : 682);
    auto* listPanel = new QWidget(this);
    auto* lv = new QVBoxLayout(listPanel);
    lv->setContentsMargins(0, 0, 0, 0);
    if (Profile.hasHiddenFlag) {
        BitCheckBoxDisplay = new QCheckBox(U("非表示の利用者も表示する"), listPanel);
        BitCheckBoxDisplay->setObjectName(QStringLiteral("BitCheckBoxDisplay"));
        lv->addWidget(BitCheckBoxDisplay);
        // Connected to clicked, which only the clerk's action sends, so setting the box from code
        // would not reload the list.
        connect(BitCheckBoxDisplay, &QCheckBox::clicked, this, [this] { LoadList(); });
    }
    GridList = new TMOStringGrid(listPanel);
    GridList->setObjectName(QStringLiteral("GridList"));
    lv->addWidget(GridList, 1);
    listPanel->setFixedWidth(newer ? 436 : (Profile.hasHiddenFlag ? 436 : 350));

    auto* detail = new QWidget(this);
    detail->setObjectName(QStringLiteral("pnlRiyousya"));
    auto* dv = new QVBoxLayout(detail);
    dv->setContentsMargins(0, 0, 0, 0);
    dv->setSpacing(3);

    // History row.
    auto* hist = new QHBoxLayout;
    hist->addWidget(makeTitle(U("履歴番号"), 70));
    ComboBoxHistoryNO = new TCodeCombo(detail);
    ComboBoxHistoryNO->setObjectName(QStringLiteral("ComboBoxHistoryNO"));
    ComboBoxHistoryNO->setDisplay(TCodeCombo::Display::CodeName);
    ComboBoxHistoryNO->setFixedWidth(150);
    hist->addWidget(ComboBoxHistoryNO);
    if (Profile.hasHiddenFlag) {
        chkHidden = new QCheckBox(U("非表示"), detail);
        chkHidden->setObjectName(QStringLiteral("chkHidden"));
        hist->addWidget(chkHidden);
        ctl->addField(chkHidden);
        // The hidden flag belongs to slot 0, as do the category and the cap, so it is the same
        // field whichever cover is in use.
        registerField(QStringLiteral("NON_DISPLAY"), chkHidden, 0);
    }
    hist->addStretch(1);
    BitBtnUpdate = makeButton(QStringLiteral("BitBtnUpdate"), U("履歴追加"), 80, 26);
    BitBtnHistoryDelete = makeButton(QStringLiteral("BitBtnHistoryDelete"), U("履歴削除"), 80, 26);
    hist->addWidget(BitBtnUpdate);
    hist->addWidget(BitBtnHistoryDelete);
    dv->addLayout(hist);

    // Category and cap.
    auto* cat = new QHBoxLayout;
    cat->addWidget(makeTitle(newer ? U("障害区分") : (Profile.hasHiddenFlag ? U("法区分") : U("請求区分")), 70));
    SaHouKubun = new TSaNumEdit(detail);
    SaHouKubun->setObjectName(QStringLiteral("SaHouKubun"));
    SaHouKubun->setDigits(1);
    SaHouKubun->setFixedWidth(28);
    // Keys for the category box are handled in eventFilter, because a new digit must also change
    // the buttons and the cover.
    SaHouKubun->installEventFilter(this);
    ctl->addField(SaHouKubun);
    // Must be in slot 0: slotOf asks for the category to choose a cover, and could not do so if
    // the category itself lay on a cover.
    registerField(QStringLiteral("HOU_KUBUN"), SaHouKubun, 0);
    cat->addWidget(SaHouKubun);
    categoryGroup_ = new QButtonGroup(this);
    static const char* const names[] = {"sbSintai", "sbTiteki", "sbSeisin", "sbJidou"};
    const QStringList captions = CategoryCaptions(Profile);
    for (int i = 0; i < Profile.categories; ++i) {
        // With three categories the third is the child and not the mentally disabled, so its
        // button takes the name sbJidou; the first two names are the same in both cases.
        const char* n = Profile.categories == 4 ? names[i] : (i == 2 ? "sbJidou" : names[i]);
        auto* b = makeButton(QLatin1String(n), captions[i], newer ? 110 : 96, 26);
        b->setCheckable(true);
        // The button's id is the category number, which lets SetCategory find it with
        // button(category).
        categoryGroup_->addButton(b, i + 1);
        CategoryButtons.push_back(b);
        ctl->addButton(b, {MasterMode::New, MasterMode::Edit});
        cat->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { SetCategory(i + 1); });
    }
    cat->addStretch(1);
    dv->addLayout(cat);

    auto* cap = new QHBoxLayout;
    cap->addWidget(makeTitle(Profile.revision == Revision::H1804Before ? U("本人限度額") : U("利用者負担上限月額"), 130));
    SaHonninGendoYen = new TSaNumEdit(detail);
    SaHonninGendoYen->setObjectName(QStringLiteral("SaHonninGendoYen"));
    SaHonninGendoYen->setFixedWidth(80);
    ctl->addField(SaHonninGendoYen);
    registerField(QStringLiteral("HONNIN_GENDO_YEN"), SaHonninGendoYen, 0);
    cap->addWidget(SaHonninGendoYen);
    cap->addWidget(new QLabel(U("円"), detail));
    // The first revision alone has the cap and, further down, the burden class of the person
    // liable.
    if (Profile.revision == Revision::H1804Before) {
        cap->addWidget(makeTitle(U("義務者限度額"), 100));
        cap->addWidget(makeField(QStringLiteral("GIMUSYA_GENDO_YEN"), QStringLiteral("SaGimusyaGendoYen"), 0, detail, 80));
        cap->addWidget(new QLabel(U("円"), detail));
    }
    cap->addStretch(1);
    dv->addLayout(cap);
    auto* kaisou = new QHBoxLayout;
    kaisou->addWidget(makeTitle(Profile.revision == Revision::H1804Before ? U("本人階層区分") : U("所得区分"), 130));
    kaisou->addWidget(makeField(QStringLiteral("RIYOSYA_KAISOU_ID"), QStringLiteral("ComboBoxRiyosyaKaisou"), 0, detail, 150));
    auto* clear1 = makeButton(QStringLiteral("ButtonRiyosyaKaisouClear"), U("消去"), 40, 24);
    ctl->addButton(clear1, {MasterMode::New, MasterMode::Edit});
    // An empty text makes setFieldText clear the combo's selection, so the class goes back to not
    // chosen.
    connect(clear1, &QPushButton::clicked, this, [this] { setFieldText(QStringLiteral("RIYOSYA_KAISOU_ID"), QString()); });
    kaisou->addWidget(clear1);
    if (Profile.revision == Revision::H1804Before) {
        kaisou->addWidget(makeTitle(U("義務者階層区分"), 100));
        kaisou->addWidget(makeField(QStringLiteral("HUYO_KAISOU_ID"), QStringLiteral("ComboBoxHuyoKaisou"), 0, detail, 150));
        auto* clear2 = makeButton(QStringLiteral("ButtonHuyoKaisouClear"), U("消去"), 40, 24);
        ctl->addButton(clear2, {MasterMode::New, MasterMode::Edit});
        connect(clear2, &QPushButton::clicked, this, [this] { setFieldText(QStringLiteral("HUYO_KAISOU_ID"), QString()); });
        kaisou->addWidget(clear2);
    }
    kaisou->addStretch(1);
    dv->addLayout(kaisou);

    PageRiyousyaInfo = new QTabWidget(detail);
    PageRiyousyaInfo->setObjectName(QStringLiteral("PageRiyousyaInfo"));
    const int pageCount = int(LayoutOf(Profile).size());
    for (int i = 0; i < pageCount; ++i) {
        QWidget* page = buildPage(i);
        // Tab index and place in the layout are the same number; CheckInput uses the page number
        // of a failed check directly as a tab index.
        PageRiyousyaInfo->addTab(page, LayoutOf(Profile)[i].caption);
    }
    dv->addWidget(PageRiyousyaInfo, 1);
    ctl->setPageSwitcher([this](int page) { PageRiyousyaInfo->setCurrentIndex(page); });
    // The register's Enter moves on from every input, its memos included: a memo takes no
    // line break from the keyboard.
    ctl->setMemoEnterMovesFocus(true);

    // Bottom bar.
    BitBtnPrint = makeButton(QStringLiteral("BitBtnPrint"), U("印刷"));
    BitBtnPrint->setEnabled(false);
    BitBtnEdit = makeButton(QStringLiteral("BitBtnEdit"), U("編集"));
    BitBtnCancel = makeButton(QStringLiteral("BitBtnCancel"), U("ｷｬﾝｾﾙ"));
    BitBtnDelete = makeButton(QStringLiteral("BitBtnDelete"), U("利用者削除"), 90);
    BitBtnSave = makeButton(QStringLiteral("BitBtnSave"), U("登録"));
    BitBtnNew = makeButton(QStringLiteral("BitBtnNew"), U("新規利用者"), 90);
    BitBtnClose = makeButton(QStringLiteral("BitBtnClose"), U("閉じる"));
    QWidget* bar = makeBar(QColor(0xC0, 0xFF, 0xC0), {BitBtnEdit, BitBtnCancel, BitBtnDelete, BitBtnSave, BitBtnNew});
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtnPrint);
    bottom->addSpacing(10);
    bottom->addWidget(bar);
    bottom->addStretch(1);
    bottom->addWidget(BitBtnClose);

    auto* top = new QHBoxLayout;
    // The H1810 form has the list on the left, the older ones on the right.
    if (newer) {
        top->addWidget(listPanel);
        top->addWidget(detail, 1);
    } else {
        top->addWidget(detail, 1);
        top->addWidget(listPanel);
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(top, 1);
    v->addLayout(bottom);

    // Close is off during entry, so the way back from there is Cancel or Save; closing the window
    // itself is covered by FormCloseQuery.
    ctl->addButton(BitBtnEdit, {MasterMode::Idle});
    ctl->addButton(BitBtnNew, {MasterMode::Idle});
    ctl->addButton(BitBtnClose, {MasterMode::Idle});
    ctl->addButton(BitBtnCancel, {MasterMode::New, MasterMode::Edit});
    ctl->addButton(BitBtnSave, {MasterMode::New, MasterMode::Edit});
    ctl->addButton(BitBtnDelete, {MasterMode::Edit});
    ctl->addButton(BitBtnUpdate, {MasterMode::Edit});
    ctl->addButton(BitBtnHistoryDelete, {MasterMode::Edit});
    // The history combo is not an input but a control that loads another row, so it is registered
    // as a button and works in Edit only.
    ctl->addButton(ComboBoxHistoryNO, {MasterMode::Edit});
    // Runs on a change of mode, for what the fixed button modes cannot express.
    ctl->setModeHook([this](MasterMode m) {
        // The last remaining history cannot be deleted by itself; removing it is the task of the
        // recipient's delete button. The count must therefore be up to date before SetMode(0),
        // which is why LoadHistoryCombo is called first.
        if (m == MasterMode::Edit) BitBtnHistoryDelete->setEnabled(historyButtonsOn_ > 1);
        if (m != MasterMode::Edit) ComboBoxHistoryNO->clear();
        const QColor yellow(0xFF, 0xFF, 0xD0);
        if (m != MasterMode::Idle) {
            MasterController::setFieldColor(SaHouKubun, yellow);
            MasterController::setFieldColor(SaHonninGendoYen, yellow);
        }
        // With two covers any change of mode shows the cover of the category: tab 1 for category
        // 3, tab 0 for the others. With one cover only going idle returns to the first tab.
        if (m == MasterMode::Idle || twoCovers_)
            PageRiyousyaInfo->setCurrentIndex(twoCovers_ ? (Category() == 3 ? 1 : 0) : 0);
    });
    // Check and store as the save button does, but without going idle; whoever calls leave()
    // decides what follows a save.
    ctl->setSaveAction([this] { return CheckInput() && save(false); });

    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormMasRiyousyaEngine::BitBtnEditClick);
    connect(BitBtnNew, &QPushButton::clicked, this, &TFormMasRiyousyaEngine::BitBtnNewClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TFormMasRiyousyaEngine::BitBtnSaveClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormMasRiyousyaEngine::BitBtnCancelClick);
    connect(BitBtnUpdate, &QPushButton::clicked, this, &TFormMasRiyousyaEngine::BitBtnUpdateClick);
    connect(BitBtnHistoryDelete, &QPushButton::clicked, this, &TFormMasRiyousyaEngine::BitBtnHistoryDeleteClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TFormMasRiyousyaEngine::BitBtnDeleteClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
    // activated is sent for a choice by the clerk and not for setCode, so putting the combo back
    // from code starts no new load.
    connect(ComboBoxHistoryNO, &QComboBox::activated, this, [this] { ComboBoxHistoryNOClick(); });
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, &TFormMasRiyousyaEngine::GridListDblClick);

    // The cap and its mirror on the home-care block copy each other.
    if (SaKyotakuRiyosyaHutanYen) {
        // textEdited is sent for typing only, so the setText on the other input does not answer
        // back and loop. For the same reason LoadRecipient has to fill the mirror itself.
        connect(SaHonninGendoYen, &QLineEdit::textEdited, this,
                [this](const QString& t) { SaKyotakuRiyosyaHutanYen->setText(t); });
        connect(SaKyotakuRiyosyaHutanYen, &QLineEdit::textEdited, this,
                [this](const QString& t) { SaHonninGendoYen->setText(t); });
    }
    // A layout with a single cover has only the "B" buttons; findChild gives null for the others
    // and they are skipped.
    for (const char* suffix : {"A", "B"}) {
        const bool first = *suffix == 'A';
        if (auto* b = findChild<QPushButton*>(QStringLiteral("BitBtnCopyAddress_") + QLatin1String(suffix)))
            connect(b, &QPushButton::clicked, this, [this, first] { BitBtnCopyAddressClick(first); });
        if (auto* b = findChild<QPushButton*>(QStringLiteral("ButtonSikyuSichosonID_") + QLatin1String(suffix)))
            connect(b, &QPushButton::clicked, this, [this, first] {
                // Takes the combo of the button's own cover and not the one slotOf would choose.
                if (auto* c = qobject_cast<TCodeCombo*>(slots_[first ? 1 : 2][QStringLiteral("SIKYU_SICHOSON_ID")]))
                    c->clearSelection();
            });
        if (auto* b = findChild<QPushButton*>(QStringLiteral("BitBtnSichoson") + QLatin1String(suffix)))
            connect(b, &QPushButton::clicked, this, [this] {
                QWidget* combo = fieldWidget(QStringLiteral("SIKYU_SICHOSON_ID"));
                // The code is remembered because the lists are filled again once the municipality
                // master returns, and it is then selected anew. -1 stands for no choice and is not
                // set again.
                const int keep = combo ? static_cast<TCodeCombo*>(combo)->codeOr(-1) : -1;
                if (!FormMasSichoson) FormMasSichoson = new TFormMasSichoson(this);
                FormMasSichoson->hide();
                FormMasSichoson->ShowMaster(0);
                loadMasters();
                if (combo && keep > 0) static_cast<TCodeCombo*>(combo)->setCode(keep);
            });
    }
    if (auto* b = findChild<QPushButton*>(QStringLiteral("plButton1")))
        connect(b, &QPushButton::clicked, this, [this] {
            if (!FormMasJigyosya) FormMasJigyosya = new TFormMasJigyosya(this);
            FormMasJigyosya->hide();
            FormMasJigyosya->ShowMaster(0);
            // The pointer is tested again after the master was shown, and if nothing was saved
            // there the lists stay as they are.
            if (!FormMasJigyosya || !FormMasJigyosya->Saved) return;
            // Both office combos get new lists, so both choices are read before the refill and set
            // after it; an empty one is set as no choice.
            const QString k1 = fieldText(QStringLiteral("SERVICE_KEIKAKU_JIGYOUSYA"));
            const QString k2 = fieldText(QStringLiteral("RIYOUSYA_FUTAN_JIGYOUSYO"));
            loadMasters();
            setFieldText(QStringLiteral("SERVICE_KEIKAKU_JIGYOUSYA"), k1);
            setFieldText(QStringLiteral("RIYOUSYA_FUTAN_JIGYOUSYO"), k2);
        });
}

// Reads the code lists in one go and puts them into the combos. It can be called again after a
// master was changed, but the caller has to keep and restore the choices it needs.
void TFormMasRiyousyaEngine::loadMasters()
{
    QStringList sichoson, kaisou, keikaku, jougen;
    const bool first = Profile.revision == Revision::H1804Before;
    read([&](auto& db, auto* tr) {
        sichoson = LoadMasterItems(db, tr, TMasterList::Sichoson);
        // Only the first revision takes the burden classes from the master; the later ones have
        // the four fixed classes below. The office lists are needed by H1810 alone.
        if (first) kaisou = LoadMasterItems(db, tr, TMasterList::Kaisou);
        if (Profile.revision == Revision::H1810) {
            keikaku = LoadMasterItems(db, tr, TMasterList::KeikakuJigyousyo);
            jougen = LoadMasterItems(db, tr, TMasterList::JougenJigyousyo);
        }
    });
    if (!first)
        kaisou = {U("01\t生活保護"), U("02\t低所得１"), U("03\t低所得２"), U("04\t一般")};
    QStringList teido;
    // An item is the code, a tab and the name, the same form as the fixed classes above.
    for (const auto& c : UniKokuhoCode_H1810::SyougaiTeidoKubunCodes_H1810)
        teido << QString::number(c.Code) + QLatin1Char('\t') + c.Name;
    const auto fill = [this](const char* key, const QStringList& items) {
        // Goes through every slot, so the municipality list reaches the combos of both covers,
        // including the hidden one. A key the layout lacks is passed over, such as HUYO_KAISOU_ID
        // after the first revision.
        for (auto& slot : slots_) {
            auto it = slot.find(QLatin1String(key));
            if (it == slot.end()) continue;
            if (auto* c = qobject_cast<TCodeCombo*>(it->second)) c->setCodeItems(items);
        }
    };
    fill("SIKYU_SICHOSON_ID", sichoson);
    fill("RIYOSYA_KAISOU_ID", kaisou);
    fill("HUYO_KAISOU_ID", kaisou);
    fill("SERVICE_KEIKAKU_JIGYOUSYA", keikaku);
    fill("RIYOUSYA_FUTAN_JIGYOUSYO", jougen);
    fill("SYOUGAI_TEIDO_KUBUN", teido);
}

// ---- fields ----

int TFormMasRiyousyaEngine::slotOf(const QString& key) const
{
    // Finds the slot that holds the widget in use for a key. The answer changes with the category
    // and the payment kind, so it is worked out at each call and must not be kept across a change
    // of either.
    const auto it = keySlot_.find(key);
    if (it == keySlot_.end())
        return 0;
    // With two covers, categories 1 and 2 give slot 1 and category 3 gives slot 2; with one cover
    // it is slot 2 for every category.
    if (it->second == 1)
        return twoCovers_ && Category() != 3 ? 1 : 2;
    // Only kind 3 leads to the postal page; cash and no choice use the bank slot. The inner call
    // ends in slot 0, where the kind is registered, so it does not come back here.
    return fieldText(QStringLiteral("HURIKAE_KUBN_ID")) == QLatin1String("3") ? 4 : 3;
}

// Null when the current page has no such key, for example KOUZA_TYPE with a postal account; the
// callers have to allow for that.
QWidget* TFormMasRiyousyaEngine::fieldWidget(const QString& key) const
{
    const auto& slot = slots_[slotOf(key)];
    const auto it = slot.find(key);
    return it == slot.end() ? nullptr : it->second;
}

// 0 for an empty box or text that is not a number. slotOf then treats it like category 1 or 2,
// since only 3 selects the child's cover.
int TFormMasRiyousyaEngine::Category() const
{
    return SaHouKubun ? SaHouKubun->text().trimmed().toInt() : 0;
}

// Gives the value of any input as text, in the form setFieldText takes back. A key without a
// widget reads as empty, the same as an input with nothing in it.
QString TFormMasRiyousyaEngine::fieldText(const QString& key) const
{
    QWidget* w = fieldWidget(key);
    if (!w)
        return QString();
    if (!RadioChoices(key).empty()) {
        for (auto* r : w->findChildren<QRadioButton*>())
            if (r->isChecked()) return r->property("value").toString();
        return QString();
    }
    if (auto* g = qobject_cast<TDigitGrid*>(w)) {
        QString cells;
        for (int i = 0; i < g->digits(); ++i) {
            // An empty cell becomes a space so that each digit keeps its place: with only cells 0
            // and 2 filled by 1 and 3 the text starts "1 3" and is still ten characters long.
            const QString c = g->cellText(i);
            cells += c.isEmpty() ? QStringLiteral(" ") : c;
        }
        return cells;
    }
    if (auto* c = qobject_cast<TCodeCombo*>(w)) {
        const std::optional<int> code = c->code();
        // No selection gives an empty text, not a code such as 0 or -1, so that the two stay
        // distinct.
        return code ? QString::number(*code) : QString();
    }
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return QString();
}

// The opposite of fieldText. It writes to the widget in use, so the category and the payment kind
// must already be right, or the text lands on the wrong cover or payment page.
void TFormMasRiyousyaEngine::setFieldText(const QString& key, const QString& text)
{
    QWidget* w = fieldWidget(key);
    if (!w)
        return;
    if (!RadioChoices(key).empty()) {
        // A value that matches no button changes nothing and the earlier choice stays; callers
        // clear the form first for this reason.
        for (auto* r : w->findChildren<QRadioButton*>())
            if (r->property("value").toString() == text) r->setChecked(true);
        return;
    }
    if (auto* g = qobject_cast<TDigitGrid*>(w)) {
        for (int i = 0; i < g->digits(); ++i) {
            // Every cell is written: those beyond the end of the text, and those where the text
            // has no digit, are emptied, so nothing of a longer earlier number remains.
            const QChar c = i < text.size() ? text[i] : QLatin1Char(' ');
            g->cellEdit(i)->setText(c.isDigit() ? QString(c) : QString());
        }
    } else if (auto* c = qobject_cast<TCodeCombo*>(w)) {
        if (text.isEmpty()) c->clearSelection();
        else c->setCode(text.toInt());
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        // Only the text "1" ticks the box; an empty text or "0" takes the tick away.
        b->setChecked(text == QLatin1String("1"));
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    }
}

TFieldTexts TFormMasRiyousyaEngine::GetFields() const
{
    TFieldTexts f;
    // The category and the payment kind first: they choose the cover and payment page.
    for (const auto& [key, w] : slots_[0])
        f[key] = fieldText(key);
    // Each key goes through fieldText and so through slotOf: with category 3 the child's cover is
    // read, and what is left on the other cover is not collected. The same holds for the payment
    // page not in use.
    for (const auto& [key, base] : keySlot_)
        f[key] = fieldText(key);
    return f;
}

// ---- modes, clearing, category ----

void TFormMasRiyousyaEngine::ClearInput()
{
    // Every field back to its state when the form was created: ticks, option buttons and
    // memos included, so a new recipient inherits nothing from the one shown before.
    ctl->clearFields();
    // After the general clearing, the option groups that need a choice are given one: no reduction
    // for the building, and cash for the payment kind.
    for (int slot = 0; slot < 5; ++slot) {
        auto& m = slots_[slot];
        // count comes before the index operator, which would otherwise add a null widget under the
        // key to every slot.
        if (m.count(QStringLiteral("TATEMONO")))
            for (auto* r : m[QStringLiteral("TATEMONO")]->findChildren<QRadioButton*>())
                if (r->property("value").toInt() == 0) r->setChecked(true);
        if (m.count(QStringLiteral("HURIKAE_KUBN_ID")))
            for (auto* r : m[QStringLiteral("HURIKAE_KUBN_ID")]->findChildren<QRadioButton*>())
                if (r->property("value").toInt() == 1) r->setChecked(true);
    }
    // Called directly as well, since a button that was already ticked sends no toggled and the
    // inner page would stay where it was.
    SetTransferKind(1);
    // The clearing has emptied the category box, so category 1 is set again; this also brings the
    // buttons and the cover in line.
    SetCategory(1);
}

// 0 is editing, 1 a new recipient and 2 idle. Changing the mode only through here keeps EditMode
// and the controller's mode the same.
void TFormMasRiyousyaEngine::SetMode(int mode)
{
    EditMode = mode;
    ctl->setMode(MasterMode(mode));
}

// The state between two entries: inputs at their defaults, no recipient, no stored row.
// BitBtnNewClick builds on this and does not clear again.
void TFormMasRiyousyaEngine::toIdle()
{
    ClearInput();
    RiyousyaId = -1;
    stored_ = TRiyousyaRow();
    shown_.clear();
    SetMode(2);
    // Taken last, from the cleared inputs and after the change of mode, so the snapshot holds
    // nothing of the recipient shown before.
    ctl->takeSnapshot();
}

// The single place where the category changes: the box, the buttons and the cover follow together.
// Changing between 3 and another category on a form with two covers also changes which inputs are
// read; nothing typed is copied to the other cover.
void TFormMasRiyousyaEngine::SetCategory(int category)
{
    // A number outside 1 to Profile.categories is ignored and the old category stays in force.
    if (category < 1 || category > Profile.categories)
        return;
    // The text comes first because Category(), and through it slotOf, reads the box.
    SaHouKubun->setText(QString::number(category));
    if (QAbstractButton* b = categoryGroup_->button(category))
        b->setChecked(true);
    // The chosen button has a black caption and the others a grey one; the index starts at 0 and
    // the category at 1.
    for (int i = 0; i < int(CategoryButtons.size()); ++i)
        CategoryButtons[i]->setCaptionColor(i + 1 == category ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    if (twoCovers_) {
        // Just one of the two covers is visible. Tab 0 serves both category 1 and category 2, so
        // its caption is changed below to fit.
        PageRiyousyaInfo->setTabVisible(0, category != 3);
        PageRiyousyaInfo->setTabVisible(1, category == 3);
        if (category != 3)
            PageRiyousyaInfo->setTabText(0, CoverTitle(Profile, category));
        PageRiyousyaInfo->setCurrentIndex(category == 3 ? 1 : 0);
    } else {
        PageRiyousyaInfo->setTabText(0, CoverTitle(Profile, category));
        PageRiyousyaInfo->setCurrentIndex(0);
    }
}

void TFormMasRiyousyaEngine::SetTransferKind(int kind)
{
    // Kind 1 shows inner page 0, 2 shows 1 and 3 shows 2; other values are brought to the nearest
    // of these. A layout without the payment page has no PageFurikae and nothing happens.
    if (PageFurikae)
        PageFurikae->setCurrentIndex(qBound(1, kind, 3) - 1);
}

bool TFormMasRiyousyaEngine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SaHouKubun && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int k = ke->key();
        // With three categories the keys 1, 2 and 3 are accepted, and 4 only where the profile has
        // a fourth. SetCategory writes the digit, so the key itself is consumed here.
        if (k >= Qt::Key_1 && k < Qt::Key_1 + Profile.categories) {
            SetCategory(k - Qt::Key_0);
            return true;
        }
        // Keys that move the focus go on to the common handling.
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter)
            return TMasterForm::eventFilter(watched, event);
        // All other keys are swallowed, Backspace and Delete too, so the keyboard can neither
        // blank the category nor enter one that does not exist.
        return true;
    }
    return TMasterForm::eventFilter(watched, event);
}

// ---- list, load ----

void TFormMasRiyousyaEngine::LoadList()
{
    // Noted before the rows are cleared, so that the cursor can go back to the same position.
    const int keep = GridList->currentDataRow();
    std::vector<TRiyousyaListRow> rows;
    // A revision without the hidden flag has no tick box to bring such rows back, so there the
    // list is asked for with them included.
    const bool withHidden = !Profile.hasHiddenFlag || (BitCheckBoxDisplay && BitCheckBoxDisplay->isChecked());
    // The old rows are removed only after a successful read; when it fails the list stays as it
    // was.
    if (!read([&](auto& db, auto* tr) { rows = LoadRiyousyaList(db, tr, withHidden); }))
        return;
    GridList->clearRows();
    const int cols = int(GridList->columns().size());
    for (const TRiyousyaListRow& r : rows) {
        QStringList cells;
        // The cells follow the column tables: id, number, name, sex, one cell for each category
        // and then the hidden mark. A change to the tables has to be made here too.
        cells << QString::number(r.id) << r.number << r.name
              << (r.sex == 1 ? U("男") : r.sex == 2 ? U("女") : QString());
        // One mark under the recipient's own category; the other category cells stay blank.
        for (int c = 1; c <= Profile.categories; ++c)
            cells << (r.category == c ? U("◎") : QString());
        if (Profile.hasHiddenFlag)
            cells << (r.nonDisplay == 1 ? U("非表示") : QString());
        while (cells.size() > cols) cells.removeLast();
        GridList->appendRow(cells);
    }
    if (!rows.empty())
        GridList->restoreRow(keep);
}

// Needs HistoryNo to be set already, so it runs after LoadRecipient. The number of items is kept
// for the mode hook, which allows deleting a history only when there is more than one.
void TFormMasRiyousyaEngine::LoadHistoryCombo(int id)
{
    QStringList items;
    read([&](auto& db, auto* tr) { items = LoadHistoryItems(db, tr, id); });
    ComboBoxHistoryNO->setCodeItems(items);
    historyButtonsOn_ = int(items.size());
    ComboBoxHistoryNO->setCode(HistoryNo);
}

// Shows one history of a recipient and remembers it for saving. On every failure it goes idle and
// returns false, so a caller only has to stop; clearing the inputs beforehand and setting the mode
// afterwards are left to the caller.
bool TFormMasRiyousyaEngine::LoadRecipient(int id, int history)
{
    std::optional<TRiyousyaRow> row;
    if (!read([&](auto& db, auto* tr) { row = LoadRiyousya(db, tr, id, history); })) {
        toIdle();
        return false;
    }
    if (!row) {
        // The row can be gone although the list still shows it, so the list is read again after
        // the message.
        box(nb::masters::kRowGone, MsgKind::Information);
        toIdle();
        LoadList();
        return false;
    }
    const int category = int(row->value(QStringLiteral("HOU_KUBUN")).toLongLong());
    // A category the profile lacks, such as 4 on a form with three, is refused. SetCategory would
    // ignore the number, and the recipient would appear, and could be saved, under the category
    // left from the clearing.
    if (category < 1 || category > Profile.categories) {
        box(QStringLiteral("この受給者の法区分（%1）はこの受給者台帳では扱えないため、読み込めません。").arg(category),
            MsgKind::Information);
        toIdle();
        return false;
    }
    // Comes before any field is written: it decides which cover setFieldText writes to.
    SetCategory(category);
    const TFieldTexts fields = RowToFields(Profile, *row);
    const auto kind = fields.find(QStringLiteral("HURIKAE_KUBN_ID"));
    // The payment kind is written ahead of the loop for the same reason. Otherwise the account
    // fields reached before it would go to the bank page even for a postal account.
    if (kind != fields.end()) setFieldText(kind->first, kind->second);
    for (const auto& [key, text] : fields)
        setFieldText(key, text);
    // Setting the cap from code sends no textEdited, so its mirror is filled by hand.
    if (SaKyotakuRiyosyaHutanYen)
        SaKyotakuRiyosyaHutanYen->setText(SaHonninGendoYen->text());
    // Bank and postal numbers are stored as integers: shown again with their leading zeros
    // (a bank code of 4 digits, a branch code of 3), so that the check passes them again.
    const QString kindText = fieldText(QStringLiteral("HURIKAE_KUBN_ID"));
    if (kindText == QLatin1String("2") || kindText == QLatin1String("3")) {
        const auto pad = [this](const char* key, int digits) {
            const QString t = fieldText(QLatin1String(key));
            // A bank code stored as 5 is shown as "0005" and a bank's branch code 12 as "012".
            // Empty and negative values are left alone, and the postal SITEN_CODE is not padded.
            if (!t.isEmpty() && t.toLongLong() >= 0) setFieldText(QLatin1String(key), t.rightJustified(digits, QLatin1Char('0')));
        };
        pad("GINKO_CODE", 4);
        if (kindText == QLatin1String("2")) pad("SITEN_CODE", 3);
    }
    RiyousyaId = id;
    // Taken from the row and not from the argument, which is -1 when the call comes from the list.
    HistoryNo = int(row->value(QStringLiteral("HISTORY_NO")).toLongLong());
    stored_ = *row;
    // Read back from the inputs after the padding, so it has the same form as the fields that
    // save() collects later; the two sets and the stored row are passed on together.
    shown_ = GetFields();
    return true;
}

// ---- checks and writing ----

bool TFormMasRiyousyaEngine::CheckInput()
{
    // Dates and months still as typed are brought into their normal form first, so that the check
    // and the later save see the same text.
    for (auto* d : findChildren<TEraDateEdit*>()) d->normalize();
    for (auto* m : findChildren<TEraMonthEdit*>()) m->normalize();
    // The qualified name is needed: inside the class a plain CheckInput would mean this method.
    const std::optional<TCheckFailure> f = nb::recipients::CheckInput(Profile, GetFields());
    if (!f)
        return true;
    if (f->page >= 0)
        PageRiyousyaInfo->setCurrentIndex(f->page);
    // The field is looked up on the cover in use, so the report names the input the clerk can see.
    // It has an empty name if the failed key has no input.
    QWidget* w = fieldWidget(f->field);
    return ctl->report(nb::widgets::CheckFailure{f->message, w ? w->objectName() : QString(), f->page});
}

// Stores the inputs in one of three ways: a new recipient, a change to the history shown, or a
// further history. It does not run CheckInput, so each caller does that first. False means that
// nothing was stored and the entry goes on.
bool TFormMasRiyousyaEngine::save(bool addHistory)
{
    const TFieldTexts fields = GetFields();
    // -1 leads to the insert below. A recipient being edited, or one getting a new history, keeps
    // its id.
    int id = EditMode == 1 && !addHistory ? -1 : RiyousyaId;
    int history = HistoryNo;
    // A stored row whose home-care or mobility decision period, as saved, leaves out a
    // contract under it or one of its visits is saved only when the clerk agrees.
    if (id >= 1 && !addHistory) {
        // Kind 1 is checked with the KYOTAKU period and kind 2 with the GAISYUTU period.
        for (const auto& [kind, prefix] : {std::pair{1, "KYOTAKU"}, std::pair{2, "GAISYUTU"}}) {
            const QString p = QString::fromLatin1(prefix);
            const auto it = fields.find(p + QStringLiteral("_SUPPLY_START_DATE"));
            const auto et = fields.find(p + QStringLiteral("_SUPPLY_END_DATE"));
            // A revision whose layout has no inputs for the period skips this part.
            if (it == fields.end() || et == fields.end())
                continue;
            // A date that is empty or cannot be read counts as 0 in the period.
            const TSupplyPeriod period{ParseDateText(it->second).value_or(0), ParseDateText(et->second).value_or(0)};
            int outside = 0;
            if (!read([&](auto& db, auto* tr) {
                    outside = FirstDateOutsideSupplyPeriod(db, tr ? *tr : db.defaultTransaction(), id, history, kind,
                                                           period);
                }))
                return false;
            // A positive result is the date that lies outside the period. No is the default
            // answer, so pressing Enter by reflex does not save.
            if (outside > 0)
                if (const std::optional<QString> q = SupplyPeriodQuestion(outside, period))
                    if (!nb::win::askYesNo(*q, MsgResult::No))
                        return false;
        }
    }
    // The writing is one unit of work. The lambda changes only the local id and history, so a
    // failure leaves the members as they were.
    const bool ok = act([&](TDM1::Work& w) {
        if (addHistory)
            history = AddHistory(w.db(), &w.tr(), Profile, fields, stored_, shown_, id, Today());
        else if (id < 1) {
            // A new recipient has no stored row and no fields shown before, so both are passed
            // empty, with history 1; the id comes back from the call.
            id = SaveRecipient(w.db(), &w.tr(), Profile, fields, {}, {}, -1, 1, Today());
            history = 1;
        } else
            SaveRecipient(w.db(), &w.tr(), Profile, fields, stored_, shown_, id, history, Today());
    });
    if (!ok)
        return false;
    // Only now, with the row stored, do the members move on to the new id and history.
    RiyousyaId = id;
    HistoryNo = history;
    // Kept as typed, but a setting the program cannot use is named.
    for (const QString& n : nb::recipients::SaveNotices(Profile, fields))
        box(n, MsgKind::Information);
    return true;
}

// ---- actions ----

void TFormMasRiyousyaEngine::BitBtnEditClick()
{
    const int row = GridList->currentDataRow();
    // No current row and a row without an id both give -1 and end the action.
    const int id = row < 0 ? -1 : GridList->cellInt(row, 0, -1);
    if (id <= 0)
        return;
    // The clearing comes first because loading leaves some things untouched: an option group with
    // an unknown value, and the cover that is not in use.
    ClearInput();
    // -1 asks for no particular history; LoadRecipient takes the number from the row it receives.
    // If it fails it has already gone idle.
    if (!LoadRecipient(id, -1))
        return;
    LoadHistoryCombo(id);
    SetMode(0);
    // Taken after all fields are filled, so the loaded values themselves do not count as changes.
    ctl->takeSnapshot();
}

// The inputs are not cleared here, as toIdle has left them at their defaults and the button works
// only when idle.
void TFormMasRiyousyaEngine::BitBtnNewClick()
{
    RiyousyaId = -1;
    HistoryNo = 1;
    stored_ = TRiyousyaRow();
    shown_.clear();
    SetMode(1);
    PageRiyousyaInfo->setCurrentIndex(twoCovers_ && Category() == 3 ? 1 : 0);
}

void TFormMasRiyousyaEngine::BitBtnSaveClick()
{
    // Nothing is entered in the idle mode, so there is nothing to store.
    if (EditMode == 2 || !CheckInput())
        return;
    if (!save(false))
        return;
    // Reached only after a successful save; a failed check or save leaves the entry open with all
    // that was typed.
    toIdle();
    LoadList();
}

void TFormMasRiyousyaEngine::BitBtnCancelClick()
{
    // The question is set anew before every leave(), because closing, cancelling and switching do
    // not all use the same text.
    ctl->setLeaveQuestion({Profile.askSaveOnClose});
    const auto r = ctl->leave();
    if (r == MasterController::LeaveResult::Stayed)
        return;
    toIdle();
    // Giving up the entry has changed no stored data, so the list is read again only after a save.
    if (r == MasterController::LeaveResult::Saved)
        LoadList();
}

// Decides whether the window may close, with the same question as Cancel.
bool TFormMasRiyousyaEngine::FormCloseQuery()
{
    ctl->setLeaveQuestion({Profile.askSaveOnClose});
    return ctl->mayLeave();
}

void TFormMasRiyousyaEngine::GridListDblClick(int row)
{
    const QString key = GridList->cell(row, 0);
    // Rows without an id, such as the blank ones that fill the list, do nothing.
    if (GridList->cellInt(row, 0, -1) <= 0)
        return;
    if (ctl->entering()) {
        // An entry under way is settled first, with the question for switching; if the clerk
        // stays, the entry and its recipient are left as they are.
        ctl->setLeaveQuestion({Profile.askSaveOnSwitch});
        const auto r = ctl->leave();
        if (r == MasterController::LeaveResult::Stayed)
            return;
        if (r == MasterController::LeaveResult::Saved) {
            toIdle();
            LoadList();
            const int again = GridList->findRow(0, key);
            if (again < 0) return;
            GridList->setCurrentDataRow(again);
        }
    }
    GridList->setCurrentDataRow(row < GridList->filledRows() ? row : GridList->findRow(0, key));
    BitBtnEditClick();
}

void TFormMasRiyousyaEngine::ComboBoxHistoryNOClick()
{
    const int h = ComboBoxHistoryNO->codeOr(-1);
    // Choosing the history already shown neither asks nor loads again.
    if (h <= 0 || h == HistoryNo)
        return;
    ctl->setLeaveQuestion({Profile.askSaveOnSwitch});
    if (ctl->leave() == MasterController::LeaveResult::Stayed) {
        // The combo has already moved to the new choice, so it is put back to the history that is
        // still on the form.
        if (!ComboBoxHistoryNO->setCode(HistoryNo)) ComboBoxHistoryNO->setCurrentIndex(0);
        return;
    }
    const int id = RiyousyaId;
    const int keepHistories = historyButtonsOn_;
    // Cleared before the load for the same reason as in BitBtnEditClick. The form remains in Edit,
    // so there is no SetMode here, only a new snapshot at the end.
    ClearInput();
    if (!LoadRecipient(id, h))
        return;
    historyButtonsOn_ = keepHistories;
    ComboBoxHistoryNO->setCode(HistoryNo);
    ctl->takeSnapshot();
}

void TFormMasRiyousyaEngine::BitBtnUpdateClick()
{
    if (EditMode != 0)
        return;
    // No is the default, so a new history is not added by a stray Enter.
    if (box(Profile.askAddHistory, MsgKind::Information, MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
        return;
    if (!CheckInput())
        return;
    // HistoryNo and the mode change only once the new history is stored.
    if (!save(true))
        return;
    toIdle();
    LoadList();
}

void TFormMasRiyousyaEngine::BitBtnHistoryDeleteClick()
{
    if (EditMode != 0 || RiyousyaId <= 0)
        return;
    // Read from the cover in use, so the question names the recipient on the form.
    const QString name = fieldText(QStringLiteral("RIYOUSYA_NAME"));
    // Two questions, each with Cancel as the default; both must be answered with OK before
    // anything is deleted.
    if (box(Profile.askDeleteHistory1.arg(name), MsgKind::Warning, MsgButtons::OkCancel, MsgResult::Cancel, false) !=
            MsgResult::Ok ||
        box(Profile.askDeleteHistory2, MsgKind::Warning, MsgButtons::OkCancel, MsgResult::Cancel, false) != MsgResult::Ok)
        return;
    const int id = RiyousyaId, h = HistoryNo;
    // Passing the history number limits the deletion to that one; BitBtnDeleteClick passes -1 for
    // the whole recipient.
    if (!act([&](TDM1::Work& w) { DeleteRecipient(w.db(), &w.tr(), id, h); }))
        return;
    toIdle();
    LoadList();
}

void TFormMasRiyousyaEngine::BitBtnDeleteClick()
{
    if (EditMode != 0 || RiyousyaId <= 0)
        return;
    const QString name = fieldText(QStringLiteral("RIYOUSYA_NAME"));
    if (box(Profile.askDelete1.arg(name), MsgKind::Warning, MsgButtons::OkCancel, MsgResult::Cancel, false) !=
            MsgResult::Ok ||
        box(Profile.askDelete2, MsgKind::Warning, MsgButtons::OkCancel, MsgResult::Cancel, false) != MsgResult::Ok)
        return;
    const int id = RiyousyaId;
    // -1 in place of a history number means all of the recipient's histories. If the deletion
    // fails the form stays in Edit with the recipient still shown.
    if (!act([&](TDM1::Work& w) { DeleteRecipient(w.db(), &w.tr(), id, -1); }))
        return;
    toIdle();
    LoadList();
}

void TFormMasRiyousyaEngine::BitBtnCopyAddressClick(bool firstCover)
{
    // Works on the cover that holds the button, so address and destination are on the same page.
    auto& slot = slots_[firstCover ? 1 : 2];
    const auto text = [&](const char* k) {
        auto it = slot.find(QLatin1String(k));
        // Null when the cover has no such input or it is not a line edit; both loops below skip
        // such a key.
        auto* e = it == slot.end() ? nullptr : qobject_cast<QLineEdit*>(it->second);
        return e;
    };
    // The two lists are paired by position, so they must keep the same length and order.
    const char* const from[] = {"POST_NUMBER", "ADDRESS1", "ADDRESS2", "TEL"};
    const char* const to[] = {"HUYO_POST_NUMBER", "HUYO_ADDRESS1", "HUYO_ADDRESS2", "HUYO_TEL"};
    bool filled = false;
    // One filled destination is enough to ask, and the question comes once, before the first input
    // is changed.
    for (const char* k : to)
        if (auto* e = text(k)) filled = filled || !e->text().isEmpty();
    if (filled && box(QStringLiteral("既に住所が入力されています。上書きしますか？"), MsgKind::Plain, MsgButtons::OkCancel) !=
                      MsgResult::Ok)
        return;
    // Empty parts are copied too: if ADDRESS2 is blank, an old HUYO_ADDRESS2 is cleared and not
    // left beside the new address.
    for (int i = 0; i < 4; ++i)
        if (text(from[i]) && text(to[i])) text(to[i])->setText(text(from[i])->text());
}

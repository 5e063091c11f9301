#pragma once
// The service record list "サービス実績一覧表": one service month's recipients with a contract
// and a supply period, their month units, the chosen recipient's details and contract slots,
// and the launch buttons of the record forms. The reads are UnitJissekiList's; the record
// form a button opens for the month comes from its launch table, and each record form
// registers how it is opened (RegisterRecordForm) so that the older revisions can add
// theirs; a form nobody registered yet gives the shell's "not available" message.
//
// WM_REFRESH_JISSEKI arrives as a queued TWindowMessageEvent: the list re-reads the month
// units of the recipient in its current row. The list writes nothing.

#include "UnitShare.h"
#include "records/UnitJissekiList.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class TSaNumEdit;
class TStringGridEx;
class TStyledButton;

class TFormServiceJissekiList : public QWidget {
    Q_OBJECT
public:
    explicit TFormServiceJissekiList(QWidget* parent = nullptr);
    ~TFormServiceJissekiList() override;

    // How a record form is opened: created (owned by the list) when its global is empty,
    // then given ShowJisseki with the slot's records, the kind and the month's first day.
    using RecordFormOpener = std::function<void(TFormServiceJissekiList* list, const TRiyousyaInfo&,
                                                const TKeiyakuInfo&, int kind, const QDate& month)>;
    static void RegisterRecordForm(const QString& formClass, RecordFormOpener opener);
    static bool HasRecordForm(const QString& formClass);
    // Work a record form may do for the list while the clerk looks at it (building the form
    // ahead): run once the event loop is idle after each showing of the list.
    using RecordFormPreparer = std::function<void(TFormServiceJissekiList* list)>;
    static void RegisterRecordFormPreparer(const QString& formClass, RecordFormPreparer preparer);

    // The shown month YYYYMM, read back from the two fields.
    int ShownMonth() const;

    // Hidden while a record form of the list is shown, shown again when it closes.
    void HideForRecordForm();
    void ShowAfterRecordForm();

    // Handlers.
    void FormCreate();
    void BitBtnMonthDownClick();
    void BitBtnMonthUpClick();
    void BitBtnEditClick();
    void BitBtnKyotakuClick();
    void BitBtnGaisyutuClick();
    void BitBtnDayClick();
    void BitBtnCloseClick();
    void WMRefreshJisseki();

    int SelectRiyousyaID = 0;
    nb::records::TKeiyakuSlots Slots;

    // ---- controls ----
    TSaNumEdit* SaNumEditYear = nullptr;
    TSaNumEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnMonthDown = nullptr;
    TStyledButton* BitBtnMonthUp = nullptr;
    QLabel* lblDispCount = nullptr;
    QLabel* lblJissekiCount = nullptr;
    TStringGridEx* GridList = nullptr;
    TStyledButton* BitBtnEdit = nullptr;
    TStyledButton* BitBtnClose = nullptr;
    QLabel* LabelRiyousyaName = nullptr;
    QLabel* LabelSex = nullptr;
    QLabel* LabelBirthDay = nullptr;
    QLabel* LabelJidouName = nullptr;
    QLabel* LabelJidouSex = nullptr;
    QLabel* LabelJidouBirthDay = nullptr;
    QLabel* LabelHouKubun = nullptr;
    QLabel* LabelSikyuSichosonID = nullptr;
    QLabel* LabelJyukyusyaNO = nullptr;
    QLabel* LabelSikyuSupplyDate = nullptr;
    QLabel* LabelTatemono = nullptr;
    TStyledButton* BitBtnKyotaku = nullptr;
    TStyledButton* BitBtnDay = nullptr;
    TStyledButton* BitBtnTanki = nullptr;
    TStyledButton* BitBtnSeikatuEnjyo = nullptr;
    TStyledButton* BitBtnGaisyutu = nullptr;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowRiyousyaList(int ymd);
    // "実績件数": the listed rows whose recipient has a month row.
    void ShowJissekiCount();
    void GetKeiyakuInfo(int riyousyaId, int ymd);
    void SetMonth(int ym);
    void EnableLaunchButtons(bool kyotaku, bool day, bool gaisyutu);
    void Launch(nb::records::TLaunchButton button, const QString& caption);
    QGroupBox* LaunchGroup(const QString& title, TStyledButton*& button, const char* name, const QString& caption,
                           int y);

    // Per grid row: the recipient has a month row (what "実績件数" counts).
    std::vector<bool> rowHasRecords_;
};

extern TFormServiceJissekiList* FormServiceJissekiList;

// The menu's opener of the list ("サービス実績入力").
void RegisterServiceJissekiListOpener();

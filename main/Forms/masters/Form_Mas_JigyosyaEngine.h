/*
 * Declares a database-backed entry form for offices: a grid of rows, a combo that filters them,
 * entry fields, and buttons that move between viewing, editing and saving. The constructor takes
 * the owner, a profile and an object name, so a derived class can differ by its arguments alone.
 * ClearInput, SetEditMode and ReloadList override virtuals of TMasterForm, so calls made through
 * the base end up here. LoadRecord, CheckInput and SaveRecord report failure by returning false,
 * and a caller must test that before going on.
 */
#pragma once
// The office master "事業者マスタ保守": one form engine for both revisions, driven by the
// revision's profile (UnitJigyosyaMaster). TFormMasJigyosya_202404 (the menu's, a child
// window) and TFormMasJigyosya (the first revision, opened modally by the recipient
// register, `Saved` telling it to refill its office lists) are thin entries on it.

#include "MasterFormBase.h"
#include "UnitJigyosyaMaster.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/EraDateEdit.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/TSaNumEdit.h"

#include <QPointer>
#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class TFormMasJigyosyaEngine : public TMasterForm {
    Q_OBJECT
public:
    TFormMasJigyosyaEngine(QWidget* owner, const nb::masters::TOfficeProfile& profile, const QString& objectName);
    ~TFormMasJigyosyaEngine() override;

    // A reference, not a copy: the profile passed to the constructor has to outlive the form, and
    // the form cannot be pointed at another one later.
    const nb::masters::TOfficeProfile& Profile;

    TStringGridEx* GridList = nullptr;
    QComboBox* cmbSelJigyousyo = nullptr;
    TEraDateEdit* EditStartYearMonth = nullptr;
    QCheckBox* chkNotUse = nullptr;
    TCodeCombo* ComboSichosonKubun = nullptr;
    QLineEdit* EditJigyosyaNo1 = nullptr;
    QLineEdit* EditJigyosyaNo2 = nullptr;
    QLineEdit* JigyosyaName = nullptr;
    TCodeCombo* ComboSienKubun = nullptr;
    TCodeCombo* ComboServiceNaiyo = nullptr;
    TCodeCombo* ComboTeiinKibo = nullptr;
    TCodeCombo* ComboTiikiKubun = nullptr;
    // The set of rate fields is held by column name instead of one member each. Look a column up
    // with find(): operator[] on an unknown name would insert a null pointer and make the map look
    // as if it had that field.
    std::map<QString, TSaNumEdit*> RateEdits;   // by column
    QLineEdit* EditPostNumber = nullptr;
    QLineEdit* EditAddress1 = nullptr;
    QLineEdit* EditAddress2 = nullptr;
    QLineEdit* EditDaihyosyaName = nullptr;
    QLineEdit* EditTEL = nullptr;
    QLineEdit* EditFAX = nullptr;
    TCodeCombo* ComboSiteiKijyunKubun = nullptr;
    TCodeCombo* ComboPayType = nullptr;
    QCheckBox* chkSyafukuKeigen = nullptr;
    QRadioButton* rbJiJigyosyo = nullptr;
    QRadioButton* rbTaJigyosyo = nullptr;
    QCheckBox* chkSoudan = nullptr;
    QCheckBox* chkJougen = nullptr;
    QCheckBox* chkSyoninsya = nullptr;
    QCheckBox* chkSyogu = nullptr;
    QCheckBox* chkSyoguTokubetu = nullptr;
    TEraMonthEdit* EditSyoguMonth = nullptr;
    TStyledButton* btnCarriaPath = nullptr;
    QRadioButton* rbTokuteiKasan[5] = {};
    QCheckBox* CheckBoxKousokuGensan = nullptr;
    QCheckBox* CheckBoxGyakutaiGensan = nullptr;
    QCheckBox* CheckBoxJouhouGensan = nullptr;
    QCheckBox* CheckBoxGyoumuGensan = nullptr;
    QGroupBox* GroupKasan = nullptr;
    QCheckBox* CheckSyokujiKasan = nullptr;
    QCheckBox* CheckSougeiKasan = nullptr;
    QCheckBox* CheckNyuyokuKasan = nullptr;
    TStyledButton* BitBtnEdit = nullptr;
    TStyledButton* BitBtnCancel = nullptr;
    TStyledButton* BitBtnDel = nullptr;
    TStyledButton* BitBtnSave = nullptr;
    TStyledButton* BitBtnNew = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    int JigyosyaId = -1;
    bool Saved = false;

    void LoadList(int filter);
    void ClearInput() override;
    void SetEditMode(int mode) override;
    bool LoadRecord(int id);
    bool CheckInput();
    bool SaveRecord(int id, int mode);
    void ComboSienKubunClick();
    void ComboServiceNaiyoClick();
    void SetTeiinKiboItems(int lawClass);

    void BitBtnNewClick();
    void BitBtnEditClick();
    void BitBtnSaveClick();
    void BitBtnCancelClick();
    void BitBtnDelClick();
    void btnCarriaPathClick();
    void GridListDblClick(int row);

protected:
    void showEvent(QShowEvent* e) override;

private:
    nb::masters::TOfficeEntry toEntry() const;
    // The index of the filter combo is itself the filter value, so the order of its items matters
    // to LoadList. With nothing selected Qt gives -1, which LoadList then receives. The combo must
    // exist before the first call, since the pointer starts as null.
    void reload() { LoadList(cmbSelJigyousyo->currentIndex()); }
    void ReloadList() override { reload(); }
    void updateCareerButton();
    void setCodeItems(TCodeCombo* box, const QString& table, const QString& nameCol, const QString& idCol);
};

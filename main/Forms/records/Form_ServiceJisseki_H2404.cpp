#include "Form_ServiceJisseki_H2404.h"

#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_First.h"
#include "Form_ServiceJisseki_H1804.h"
#include "Form_ServiceJisseki_H1810.h"
#include "Form_ServiceJisseki_H1904.h"
#include "Form_ServiceJisseki_H1910.h"
#include "Form_ServiceJisseki_H2104.h"
#include "Form_ServiceJisseki_H2110.h"
#include "Form_ServiceJisseki_H2210.h"
#include "Rep_KyotakuSienJissekiKiroku.h"

#include <QPointer>

TFormServiceJisseki_H2404* FormServiceJisseki_H2404 = nullptr;

namespace {

// The instance built ahead and the list it was built for.
QPointer<TFormServiceJisseki_H2404> spareForm;
QPointer<QWidget> spareOwner;

// The record list's opener of an older revision's form kept in its global.
template <class Form, Form** Global>
void RegisterOlderForm(const QString& cls)
{
    TFormServiceJissekiList::RegisterRecordForm(
        cls, [](TFormServiceJissekiList* list, const TRiyousyaInfo& r, const TKeiyakuInfo& k, int kind, const QDate& month) {
            if (!*Global)
                new Form(list);
            (*Global)->setList(list);
            (*Global)->ShowJisseki(r, k, kind, month);
        });
}

} // namespace

TFormServiceJisseki_H2404::TFormServiceJisseki_H2404(QWidget* owner)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileH2404(), nullptr)
{
    adopt(owner);
    FormServiceJisseki_H2404 = this;
}

TFormServiceJisseki_H2404::TFormServiceJisseki_H2404(QWidget* owner, SpareTag)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileH2404(), nullptr)
{
    adopt(owner);
    // What showing would do first (the style's polish of every control) is done now too.
    ensurePolished();
}

void TFormServiceJisseki_H2404::adopt(QWidget* owner)
{
    setObjectName(QStringLiteral("FormServiceJisseki_H2404"));
    // Owned by the list: freed with it when the list goes first.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TFormServiceJisseki_H2404::~TFormServiceJisseki_H2404()
{
    if (FormServiceJisseki_H2404 == this)
        FormServiceJisseki_H2404 = nullptr;
}

TFormServiceJisseki_H2404* TFormServiceJisseki_H2404::Create(QWidget* list)
{
    if (TFormServiceJisseki_H2404* f = Spare(list)) {
        spareForm.clear();
        spareOwner.clear();
        FormServiceJisseki_H2404 = f;
        return f;
    }
    return new TFormServiceJisseki_H2404(list);
}

void TFormServiceJisseki_H2404::PrepareSpare(QWidget* list)
{
    if (Spare(list))
        return;
    if (spareForm)
        delete spareForm.data();  // built for another list
    spareOwner = list;
    spareForm = new TFormServiceJisseki_H2404(list, SpareTag{});
}

TFormServiceJisseki_H2404* TFormServiceJisseki_H2404::Spare(const QWidget* list)
{
    return spareForm && spareOwner && spareOwner.data() == list ? spareForm.data() : nullptr;
}

void RegisterRecordForms()
{
    RegisterServiceJissekiListOpener();
    RegisterRecordFormFirst();
    RegisterRecordFormH1804();
    RegisterRecordFormH1810();
    RegisterRecordFormH1904();
    TFormServiceJissekiList::RegisterRecordFormPreparer(
        QStringLiteral("TFormServiceJisseki_H2404"), [](TFormServiceJissekiList* list) { TFormServiceJisseki_H2404::PrepareSpare(list); });
    TFormServiceJissekiList::RegisterRecordForm(
        QStringLiteral("TFormServiceJisseki_H2404"),
        [](TFormServiceJissekiList* list, const TRiyousyaInfo& r, const TKeiyakuInfo& k, int kind, const QDate& month) {
            if (!FormServiceJisseki_H2404)
                TFormServiceJisseki_H2404::Create(list);
            FormServiceJisseki_H2404->setList(list);
            FormServiceJisseki_H2404->ShowJisseki(r, k, kind, month);
        });
    // The older revisions (the list routes mobility 2007-09 .. 2012-03 to the 2007-10 form;
    // home care before 2012-04 stays refused by the list).
    RegisterOlderForm<TFormServiceJisseki_H1910, &FormServiceJisseki_H1910>(QStringLiteral("TFormServiceJisseki_H1910"));
    RegisterOlderForm<TFormServiceJisseki_H2104, &FormServiceJisseki_H2104>(QStringLiteral("TFormServiceJisseki_H2104"));
    RegisterOlderForm<TFormServiceJisseki_H2110, &FormServiceJisseki_H2110>(QStringLiteral("TFormServiceJisseki_H2110"));
    RegisterOlderForm<TFormServiceJisseki_H2210, &FormServiceJisseki_H2210>(QStringLiteral("TFormServiceJisseki_H2210"));
    // The print button previews the record sheet of the form's office, recipient and month:
    // the home-care sheet (the 2006-10 sheet for the older forms up to 2012-03), or the
    // mobility record book for the mobility kind.
    for (const QString& cls : {QStringLiteral("TRepKyotakuSienJissekiKiroku2_H3004"),
                               QStringLiteral("TRepKyotakuSienJissekiKiroku2_H2404"),
                               QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1810"),
                               QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810")})
        TFormServiceJissekiFrame::RegisterRecordSheet(
            cls, [](int riyousyaId, int ymonth, const QString&, int kind, int jigyosyaId, QWidget* owner) {
                PreviewJissekiKiroku(jigyosyaId, riyousyaId, ymonth, kind, owner);
            });
}

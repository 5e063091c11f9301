/*
 * Puts the record-form frame into use with the 2006-04 profile and tracks the open form through
 * one global pointer. Registration stores, under fixed names, an opener for the record list and
 * two sheet printers for the frame. Each of these creates its window on first use, finds it again
 * through its global, and then passes its arguments on.
 */
#include "Form_ServiceJisseki_H1804.h"

#include "Form_ServiceJissekiList.h"
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_H1804.h"
#include "Rep_KyotakuSienJissekiKiroku2_H1804.h"

TFormServiceJisseki_H1804* FormServiceJisseki_H1804 = nullptr;

TFormServiceJisseki_H1804::TFormServiceJisseki_H1804(QWidget* owner)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileH1804(), nullptr)
{
    setObjectName(QStringLiteral("FormServiceJisseki_H1804"));
    // The constructor fills the global itself, so the opener can ignore the result of new.
    FormServiceJisseki_H1804 = this;
    // The frame is given no parent, so Qt would not delete the form along with its owner; this
    // connection does so instead.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TFormServiceJisseki_H1804::~TFormServiceJisseki_H1804()
{
    // Clears the global only while it still points here, so a later form is not lost.
    if (FormServiceJisseki_H1804 == this)
        FormServiceJisseki_H1804 = nullptr;
}

void RegisterRecordFormH1804()
{
    TFormServiceJissekiList::RegisterRecordForm(
        QStringLiteral("TFormServiceJisseki_H1804"),
        [](TFormServiceJissekiList* list, const TRiyousyaInfo& r, const TKeiyakuInfo& k, int kind, const QDate& month) {
            if (!FormServiceJisseki_H1804)
                new TFormServiceJisseki_H1804(list);
            // The list is handed over on each opening, since a reused form was built by an earlier
            // call.
            FormServiceJisseki_H1804->setList(list);
            FormServiceJisseki_H1804->ShowJisseki(r, k, kind, month);
        });
    // The outing-care sheet (service kind 2) and the home-care sheet of these months, each
    // created with the form as owner when its global is empty.
    TFormServiceJissekiFrame::RegisterRecordSheet(
        QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804"),
        [](int riyousyaId, int ymonth, const QString& sichoson, int kind, int jigyosyaId, QWidget* owner) {
            // The owner matters only for the call that creates the sheet; later calls reuse the
            // existing one.
            if (!RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804)
                new TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804(owner);
            RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804->PreviewRecipient(riyousyaId, ymonth, sichoson, kind, jigyosyaId);
        });
    TFormServiceJissekiFrame::RegisterRecordSheet(
        QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1804"),
        [](int riyousyaId, int ymonth, const QString& sichoson, int kind, int jigyosyaId, QWidget* owner) {
            if (!RepKyotakuSienJissekiKiroku2_H1804)
                new TRepKyotakuSienJissekiKiroku2_H1804(owner);
            RepKyotakuSienJissekiKiroku2_H1804->PreviewRecipient(riyousyaId, ymonth, sichoson, kind, jigyosyaId);
        });
}

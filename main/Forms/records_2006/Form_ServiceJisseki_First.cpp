/*
 * Gives the record list an opener for the first revision's form and the frame a preview for its
 * record sheet. The opener creates the form when the global is empty, and the constructor fills
 * that global, so later openings reuse the instance until its destructor clears it.
 */
#include "Form_ServiceJisseki_First.h"

#include "Form_ServiceJissekiList.h"
#include "Rep_KyotakuSienJissekiKiroku2.h"

namespace nb::records_first {

TFormServiceJisseki* FormServiceJisseki = nullptr;

TFormServiceJisseki::TFormServiceJisseki(QWidget* owner)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileFirst(), nullptr)
{
    setObjectName(QStringLiteral("FormServiceJisseki"));
    FormServiceJisseki = this;
    // The frame gets no parent, so this connection is what ties the form's lifetime to the
    // owner's.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TFormServiceJisseki::~TFormServiceJisseki()
{
    if (FormServiceJisseki == this)
        FormServiceJisseki = nullptr;
}

bool TFormServiceJisseki::ShowJisseki(const TRiyousyaInfo& riyousya, const TKeiyakuInfo& keiyaku, const QDate& date)
{
    // Service kind 0: every home-care content is shown; the lines' kind is the contract's.
    return TFormServiceJissekiFrame::ShowJisseki(riyousya, keiyaku, 0, date);
}

} // namespace nb::records_first

void RegisterRecordFormFirst()
{
    using nb::records_first::FormServiceJisseki;
    TFormServiceJissekiList::RegisterRecordForm(
        QStringLiteral("TFormServiceJisseki"),
        [](TFormServiceJissekiList* list, const TRiyousyaInfo& r, const TKeiyakuInfo& k, int, const QDate& month) {
            // The result of new is dropped because the constructor stores the form in the global
            // used below. The service kind the list passes is left unnamed, since ShowJisseki
            // gives the frame 0.
            if (!FormServiceJisseki)
                new nb::records_first::TFormServiceJisseki(list);
            FormServiceJisseki->setList(list);
            FormServiceJisseki->ShowJisseki(r, k, month);
        });
    // The first revision's home-care sheet, created with the form as owner when its global is empty.
    TFormServiceJissekiFrame::RegisterRecordSheet(
        QStringLiteral("TRepKyotakuSienJissekiKiroku2"),
        [](int riyousyaId, int ymonth, const QString& sichoson, int kind, int jigyosyaId, QWidget* owner) {
            if (!RepKyotakuSienJissekiKiroku2)
                new TRepKyotakuSienJissekiKiroku2(owner);
            RepKyotakuSienJissekiKiroku2->PreviewRecipient(riyousyaId, ymonth, sichoson, kind, jigyosyaId);
        });
}

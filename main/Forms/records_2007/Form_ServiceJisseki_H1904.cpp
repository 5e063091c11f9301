/*
 * Runs the record-form frame with the 2007-04 profile, keeps the open form in a global, and
 * registers an opener that reuses that form or creates it when the global is empty.
 */
#include "Form_ServiceJisseki_H1904.h"

#include "Form_ServiceJissekiList.h"

TFormServiceJisseki_H1904* FormServiceJisseki_H1904 = nullptr;

TFormServiceJisseki_H1904::TFormServiceJisseki_H1904(QWidget* owner)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileH1904(), nullptr)
{
    setObjectName(QStringLiteral("FormServiceJisseki_H1904"));
    FormServiceJisseki_H1904 = this;
    // Stands in for Qt's parent ownership, since the frame is built without a parent.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TFormServiceJisseki_H1904::~TFormServiceJisseki_H1904()
{
    if (FormServiceJisseki_H1904 == this)
        FormServiceJisseki_H1904 = nullptr;
}

void RegisterRecordFormH1904()
{
    TFormServiceJissekiList::RegisterRecordForm(
        QStringLiteral("TFormServiceJisseki_H1904"),
        [](TFormServiceJissekiList* list, const TRiyousyaInfo& r, const TKeiyakuInfo& k, int kind, const QDate& month) {
            if (!FormServiceJisseki_H1904)
                new TFormServiceJisseki_H1904(list);
            // The list comes before ShowJisseki, and on reuse too, as the constructor does not
            // store it.
            FormServiceJisseki_H1904->setList(list);
            FormServiceJisseki_H1904->ShowJisseki(r, k, kind, month);
        });
}

/*
 * Runs the record-form frame with the 2006-10 profile, keeps the open form in a global, and
 * registers an opener that creates the form or refills the open one.
 */
#include "Form_ServiceJisseki_H1810.h"

#include "Form_ServiceJissekiList.h"

TFormServiceJisseki_H1810* FormServiceJisseki_H1810 = nullptr;

TFormServiceJisseki_H1810::TFormServiceJisseki_H1810(QWidget* owner)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileH1810(), nullptr)
{
    setObjectName(QStringLiteral("FormServiceJisseki_H1810"));
    FormServiceJisseki_H1810 = this;
    // The frame gets a null parent, so the owner's end is followed through this signal.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TFormServiceJisseki_H1810::~TFormServiceJisseki_H1810()
{
    if (FormServiceJisseki_H1810 == this)
        FormServiceJisseki_H1810 = nullptr;
}

void RegisterRecordFormH1810()
{
    TFormServiceJissekiList::RegisterRecordForm(
        QStringLiteral("TFormServiceJisseki_H1810"),
        [](TFormServiceJissekiList* list, const TRiyousyaInfo& r, const TKeiyakuInfo& k, int kind, const QDate& month) {
            if (!FormServiceJisseki_H1810)
                new TFormServiceJisseki_H1810(list);
            // Set on every opening, because a reused form skips the constructor.
            FormServiceJisseki_H1810->setList(list);
            FormServiceJisseki_H1810->ShowJisseki(r, k, kind, month);
        });
}

#pragma once
// The monthly record form of the first revision (service months before 2006-04): the
// record-form frame with the first revision's profile. The form takes no service kind: the
// kind is the contract's (1 home care, 2 day service, 3 short stay, 4 community living). Its
// visits are coded band by band, every line is listed with the burdens of both payers (the
// user and the liable person), and each payer has a cap-reached day of its own.
//
// The record list creates it into FormServiceJisseki when that is empty (owner: the list) and
// calls ShowJisseki; it frees itself when it closes and empties the global. The first
// revision's form, its visit-entry dialog and its cap dialog carry the names the engines of
// the later revisions also use (TFormServiceJisseki, TFormEntKyotaku), so they live in
// nb::records_first.

#include "Form_ServiceJissekiFrame.h"

namespace nb::records_first {

class TFormServiceJisseki : public TFormServiceJissekiFrame {
    Q_OBJECT
public:
    explicit TFormServiceJisseki(QWidget* owner = nullptr);
    ~TFormServiceJisseki() override;
    // Fills the form for the recipient, the contract (whose kind it takes) and the month.
    bool ShowJisseki(const TRiyousyaInfo& riyousya, const TKeiyakuInfo& keiyaku, const QDate& date);
};

extern TFormServiceJisseki* FormServiceJisseki;

} // namespace nb::records_first

// The record list's opener of this form (months before 2006-04) and its record sheet.
void RegisterRecordFormFirst();

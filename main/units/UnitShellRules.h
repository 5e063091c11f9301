#pragma once
// Rules of the main menu and the provision-month dialog: which revision of a form the
// provision month chooses, month stepping, and the month texts of the menu.

#include <QString>

namespace nb::shell {

// Revisions of the recipient register and of the contract form.
enum class RegisterRevision { First, H1804, H1810 };
// below 200604: First; 200604 to 200609: H1804; from 200610: H1810 (0 counts as below all).
RegisterRevision RegisterRevisionFor(int serviceYMonth);

// The claim data form: below 200709 the older form directly, from 200709 the selection
// dialog and the current form.
bool UsesClaimSelection(int serviceYMonth);

// The month before (year, month); April 2003 itself stays (the lowest month the button
// reaches from above).
void StepMonthBack(int& year, int& month);
void StepMonthForward(int& year, int& month);

// Era name, two-digit era year, "年", two-digit month, "月" of month YYYYMM
// (202404 -> 令和06年04月); empty before the first era.
QString EraMonthText(int yyyymm);
// The same with "日": 20240401 -> 令和06年04月01日.
QString EraDayText(int yyyymmdd);
// The text made full width (06 -> ０６).
QString ToFullWidthDigits(const QString& text);

// "Nobelsaシステム" + separator + "【" + full-width month text + "】", or the title alone
// when the month is 0.
QString MenuCaption(const QString& title, int serviceYMonth, const QString& separator);
// "提供月 " + month text, or "提供年月設定なし".
QString MonthPanelText(int serviceYMonth);

} // namespace nb::shell

#pragma once
// The department's charge-slip counter (CLINICAL_AREA..tbPulmoSlip): shows the number the next
// slip gets and stores another one typed in its place. A number is refused when another
// department reports it used, or when a slip of this counter carries it already: handing it out
// again would print two slips under one number. Issued slips above the number stored do not
// stand in the way: the counter passes over them, so a counter at its end can always be set back
// to a free number.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
namespace Ui {
class frmChargeslipsetting;
}

class frmChargeslipsetting : public ui::Form {
  Q_OBJECT
 public:
  frmChargeslipsetting();
  ~frmChargeslipsetting() override;

  QLabel* Label1;
  QLabel* Label2;  // "Proceed"
  QLabel* Label3;
  QLineEdit* txtChargeslip;

  // True when the other department's check reports "C<number>W" as used.
  bool Get_Refnum(const QString& RefNum);
  // Proceed: checks the typed number and stores it.
  void Label2_Click();

  // The largest number stored: the counter (a 32-bit number on both engines) carries on from it
  // for over a billion slips, and "C<n>PA" stays short of every slip-number column.
  static constexpr qlonglong kLargest = 999999999;
  // The refusal of a number above kLargest.
  static QString LargestText();

 protected:
  void Form_Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::frmChargeslipsetting> ui_;
};

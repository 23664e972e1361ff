#pragma once
// The patient's CDF figures, as modCDF::Get_PatientCDF left them; shown modally by the
// out-patient request form.
#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;

class frmCdfViewing : public ui::Form {
  Q_OBJECT
 public:
  frmCdfViewing();

  void setHospBill(double v) { m_hospBill = v; }
  void setTotalCDF(double v) { m_totalCdf = v; }
  void setPaidCDF(double v) { m_paidCdf = v; }
  void setCDFBalance(double v) { m_balance = v; }
  void setNetHospBill(double v) { m_netBill = v; }

  QLineEdit* txtHospBill;
  QLineEdit* txtTotalCDF;
  QLineEdit* txtPaidCDF;
  QLineEdit* txtCDFBalance;
  QLineEdit* txtNetHospBill;
  QPushButton* cmdClose;

  void cmdClose_Click();
  // Two decimals, thousands grouped, negative amounts in parentheses: (1,234.50).
  static QString FormatAmount(double v);

 protected:
  void Form_Load() override;

 private:
  double m_hospBill = 0, m_totalCdf = 0, m_paidCdf = 0, m_balance = 0, m_netBill = 0;
};

/*
 * Shows five amounts in read-only boxes and works none of them out: the balance and the net bill
 * appear as they were handed in. The setters only store numbers, and Form_Load turns them into
 * text, so they must be called before the form loads; a later call changes no box.
 */
#include "core/frmCdfViewing.h"
#include "platform/ui/handler.h"

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/values.h"

frmCdfViewing::frmCdfViewing() : ui::Form(QStringLiteral("frmCdfViewing")) {
  setWindowTitle(QStringLiteral("CDF"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("CDF Details"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  heading->setFont(bold);
  layout->addWidget(heading);
  auto* form = new QFormLayout;
  // Each call adds one row, so the order of the calls below is the order on screen.
  auto box = [this, form](const char* name, const char* caption) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(Qt::AlignRight);
    edit->setReadOnly(true);
    form->addRow(QString::fromUtf8(caption), edit);
    return edit;
  };
  txtHospBill = box("txtHospBill", "Hospital Bill :");
  txtTotalCDF = box("txtTotalCDF", "Total CDF :");
  txtPaidCDF = box("txtPaidCDF", "Utilized CDF :");
  txtCDFBalance = box("txtCDFBalance", "CDF Balance :");
  txtNetHospBill = box("txtNetHospBill", "Net Hosp. Bill After CDF :");
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdClose = new QPushButton(QStringLiteral("&Close"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  cmdClose->setAutoDefault(false);
  buttons->addWidget(cmdClose);
  layout->addLayout(buttons);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
  setCancelButton(cmdClose);
}

// The sign is judged after rounding: -1234.5 gives (1,234.50), while -0.001 rounds to 0.00 and
// stays without parentheses. Taking the absolute value first keeps a minus sign out of the digits.
QString frmCdfViewing::FormatAmount(double v) {
  const QString digits = db::FixedText(qAbs(v), 2, db::Digits::Grouped);
  return v < 0 && digits != QLatin1String("0.00") ? QLatin1Char('(') + digits + QLatin1Char(')') : digits;
}

void frmCdfViewing::Form_Load() {
  txtHospBill->setText(FormatAmount(m_hospBill));
  txtTotalCDF->setText(FormatAmount(m_totalCdf));
  txtPaidCDF->setText(FormatAmount(m_paidCdf));
  txtCDFBalance->setText(FormatAmount(m_balance));
  txtNetHospBill->setText(FormatAmount(m_netBill));
}

void frmCdfViewing::cmdClose_Click() { Unload(); }

KAVDELL_REGISTER_FORM(frmCdfViewing)

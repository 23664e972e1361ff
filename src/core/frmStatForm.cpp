/*
 * Builds a small window whose remarks box turns its text into upper case, with a Save button at
 * the lower right; Esc is set to unload the window, and the controls are public members that other
 * code can reach.
 */
#include "core/frmStatForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/input.h"

frmStatForm::frmStatForm() : ui::Form(QStringLiteral("frmStatForm")) {
  setWindowTitle(QStringLiteral("STAT REQUEST FORM"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Remarks"), this));
  txtRemarks = new QPlainTextEdit(this);
  txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
  ui::ForceUpperCase(txtRemarks);
  layout->addWidget(txtRemarks);
  cmdSave = new QPushButton(QStringLiteral("&Save"), this);
  cmdSave->setObjectName(QStringLiteral("cmdSave"));
  layout->addWidget(cmdSave, 0, Qt::AlignRight);
  setEscapeUnloads(true);
}

KAVDELL_REGISTER_FORM(frmStatForm)

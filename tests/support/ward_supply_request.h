#pragma once
// The ward's central-supply request entry of the confined DELA CRUZ, JUAN (admission 240101), chosen
// from the in-patient listing, with one nasal cannula entered: ready to be saved (cmdMedOption[0]).
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "platform/components/listing_window.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"
#include "ward_requests/WardRequestEntry.h"

namespace testsupport {

inline WardRequestEntry& EnterSupplyRequest() {
  auto& f = static_cast<WardRequestEntry&>(*ui::formByName(QStringLiteral("frmCSEntry")));
  f.Show();
  f.optType[2]->click();
  f.txtPname->setText(QStringLiteral("240101"));
  ui::script().expectModal(QStringLiteral("frmPatientListing"), [](ui::Form& listing) {
    static_cast<ComponentListWindow&>(listing).cmdSelect->click();
  });
  QTest::keyClick(f.txtPname, Qt::Key_Return);
  f.mshflexEntry->setTextMatrix(1, WardRequestEntry::kCode, QStringLiteral("20003"));
  f.mshflexEntry->setTextMatrix(1, WardRequestEntry::kDescription, QStringLiteral("NASAL CANNULA, ADULT"));
  f.mshflexEntry->setTextMatrix(1, WardRequestEntry::kQuantity, QStringLiteral("1"));
  f.mshflexEntry->setTextMatrix(1, WardRequestEntry::kAmount, QStringLiteral("65"));
  return f;
}

}  // namespace testsupport

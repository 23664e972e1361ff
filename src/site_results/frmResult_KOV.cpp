/*
 * Adds a collection time to the shared site result form. The picker holds a fixed date once
 * cleared, then takes the server's time or the stored one, and its value leaves as the last of the
 * site's values.
 */
#include "site_results/frmResult_KOV.h"

#include <QDateTimeEdit>

#include "platform/db/datetime.h"
#include "platform/db/recordset.h"
#include "platform/ui/form.h"
#include "ui_frmResult_KOV.h"

KAVDELL_REGISTER_FORM(frmResult_KOV)

namespace {
// What the picker holds until an opening sets it.
const QDateTime kUnset(QDate(2005, 9, 5), QTime(0, 0));
}  // namespace

frmResult_KOV::frmResult_KOV() : site_results::SiteResultForm(QStringLiteral("frmResult_KOV")), ui_(std::make_unique<Ui::frmResult_KOV>()) {
  ui_->setupUi(this);
  // The overrides below use this pointer without a null check, so it has to be set before any of
  // them runs.
  txtTimeCollect = ui_->txtTimeCollect;
  BindSite();
}

frmResult_KOV::~frmResult_KOV() = default;

void frmResult_KOV::ClearValues() {
  SiteResultForm::ClearValues();
  // The picker has no blank state here, so a fixed date replaces the time of the request shown
  // before.
  txtTimeCollect->setDateTime(kUnset);
}

void frmResult_KOV::ShowEntryDefaults(const QDateTime& serverTime) {
  if (serverTime.isValid()) txtTimeCollect->setDateTime(serverTime);
}

void frmResult_KOV::ShowStoredValues(const db::Recordset& values) {
  SiteResultForm::ShowStoredValues(values);
  QDateTime stored = values["TimeCollect"].Value().toDateTime();
  // When the column does not convert to a date its text is parsed instead; if that fails too, the
  // picker keeps what it held.
  if (!stored.isValid())
    if (const auto parsed = db::ParseDateText(values["TimeCollect"].Text())) stored = *parsed;
  if (stored.isValid()) txtTimeCollect->setDateTime(stored);
}

// The time goes in the one date format the database takes, midnight included.
QStringList frmResult_KOV::SiteValues(const QString& user) const {
  return SiteResultForm::SiteValues(user) << db::UsDateTimeText(txtTimeCollect->dateTime());
}

QString frmResult_KOV::PulmonologistMessage(bool printing) const {
  return printing ? QStringLiteral("Please enter Pulmonologist") : SiteResultForm::PulmonologistMessage(false);
}

/*
 * Builds the shared site result form on this site's layout, creating the controls before BindSite
 * runs.
 */
#include "site_results/frmResult_RAB.h"

#include "platform/ui/form.h"
#include "ui_frmResult_RAB.h"

KAVDELL_REGISTER_FORM(frmResult_RAB)

frmResult_RAB::frmResult_RAB() : site_results::SiteResultForm(QStringLiteral("frmResult_RAB")), ui_(std::make_unique<Ui::frmResult_RAB>()) {
  ui_->setupUi(this);
  BindSite();
}

frmResult_RAB::~frmResult_RAB() = default;

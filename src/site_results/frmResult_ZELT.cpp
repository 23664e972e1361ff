/*
 * Puts this site's layout under the shared site result form, which supplies the behaviour once
 * BindSite has run.
 */
#include "site_results/frmResult_ZELT.h"

#include "platform/ui/form.h"
#include "ui_frmResult_ZELT.h"

KAVDELL_REGISTER_FORM(frmResult_ZELT)

frmResult_ZELT::frmResult_ZELT() : site_results::SiteResultForm(QStringLiteral("frmResult_ZELT")), ui_(std::make_unique<Ui::frmResult_ZELT>()) {
  ui_->setupUi(this);
  BindSite();
}

frmResult_ZELT::~frmResult_ZELT() = default;

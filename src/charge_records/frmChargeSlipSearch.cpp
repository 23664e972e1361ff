/*
 * Searches request slips by the text typed and lists them in a grid. The event filter passes
 * events of the search box to charge_records::SearchBoxKey, which gets ShowList as its callback.
 * ShowList leaves the query and the grid filling to charge_records::ShowTransactions and uses the
 * returned row count.
 */
#include "charge_records/frmChargeSlipSearch.h"

#include <QKeyEvent>

#include "charge_records/request_transaction_list.h"
#include "core/globals.h"
#include "platform/components/key_press.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmChargeSlipSearch.h"

frmChargeSlipSearch::frmChargeSlipSearch() : ui::Form(QStringLiteral("frmChargeSlipSearch")), ui_(std::make_unique<Ui::frmChargeSlipSearch>()) {
  ui_->setupUi(this);
  setWindowTitle(QString());
  txtTextSearch = ui_->txtTextSearch;
  grdList = ui_->grdList;
  Label3 = ui_->Label3;
  Label5 = ui_->Label5;
  // gKeyPress may be null; the form then opens without this helper attached to the box.
  if (gKeyPress) gKeyPress->AllUppers(txtTextSearch);
  txtTextSearch->installEventFilter(this);
}

frmChargeSlipSearch::~frmChargeSlipSearch() = default;

void frmChargeSlipSearch::Form_Activate() {
  if (txtTextSearch->isVisible()) txtTextSearch->setFocus();
}

void frmChargeSlipSearch::ShowList() {
  const int rows = charge_records::ShowTransactions(*grdList, QStringLiteral("Clinical_area..spPulmo_RequestTransaction_chargeslip"),
                                                    txtTextSearch->text(), {250, 1, 1000, 1000, 2500, 800, 2500, 1}, kSlip);
  // A count of 0 brings the message; otherwise the filled grid is the only answer.
  if (rows == 0) ui::MsgBox(QStringLiteral("No Patient Found."), ui::vbInformation, QStringLiteral("Message"));
}

bool frmChargeSlipSearch::eventFilter(QObject* watched, QEvent* event) {
  // A true result means the key was used up and goes no further; other events continue to the base
  // class.
  if (watched == txtTextSearch && charge_records::SearchBoxKey(event, txtTextSearch, grdList, [this] { ShowList(); })) return true;
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmChargeSlipSearch)

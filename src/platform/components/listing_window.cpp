/*
 * Shows the rows that the opener's Search function returns and records the one chosen. Form_Load
 * resets the result, copies the opener's text into the box and fills the grid; each later edit of
 * the box runs Search again through Refresh. The Select button, Enter in the box and a chosen grid
 * row all end in cmdSelect_Click, which sets ResultCode and Valid before it unloads the window.
 */
#include "platform/components/listing_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"

ComponentListWindow::ComponentListWindow(const QString& name) : ui::Form(name) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Search"), this));
  txtSearch = new QLineEdit(this);
  txtSearch->setObjectName(QStringLiteral("txtSearch"));
  top->addWidget(txtSearch, 1);
  layout->addLayout(top);
  grdList = new ui::FlexGrid(this);
  grdList->setObjectName(QStringLiteral("grdList"));
  // With no fixed columns, grid column 0 is the query's first column, the key that cmdSelect_Click
  // reads.
  grdList->setFixedCols(0);
  grdList->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grdList, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
  cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
  cmdSelect->setAutoDefault(false);
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setAutoDefault(false);
  buttons->addWidget(cmdSelect);
  buttons->addWidget(cmdCancel);
  layout->addLayout(buttons);
  resize(560, 420);

  setCancelButton(cmdCancel);
  ui::ForceUpperCase(txtSearch);
  txtSearch->installEventFilter(this);
  ui::connectHandler(txtSearch, &QLineEdit::textChanged, this, [this] {
    if (!m_quiet) Refresh();
  });
  ui::connectHandler(grdList, &ui::FlexGrid::rowChosen, this, [this](int) { cmdSelect_Click(); });
  ui::connectHandler(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, [this] { Unload(); });
}

void ComponentListWindow::Form_Load() {
  // Reset at load, so an earlier showing's choice is not taken for this one's after a Cancel.
  Valid = false;
  ResultCode.clear();
  setWindowTitle(Caption);
  // setText emits textChanged at once; the flag stops that from running the query in addition to
  // the Refresh below. That call is still needed, since setText emits nothing when the text is
  // unchanged.
  m_quiet = true;
  txtSearch->setText(SearchText);
  m_quiet = false;
  Refresh();
}

void ComponentListWindow::Form_Activate() { txtSearch->setFocus(); }

void ComponentListWindow::Refresh() {
  // When Search is unset or throws, rs stays empty and is bound all the same, so rows of the
  // previous search do not remain on show.
  db::Recordset rs;
  try {
    if (Search) rs = Search(txtSearch->text().trimmed());
  } catch (const std::exception& e) {
    ui::MsgBox(QString::fromUtf8(e.what()), ui::vbCritical);
  }
  m_records = ui::BindRecordset(*grdList, rs);
  // Codes and names read whole; the last column takes what room is left.
  grdList->resizeColumnsToContents();
  // Row 0 holds the headings. Making the first record current lets Enter choose it straight from
  // the search box.
  if (m_records > 0) grdList->setRow(1);
  cmdSelect->setEnabled(m_records > 0);
}

void ComponentListWindow::cmdSelect_Click() {
  // Enter in the search box gets here even while the Select button is disabled, so an empty list
  // is refused here too.
  if (m_records == 0) return;
  const int row = grdList->Row();
  if (row < 1 || row >= grdList->Rows()) return;
  ResultCode = grdList->TextMatrix(row, 0);
  Valid = true;
  Unload();
}

bool ComponentListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtSearch && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // This call does not come through connectHandler, so it is wrapped in RunHandler here.
      ui::RunHandler([this] { cmdSelect_Click(); });
      return true;
    }
    if (key == Qt::Key_Down && m_records > 0) {
      grdList->setFocus();
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

/*
 * Shows a list filled by the caller's query and hands back the code of the row picked. Loading
 * puts Criteria in the search box and runs the query once; after that a key press in the box marks
 * the next text change as typed, and that change runs the query again. Moving through the list
 * copies the row's text into the box, with m_quiet keeping this echo from starting a new search.
 * Select and Cancel store their answer before they unload the window, because Form_Unload treats
 * an unanswered closing as a cancel.
 */
#include "core/frmSearch.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/globals.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/shadow_title.h"
#include "platform/ui/input.h"

frmSearch::frmSearch() : ui::Form(QStringLiteral("frmSearch")) {
  auto* layout = new QVBoxLayout(this);
  lblHospital = new QLabel(this);
  lblHospital->setObjectName(QStringLiteral("lblHospital"));
  lblHospital->setAlignment(Qt::AlignCenter);
  layout->addWidget(lblHospital);

  layout->addWidget(ui::MakeShadowTitle(this, &lblTitle, &lblSTitle));

  txtSearchStr = new QLineEdit(this);
  txtSearchStr->setObjectName(QStringLiteral("txtSearchStr"));
  layout->addWidget(txtSearchStr);

  fraRecords = new QGroupBox(QStringLiteral("Records List"), this);
  fraRecords->setObjectName(QStringLiteral("fraRecords"));
  auto* frameLayout = new QVBoxLayout(fraRecords);
  grdDispWindow = new ui::FlexGrid(fraRecords);
  grdDispWindow->setObjectName(QStringLiteral("grdDispWindow"));
  grdDispWindow->setCols(3);
  frameLayout->addWidget(grdDispWindow);
  layout->addWidget(fraRecords, 1);

  auto* bottom = new QHBoxLayout;
  imgHelpTip = new QLabel(this);
  imgHelpTip->setObjectName(QStringLiteral("imgHelpTip"));
  imgHelpTip->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
  lblHelpTip = new QLabel(QStringLiteral("Type to search; Enter or double-click to select."), this);
  lblHelpTip->setObjectName(QStringLiteral("lblHelpTip"));
  chkAutoSearch = new QCheckBox(QStringLiteral("AutoSearch"), this);
  chkAutoSearch->setObjectName(QStringLiteral("chkAutoSearch"));
  chkAutoSearch->setChecked(true);
  cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
  cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
  cmdSelect->setAutoDefault(false);
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setAutoDefault(false);
  bottom->addWidget(imgHelpTip);
  bottom->addWidget(lblHelpTip, 1);
  bottom->addWidget(chkAutoSearch);
  bottom->addWidget(cmdSelect);
  bottom->addWidget(cmdCancel);
  layout->addLayout(bottom);
  resize(440, 420);

  setCancelButton(cmdCancel);
  ui::ForceUpperCase(txtSearchStr);
  txtSearchStr->installEventFilter(this);
  ui::connectHandler(txtSearchStr, &QLineEdit::textChanged, this, [this] { txtSearchStr_Change(); });
  ui::connectHandler(grdDispWindow, &QTableWidget::currentCellChanged, this, [this] { grdDispWindow_RowColChange(); });
  // Choosing a row in the list counts as Select, so it is ignored while fillList has that button
  // disabled for an empty list. The row is made current first because cmdSelect_Click reads the
  // code from the current row.
  ui::connectHandler(grdDispWindow, &ui::FlexGrid::rowChosen, this, [this](int row) {
    if (!cmdSelect->isEnabled()) return;
    grdDispWindow->setRow(row);
    cmdSelect_Click();
  });
  ui::connectHandler(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmSearch::Form_Load() {
  // The caller reads the result fields after the window has unloaded, so the object outlives a
  // showing; flags left from an earlier one must not count as this one's answer or typing.
  m_answered = false;
  m_typed = false;
  lblHospital->setText(gCompany);
  setWindowTitle(SearchCaption);
  lblTitle->setText(SearchCaption);
  lblSTitle->setText(SearchCaption);
  // Putting the first text in the box must not count as typing; the list is filled once, below.
  m_quiet = true;
  txtSearchStr->setText(Criteria);
  m_quiet = false;
  txtSearchStr->setEnabled(!DisableSearch);
  if (!DisableSearch) fillList();
  QFont bold = grdDispWindow->font();
  bold.setBold(true);
  for (int c = 1; c < grdDispWindow->Cols(); ++c) {
    if (QTableWidgetItem* heading = grdDispWindow->horizontalHeaderItem(c)) heading->setFont(bold);
  }
  if (m_records > 0) grdDispWindow->setRow(1);
  grdDispWindow->setCol(1);
  const int widths[] = {200, 4150, 1500};
  for (int c = 0; c < 3 && c < grdDispWindow->Cols(); ++c) grdDispWindow->setColWidth(c, widths[c]);
}

void frmSearch::Form_Activate() {
  if (DisableSearch) grdDispWindow->setFocus();
  else txtSearchStr->setFocus();
}

void frmSearch::Form_Unload(bool&) {
  // Closing the window without a choice is a cancel: an earlier choice must not be taken again.
  if (!m_answered) Valid = false;
}

// Runs Query with the search text put in and replaces the whole list. Apostrophes are doubled
// before the text goes in, so the quotes written in Query itself stay single: with '##' in Query,
// O'NEIL is sent as 'O''NEIL'. Throws DbError when there is no connection.
void frmSearch::fillList() {
  QString criteria = Criteria;
  criteria.replace(QLatin1Char('\''), QLatin1String("''"));
  QString statement = Query;
  statement.replace(QLatin1String("##"), criteria);
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  db::Recordset rs = gConn->Execute(statement);
  QStringList headers;
  QList<QStringList> rows;
  // Two fields at most are taken: the first is the text shown in column 1, the second the code
  // that cmdSelect_Click reads from column 2.
  const int fields = qMin(2, rs.FieldCount());
  for (int c = 0; c < fields; ++c) headers << rs.FieldNames().at(c);
  for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
    QStringList row;
    for (int c = 0; c < fields; ++c) row << rs.Fields(c).Text();
    rows << row;
  }
  // Refilling can move the current cell; without m_quiet that would overwrite what the user is
  // typing with the text of a row.
  m_quiet = true;
  grdDispWindow->setDataSource(headers, rows);
  // A query with fewer than two fields still leaves a column 2 to read.
  if (grdDispWindow->Cols() < 3) grdDispWindow->setCols(3);
  m_quiet = false;
  m_records = int(rows.size());
  cmdSelect->setEnabled(m_records > 0);
}

// Refills only after a key press in the box, and uses up that mark, so text set by the program
// never starts a search.
void frmSearch::txtSearchStr_Change() {
  if (m_quiet || !m_typed) return;
  Criteria = txtSearchStr->text();
  fillList();
  m_typed = false;
}

void frmSearch::grdDispWindow_RowColChange() {
  if (m_quiet) return;
  const int row = grdDispWindow->Row();
  if (row < 1 || row >= grdDispWindow->Rows()) return;
  // The box shows the row without searching again.
  m_quiet = true;
  txtSearchStr->setText(grdDispWindow->TextMatrix(row, 1));
  m_quiet = false;
}

// rowAt counts data rows from 0 and gives -1 when no row is there, while Row and setRow count the
// heading as row 0. With the fifth record at the top, rowAt gives 4 and the result is 5; an empty
// view gives 1.
int frmSearch::topVisibleRow() const {
  const int top = grdDispWindow->rowAt(0);
  return top < 0 ? 1 : top + 1;
}

bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtSearchStr) {
    if (event->type() == QEvent::FocusIn) {
      // Queued so that the selection is made after the focus event, and a mouse click that brought
      // the focus, have been handled; done at once, the click would clear it.
      QMetaObject::invokeMethod(txtSearchStr, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Down) {
        if (m_records > 0) grdDispWindow->setRow(topVisibleRow());
        grdDispWindow->setFocus();
        return true;
      }
      // Enter takes the topmost visible row, not the row that was current before. The key is
      // swallowed even when the list is empty.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_records > 0) {
          grdDispWindow->setRow(topVisibleRow());
          ui::RunHandler([this] { cmdSelect_Click(); });
        }
        return true;
      }
      // Set before the box handles the key, so the text change that follows finds it.
      m_typed = true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

void frmSearch::cmdSelect_Click() {
  ResultCode = grdDispWindow->TextMatrix(grdDispWindow->Row(), 2);
  Valid = true;
  m_answered = true;
  Unload();
}

// ResultCode keeps its earlier value here, so callers must test Valid first.
void frmSearch::cmdCancel_Click() {
  Valid = false;
  m_answered = true;
  Unload();
}

KAVDELL_REGISTER_FORM(frmSearch)

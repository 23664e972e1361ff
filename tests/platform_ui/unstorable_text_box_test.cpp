// The message for a text the database refuses names the box the user typed it into, as the
// window shows that box.
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "platform/db/unstorable_text.h"

namespace {

const QString kNul = QStringLiteral("double") + QChar(0) + QStringLiteral("entry");

QString refusalFor(const QString& value) { return QString(db::UnstorableTextError(value, QString()).message); }
QString inBox(const QString& box) { return db::UnstorableTextError::Text(box); }

TEST(UnstorableTextBox, TheMessageNamesTheBoxAsTheWindowShowsIt) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // a box with its label as buddy
  auto* nameLabel = new QLabel(QStringLiteral("&Last Name:"), &window);
  auto* txtLastName = new QLineEdit(&window);
  txtLastName->setObjectName(QStringLiteral("txtLastName"));
  nameLabel->setBuddy(txtLastName);
  layout->addWidget(nameLabel);
  layout->addWidget(txtLastName);
  // a box alone in a titled frame
  auto* frame = new QGroupBox(QStringLiteral("Reason for Cancellation"), &window);
  auto* txtReason = new QLineEdit(frame);
  txtReason->setObjectName(QStringLiteral("txtReason"));
  (new QVBoxLayout(frame))->addWidget(txtReason);
  layout->addWidget(frame);
  // a form row
  auto* rows = new QWidget(&window);
  auto* form = new QFormLayout(rows);
  auto* txtDescription = new QTextEdit(rows);
  txtDescription->setObjectName(QStringLiteral("txtDescription"));
  form->addRow(QStringLiteral("Description:"), txtDescription);
  layout->addWidget(rows);
  // a box alone on a tab page
  auto* tabs = new QTabWidget(&window);
  auto* page = new QWidget;
  auto* txtResult = new QPlainTextEdit(page);
  (new QVBoxLayout(page))->addWidget(txtResult);
  tabs->addTab(new QWidget, QStringLiteral("Values"));
  tabs->addTab(page, QStringLiteral("&Interpretation"));
  layout->addWidget(tabs);
  // a box with its label laid out beside it
  auto* remarksRow = new QHBoxLayout;
  remarksRow->addWidget(new QLabel(QStringLiteral("Remarks:"), &window));
  auto* txtRemarks = new QLineEdit(&window);
  txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
  remarksRow->addWidget(txtRemarks);
  layout->addLayout(remarksRow);
  // a box under its label, alone on a tab page: the label names it, not the page
  auto* page3 = new QWidget;
  auto* page3Layout = new QVBoxLayout(page3);
  page3Layout->addWidget(new QLabel(QStringLiteral("INTERPRETATION:"), page3));
  auto* txtScreen3 = new QPlainTextEdit(page3);
  txtScreen3->setObjectName(QStringLiteral("txtResult"));
  page3Layout->addWidget(txtScreen3);
  tabs->addTab(page3, QStringLiteral("Screen 3"));
  // a box in a grid layout, its label in the row above
  auto* gridRows = new QGridLayout;
  gridRows->addWidget(new QLabel(QStringLiteral("Diagnosis"), &window), 0, 0);
  auto* txtDiagnosis = new QLineEdit(&window);
  txtDiagnosis->setObjectName(QStringLiteral("txtDiagnosis"));
  gridRows->addWidget(txtDiagnosis, 1, 0);
  layout->addLayout(gridRows);
  // a box with nothing naming it
  auto* txtNote = new QLineEdit(&window);
  txtNote->setObjectName(QStringLiteral("txtNote"));
  layout->addWidget(txtNote);
  // a box the user cannot see
  auto* txtHidden = new QLineEdit(&window);
  txtHidden->setObjectName(QStringLiteral("txtHidden"));
  layout->addWidget(txtHidden);
  // a grid
  auto* grdLines = new QTableWidget(3, 2, &window);
  grdLines->setObjectName(QStringLiteral("grdLines"));
  grdLines->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description")});
  layout->addWidget(grdLines);
  window.show();
  txtHidden->hide();
  tabs->setCurrentIndex(0);  // the pages other than the first are out of sight, yet typed into

  // another window, loaded but hidden, whose box still holds a text of an earlier showing
  QWidget other;
  auto* otherFrame = new QGroupBox(QStringLiteral("Reason for Cancellation"), &other);
  auto* otherReason = new QLineEdit(otherFrame);
  (new QVBoxLayout(otherFrame))->addWidget(otherReason);
  (new QVBoxLayout(&other))->addWidget(otherFrame);
  otherReason->setText(kNul);

  struct Case {
    std::function<void()> type;
    QString value;  // as the statement holds it
    QString box;
  };
  const auto clear = [&] {
    grdLines->closePersistentEditor(grdLines->item(2, 1));
    for (QLineEdit* e : {txtLastName, txtReason, txtRemarks, txtDiagnosis, txtNote, txtHidden}) e->clear();
    txtDescription->clear();
    txtResult->clear();
    txtScreen3->clear();
    grdLines->clearContents();
  };
  const Case cases[] = {
      {[&] { txtLastName->setText(kNul); }, kNul, QStringLiteral("Last Name")},
      // the statement holds the text in capitals: still the box holding a NUL
      {[&] { txtLastName->setText(kNul); }, kNul.toUpper(), QStringLiteral("Last Name")},
      {[&] { txtReason->setText(kNul); }, kNul, QStringLiteral("Reason for Cancellation")},
      {[&] { txtDescription->setPlainText(kNul); }, kNul, QStringLiteral("Description")},
      {[&] { txtResult->setPlainText(kNul); }, kNul, QStringLiteral("Interpretation")},
      {[&] { txtRemarks->setText(kNul); }, kNul, QStringLiteral("Remarks")},
      {[&] { txtScreen3->setPlainText(kNul); }, kNul, QStringLiteral("INTERPRETATION")},
      {[&] { txtDiagnosis->setText(kNul); }, kNul, QStringLiteral("Diagnosis")},
      // of two, the box holding the very text
      {[&] { txtLastName->setText(QStringLiteral("A") + QChar(0)); txtRemarks->setText(kNul); }, kNul, QStringLiteral("Remarks")},
      // a grid's cell: its column's heading
      {[&] { grdLines->setItem(1, 1, new QTableWidgetItem(kNul)); }, kNul, QStringLiteral("Description")},
      // a cell being typed into: the heading of the cell's column
      {[&] {
         grdLines->setItem(2, 1, new QTableWidgetItem);
         grdLines->openPersistentEditor(grdLines->item(2, 1));
         qobject_cast<QLineEdit*>(grdLines->cellWidget(2, 1))->setText(kNul);
       },
       kNul, QStringLiteral("Description")},
      // a hidden box and a hidden window's box are not what the user typed into
      {[&] { txtHidden->setText(kNul); grdLines->setItem(0, 0, new QTableWidgetItem(kNul)); }, kNul, QStringLiteral("Code")},
      // the control's own name is no caption: the box is not named
      {[&] { txtNote->setText(kNul); }, kNul, QString()},
      // nothing on screen holds it
      {[] {}, kNul, QString()},
  };
  for (const Case& c : cases) {
    clear();
    c.type();
    EXPECT_EQ(refusalFor(c.value), inBox(c.box)) << c.box.toStdString();
  }
  EXPECT_EQ(inBox(QStringLiteral("Last Name")),
            "The box \"Last Name\" holds a character that cannot be saved (a NUL character or a broken character). Remove it and "
            "save again; nothing of this save was written.");
}

}  // namespace

// The message for a text the database refuses names the box the user typed it into, as the
// window shows that box.
#include <QFormLayout>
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
  // a box with nothing naming it
  auto* txtRemarks = new QLineEdit(&window);
  txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
  layout->addWidget(txtRemarks);
  // a grid
  auto* grdLines = new QTableWidget(3, 2, &window);
  grdLines->setObjectName(QStringLiteral("grdLines"));
  grdLines->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Interpretation")});
  layout->addWidget(grdLines);
  window.show();

  struct Case {
    std::function<void()> type;
    QString value;  // as the statement holds it
    QString box;
  };
  const auto clear = [&] {
    for (QLineEdit* e : {txtLastName, txtReason, txtRemarks}) e->clear();
    txtDescription->clear();
    txtResult->clear();
    grdLines->clearContents();
  };
  const Case cases[] = {
      {[&] { txtLastName->setText(kNul); }, kNul, QStringLiteral("Last Name")},
      // the statement holds the text in capitals: still the box holding a NUL
      {[&] { txtLastName->setText(kNul); }, kNul.toUpper(), QStringLiteral("Last Name")},
      {[&] { txtReason->setText(kNul); }, kNul, QStringLiteral("Reason for Cancellation")},
      {[&] { txtDescription->setPlainText(kNul); }, kNul, QStringLiteral("Description")},
      {[&] { txtResult->setPlainText(kNul); }, kNul, QStringLiteral("Interpretation")},
      {[&] { txtRemarks->setText(kNul); }, kNul, QStringLiteral("txtRemarks")},
      // of two, the box holding the very text
      {[&] { txtLastName->setText(QStringLiteral("A") + QChar(0)); txtRemarks->setText(kNul); }, kNul, QStringLiteral("txtRemarks")},
      {[&] { grdLines->setItem(1, 1, new QTableWidgetItem(kNul)); }, kNul, QStringLiteral("grdLines row 1, Interpretation")},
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

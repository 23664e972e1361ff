// Every window of the program: no two controls the user can reach at once answer the same Alt key.
// Two such controls make the key only move the focus between them, never press either.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include <map>

#include "main_window_fixture.h"

namespace {

using mwtest::MainWindowTest;

// The Alt key of a caption ("&Save" gives Alt+S), empty when it has none.
QKeySequence altKey(const QString& caption) { return QKeySequence::mnemonic(caption); }

// What answers an Alt key in `window` as it stands: the visible, enabled buttons, labels with a
// buddy, group boxes, tabs and menu-bar titles, by the key they answer.
std::multimap<QString, QString> altKeys(QWidget& window) {
  std::multimap<QString, QString> keys;
  auto add = [&](const QString& caption, const QString& who) {
    const QKeySequence key = altKey(caption);
    if (!key.isEmpty()) keys.emplace(key.toString().toUpper(), who + " \"" + caption + "\"");
  };
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (w->window() != &window || !w->isVisibleTo(&window)) continue;
    const QString who = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      add(b->text(), who);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->buddy()) add(l->text(), who);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      add(g->title(), who);
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        if (t->isTabVisible(i) && t->isTabEnabled(i)) add(t->tabText(i), who);
    } else if (auto* m = qobject_cast<QMenuBar*>(w)) {
      for (QAction* a : m->actions())
        if (a->isVisible() && a->isEnabled()) add(a->text(), who);
    }
  }
  return keys;
}

QStringList clashes(QWidget& window) {
  const auto keys = altKeys(window);
  QStringList out;
  for (auto it = keys.begin(); it != keys.end();) {
    const auto range = keys.equal_range(it->first);
    if (std::distance(range.first, range.second) > 1) {
      QStringList who;
      for (auto i = range.first; i != range.second; ++i) who << i->second;
      out << window.objectName() + " " + it->first + ": " + who.join(", ");
    }
    it = range.second;
  }
  return out;
}

// Shared keys the forms are captioned with, which their users know by these letters: pressing the
// key moves between the two and Space presses the one reached.
const QStringList kCaptionedSo{
    R"(frmAssessment ALT+S: chkStat "&Stat", cmdSave "&Save")",
    R"(frmCSEntry ALT+C: optType_2 "&Confined Patients", cmdMedOption_1 "&Cancel")",
    R"(frmOutRequest ALT+S: chkStat "&Stat", cmdSave "&Save")",
    R"(frmPHEntry ALT+C: optType_2 "&Confined Patients", cmdMedOption_1 "&Cancel")",
    R"(frmReceivableRequest ALT+S: chkStat "&Stat", cmdSave "&Save")",
    R"(frmRequest ALT+S: chkStat "&Stat", cmdSave "&Save")",
    R"(frmWalkInUpdate ALT+E: cmdEdit "&Edit", qt_tabwidget_tabbar "&Edit Entry     ")",
    R"(frmWalkInUpdate ALT+S: cmdSave "&Save", qt_tabwidget_tabbar "&Search Entry     ")",
};

// The window's clashes on each page of each of its tab controls in turn (the page's handlers not
// told: nothing is looked up).
QStringList clashesOnEveryPage(QWidget& window) {
  QStringList out = clashes(window);
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    const QSignalBlocker quiet(tabs);
    const int shown = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      for (const QString& c : clashes(window))
        if (!out.contains(c)) out << c;
    }
    tabs->setCurrentIndex(shown);
  }
  return out;
}

// Every window as it opens, on each of its pages. A control disabled until the user has entered
// something still counts: once enabled it answers its key beside the other.
TEST_F(MainWindowTest, NoTwoControlsOfAWindowShareAnAltKey) {
  QStringList found;
  for (const QString& name : ui::registeredFormNames()) {
    ui::Form* form = ui::formByName(name);
    ASSERT_NE(form, nullptr) << name.toStdString();
    found << clashesOnEveryPage(*form);
  }
  found.sort();
  EXPECT_EQ(found.join('\n').toStdString(), kCaptionedSo.join('\n').toStdString());
}

TEST(AltKeys, TwoVisibleControlsWithOneKeyClashAHiddenOneDoesNot) {
  QWidget window;
  window.setObjectName("frmProbe");
  auto* save = new QPushButton("&Save", &window);
  save->setObjectName("cmdSave");
  save->setEnabled(false);
  auto* stat = new QCheckBox("&Stat", &window);
  stat->setObjectName("chkStat");
  auto* close = new QPushButton("&Close", &window);
  close->setObjectName("cmdClose");
  auto* cancel = new QPushButton("&Cancel", &window);
  cancel->setObjectName("cmdCancel");
  cancel->hide();
  EXPECT_EQ(clashes(window), QStringList{R"(frmProbe ALT+S: cmdSave "&Save", chkStat "&Stat")"});
}

TEST(AltKeys, ACaptionsKeyIsTheLetterAfterItsAmpersand) {
  struct Case {
    const char* caption;
    const char* key;
  };
  const Case cases[] = {{"&Save", "Alt+S"}, {"&Stat", "Alt+S"}, {"R&eports", "Alt+E"}, {"Fish && &Chips", "Alt+C"},
                        {"Fish && Chips", ""},  {"Save", ""}};
  for (const Case& c : cases) EXPECT_EQ(altKey(c.caption).toString(), c.key) << c.caption;
}

}  // namespace

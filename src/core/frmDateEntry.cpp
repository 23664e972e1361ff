#include "core/frmDateEntry.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/report_prompts.h"
#include "core/report_globals.h"
#include "platform/clock.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"

frmDateEntry::frmDateEntry() : ui::Form(QStringLiteral("frmDateEntry")) {
  setWindowTitle(QStringLiteral("Date Entry"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(reportprompts::makeDateRange(this, dtStart, dtEnd));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const QStyle::StandardPixmap pictures[2] = {QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton};
  const QString tips[2] = {QStringLiteral("OK"), QStringLiteral("Cancel")};
  for (int i = 0; i < 2; ++i) {
    cmdDate[size_t(i)] = new QPushButton(style()->standardIcon(pictures[i]), tips[i], this);
    cmdDate[size_t(i)]->setObjectName(QStringLiteral("cmdDate_%1").arg(i));
    cmdDate[size_t(i)]->setToolTip(tips[i]);
    // Enter on a focused button presses it, and the focused one is drawn as such.
    cmdDate[size_t(i)]->setAutoDefault(true);
    ui::connectHandler(cmdDate[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdDate_Click(i); });
    buttons->addWidget(cmdDate[size_t(i)]);
  }
  layout->addLayout(buttons);
  cmdDate[0]->setDefault(true);
  setCancelButton(cmdDate[1]);
  // Enter in Start Date goes on to End Date; Enter in End Date accepts the range.
  dtEnd->installEventFilter(this);
  ui::EnterMovesFocus(this);
}

bool frmDateEntry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dtEnd && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      dtEnd->interpretText();
      cmdDate[0]->click();
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

void frmDateEntry::Form_Load() {
  m_answered = false;
  const QDate today = clk::workstationNow().date();
  dtStart->setDate(today);
  dtEnd->setDate(today);
  // Every showing starts in Start Date's first part, whatever the last one left focused.
  dtStart->setCurrentSectionIndex(0);
  dtEnd->setCurrentSectionIndex(0);
  dtStart->setFocus(Qt::OtherFocusReason);
  dtStart->setSelectedSection(dtStart->sectionAt(0));
}

void frmDateEntry::cmdDate_Click(int index) {
  // The two dates are not compared: an end before the start goes on as chosen.
  if (index == 0) {
    gDateFrom = reportprompts::ShortDateText(dtStart->date());
    gDateTo = reportprompts::ShortDateText(dtEnd->date());
  } else {
    gDateFrom = QStringLiteral("CANCEL");
  }
  m_answered = true;
  Unload();
}

void frmDateEntry::Form_Unload(bool&) {
  // Closed without an answer (close box): a cancel, so no caller runs on earlier dates.
  if (!m_answered) gDateFrom = QStringLiteral("CANCEL");
}

KAVDELL_REGISTER_FORM(frmDateEntry)

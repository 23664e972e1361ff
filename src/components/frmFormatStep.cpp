#include "components/frmFormatStep.h"

#include <QCoreApplication>

#include "ui_frmFormatStep.h"

frmFormatStep::frmFormatStep() : ui::Form(QStringLiteral("frmFormatStep")), ui_(std::make_unique<Ui::frmFormatStep>()) {
  ui_->setupUi(this);
  lblWhat = ui_->lblWhat;
  lblStep = ui_->lblStep;
  prgStep = ui_->prgStep;
  // over the sign-in dialog, which stays open, modal, while the step runs
  setWindowFlag(Qt::WindowStaysOnTopHint);
}

frmFormatStep::~frmFormatStep() = default;

void frmFormatStep::Form_Load() {
  prgStep->reset();
  repainted_.invalidate();
}

void frmFormatStep::Follow(const db::FormatStepProgress& now) {
  if (!isVisible()) Show();
  const QString step = now.index == 0 ? now.step : QStringLiteral("%1: index %2 of %3").arg(now.step, QString::number(now.index), QString::number(now.indexes));
  // a new word is shown at once: what follows it may hold the window for a while (the commit)
  const bool news = step != lblStep->text();
  lblStep->setText(step);
  // a step that counts nothing (the file's last write) leaves the bar where the one before it ended
  if (now.total > 0) prgStep->setValue(int(now.done * 100 / now.total));
  if (!news && repainted_.isValid() && repainted_.elapsed() < 100) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
  repainted_.start();
}

KAVDELL_REGISTER_FORM(frmFormatStep)

#pragma once
// A text no engine holds whole: a NUL (the server's texts end at one, so it would keep only what
// comes before) or half of a character pair. The connection refuses a statement holding one before
// it runs, on both engines alike. The message names the box the text came from, as the forms tell
// (setBoxNamer).
#include <QString>
#include <functional>

#include "platform/db/translator.h"

namespace db {

class UnstorableTextError : public DbError {
 public:
  UnstorableTextError(const QString& value, const QString& statement);
  // Whether the engines hold the text whole.
  static bool Storable(QStringView text);
  // The caption of the box on screen that holds `value`'s text, or "" when none does.
  using BoxNamer = std::function<QString(const QString& value)>;
  static void setBoxNamer(BoxNamer namer);
  // The message for a text in `box` ("" when the box is not known).
  static QString Text(const QString& box);
};

}  // namespace db

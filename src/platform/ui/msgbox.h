// Message box, input box and file dialogs of the program, shaped after VB's.
//
//   if (ui::MsgBox("Save changes?", ui::vbYesNo | ui::vbQuestion, "Message") == ui::vbYes) ...
//   QString name = ui::InputBox("Enter the name:");                 // "" when cancelled
//   QString file = ui::GetSaveFileName("Export", dir, "Excel Files (*.xls)|*.xls");  // "" when cancelled
//
// Every call goes through the test script (script.h) when a test has installed it, so tests
// answer these without any window appearing.
#pragma once

#include <QList>
#include <QString>

namespace ui {

// Buttons (style & 7).
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// Icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Default button (the first one unless told).
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// The program's title, shown by a message box or input box given no title of its own.
QString AppTitle();

// Shows the message and returns the answer (vbOK ... vbNo). An empty title shows AppTitle().
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());

// Asks for one line of text; "" when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());

// File dialogs; filter in the VB form "Excel Files (*.xls)|*.xls|All Files (*.*)|*.*".
// `directory` may also hold a proposed file name. Return the chosen path, "" when cancelled.
// A relative `directory` (a proposed name alone, say) opens in the user's documents folder, not
// the program's working folder.
QString GetSaveFileName(const QString& title, const QString& directory, const QString& filter);
QString GetOpenFileName(const QString& title, const QString& directory, const QString& filter);
// Where a file dialog given `directory` opens: the documents folder (or the home folder where
// there is none) for a relative one.
QString FileDialogStart(const QString& directory);

// The VB filter turned into Qt's form: "Excel Files (*.xls)" and pairs joined by ";;".
QString QtFileFilter(const QString& vbFilter);

// The buttons a style shows, in order, and the one answered when the box is just acknowledged.
QList<int> MsgBoxButtons(int style);
int MsgBoxDefaultAnswer(int style);

}  // namespace ui

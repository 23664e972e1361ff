/*
 * Carries VB-style integer styles, answers and file filters over to Qt's dialogs and back. Each
 * dialog call first asks whether the test script is active and, if it is, returns the script's
 * answer before a Qt window is built. Otherwise the style is split by bit masks into buttons, icon
 * and default button, and Qt shows the dialog over the active window. The button clicked is then
 * mapped back to its VB answer.
 */
#include "platform/ui/msgbox.h"

#include "platform/ui/script.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {

QString shownTitle(const QString& title)
{
    return title.isEmpty() ? AppTitle() : title;
}

QMessageBox::StandardButton qtButton(int answer)
{
    switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon qtIcon(int style)
{
    // The mask keeps the icon bits alone: vbYesNo | vbQuestion is 36, and 36 & 0x70 gives 32, the
    // question mark. A style without icon bits gives 0 and ends at NoIcon.
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString AppTitle()
{
    return QStringLiteral("Kavdell");
}

QList<int> MsgBoxButtons(int style)
{
    // vbOKOnly and the values that name no button set (6 and 7) fall through to the single OK, so
    // the list is never empty and first() on it is valid.
    switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    }
    return {vbOK};
}

int MsgBoxDefaultAnswer(int style)
{
    const QList<int> buttons = MsgBoxButtons(style);
    // Bits 8 and 9 hold the position of the default: vbDefaultButton2 (256) gives 1, which for
    // vbYesNo is vbNo. A position past the end, such as vbDefaultButton3 with two buttons, falls
    // back to the first.
    const int index = (style & 0x300) >> 8;
    return buttons.value(index, buttons.first());
}

int MsgBox(const QString& text, int style, const QString& title)
{
    const QString caption = shownTitle(title);
    if (script().isActive())
        return script().answerMsgBox(text, caption, style);

    QMessageBox box(qtIcon(style), caption, QString(text).replace("\r\n", "\n"),
                    QMessageBox::NoButton, QApplication::activeWindow());
    // Without this Qt may take a message holding something like markup for rich text and show it
    // changed.
    box.setTextFormat(Qt::PlainText);
    const QList<int> answers = MsgBoxButtons(style);
    for (int answer : answers)
        box.addButton(qtButton(answer));
    box.setDefaultButton(qtButton(MsgBoxDefaultAnswer(style)));
    // Esc and the window's close button answer Cancel where there is one, or the lone OK. For the
    // other sets no escape button is named here and Qt's own rule applies.
    if (answers.contains(vbCancel))
        box.setEscapeButton(box.button(QMessageBox::Cancel));
    else if (answers.size() == 1)
        box.setEscapeButton(box.button(QMessageBox::Ok));
    box.exec();
    for (int answer : answers)
        if (box.clickedButton() == box.button(qtButton(answer)))
            return answer;
    return MsgBoxDefaultAnswer(style);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    const QString caption = shownTitle(title);
    if (script().isActive())
        return script().answerInput(prompt, caption);
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    // An accepted empty line is empty too, so a caller that tests isEmpty() can't tell it from
    // Cancel.
    return ok ? text : QString();
}

QString QtFileFilter(const QString& vbFilter)
{
    const QStringList parts = vbFilter.split('|');
    QStringList filters;
    // Parts are taken in pairs and a last part without a partner is dropped. "Excel|*.xls;*.csv"
    // comes out as "Excel (*.xls *.csv)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ').trimmed();
        // Qt reads the patterns from the last brackets of the description.
        if (!description.endsWith('(' + patterns + ')'))
            description += (description.isEmpty() ? "(" : " (") + patterns + ')';
        filters << description;
    }
    // A filter without any "|" makes no pair and is handed to Qt as it stands.
    if (filters.isEmpty() && !vbFilter.trimmed().isEmpty())
        filters << vbFilter.trimmed();
    return filters.join(";;");
}

QString FileDialogStart(const QString& directory)
{
    if (!directory.isEmpty() && QDir::isAbsolutePath(directory))
        return directory;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return directory.isEmpty() ? folder : QDir(folder).filePath(directory);
}

QString GetSaveFileName(const QString& title, const QString& directory, const QString& filter)
{
    // The script gets the filter in its VB form, before QtFileFilter, so expectations are written
    // in that form too.
    if (script().isActive())
        return script().answerFile(true, title, filter);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, FileDialogStart(directory),
                                        QtFileFilter(filter));
}

QString GetOpenFileName(const QString& title, const QString& directory, const QString& filter)
{
    if (script().isActive())
        return script().answerFile(false, title, filter);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, FileDialogStart(directory),
                                        QtFileFilter(filter));
}

}  // namespace ui

/*
 * Builds the interactive UiHooks. Each hook is a lambda that captures the parent widget, and for
 * messages the window title, and opens the matching Qt dialog modally. The one exception is
 * showProtocol, whose error list is not modal. The question box gets German button texts, and its
 * result is mapped onto TAnswer.
 */
#include "app/ui_hooks.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "app/app_settings.h"
#include "dialogs/error_list_dialog.h"

namespace lomira::gui {

UiHooks UiHooks::Interactive(QWidget* parent) {
  // This title is shared by the warning box and the question box.
  const QString title = QStringLiteral("QRT Lomira21");
  UiHooks h;
  h.askText = [parent](const QString& caption, const QString& label, const QString& text) -> std::optional<QString> {
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, text, &ok);
    // Cancelling gives nullopt, so an accepted empty text stays distinct from an abort.
    if (!ok) return std::nullopt;
    return answer;
  };
  h.warn = [parent, title](const QString& text) {
    QApplication::beep();
    QMessageBox::warning(parent, title, text);
  };
  h.ask = [parent, title](const QString& question, TButtons buttons) {
    const auto set = buttons == TButtons::YesNoCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                                      : QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(QMessageBox::Question, title, question, set, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    if (buttons == TButtons::YesNoCancel) box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // exec returns the button pressed. Any other result counts as No when only Yes/No is offered,
    // and as Cancel otherwise.
    switch (box.exec()) {
      case QMessageBox::Yes: return TAnswer::Yes;
      case QMessageBox::No: return TAnswer::No;
      default: return buttons == TButtons::YesNo ? TAnswer::No : TAnswer::Cancel;
    }
  };
  h.openFileName = [parent](const QString& caption, const QString& filter) {
    const QString file =
        QFileDialog::getOpenFileName(parent, caption, AppSettings().lastFolder(QStringLiteral("Projekt")), filter);
    return file;
  };
  h.saveFileName = [parent](const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, AppSettings().lastFolder(QStringLiteral("Projekt")), filter);
  };
  h.execDialog = [](QDialog& dialog) { return dialog.exec(); };
  h.popup = [](QMenu& menu, const QPoint& global) { menu.exec(global); };
  h.showProtocol = [parent](const QStringList& lines) {
    // Heap-allocated, deleted on close and shown without exec, so the hook returns at once and the
    // list stays open beside the window.
    auto* dialog = new ErrorListDialog(lines, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  };
  return h;
}

}  // namespace lomira::gui

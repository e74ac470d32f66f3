/*
 * Finds the manual's start page and shows it in one shared, non-modal browser window that renders
 * Markdown. HelpIndexPath picks the first existing file from its candidate list. ShowHelp either
 * reuses the open window, moving it to a page when one is given, or builds a new window; Open
 * resolves a page name against the index's folder. A static QPointer tracks the window, so closing
 * it lets the next call build a fresh one.
 */
#include "dialogs/help_window.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "forms/help_pages.h"
#include "project/app_paths.h"

namespace lomira::gui {

// Candidates are tried in order: the installed data folder first, then the source folder when the
// build defines LOMIRA_SOURCE_HELP_DIR.
QString HelpIndexPath() {
  const lomira::TAppPaths paths = lomira::TAppPaths::FromEnvironment();
  QStringList candidates;
  if (!paths.InstallDataDir.empty()) {
    candidates << QDir(QString::fromStdString(paths.InstallDataDir)).filePath(QStringLiteral("hilfe/index.md"));
  }
#ifdef LOMIRA_SOURCE_HELP_DIR
  candidates << QDir(QStringLiteral(LOMIRA_SOURCE_HELP_DIR)).filePath(QStringLiteral("index.md"));
#endif
  for (const QString& candidate : candidates) {
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return {};
}

namespace {

// A page that does not exist as a file falls back to the index rather than leaving the browser
// empty.
void Open(QTextBrowser* browser, const QString& index, const QString& page) {
  const QString file = page.isEmpty() ? index : QFileInfo(index).dir().filePath(page);
  browser->setSource(QUrl::fromLocalFile(QFileInfo(file).isFile() ? file : index), QTextDocument::MarkdownResource);
}

}  // namespace

void ShowComponentHelp(QWidget* parent, const QString& typeCode) {
  ShowHelp(parent, QString::fromStdString(lomira::HelpPageFor(typeCode.toStdString())));
}

void ShowHelp(QWidget* parent, const QString& page) {
  // QPointer turns null once the window is deleted, which WA_DeleteOnClose does on close.
  static QPointer<QDialog> window;
  const QString index = HelpIndexPath();
  // A window of another parent may sit behind a modal form where it takes no input: the
  // manual opens anew over the asking window.
  if (window && window->parentWidget() != parent) delete window;
  if (window) {
    // An empty page leaves a reused window where the reader left it.
    if (!page.isEmpty() && !index.isEmpty()) {
      if (auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"))) Open(browser, index, page);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return;
  }
  // The message appears only when no window is open; an open window is reused even if the manual
  // can no longer be found.
  if (index.isEmpty()) {
    QMessageBox::information(parent, QStringLiteral("Hilfe"),
                             QStringLiteral("Das Handbuch ist nicht installiert."));
    return;
  }
  auto* dialog = new QDialog(parent, Qt::Window);
  dialog->setObjectName(QStringLiteral("HelpWindow"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Lomira21 – Handbuch"));
  auto* browser = new QTextBrowser(dialog);
  browser->setObjectName(QStringLiteral("HelpBrowser"));
  browser->setOpenExternalLinks(true);
  // Loading the index before the page puts it in the history, so "Zurück" leads from the page back
  // to the start page.
  browser->setSource(QUrl::fromLocalFile(index), QTextDocument::MarkdownResource);
  if (!page.isEmpty()) Open(browser, index, page);
  auto* back = new QPushButton(QStringLiteral("&Zurück"), dialog);
  auto* home = new QPushButton(QStringLiteral("&Inhalt"), dialog);
  auto* close = new QPushButton(QStringLiteral("&Schließen"), dialog);
  QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
  QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  back->setEnabled(false);
  QObject::connect(home, &QPushButton::clicked, browser, &QTextBrowser::home);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back);
  buttons->addWidget(home);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(browser, 1);
  layout->addLayout(buttons);
  // Sized to about 100 average characters by 40 text lines of the dialog's font.
  dialog->resize(dialog->fontMetrics().averageCharWidth() * 100, dialog->fontMetrics().height() * 40);
  window = dialog;
  dialog->show();
}

}  // namespace lomira::gui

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

#include "project/app_paths.h"

namespace lomira::gui {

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

void ShowHelp(QWidget* parent) {
  static QPointer<QDialog> window;
  if (window) {
    window->show();
    window->raise();
    window->activateWindow();
    return;
  }
  const QString index = HelpIndexPath();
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
  browser->setSource(QUrl::fromLocalFile(index), QTextDocument::MarkdownResource);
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
  dialog->resize(dialog->fontMetrics().averageCharWidth() * 100, dialog->fontMetrics().height() * 40);
  window = dialog;
  dialog->show();
}

}  // namespace lomira::gui

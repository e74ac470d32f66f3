// The manual window: opens at the start page, and every page the start page links exists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QWidget>

#include <cstdlib>

#include "dialogs/help_window.h"

#include "../gui_test_app.h"

namespace lomira::gui {
namespace {

QApplication& App() { return test::TestApplication(); }

TEST(HelpWindow, OpensTheManualAndFollowsItsLinks) {
  App();
  const QString index = HelpIndexPath();
  ASSERT_FALSE(index.isEmpty());

  QWidget parent;
  ShowHelp(&parent);
  auto* browser = parent.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Lomira21 – Handbuch")));

  // Every page named in the table of contents is there and opens in the window.
  const QString markdown = browser->toMarkdown();
  const QRegularExpression link(QStringLiteral(R"(\]\(([a-z_]+\.md)\))"));
  int pages = 0;
  for (auto it = link.globalMatch(markdown); it.hasNext();) {
    const QString page = it.next().captured(1);
    ++pages;
    EXPECT_TRUE(QFileInfo(QFileInfo(index).dir().filePath(page)).isFile()) << page.toStdString();
  }
  EXPECT_EQ(pages, 13);  // workflow, eight component pages, tools, simulation, printing, command line

  browser->setSource(QUrl(QStringLiteral("regenschreiber.md")), QTextDocument::MarkdownResource);
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Import von DWD-Daten")));
  if (const char* grab = std::getenv("LOMIRA_GUI_GRAB")) {
    browser->window()->grab().save(QString::fromLocal8Bit(grab) + QStringLiteral("/hilfe.png"));
  }
  delete browser->window();
}

// A component's page opens over the window that asks (a modal form would block a manual
// window of the main window); asked again from there, the same window turns to the new page.
TEST(HelpWindow, ComponentPageOpensOverTheAskingWindow) {
  App();
  QWidget main;
  ShowHelp(&main);
  ASSERT_NE(main.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")), nullptr);
  QWidget form;
  ShowComponentHelp(&form, QStringLiteral("RUB"));
  EXPECT_EQ(main.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")), nullptr);
  auto* browser = form.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("bauwerke.md"));
  ShowComponentHelp(&form, QStringLiteral("KES"));
  EXPECT_EQ(form.findChildren<QTextBrowser*>().size(), 1);
  EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("kanalnetz.md"));
  // "&Zurück" goes to the page before.
  browser->backward();
  EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("bauwerke.md"));
}

}  // namespace
}  // namespace lomira::gui

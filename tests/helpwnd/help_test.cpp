// The shipped help pages: found from the program's folder in the build tree as in an
// installed one, one page per topic with the caption of the properties tab that
// opens it, and no link that leads nowhere.
#include "helpwnd/help.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

TEST(HelpPages, EveryTopicHasItsPageAndEveryLinkLeadsToOne) {
  vlplay::SetHelpFolders({});
  struct Case {
    int topic;
    const char* heading;
  } cases[] = {{0, "Velmora Playmoor"}, {1, "General"}, {2, "CD Check"},
               {3, "Install"},          {4, "Picture"}, {5, "Run Mode"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    const QString page = vlplay::HelpPagePath(c.topic);
    ASSERT_FALSE(page.isEmpty()) << "looked in " << vlplay::HelpFolders().join(", ").toStdString();
    EXPECT_TRUE(page.startsWith(QDir::cleanPath(QStringLiteral(VL_BINARY_DIR))))
        << "found outside the build tree: " << page.toStdString();
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>%1</h1>").arg(QLatin1String(c.heading))));
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
      const QString target = it.next().captured(1);
      EXPECT_TRUE(QFileInfo(QFileInfo(page).dir().filePath(target)).isFile())
          << QFileInfo(page).fileName().toStdString() << " links to a missing " << target.toStdString();
    }
  }
}

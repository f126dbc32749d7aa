// Titles an update file brings in through the start-up merge are shown as typed:
// markup, an image that names a file, a very long title and control characters
// reach the all-titles view's tool tips, its delete question, the program panels
// and the program's plain message box as the literal text, and nothing reads the
// file the image names.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <memory>

#include "catalogue/vlplaydoc.h"
#include "res/resource.h"
#include "support/fake_frame.h"
#include "support/qstring_print.h"
#include "support/view_fixture.h"
#include "tessel41/dlgitem.h"
#include "tessel41/msgbox.h"
#include "tessel41/theme.h"
#include "viewbase/game.h"
#include "viewbase/gameexec.h"
#include "viewbase/viewmsgbox.h"
#include "viewbase/widget_util.h"
#include "views/titlegrid.h"
#include "views/viewall.h"

namespace {

// Reports every open of one file (inotify), so a test sees whether anything read it.
class OpenProbe {
 public:
  explicit OpenProbe(const QString& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd >= 0) m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
  }
  ~OpenProbe() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Watching() const { return m_fd >= 0 && m_watch >= 0; }
  bool Opened() const {
    alignas(inotify_event) char buffer[4096];
    return ::read(m_fd, buffer, sizeof buffer) > 0;
  }

 private:
  int m_fd = -1;
  int m_watch = -1;
};

// The text a label puts on the screen: its text when it shows plain text, the
// document's text when it shows rich text.
QString Shown(const QLabel* label) {
  const Qt::TextFormat format = label->textFormat();
  const bool rich = format == Qt::RichText || format == Qt::MarkdownText ||
                    (format == Qt::AutoText && Qt::mightBeRichText(label->text()));
  if (!rich) return label->text();
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

QLabel* VisibleToolTip() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) return qobject_cast<QLabel*>(w);
  return nullptr;
}

// Calls fn with the modal window once it is shown and active; closes whatever modal
// window there is if that never happens, so that no test hangs.
void WhenModal(std::function<void(QWidget*)> fn, int tries = 300) {
  QTimer::singleShot(10, [fn, tries] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible()) {
      fn(w);
    } else if (tries > 0) {
      WhenModal(fn, tries - 1);
    } else if (w) {
      ADD_FAILURE() << "modal window never shown";
      w->close();
    }
  });
}

// What a message box showed: its text as on the screen; then it is answered with
// the button of id `answer` (IDNO, IDOK).
struct BoxSeen {
  bool seen = false;
  QString text;
};
void AnswerBox(BoxSeen* seen, int answer) {
  WhenModal([seen, answer](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    seen->seen = true;
    seen->text = Shown(label);
    for (QAbstractButton* b : box->buttons())
      if (tessel41::GetDlgCtrlID(b) == answer || box->buttons().size() == 1) {
        b->click();
        return;
      }
    box->reject();
  });
}

TEST(HostileText, MergedTitlesAreShownAsTyped) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A real picture at the path the image names: a tool tip that took the title as
  // rich text would open it to lay itself out.
  const QString picture = dir.filePath(QStringLiteral("probe.png"));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  OpenProbe probe(picture);
  ASSERT_TRUE(probe.Watching());

  const QStringList hostile = {
      QStringLiteral("<img src=\"%1\">").arg(picture),
      QStringLiteral("<b>bold</b>"),
      QStringLiteral("Tom & Jerry <i>&amp; friends</i>"),
      QStringLiteral("line\none\ttab\x01") + QChar(0x1b),
      QString(200, QLatin1Char('W')) + QStringLiteral("<a href=\"file:///etc/passwd\">link</a>"),
  };
  ASSERT_LE(hostile.last().size(), 255) << "the catalogue holds it whole";
  std::vector<cattest::Row> rows;
  for (const QString& t : hostile) rows.emplace_back(t, QStringLiteral("<u>Pub</u>"));
  cattest::MakeCatalogue({{"Alpha", "Pub", 0, 1}});
  cattest::MakeUpdateFile(rows);

  vltest::FakeFrame frame;
  cattest::Answers catalogueAnswers;
  auto doc = std::make_unique<CVlplayDoc>();
  ASSERT_TRUE(doc->m_bDatabaseOpen);
  ASSERT_TRUE(doc->OnNewDocument());
  EXPECT_TRUE(catalogueAnswers.shown.empty()) << "the merge went through";
  EXPECT_FALSE(QFile::exists(cattest::UpdatePath()));
  ASSERT_TRUE(doc->SelectCategory(0));
  ASSERT_EQ(doc->GetProgramCount(), 1 + hostile.size());

  auto view = std::make_unique<CViewAll>(frame);
  view->resize(900, 700);
  ASSERT_TRUE(view->Create(doc.get()));
  ASSERT_TRUE(vbtest::ShowActive(view.get()));
  view->OnActivateView();
  CTitleGrid* grid = view->GetGrid();
  ASSERT_GE(grid->GetCellCount(), 1 + int(hostile.size()));

  const QString notInstalled = QStringLiteral(" (Not Installed)");
  for (int i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(i);
    const int cell = doc->FindProgramByTitle(hostile[i]);
    ASSERT_GE(cell, 1);
    EXPECT_EQ(grid->GetCell(cell)->title, hostile[i]);
    // The tool tip as it is on the screen.
    const QPoint at = grid->GetPictureRect(cell).center();
    QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
    QCoreApplication::sendEvent(grid, &help);
    QLabel* tip = VisibleToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(Shown(tip), hostile[i] + notInstalled);
    tip->repaint();  // laid out and drawn, as on the screen
    QToolTip::hideText();
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 3000);
  }

  // The delete question names the title as it is; answered No.
  for (int i : {0, 3}) {
    SCOPED_TRACE(i);
    const int cell = doc->FindProgramByTitle(hostile[i]);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->GetPictureRect(cell).center());
    BoxSeen seen;
    AnswerBox(&seen, IDNO);
    QTest::keyClick(grid, Qt::Key_Delete);
    QTRY_VERIFY_WITH_TIMEOUT(seen.seen, 5000);
    EXPECT_EQ(seen.text, QStringLiteral("Are you sure you want to delete %1?").arg(hostile[i]));
  }
  EXPECT_EQ(doc->GetProgramCount(), 1 + hostile.size()) << "nothing deleted";

  // The program's plain message box (the one without the product look) too.
  BoxSeen plain;
  AnswerBox(&plain, IDOK);
  vlplay::ViewMessageBox(hostile[1] + hostile[0], MB_OK, true);
  EXPECT_TRUE(plain.seen);
  EXPECT_EQ(plain.text, hostile[1] + hostile[0]);

  // The program panels keep the title whole for their caption.
  QWidget parent;
  CDIB background;
  CGame game(frame);
  const UINT keys[] = {IDB_KEY_RED, IDB_KEY_GREEN, IDB_KEY_YELLOW, IDB_KEY_BLUE};
  for (int slot = 0; slot < 4; ++slot)
    ASSERT_TRUE(game.AddProgramPanel(slot, &parent, keys[slot], doc.get(), &background, 1));
  game.ShowFrom(1);
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(game.GetPanel(slot)->GetCaption(), hostile[slot]) << slot;

  EXPECT_FALSE(probe.Opened()) << "the picture an image tag names was read";
}

}  // namespace

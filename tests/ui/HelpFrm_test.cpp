// The help viewer against the real user guide built with the program, and against broken files.
#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "DialogTestSupport.h"
#include "demos/AnalisFrm.h"
#include "demos/ImageDemoFrm.h"
#include "ui/BCHConfigFrm.h"
#include "ui/CodeWordFrm.h"
#include "ui/CodecFrm.h"
#include "ui/ErrorCurvesFrm.h"
#include "ui/HelpFrm.h"
#include "ui/InterleaveConfigFrm.h"
#include "ui/MainFrm.h"
#include "ui/RMConfigFrm.h"

namespace {

// Path of the user guide built with the program; initTestCase stops the whole run when it is
// absent, and every case that reads the real guide goes through this one name.
const QString GuideFile = QStringLiteral(TESSARIN_HELP_FILE);

// Gives an empty array when the file cannot be opened, the same result an empty file gives, so
// callers cannot tell the two apart.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll();
}

// Returns the full path of the written file, or an empty string when opening fails or fewer bytes
// than data holds were written. WriteOnly truncates, so writing the same name again leaves exactly
// the new bytes.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
    return {};
  return path;
}

// Looks the contents tree up by object name; null when no viewer window exists or no child has
// that name.
QTreeWidget* Tree() {
  return HelpWindow() ? HelpWindow()->findChild<QTreeWidget*>(QStringLiteral("ContentsTree"))
                      : nullptr;
}

QTextBrowser* Browser() {
  return HelpWindow() ? HelpWindow()->findChild<QTextBrowser*>(QStringLiteral("Browser"))
                      : nullptr;
}

// Searches the whole tree, nested entries included, for exactly that text. It returns null on no
// match and also on more than one, so an ambiguous title fails the comparison instead of picking
// one.
QTreeWidgetItem* FindTopic(const QString& name) {
  const QList<QTreeWidgetItem*> found =
      Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  return found.size() == 1 ? found.front() : nullptr;
}

// Clicks the first link to href on the page shown, as a user would.
bool ClickLink(QTextBrowser* browser, const QString& href) {
  // Walks every block and every fragment within it, stopping at the first anchor fragment whose
  // href matches exactly.
  QTextDocument* document = browser->document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
        continue;
      QTextCursor cursor(document);
      // Aiming at the middle of the fragment keeps the click inside the link text rather than on
      // its edge, where it could land on the neighbouring character.
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      browser->setTextCursor(cursor);
      // Scrolls the link into the viewport first, because cursorRect is in viewport coordinates
      // and a click outside the visible area would miss.
      browser->ensureCursorVisible();
      QTest::mouseClick(browser->viewport(), Qt::LeftButton, {},
                        browser->cursorRect(cursor).center());
      return true;
    }
  }
  // No such link on the page: the caller's QVERIFY fails without any click having been sent.
  return false;
}

// The progress window without its job.
class TIdleCodecWnd : public TCodecWnd {
public:
  explicit TIdleCodecWnd(QWidget* owner, bool encoding) : TCodecWnd(owner, encoding) {}
};

// Presses F1 in the window, made the active one; the page the viewer shows then. The progress
// window starts its job when it shows, so it is asked hidden.
QString PageOfF1(QWidget& window) {
  // Any other window must be shown and be the active one, since F1 goes to the window with focus.
  if (!qobject_cast<TCodecWnd*>(&window)) {
    window.show();
    QApplication::setActiveWindow(&window);
    // The marker matches no page name, so a window that never became active fails the caller's
    // comparison with a readable value.
    if (!QTest::qWaitForWindowActive(&window))
      return QStringLiteral("(not active)");
  }
  QTest::keyClick(&window, Qt::Key_F1);
  // Empty when F1 opened no viewer or left it hidden.
  return HelpWindow() && HelpWindow()->isVisible() ? HelpWindow()->CurrentPage() : QString();
}

}  // namespace

// Cases for the help viewer: the window each one opens for F1, navigation inside the guide, and
// which files and locations the loader refuses or finds.
class THelpFrmTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    // On failure the message shows the path that was looked for.
    QVERIFY2(QFile::exists(GuideFile), qPrintable(GuideFile));
    InitializeHelp();
  }
  void cleanupTestCase() {
    // Once help is finalized, no viewer window may remain.
    FinalizeHelp();
    QVERIFY(!HelpWindow());
  }
  // Every case starts without a viewer window.
  void init() {
    // Finalizing and then initializing again drops any viewer a previous case left behind; the
    // check shows that initializing alone opens nothing.
    FinalizeHelp();
    InitializeHelp();
    QVERIFY(!HelpWindow());
  }

  // F1 opens the front page in the main window and its own page in every other window.
  void F1OpensThePageOfTheWindow() {
    // F1 in every window then uses the real guide.
    SetHelpFile(GuideFile);
    TMainWnd main;
    QCOMPARE(PageOfF1(main), QStringLiteral("index.html"));
    TCode* code = main.CurrentCode;
    QVERIFY(code);
    // Each entry builds its window only when called, so each window exists only after the previous
    // one has been deleted; the code-word window belongs to the main window and is used as it is.
    const std::pair<std::function<QWidget*()>, const char*> windows[] = {
        {[&] { return main.CodeWordWnd; }, "codeword.html"},
        {[&] { return new TIdleCodecWnd(&main, true); }, "encode.html"},
        {[&] { return new TIdleCodecWnd(&main, false); }, "decode.html"},
        {[&] { return new TBCHConfigForm(&main); }, "bch.html"},
        {[&] { return new TRMConfigForm(&main); }, "rm.html"},
        {[&] { return new TInterleaveConfigForm(&main); }, "interleave.html"},
        {[&] { return new TImageDemoWnd(&main); }, "demo.html"},
        {[&] {
           // The analysis window gets the main window's current code before it is asked for help.
           auto* wnd = new TAnalisWnd(&main);
           wnd->SetCode(code);
           return wnd;
         }, "analysis.html"},
        {[&] { return new TErrorCurvesWnd(&main); }, "curves.html"},
    };
    for (const auto& [create, page] : windows) {
      // For the two codec windows PageOfF1 skips showing, so only the F1 key decides the page.
      QWidget* window = create();
      QCOMPARE(PageOfF1(*window), QString::fromUtf8(page));
      // The viewer opens over the window that asked.
      QCOMPARE(HelpWindow()->parentWidget(), window);
      // When that window closes, the viewer stays open over the main window.
      const bool shown = window->isVisible();
      window->hide();
      // The code-word window is the main window's own and is only hidden, never deleted.
      if (window != main.CodeWordWnd)
        delete window;
      if (shown) {
        QVERIFY(HelpWindow() && HelpWindow()->isVisible());
        QCOMPARE(HelpWindow()->parentWidget(), &main);
      }
    }
    // Back in the main window, F1 shows the front page again.
    QCOMPARE(PageOfF1(main), QStringLiteral("index.html"));
  }

  // Help opened from a modal window takes clicks while that window is open, and stays open, with
  // its page, once the modal window has closed.
  void HelpIsUsableOverAModalWindow() {
    SetHelpFile(GuideFile);
    TMainWnd main;
    main.show();
    QString shown, afterHome;
    // The single-shot fires inside the modal loop of exec below, 50 ms after it starts, while the
    // form is still the active modal widget.
    QTimer::singleShot(50, &main, [&] {
      auto* dialog = qobject_cast<TRMConfigForm*>(QApplication::activeModalWidget());
      if (!dialog) return;
      shown = PageOfF1(*dialog);
      auto* home = HelpWindow()->findChild<QToolButton*>(QStringLiteral("HomeButton"));
      // The viewer is made active explicitly so that the click on its Home button reaches it while
      // the modal form is still open.
      QApplication::setActiveWindow(HelpWindow());
      QTest::mouseClick(home, Qt::LeftButton);
      afterHome = HelpWindow()->CurrentPage();
      // Rejecting ends exec, and control returns to the comparisons below.
      dialog->reject();
    });
    TRMConfigForm dialog(&main);
    dialog.exec();
    QCOMPARE(shown, QStringLiteral("rm.html"));
    QCOMPARE(afterHome, QStringLiteral("index.html"));
    QVERIFY(HelpWindow());
    QVERIFY(HelpWindow()->isVisible());
    // With the modal form gone, the viewer has been moved over the main window.
    QCOMPARE(HelpWindow()->parentWidget(), &main);
  }

  void OpensAtTableOfContentsWithDefaultPage() {
    QVERIFY(ShowHelpFile(GuideFile, nullptr));
    QVERIFY(HelpWindow());
    QVERIFY(HelpWindow()->isVisible());
    QVERIFY(!HelpWindow()->isModal());
    QCOMPARE(HelpWindow()->windowTitle(), QStringLiteral("Руководство пользователя Tessarin"));
    // Checks that every caption and button text of the viewer fits in its font, before any page is
    // browsed.
    VerifyTextsFit(*HelpWindow());

    QTreeWidget* tree = Tree();
    QVERIFY(tree);
    const QStringList top = {"Руководство пользователя Tessarin", "Главное окно",
                             "Коды и их параметры",              "Защита файла",
                             "Восстановление файла",             "Демонстрация на изображении",
                             "Анализ кода",                      "Кривые ошибок",
                             "Декодирование по шагам",           "Программа командной строки"};
    QCOMPARE(tree->topLevelItemCount(), top.size());
    for (int i = 0; i < top.size(); ++i)
      QCOMPARE(tree->topLevelItem(i)->text(0), top[i]);
    // Index 2 is "Коды и их параметры" in the list above; its four code pages sit beneath it.
    QTreeWidgetItem* codes = tree->topLevelItem(2);
    QCOMPARE(codes->childCount(), 4);
    QCOMPARE(codes->child(0)->text(0), QStringLiteral("Код БЧХ(15,5)"));
    QCOMPARE(codes->child(1)->text(0), QStringLiteral("Код Рида-Маллера"));
    QCOMPARE(codes->child(2)->text(0), QStringLiteral("Примитивный двоичный БЧХ-код"));
    QCOMPARE(codes->child(3)->text(0), QStringLiteral("Перемежение"));
    QVERIFY(codes->isExpanded());
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));

    // The default page, decoded as UTF-8 through its charset tag.
    QTextBrowser* browser = Browser();
    // Pages are named relative to the archive's root, not as local files.
    QCOMPARE(browser->source(), QUrl(QStringLiteral("index.html")));
    QCOMPARE(browser->documentTitle(), QStringLiteral("Руководство пользователя Tessarin"));
    QVERIFY(browser->toPlainText().contains(
        QStringLiteral("Tessarin показывает в работе двоичные помехоустойчивые блочные коды")));

    // Its picture and style sheet come from the archive.
    const QVariant picture =
        browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("channel.png")));
    const QImage image = QImage::fromData(picture.toByteArray());
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100);
    const QVariant css = browser->loadResource(QTextDocument::StyleSheetResource,
                                               QUrl(QStringLiteral("style.css")));
    QVERIFY(css.toString().contains(QStringLiteral("font-family")));
  }

  void RefusesWhatIsNotAHelpFile_data() {
    // Each row gives the file name to write and its contents; an empty name stands for a file that
    // is never created.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    const QByteArray guide = ReadAll(GuideFile);
    // Filled from a fixed formula, so every run writes the same bytes.
    QByteArray garbage(20000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
      garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
    const QByteArray headerOnly = guide.left(0x60);  // a valid start, no directory
    QTest::newRow("a real guide under another extension") << "guide.txt" << guide;
    QTest::newRow("no extension") << "guide" << guide;
    QTest::newRow("missing file") << "" << QByteArray();
    QTest::newRow("empty file") << "empty.chm" << QByteArray();
    QTest::newRow("garbage") << "garbage.chm" << garbage;
    QTest::newRow("text") << "text.chm" << QByteArray("<html>not an archive</html>");
    QTest::newRow("header only") << "header.chm" << headerOnly;
  }
  void RefusesWhatIsNotAHelpFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // For the empty name the path points into the temporary folder at a file that is never
    // written.
    const QString path = name.isEmpty() ? dir.filePath(QStringLiteral("missing.chm"))
                                        : WriteFile(dir, name, data);
    // An empty path means WriteFile failed, and the case would otherwise test nothing.
    QVERIFY(!path.isEmpty());
    QVERIFY(!ShowHelpFile(path, nullptr));
    QVERIFY(!HelpWindow());
    // A refused file may leave top-level widgets behind, but none of them visible.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().cbegin(),
                         QApplication::topLevelWidgets().cend(),
                         [](QWidget* w) { return w->isVisible(); }));
  }

  void RefusesADirectoryNamedLikeAHelpFile() {
    QTemporaryDir dir;
    // A directory carries the extension but holds no archive.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.chm")));
    QVERIFY(!ShowHelpFile(dir.filePath(QStringLiteral("folder.chm")), nullptr));
    QVERIFY(!HelpWindow());
  }

  void AcceptsTheExtensionInAnyCase() {
    QTemporaryDir dir;
    // The real guide under an upper-case name; the title shows it was actually loaded.
    const QString path = WriteFile(dir, QStringLiteral("GUIDE.CHM"), ReadAll(GuideFile));
    QVERIFY(ShowHelpFile(path, nullptr));
    QCOMPARE(Browser()->documentTitle(), QStringLiteral("Руководство пользователя Tessarin"));
  }

  // chmlib turns a cut compressed section into plausible garbage: every cut file is refused.
  void RefusesTruncatedFiles() {
    const QByteArray guide = ReadAll(GuideFile);
    QTemporaryDir dir;
    // Sizes step by 331 bytes up to 8192 and by 997 beyond it: 0, 331, …, 7944, 8275, then 9272
    // and onwards. Reusing the file name is harmless because WriteFile truncates.
    for (qsizetype size = 0; size < guide.size(); size += size < 8192 ? 331 : 997) {
      const QString path = WriteFile(dir, QStringLiteral("cut.chm"), guide.left(size));
      // The message names the size that was wrongly accepted.
      QVERIFY2(!LoadHelpFile(path), qPrintable(QString::number(size)));
    }
    // The loop may never stop exactly one byte short, so that cut is tried separately.
    const QString path = WriteFile(dir, QStringLiteral("cut.chm"), guide.left(guide.size() - 1));
    QVERIFY(!LoadHelpFile(path));
    // The whole guide, copied into the same folder, still loads, which shows the refusals above
    // come from the cutting and not from the place.
    QVERIFY(LoadHelpFile(WriteFile(dir, QStringLiteral("whole.chm"), guide)));
  }

  void LinkOpensAnotherPageOfTheArchive() {
    QVERIFY(ShowHelpFile(GuideFile, nullptr));
    QTextBrowser* browser = Browser();
    QVERIFY(ClickLink(browser, QStringLiteral("codes.html")));
    QCOMPARE(browser->source(), QUrl(QStringLiteral("codes.html")));
    QCOMPARE(browser->documentTitle(), QStringLiteral("Коды и их параметры"));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Что означают n, k и t")));
    // The contents follow the page, and the way back is open.
    QCOMPARE(Tree()->currentItem(), FindTopic(QStringLiteral("Коды и их параметры")));
    auto* back = HelpWindow()->findChild<QToolButton*>(QStringLiteral("BackButton"));
    // One link followed is enough to enable Back.
    QVERIFY(back->isEnabled());

    QVERIFY(ClickLink(browser, QStringLiteral("rm.html")));
    QCOMPARE(browser->documentTitle(), QStringLiteral("Код Рида-Маллера"));
    QCOMPARE(Tree()->currentItem(), FindTopic(QStringLiteral("Код Рида-Маллера")));

    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(browser->documentTitle(), QStringLiteral("Коды и их параметры"));
    // The same way by keyboard in the page, as the buttons' hints say.
    QTest::keyClick(browser, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(browser->documentTitle(), QStringLiteral("Код Рида-Маллера"));
    QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(browser->documentTitle(), QStringLiteral("Коды и их параметры"));

    // Home goes to the start page, also from further down the start page itself.
    auto* home = HelpWindow()->findChild<QToolButton*>(QStringLiteral("HomeButton"));
    QTest::mouseClick(home, Qt::LeftButton);
    QCOMPARE(browser->source(), QUrl(QStringLiteral("index.html")));
    QCOMPARE(Tree()->currentItem(), Tree()->topLevelItem(0));
    // A small window makes the start page taller than the view; QTRY waits until the layout has
    // produced a scroll range.
    HelpWindow()->resize(500, 300);
    QScrollBar* scroll = browser->verticalScrollBar();
    QTRY_VERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum());
    QTest::mouseClick(home, Qt::LeftButton);
    // Home on the page already shown still scrolls it back to its top.
    QCOMPARE(scroll->value(), 0);
  }

  void ContentsEntryOpensItsPage() {
    QVERIFY(ShowHelpFile(GuideFile, nullptr));
    QTreeWidgetItem* demo = FindTopic(QStringLiteral("Демонстрация на изображении"));
    QVERIFY(demo);
    // Selecting the entry alone, with no click, changes the page.
    Tree()->setCurrentItem(demo);
    QCOMPARE(Browser()->source(), QUrl(QStringLiteral("demo.html")));
    QVERIFY(Browser()->toPlainText().contains(QStringLiteral("Уровень шумов")));
  }

  // F1 again after browsing: the same window, back at the contents and the default page.
  void ReusesTheWindowAndReopensAtTheStart() {
    QVERIFY(ShowHelpFile(GuideFile, nullptr));
    THelpWnd* first = HelpWindow();
    // Again on the start page itself, scrolled down: the page is shown again from its top.
    HelpWindow()->resize(500, 300);
    QScrollBar* scroll = Browser()->verticalScrollBar();
    QTRY_VERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum());
    QVERIFY(scroll->value() > 0);
    // Showing the guide again while the viewer is open resets the scroll position even though the
    // page does not change.
    QVERIFY(ShowHelpFile(GuideFile, nullptr));
    QCOMPARE(HelpWindow(), first);
    QCOMPARE(Browser()->documentTitle(), QStringLiteral("Руководство пользователя Tessarin"));
    QCOMPARE(scroll->value(), 0);
    Tree()->setCurrentItem(FindTopic(QStringLiteral("Программа командной строки")));
    QCOMPARE(Browser()->documentTitle(), QStringLiteral("Программа командной строки"));
    // Closing only hides the viewer: the next show finds the same window object.
    HelpWindow()->close();
    QVERIFY(!HelpWindow()->isVisible());

    QVERIFY(ShowHelpFile(GuideFile, nullptr));
    QCOMPARE(HelpWindow(), first);
    QVERIFY(HelpWindow()->isVisible());
    QCOMPARE(Browser()->source(), QUrl(QStringLiteral("index.html")));
    QCOMPARE(Tree()->currentItem(), Tree()->topLevelItem(0));
    // A refused file leaves the open window as it is.
    QVERIFY(!ShowHelpFile(QStringLiteral("/nonexistent/Tessarin.chm"), nullptr));
    QCOMPARE(HelpWindow(), first);
    QCOMPARE(Browser()->source(), QUrl(QStringLiteral("index.html")));
  }

  // Closing the viewer gives the activation back to the window that opened it.
  void ClosingGivesTheActivationBack() {
    QWidget opener;
    VerifyActiveAgainAfter(opener, [&] {
      QVERIFY(ShowHelpFile(GuideFile, &opener));
      // Waits until the viewer really holds the activation, so the check after closing is not met
      // before it ever moved.
      QTRY_VERIFY(QApplication::activeWindow() == HelpWindow());
      HelpWindow()->close();
    });
  }

  void ViewerBelongsToItsParent() {
    auto* parent = new QWidget;
    QVERIFY(ShowHelpFile(GuideFile, parent));
    QCOMPARE(HelpWindow()->parentWidget(), parent);
    QVERIFY(HelpWindow()->isWindow());
    // The viewer is the parent's child, so deleting the parent destroys it and HelpWindow becomes
    // null again.
    delete parent;
    QVERIFY(!HelpWindow());
  }

  // Pages reach nothing outside the archive, and a link to a missing page keeps the page shown.
  void StaysInsideTheArchive() {
    QVERIFY(ShowHelpFile(GuideFile, nullptr));
    QTextBrowser* browser = Browser();
    QTemporaryDir dir;
    const QString outside = WriteFile(dir, QStringLiteral("outside.html"), "<html>outside</html>");
    // Neither an absolute local-file URL nor a relative path climbing out of the archive yields
    // any content.
    QVERIFY(browser->loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(outside)).isNull());
    QVERIFY(browser->loadResource(QTextDocument::HtmlResource,
                                  QUrl(QStringLiteral("../../../../") + outside)).isNull());
    // Climbing above the archive's root stays at its root.
    QVERIFY(!browser->loadResource(QTextDocument::HtmlResource,
                                   QUrl(QStringLiteral("../../index.html"))).isNull());

    // A missing target leaves the current page and its title unchanged.
    browser->setSource(QUrl(QStringLiteral("missing.html")));
    QCOMPARE(browser->source(), QUrl(QStringLiteral("index.html")));
    QCOMPARE(browser->documentTitle(), QStringLiteral("Руководство пользователя Tessarin"));
  }

  // Beside the program first, then in the installation's data folder, relative or absolute.
  void FindsTheHelpFileWhereItIsInstalled() {
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("usr/share/tessarin")));
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString beside = root.filePath(QStringLiteral("usr/bin/Tessarin.chm"));
    const QString installed = root.filePath(QStringLiteral("usr/share/tessarin/Tessarin.chm"));
    const QString name = QStringLiteral("Tessarin.chm"), relative = QStringLiteral("../share/tessarin");

    // When the file is in neither place, the path beside the program is returned anyway, so a
    // later show simply refuses it.
    QCOMPARE(FindHelpFile(name, bin, relative), beside);  // nowhere: beside, so nothing is shown
    QVERIFY(QFile::copy(GuideFile, installed));
    QCOMPARE(FindHelpFile(name, bin, relative), installed);
    // An absolute data folder is accepted just as a relative one.
    QCOMPARE(FindHelpFile(name, bin, root.filePath(QStringLiteral("usr/share/tessarin"))), installed);
    // A folder of that name is no help file.
    QVERIFY(QDir(bin).mkdir(name));
    QCOMPARE(FindHelpFile(name, bin, relative), installed);
    QVERIFY(QDir(bin).rmdir(name));
    QVERIFY(QFile::copy(GuideFile, beside));
    // Once a real file lies beside the program, it wins over the installed one.
    QCOMPARE(FindHelpFile(name, bin, relative), beside);
    QVERIFY(ShowHelpFile(FindHelpFile(name, bin, relative), nullptr));
  }

  void ApplicationHelpFileNeedsTheRegisteredViewer() {
    // A bare name is resolved against the program's own folder; an absolute path is kept as given.
    SetHelpFile(QStringLiteral("Tessarin.chm"));
    QCOMPARE(HelpFile(), QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("Tessarin.chm")));
    SetHelpFile(GuideFile);
    QCOMPARE(HelpFile(), GuideFile);

    // After finalizing, showing the contents fails and opens no window, even though a help file is
    // set.
    FinalizeHelp();
    SetHelpFile(GuideFile);
    QVERIFY(!ShowHelpContents(nullptr));
    QVERIFY(!HelpWindow());
    // Initializing again, with the help file still set, is enough for the contents to show the
    // start page.
    InitializeHelp();
    QVERIFY(ShowHelpContents(nullptr));
    QCOMPARE(Browser()->source(), QUrl(QStringLiteral("index.html")));
  }

  void ParsesSitemaps() {
    // The sample mixes tag case, single and missing quotes, entities, a properties object, a
    // nameless entry, stray closing tags and an unterminated item after the list.
    const QString sitemap = QStringLiteral(R"(
      <HTML><BODY>
      <OBJECT type="text/site properties"><param name="Name" value="not a topic"></OBJECT>
      <UL>
        <LI><OBJECT type="text/sitemap"><param name="Name" value="A &amp; B &#1041;&#X0418; &bogus;">
            <param name="Local" value="a.html#x"><param name="Local" value="second.html"></OBJECT>
        <ul>
          <li><object TYPE='text/sitemap'><PARAM NAME=name VALUE='Heading'></object>
          <UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Deep"><param name="Local" value="deep.html"></OBJECT></UL>
          <LI><OBJECT type="text/sitemap"><param name="Local" value="nameless.html"></OBJECT>
        </UL>
        <LI><OBJECT type="text/sitemap"><param name="Name" value="C"><param name="Local" value="c.html"></OBJECT>
        </UL></UL>
      <LI><OBJECT type="text/sitemap"><param name="Name" value="After">
    )");
    const std::vector<THelpTopic> topics = ParseSitemap(sitemap);
    // Only text/sitemap objects inside the list count: the properties object, the nameless entry
    // and "After" outside the closed list add no topic.
    QCOMPARE(topics.size(), size_t(2));
    // Named and decimal entities and hex ones written with a capital X are decoded, while an
    // unknown entity stays as written.
    QCOMPARE(topics[0].Name, QStringLiteral("A & B БИ &bogus;"));
    // With two Local values the first one is kept, anchor included.
    QCOMPARE(topics[0].Local, QStringLiteral("a.html#x"));
    QCOMPARE(topics[0].Children.size(), size_t(1));
    const THelpTopic& heading = topics[0].Children[0];
    QCOMPARE(heading.Name, QStringLiteral("Heading"));
    // An entry with a name but no Local becomes a heading with an empty target and still holds its
    // nested children.
    QVERIFY(heading.Local.isEmpty());
    QCOMPARE(heading.Children.size(), size_t(1));
    QCOMPARE(heading.Children[0].Local, QStringLiteral("deep.html"));
    QCOMPARE(topics[1].Name, QStringLiteral("C"));
    QVERIFY(topics[1].Children.empty());
    // Stray closing tags and a bare object yield no topics rather than failing.
    QVERIFY(ParseSitemap(QStringLiteral("<UL></UL></UL><object>")).empty());
  }
};

TESSARIN_QTEST_MAIN(THelpFrmTest)
#include "HelpFrm_test.moc"

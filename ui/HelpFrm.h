// The help viewer: a window of the program's own that shows a compiled HTML help file (".chm").
// chmlib reads the archive; the table of contents is the sitemap (".hhc") stored in it, and the
// pages, pictures and style sheets are served to a QTextBrowser straight from the archive.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTextBrowser>
#include <QWidget>

struct chmFile;
class QTreeWidgetItem;
namespace Ui {
class HelpWnd;
}

// Localisable texts of the module.
inline constexpr const char* SHelpCaption = QT_TRANSLATE_NOOP("THelpWnd", "Справка");  // for a help file without a title

// A compiled HTML help file, open for reading.
class TChmFile {
public:
  // None for a file that is not a readable help file (missing, a directory, not a CHM archive).
  static std::unique_ptr<TChmFile> Open(const QString& fileName);
  ~TChmFile();
  TChmFile(const TChmFile&) = delete;
  TChmFile& operator=(const TChmFile&) = delete;

  // The object at a path inside the archive ("index.html" or "/index.html"; "../" is resolved,
  // ASCII letters match in either case); none when it is missing, damaged or implausibly large.
  std::optional<QByteArray> Read(const QString& path) const;
  bool Contains(const QString& path) const;

  // From the archive's system record; empty when not given.
  const QString& Title() const { return FTitle; }
  const QString& ContentsFile() const { return FContentsFile; }
  const QString& DefaultTopic() const { return FDefaultTopic; }

private:
  explicit TChmFile(chmFile* handle);
  // The directory and the compressed data lie within the file (it is not cut short).
  bool IsWhole(const QString& fileName) const;
  void ReadSystemRecord();

  chmFile* Handle;
  QString FTitle, FContentsFile, FDefaultTopic;
};

// One entry of a table of contents; Local is empty for a heading without a page.
struct THelpTopic {
  QString Name;
  QString Local;
  std::vector<THelpTopic> Children;
};
// Reads a sitemap (the HTML lists of "text/sitemap" objects of an ".hhc" file). Unbalanced
// lists and unknown tags are tolerated; objects without a name are skipped.
std::vector<THelpTopic> ParseSitemap(const QString& text);

// A help file ready to be shown: the archive, its contents and the page to open first.
struct THelpContents {
  std::unique_ptr<TChmFile> File;
  QString Title;
  std::vector<THelpTopic> Topics;
  QString StartPage;
};
// None when the file cannot be shown: not a ".chm" name, not a readable archive, or no page to
// start at (neither the default topic nor any page of the contents is in the archive).
std::optional<THelpContents> LoadHelpFile(const QString& chmPath);

// A text browser whose links, pictures and style sheets come from a help archive, never from
// the disk. Links to outside addresses are handed to the desktop.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT
public:
  explicit THelpBrowser(QWidget* parent = nullptr);
  void SetFile(const TChmFile* file);
  QVariant loadResource(int type, const QUrl& name) override;

protected:
  // Stays on the current page when the target is not in the archive.
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
  const TChmFile* File = nullptr;
};

// The viewer window: contents tree on the left, the page on the right, back, forward and home.
class THelpWnd : public QWidget {
  Q_OBJECT
public:
  explicit THelpWnd(QWidget* parent = nullptr);
  ~THelpWnd() override;

  // Takes the file and shows its contents and start page.
  void SetContents(THelpContents contents);
  // The table of contents with the start page.
  void ShowStartPage();
  // A page of the file ("decode.html", "mainwnd.html#codeword"); false, and the page shown stays,
  // when the file does not hold it.
  bool ShowPage(const QString& page);
  // The page shown, as a path inside the file with its anchor.
  QString CurrentPage() const;

private:
  void ContentsTreeCurrentItemChanged(QTreeWidgetItem* current);
  void BrowserSourceChanged(const QUrl& source);
  void HomeButtonClick();
  void FillTree();

  std::unique_ptr<Ui::HelpWnd> Ui;
  THelpContents Contents;
};

// Shows the help file at its table of contents with its default page, in the one viewer window
// (created on first use, non-modal, owned by the parent). False, and nothing shown, when the name
// does not end in ".chm" (in any case) or the file is missing or cannot be read as a help file.
bool ShowHelpFile(const QString& chmPath, QWidget* parent);
// The viewer window while it exists.
THelpWnd* HelpWindow();

// Where the program finds its help file: beside the program first (a build tree, or a program
// unpacked anywhere), then in the data folder of an installation, given relative to the program's
// folder or absolute. When neither holds it, the name beside the program.
QString FindHelpFile(const QString& name, const QString& programDir, const QString& dataDir);

// The application's help file; a name without a directory lies in the executable's directory.
void SetHelpFile(const QString& name);
QString HelpFile();
// Shows the application's help file; false when the viewer is not registered or ShowHelpFile
// refuses the file.
bool ShowHelpContents(QWidget* parent);

// Shows the application's help file at one of its pages, over the window that asks: the viewer
// becomes a window of that window's own, so a modal window does not block it, and moves to the
// window below when that one hides. False when nothing could be shown; the start page when the
// file lacks the page.
bool ShowHelpTopic(const QString& page, QWidget* from);
// F1 anywhere in the window opens its page of the help file.
void SetHelpPage(QWidget& window, const QString& page);

// Module start and stop ("the help viewers register"): registering enables ShowHelpContents;
// the stop closes and frees the viewer window and forgets the help file.
void InitializeHelp();
void FinalizeHelp();

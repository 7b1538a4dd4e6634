#include "ui/HelpFrm.h"

#include <chm_lib.h>

#include <map>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include "ui_HelpFrm.h"

namespace {

// Help archives hold pages and small pictures; a bigger object means a damaged directory entry.
constexpr qint64 MaxObjectSize = 64 * 1024 * 1024;

// Codes of the records in the "#SYSTEM" object (each record: 16-bit code, 16-bit length, data).
constexpr int SystemContentsFile = 0;
constexpr int SystemDefaultTopic = 2;
constexpr int SystemTitle = 3;

QString ArchivePath(const QString& path) {
  QString clean = QDir::cleanPath(QLatin1Char('/') + path);
  // cleanPath leaves a leading "/.." for a path that climbs above the root.
  while (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
    clean.remove(0, 3);
  return clean.isEmpty() ? QStringLiteral("/") : clean;
}

// The page part of a link ("a.html#part" -> "a.html"), in the archive's spelling.
QString PagePath(const QUrl& url) {
  return ArchivePath(url.path());
}

QString DecodeText(const QByteArray& data) {
  QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
  if (!decoder.isValid())
    decoder = QStringDecoder(QStringDecoder::Utf8);
  return decoder.decode(data);
}

// Zero-terminated text of a record's data.
QString RecordText(const QByteArray& data) {
  const qsizetype end = data.indexOf('\0');
  return QString::fromUtf8(end < 0 ? data : data.left(end)).trimmed();
}

QString DecodeEntities(const QString& text) {
  static const QRegularExpression entity(QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
  static const std::map<QString, char32_t> Named = {
      {QStringLiteral("amp"), U'&'},   {QStringLiteral("lt"), U'<'},
      {QStringLiteral("gt"), U'>'},    {QStringLiteral("quot"), U'"'},
      {QStringLiteral("apos"), U'\''}, {QStringLiteral("nbsp"), U'\u00A0'}};
  QString result;
  qsizetype last = 0;
  for (auto it = entity.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    result += QStringView(text).mid(last, m.capturedStart() - last);
    const QString name = m.captured(1);
    char32_t code = 0;
    bool ok = false;
    if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
      code = name.mid(2).toUInt(&ok, 16);
    else if (name.startsWith(QLatin1Char('#')))
      code = name.mid(1).toUInt(&ok, 10);
    else if (const auto known = Named.find(name); known != Named.end())
      code = known->second, ok = true;
    if (ok && code != 0 && code <= 0x10FFFF)
      result += QString::fromUcs4(&code, 1);
    else
      result += m.captured(0);
    last = m.capturedEnd();
  }
  result += QStringView(text).mid(last);
  return result;
}

// The attributes of a tag's text, names in lower case.
QMap<QString, QString> TagAttributes(const QString& text) {
  static const QRegularExpression attribute(
      QStringLiteral(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
  QMap<QString, QString> result;
  for (auto it = attribute.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString value = m.captured(2);
    if (m.capturedStart(3) >= 0)
      value = m.captured(3);
    else if (m.capturedStart(4) >= 0)
      value = m.captured(4);
    result.insert(m.captured(1).toLower(), DecodeEntities(value));
  }
  return result;
}

const THelpTopic* FirstPage(const std::vector<THelpTopic>& topics) {
  for (const THelpTopic& topic : topics) {
    if (!topic.Local.isEmpty())
      return &topic;
    if (const THelpTopic* child = FirstPage(topic.Children))
      return child;
  }
  return nullptr;
}

constexpr int LocalRole = Qt::UserRole;

QPointer<THelpWnd> Viewer;
QString HelpFileName;
bool ViewerRegistered = false;

}  // namespace

// ---- TChmFile ----

std::unique_ptr<TChmFile> TChmFile::Open(const QString& fileName) {
  // Only regular files: opening a FIFO or a device would block or read forever.
  const QFileInfo info(fileName);
  if (!info.isFile() || !info.isReadable())
    return nullptr;
  chmFile* handle = chm_open(QFile::encodeName(info.absoluteFilePath()).constData());
  if (!handle)
    return nullptr;
  std::unique_ptr<TChmFile> file(new TChmFile(handle));
  if (!file->IsWhole(info.absoluteFilePath()))
    return nullptr;
  file->ReadSystemRecord();
  return file;
}

bool TChmFile::IsWhole(const QString& fileName) const {
  // chmlib decodes a compressed section that runs past the end of the file into plausible
  // garbage, so the archive's parts are checked against the file's size first. The header
  // ("ITSF") gives the directory's place and, from version 3 on, where the data begins.
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const quint64 size = static_cast<quint64>(file.size());
  const QByteArray header = file.read(0x60);
  if (header.size() < 0x58 || !header.startsWith("ITSF"))
    return false;
  const auto load64 = [&header](int at) {
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(header[at + i]);
    return value;
  };
  const quint64 version = load64(4) & 0xFFFFFFFFu;
  const quint64 directoryOffset = load64(0x48);
  const quint64 directoryLength = load64(0x50);
  if (directoryOffset > size || directoryLength > size - directoryOffset)
    return false;
  quint64 dataOffset = directoryOffset + directoryLength;
  if (version >= 3) {
    if (header.size() < 0x60)
      return false;
    dataOffset = load64(0x58);
  }
  if (dataOffset > size)
    return false;
  chmUnitInfo content{};
  if (chm_resolve_object(Handle, "::DataSpace/Storage/MSCompressed/Content", &content) ==
      CHM_RESOLVE_SUCCESS) {
    const quint64 room = size - dataOffset;
    if (content.start > room || content.length > room - content.start)
      return false;
  }
  return true;
}

TChmFile::TChmFile(chmFile* handle) : Handle(handle) {}

TChmFile::~TChmFile() {
  chm_close(Handle);
}

std::optional<QByteArray> TChmFile::Read(const QString& path) const {
  chmUnitInfo unit{};
  const QByteArray name = ArchivePath(path).toUtf8();
  if (name.size() > CHM_MAX_PATHLEN ||
      chm_resolve_object(Handle, name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
    return std::nullopt;
  if (unit.length > static_cast<LONGUINT64>(MaxObjectSize))
    return std::nullopt;
  QByteArray data(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
  if (unit.length == 0)
    return data;
  const LONGINT64 got = chm_retrieve_object(Handle, &unit,
                                            reinterpret_cast<unsigned char*>(data.data()), 0,
                                            static_cast<LONGINT64>(unit.length));
  if (got != static_cast<LONGINT64>(unit.length))
    return std::nullopt;
  return data;
}

bool TChmFile::Contains(const QString& path) const {
  chmUnitInfo unit{};
  const QByteArray name = ArchivePath(path).toUtf8();
  return name.size() <= CHM_MAX_PATHLEN &&
         chm_resolve_object(Handle, name.constData(), &unit) == CHM_RESOLVE_SUCCESS;
}

void TChmFile::ReadSystemRecord() {
  const std::optional<QByteArray> system = Read(QStringLiteral("/#SYSTEM"));
  if (!system)
    return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(system->constData());
  const qsizetype size = system->size();
  // A 32-bit version, then the records; a record running past the end ends the list.
  for (qsizetype at = 4; at + 4 <= size;) {
    const int code = bytes[at] | bytes[at + 1] << 8;
    const qsizetype length = bytes[at + 2] | bytes[at + 3] << 8;
    at += 4;
    if (at + length > size)
      break;
    const QByteArray data = system->mid(at, length);
    if (code == SystemContentsFile)
      FContentsFile = RecordText(data);
    else if (code == SystemDefaultTopic)
      FDefaultTopic = RecordText(data);
    else if (code == SystemTitle)
      FTitle = RecordText(data);
    at += length;
  }
}

// ---- Sitemap ----

std::vector<THelpTopic> ParseSitemap(const QString& text) {
  static const QRegularExpression tag(
      QStringLiteral(R"(<\s*(/?)\s*(ul|object|param)\b([^>]*)>)"),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<THelpTopic> topics;
  // The lists being filled, outermost first. A nested list belongs to the last entry of the list
  // around it; only the innermost list grows, so the pointers stay valid.
  std::vector<std::vector<THelpTopic>*> lists{&topics};
  bool inSitemapObject = false;
  THelpTopic entry;

  for (auto it = tag.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const bool closing = !m.captured(1).isEmpty();
    const QString name = m.captured(2).toLower();
    if (name == QLatin1String("ul")) {
      if (closing) {
        if (lists.size() > 1)
          lists.pop_back();
      } else if (!lists.back()->empty()) {
        lists.push_back(&lists.back()->back().Children);
      }
      // A list before any entry simply continues the current one.
    } else if (name == QLatin1String("object")) {
      if (!closing) {
        const QString type = TagAttributes(m.captured(3)).value(QStringLiteral("type"));
        inSitemapObject = type.compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
        entry = {};
      } else if (inSitemapObject) {
        inSitemapObject = false;
        if (!entry.Name.isEmpty())
          lists.back()->push_back(std::move(entry));
        entry = {};
      }
    } else if (!closing && inSitemapObject) {
      const QMap<QString, QString> attributes = TagAttributes(m.captured(3));
      const QString param = attributes.value(QStringLiteral("name")).toLower();
      const QString value = attributes.value(QStringLiteral("value")).trimmed();
      // An index entry may carry several name/page pairs: the first of each is the entry.
      if (param == QLatin1String("name") && entry.Name.isEmpty())
        entry.Name = value;
      else if (param == QLatin1String("local") && entry.Local.isEmpty())
        entry.Local = value;
    }
  }
  return topics;
}

std::optional<THelpContents> LoadHelpFile(const QString& chmPath) {
  if (!chmPath.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive))
    return std::nullopt;
  THelpContents contents;
  contents.File = TChmFile::Open(chmPath);
  if (!contents.File)
    return std::nullopt;
  const TChmFile& file = *contents.File;
  contents.Title = file.Title();

  if (!file.ContentsFile().isEmpty())
    if (const std::optional<QByteArray> sitemap = file.Read(file.ContentsFile()))
      contents.Topics = ParseSitemap(DecodeText(*sitemap));

  QStringList candidates;
  if (!file.DefaultTopic().isEmpty())
    candidates << file.DefaultTopic();
  if (const THelpTopic* first = FirstPage(contents.Topics))
    candidates << first->Local;
  // The page must read back whole: a cut or damaged archive may still list it.
  for (const QString& candidate : candidates) {
    const std::optional<QByteArray> page = file.Read(PagePath(QUrl(candidate)));
    if (page && !page->isEmpty()) {
      contents.StartPage = candidate;
      return contents;
    }
  }
  return std::nullopt;
}

// ---- THelpBrowser ----

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenExternalLinks(true);
}

void THelpBrowser::SetFile(const TChmFile* file) {
  File = file;
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  if (!File || (!name.scheme().isEmpty() && !name.isLocalFile()))
    return {};
  const std::optional<QByteArray> bytes = File->Read(PagePath(name));
  if (!bytes)
    return {};
  // Pages stay bytes so that the browser honours their charset; style sheets are UTF-8 text.
  if (type == QTextDocument::StyleSheetResource)
    return QString::fromUtf8(*bytes);
  return *bytes;
}

void THelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
  const bool samePage = name.path().isEmpty() && name.hasFragment();
  if (!samePage && (!File || !File->Contains(PagePath(name))))
    return;
  QTextBrowser::doSetSource(name, type);
}

// ---- THelpWnd ----

THelpWnd::THelpWnd(QWidget* parent)
    : QWidget(parent, Qt::Window), Ui(std::make_unique<::Ui::HelpWnd>()) {
  Ui->setupUi(this);
  Ui->Splitter->setStretchFactor(1, 1);
  Ui->Splitter->setSizes({250, 670});
  connect(Ui->ContentsTree, &QTreeWidget::currentItemChanged, this,
          &THelpWnd::ContentsTreeCurrentItemChanged);
  connect(Ui->Browser, &QTextBrowser::sourceChanged, this, &THelpWnd::BrowserSourceChanged);
  connect(Ui->Browser, &QTextBrowser::backwardAvailable, Ui->BackButton, &QWidget::setEnabled);
  connect(Ui->Browser, &QTextBrowser::forwardAvailable, Ui->ForwardButton, &QWidget::setEnabled);
  connect(Ui->BackButton, &QToolButton::clicked, Ui->Browser, &QTextBrowser::backward);
  connect(Ui->ForwardButton, &QToolButton::clicked, Ui->Browser, &QTextBrowser::forward);
  connect(Ui->HomeButton, &QToolButton::clicked, this, &THelpWnd::HomeButtonClick);

  // Centred on the screen of the window that asked for help, and never larger than it.
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    resize(size().boundedTo(room.size() * 0.9));
    move(room.center() - rect().center());
  }
}

THelpWnd::~THelpWnd() {
  // The browser must not reach the archive while it goes.
  Ui->Browser->SetFile(nullptr);
}

void THelpWnd::SetContents(THelpContents contents) {
  // The browser forgets the old pages before the old archive is closed.
  Ui->Browser->SetFile(nullptr);
  Ui->Browser->clear();
  Ui->Browser->clearHistory();
  Contents = std::move(contents);
  Ui->Browser->SetFile(Contents.File.get());
  setWindowTitle(Contents.Title.isEmpty() ? tr(SHelpCaption) : Contents.Title);
  FillTree();
  ShowStartPage();
}

void THelpWnd::ShowStartPage() {
  if (Contents.StartPage.isEmpty())
    return;
  Ui->Browser->setSource(QUrl(Contents.StartPage));
  BrowserSourceChanged(Ui->Browser->source());
}

void THelpWnd::FillTree() {
  const QSignalBlocker blocker(Ui->ContentsTree);
  Ui->ContentsTree->clear();
  const auto add = [](auto& self, QTreeWidgetItem* item, const THelpTopic& topic) -> void {
    item->setText(0, topic.Name);
    item->setToolTip(0, topic.Name);
    item->setData(0, LocalRole, topic.Local);
    for (const THelpTopic& child : topic.Children)
      self(self, new QTreeWidgetItem(item), child);
  };
  for (const THelpTopic& topic : Contents.Topics)
    add(add, new QTreeWidgetItem(Ui->ContentsTree), topic);
  Ui->ContentsTree->expandAll();
}

void THelpWnd::ContentsTreeCurrentItemChanged(QTreeWidgetItem* current) {
  if (!current)
    return;
  const QString local = current->data(0, LocalRole).toString();
  if (local.isEmpty())
    return;
  const QUrl target(local);
  // Selecting the entry of the page already shown (after following a link) reloads nothing.
  if (PagePath(target).compare(PagePath(Ui->Browser->source()), Qt::CaseInsensitive) == 0 &&
      target.fragment() == Ui->Browser->source().fragment())
    return;
  Ui->Browser->setSource(target);
}

void THelpWnd::BrowserSourceChanged(const QUrl& source) {
  // Mark the contents entry of the page shown; an entry for the exact anchor wins.
  const QString page = PagePath(source);
  QTreeWidgetItem* pageItem = nullptr;
  QTreeWidgetItem* exactItem = nullptr;
  for (QTreeWidgetItemIterator it(Ui->ContentsTree); *it; ++it) {
    const QUrl local((*it)->data(0, LocalRole).toString());
    if (local.isEmpty() || PagePath(local).compare(page, Qt::CaseInsensitive) != 0)
      continue;
    if (!pageItem)
      pageItem = *it;
    if (!exactItem && local.fragment() == source.fragment())
      exactItem = *it;
  }
  QTreeWidgetItem* item = exactItem ? exactItem : pageItem;
  const QSignalBlocker blocker(Ui->ContentsTree);
  Ui->ContentsTree->setCurrentItem(item);
  if (item)
    Ui->ContentsTree->scrollToItem(item);
}

bool THelpWnd::ShowPage(const QString& page) {
  const QUrl target(page);
  if (!Contents.File || !Contents.File->Contains(PagePath(target)))
    return false;
  Ui->Browser->setSource(target);
  BrowserSourceChanged(Ui->Browser->source());
  return true;
}

QString THelpWnd::CurrentPage() const {
  const QUrl source = Ui->Browser->source();
  QString page = PagePath(source);
  if (page.startsWith(QLatin1Char('/')))
    page.remove(0, 1);
  return source.hasFragment() ? page + QLatin1Char('#') + source.fragment() : page;
}

void THelpWnd::HomeButtonClick() {
  ShowStartPage();
}

// ---- Module functions ----

namespace {

// Moves the viewer, keeping its place and whether it is shown, to be a window of the owner's; the
// owner is watched, so that the viewer outlives it.
void MoveViewer(QWidget* owner);

// When the viewer's owner hides (a modal window closing), the viewer moves to the window below it.
// The main window has none: the viewer goes with it, and does not keep the program running.
class TViewerOwnerWatch : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && Viewer && watched == Viewer->parentWidget()) {
      if (QWidget* below = Viewer->parentWidget()->parentWidget())
        MoveViewer(below->window());
    }
    return false;
  }
};

TViewerOwnerWatch OwnerWatch;

void MoveViewer(QWidget* owner) {
  QWidget* old = Viewer->parentWidget();
  if (old)
    old->removeEventFilter(&OwnerWatch);
  if (owner)
    owner->installEventFilter(&OwnerWatch);
  if (old == owner)
    return;
  const bool shown = Viewer->isVisible();
  // A window's position is that of its frame.
  const QPoint place = Viewer->pos();
  const QSize size = Viewer->size();
  Viewer->setParent(owner, Viewer->windowFlags());
  Viewer->resize(size);
  Viewer->move(place);
  if (shown)
    Viewer->show();
}

}  // namespace

bool ShowHelpFile(const QString& chmPath, QWidget* parent) {
  std::optional<THelpContents> contents = LoadHelpFile(chmPath);
  if (!contents)
    return false;
  QWidget* owner = parent ? parent->window() : nullptr;
  if (!Viewer)
    Viewer = new THelpWnd(owner);
  MoveViewer(owner);
  Viewer->SetContents(std::move(*contents));
  Viewer->show();
  if (Viewer->isMinimized())
    Viewer->showNormal();
  Viewer->raise();
  Viewer->activateWindow();
  return true;
}

THelpWnd* HelpWindow() {
  return Viewer.data();
}

QString FindHelpFile(const QString& name, const QString& programDir, const QString& dataDir) {
  const QString beside = QDir(programDir).filePath(name);
  if (QFileInfo(beside).isFile())
    return beside;
  const QString installed = QDir::cleanPath(QDir(programDir).filePath(dataDir + QLatin1Char('/') + name));
  return QFileInfo(installed).isFile() ? installed : beside;
}

void SetHelpFile(const QString& name) {
  HelpFileName = name;
}

QString HelpFile() {
  if (HelpFileName.isEmpty() || !QFileInfo(HelpFileName).isRelative())
    return HelpFileName;
  if (HelpFileName.contains(QLatin1Char('/')))
    return QFileInfo(HelpFileName).absoluteFilePath();
  return QDir(QCoreApplication::applicationDirPath()).filePath(HelpFileName);
}

bool ShowHelpContents(QWidget* parent) {
  return ViewerRegistered && ShowHelpFile(HelpFile(), parent);
}

bool ShowHelpTopic(const QString& page, QWidget* from) {
  if (!ShowHelpContents(from))
    return false;
  Viewer->ShowPage(page);
  return true;
}

namespace {

// F1 in a window, taken before the shortcuts: a tool window shares the shortcuts of its owner,
// whose own F1 would otherwise make the key ambiguous and do nothing.
class THelpKey : public QObject {
public:
  THelpKey(QWidget& window, const QString& page) : QObject(&window), Window(window), Page(page) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
      return false;
    event->accept();
    if (event->type() == QEvent::KeyPress)
      ShowHelpTopic(Page, &Window);
    return true;
  }

private:
  QWidget& Window;
  QString Page;
};

}  // namespace

void SetHelpPage(QWidget& window, const QString& page) {
  // The key reaches the window from its focused control, which passes F1 on.
  window.installEventFilter(new THelpKey(window, page));
}

void InitializeHelp() {
  ViewerRegistered = true;
}

void FinalizeHelp() {
  ViewerRegistered = false;
  HelpFileName.clear();
  // Widgets can only be freed while the application object exists.
  if (Viewer && QCoreApplication::instance())
    delete Viewer.data();
}

// The language of the windows: the rules of the choice, and the windows walked with the English
// catalogue (no Russian letter may be left) and with Russian (the texts of a program that never
// loaded a catalogue).
#include "UiTestSupport.h"
#include "TestSupport.h"

#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "codes/Messages.h"
#include "demos/AnalisFrm.h"
#include "demos/ImageDemoFrm.h"
#include "ui/BCHConfigFrm.h"
#include "ui/CodeWordFrm.h"
#include "ui/CodecFrm.h"
#include "ui/DecodeStepsFrm.h"
#include "ui/ErrorCurvesFrm.h"
#include "ui/HelpFrm.h"
#include "ui/InterleaveConfigFrm.h"
#include "ui/Language.h"
#include "ui/MainFrm.h"
#include "ui/RMConfigFrm.h"

namespace {

const QString CatalogueDir = QStringLiteral(TESSARIN_CATALOGUE_DIR);

void AddTreeTexts(QTreeWidgetItem* item, QStringList& texts) {
  for (int column = 0; column < item->columnCount(); ++column) texts << item->text(column);
  for (int i = 0; i < item->childCount(); ++i) AddTreeTexts(item->child(i), texts);
}

// Every text a user can see in the window or its visible children: captions, titles, fields,
// list items, tool tips, the actions' texts and a browser's page.
QStringList VisibleTexts(QWidget& window) {
  QStringList texts{window.windowTitle()};
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  for (QWidget* widget : widgets) {
    if (widget != &window && !widget->isVisibleTo(&window)) continue;
    texts << widget->toolTip();
    for (QAction* action : widget->actions()) texts << action->text() << action->toolTip();
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) texts << group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) texts << edit->text() << edit->placeholderText();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) texts << edit->toPlainText() << edit->placeholderText();
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) texts << edit->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
      for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (auto* tree = qobject_cast<QTreeWidget*>(widget)) AddTreeTexts(tree->invisibleRootItem(), texts);
    if (auto* table = qobject_cast<QTableWidget*>(widget)) {
      for (int column = 0; column < table->columnCount(); ++column)
        if (QTableWidgetItem* item = table->horizontalHeaderItem(column)) texts << item->text();
      for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
          if (QTableWidgetItem* item = table->item(row, column)) texts << item->text() << item->toolTip();
    }
  }
  // Menus open only on demand: their items count as seen.
  for (QMenu* menu : window.findChildren<QMenu*>())
    for (QAction* action : menu->actions()) texts << action->text() << action->toolTip();
  texts.removeAll(QString());
  return texts;
}

// The access keys of the window's own controls (menus keep theirs apart) that more than one
// control takes, as "<class>: &X".
QStringList DuplicateAccessKeys(QWidget& window) {
  QStringList captions;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&window)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) captions << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) captions << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) captions << group->title();
    if (auto* tabs = qobject_cast<QTabBar*>(widget))
      for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  }
  QStringList keys, duplicates;
  // "&&" is a literal ampersand, "&nbsp;" an entity of a rich-text caption.
  static const QRegularExpression accessKey(QStringLiteral("(?<!&)&(?![A-Za-z]+;)([^&\\s])"));
  for (const QString& caption : captions) {
    const QRegularExpressionMatch match = accessKey.match(caption);
    if (!match.hasMatch()) continue;
    const QString key = match.captured(1).toLower();
    if (keys.contains(key)) duplicates << QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(": &") + key;
    keys << key;
  }
  return duplicates;
}

// The progress window without its job: showing it would start one.
class TIdleCodecWnd : public TCodecWnd {
public:
  explicit TIdleCodecWnd(bool encoding) : TCodecWnd(nullptr, encoding) {}
};

// The texts of message boxes that the walk cannot open from a window, and one raised by the core.
QStringList MessageTexts() {
  TDecodeReport report;  // every line of the summary
  report.DataSize = 100000;
  report.Restorable = 50000;
  report.CutWord = true;
  report.Stats.CorrectedWords = 3;
  report.Stats.CorrectedBits = 4;
  report.Stats.BeyondWords = 2;
  QStringList texts{NotFullyRestoredText(report), StoppedDecodeText(report)};
  std::vector<TByteRange> ranges;
  for (int64_t i = 0; i < 10; ++i) ranges.push_back({i * 65536, i * 65536 + 65535});
  texts << DamagedBytesText(ranges);
  TMessageBoxRecorder boxes;
  MessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Application Error"),
             QString::fromStdString(RaisedMessage([] { TBCHExCode(nullptr).Build(4, 8); })));
  for (const auto& box : boxes.Boxes) texts << box.Caption << box.Text;
  return texts;
}

// The windows of the walk, each shown with a code, its texts prefixed by the window's class;
// access keys taken twice in a window go to `duplicateKeys`.
QStringList WalkWindows(const QString& helpFile, QStringList* duplicateKeys = nullptr) {
  QStringList texts;
  const auto add = [&texts, duplicateKeys](QWidget& window) {
    for (const QString& text : VisibleTexts(window))
      texts << QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(": ") + text;
    if (duplicateKeys != nullptr) *duplicateKeys << DuplicateAccessKeys(window);
  };
  const auto collect = [&add](QWidget& window) {
    window.show();
    QCoreApplication::processEvents();
    add(window);
  };
  {
    TMainWnd wnd;
    collect(wnd);
    // The list's other codes, each with its description.
    for (int i = 1; i < wnd.ui.CodeComboBox->count(); ++i) {
      wnd.ui.CodeComboBox->setCurrentIndex(i);
      wnd.CodeComboBoxSelect();
      texts << wnd.ui.DescriptionMemo->toPlainText();
    }
    wnd.close();
  }
  {
    TBCHCode code(nullptr);
    TIdleCodecWnd wnd(true);
    wnd.SetCode(&code);
    wnd.ResetStatistics();
    add(wnd);
  }
  {
    TBCHCode code(nullptr);
    TErrorCurvesWnd wnd(nullptr);
    wnd.SetCode(&code);
    collect(wnd);
    wnd.close();
  }
  {
    TBCHExCode code(nullptr);
    code.Build(4, 2);
    TDecodeStepsWnd wnd(nullptr);
    wnd.SetCode(&code);
    wnd.ui.InfoEdit->setText(QStringLiteral("1011001"));
    collect(wnd);
    wnd.close();
  }
  {
    // The exhaustive count of BCH(15, 5) ends in a moment; its table is the same every time.
    TBCHCode code(nullptr);
    TAnalisWnd wnd(nullptr);
    wnd.SetCode(&code);
    wnd.show();
    const QString done = QCoreApplication::translate("TAnalisWnd", SAnalisDone);
    if (QTest::qWaitFor([&] { return wnd.windowTitle().startsWith(done); }, 60000))
      add(wnd);
    else
      texts << QStringLiteral("the analysis did not end");
    wnd.close();
  }
  texts << MessageTexts();
  {
    TBCHExCode code(nullptr);
    code.Build(4, 2);
    TBCHConfigForm form;
    form.SetCode(&code);
    collect(form);
  }
  {
    TRMCode code(nullptr);
    TRMConfigForm form;
    form.SetCode(&code);
    collect(form);
  }
  {
    TInterleavedCode code(nullptr);
    code.SetInner(std::make_unique<TBCHCode>(nullptr));
    TInterleaveConfigForm form;
    form.SetCode(&code);
    collect(form);
  }
  for (int bits : {15, 40000}) {
    // A short word shows its fields; a long one the note that it is not shown.
    TInterleavedCode code(nullptr);
    code.SetInner(std::make_unique<TBCHCode>(nullptr));
    code.SetDepth(bits / 15);
    TCodeWordWnd wnd;
    wnd.SetCode(&code);
    collect(wnd);
  }
  {
    TRMCode code(nullptr);
    TImageDemoWnd wnd;
    wnd.SetCode(&code);
    collect(wnd);
    wnd.close();
  }
  if (ShowHelpFile(helpFile, nullptr) && HelpWindow() != nullptr) {
    collect(*HelpWindow());
    // The next walk, maybe in the other language, makes its own.
    delete HelpWindow();
  } else {
    texts << QStringLiteral("the help window did not open ") + helpFile;
  }
  return texts;
}

QString HelpFile(TLanguage language) { return QDir(CatalogueDir).filePath(HelpFileNameFor(language)); }

}  // namespace

class TLanguageTest : public QObject {
  Q_OBJECT

private slots:
  void cleanup() { InstallLanguage(TLanguage::Russian, CatalogueDir, CatalogueDir); }

  void ChoiceFollowsEnvironmentThenSettingThenLocale() {
    struct TCase {
      const char* Environment;
      const char* Saved;
      const char* Locale;
      TLanguage Expected;
    };
    const TCase cases[] = {
        {"", "", "ru_RU", TLanguage::Russian},
        {"", "", "en_US", TLanguage::English},
        {"", "", "en_GB", TLanguage::English},
        {"", "", "C", TLanguage::Russian},       // an unset locale
        {"", "", "de_DE", TLanguage::Russian},   // no catalogue of its own
        {"", "en", "ru_RU", TLanguage::English}, // the user's choice over the locale
        {"", "ru", "en_US", TLanguage::Russian},
        {"ru", "en", "en_US", TLanguage::Russian}, // the environment over both
        {"EN", "ru", "ru_RU", TLanguage::English},
        {"en_US.UTF-8", "", "ru_RU", TLanguage::English},
        {"fr", "", "en_US", TLanguage::English}, // unknown codes are passed over
        {"xx", "fr", "ru_RU", TLanguage::Russian},
    };
    for (const TCase& c : cases) {
      const TLanguage chosen = ChooseLanguage(QString::fromLatin1(c.Environment), QString::fromLatin1(c.Saved),
                                              QLocale(QString::fromLatin1(c.Locale)));
      QVERIFY2(chosen == c.Expected, qPrintable(QStringLiteral("%1 / %2 / %3").arg(c.Environment, c.Saved, c.Locale)));
    }
  }

  void SavedChoiceIsReadBackUnlessTheEnvironmentNamesOne() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const QByteArray saved = qgetenv("TESSARIN_LANG");
    qputenv("TESSARIN_LANG", "");
    SaveLanguage(settings, TLanguage::English);
    QCOMPARE(StartupLanguage(settings), TLanguage::English);
    SaveLanguage(settings, TLanguage::Russian);
    QCOMPARE(StartupLanguage(settings), TLanguage::Russian);
    qputenv("TESSARIN_LANG", "en");
    QCOMPARE(StartupLanguage(settings), TLanguage::English);
    qputenv("TESSARIN_LANG", saved);
  }

  void CoreTextsFollowTheInstalledCatalogue() {
    TBCHCode bch(nullptr);
    TRMCode rm(nullptr);
    QVERIFY(InstallLanguage(TLanguage::English, CatalogueDir, CatalogueDir));
    QCOMPARE(InstalledLanguage(), TLanguage::English);
    QCOMPARE(bch.GetFullName(), std::string("BCH(5, 15)"));
    QCOMPARE(TBCHExCode::GetName(), std::string("Primitive binary BCH code"));
    QVERIFY(QString::fromStdString(rm.GetFullName()).startsWith(QStringLiteral("Reed-Muller code (")));
    QVERIFY(InstallLanguage(TLanguage::Russian, CatalogueDir, CatalogueDir));
    QCOMPARE(bch.GetFullName(), std::string("БЧХ(5, 15)"));
    QCOMPARE(TBCHExCode::GetName(), std::string("Примитивный двоичный БЧХ-код"));
  }

  void MissingCatalogueLeavesTheWindowsRussian() {
    QTemporaryDir empty;
    QVERIFY(!InstallLanguage(TLanguage::English, empty.path(), empty.path()));
    QCOMPARE(InstalledLanguage(), TLanguage::Russian);
    QCOMPARE(TBCHCode::GetName(), std::string("БЧХ"));
  }

  // The noun agrees with each count in either language.
  void BurstSentenceAgreesWithItsCounts() {
    struct TCase {
      int64_t Bits;
      const char* Russian;
      const char* English;
    };
    const TCase cases[] = {
        {0, "Не исправляет ошибок: у внутреннего кода t = 0", "Corrects no errors: the inner code has t = 0"},
        {1, "Исправляет любой пакет ошибок до 1 бита (меньше байта)",
         "Corrects any error burst of up to 1 bit (less than a byte)"},
        {8, "Исправляет любой пакет ошибок до 8 бит (до 1 байта)",
         "Corrects any error burst of up to 8 bits (up to 1 byte)"},
        {168, "Исправляет любой пакет ошибок до 168 бит (до 21 байта)",
         "Corrects any error burst of up to 168 bits (up to 21 bytes)"},
        {21, "Исправляет любой пакет ошибок до 21 бита (до 2 байт)",
         "Corrects any error burst of up to 21 bits (up to 2 bytes)"},
    };
    for (const TCase& c : cases) QCOMPARE(BurstToText(c.Bits), QString::fromUtf8(c.Russian));
    QVERIFY(InstallLanguage(TLanguage::English, CatalogueDir, CatalogueDir));
    for (const TCase& c : cases) QCOMPARE(BurstToText(c.Bits), QString::fromUtf8(c.English));
  }

  void AccessKeysAreUniquePerWindowInBothLanguages() {
    for (TLanguage language : {TLanguage::Russian, TLanguage::English}) {
      QVERIFY(InstallLanguage(language, CatalogueDir, CatalogueDir));
      QStringList duplicates;
      WalkWindows(HelpFile(language), &duplicates);
      QVERIFY2(duplicates.isEmpty(), qPrintable(duplicates.join(QLatin1Char('\n'))));
    }
  }

  // An Alt+letter shortcut of an action and a menu's access key on the same letter make both dead:
  // Qt sees an ambiguous shortcut and runs neither.
  void MenuAccessKeysAreNoActionShortcutsInBothLanguages() {
    static const QRegularExpression accessKey(QStringLiteral("(?<!&)&([^&\\s])"));
    for (TLanguage language : {TLanguage::Russian, TLanguage::English}) {
      QVERIFY(InstallLanguage(language, CatalogueDir, CatalogueDir));
      TMainWnd wnd;
      QStringList shortcuts, clashes;
      for (QAction* action : wnd.findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts()) shortcuts << key.toString(QKeySequence::PortableText).toLower();
      for (QAction* menu : wnd.menuBar()->actions()) {
        const QRegularExpressionMatch match = accessKey.match(menu->text());
        if (match.hasMatch() && shortcuts.contains(QStringLiteral("alt+") + match.captured(1).toLower()))
          clashes << menu->text();
      }
      QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }
  }

  void EnglishWindowsShowNoRussianLetter() {
    QVERIFY(InstallLanguage(TLanguage::English, CatalogueDir, CatalogueDir));
    QStringList texts = WalkWindows(HelpFile(TLanguage::English));
    // The language menu names Russian in Russian (its item and the item's tool tip).
    QVERIFY(texts.removeAll(QStringLiteral("TMainWnd: &Русский")) == 1);
    QVERIFY(texts.removeAll(QStringLiteral("TMainWnd: Русский")) == 1);
    const QStringList left = texts.filter(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    QVERIFY(texts.contains(QStringLiteral("TInterleaveConfigForm: Interleaving &depth:")));
    QVERIFY(texts.contains(QStringLiteral("Invalid value of parameter t = 8 (2*t > 14)")));
  }

  // Russian after English shows what a program that never loaded a catalogue shows.
  void RussianWindowsKeepTheirTexts() {
    const QStringList before = WalkWindows(HelpFile(TLanguage::Russian));
    QVERIFY(before.contains(QStringLiteral("TInterleaveConfigForm: &Глубина перемежения:")));
    QVERIFY(before.contains(QStringLiteral("TBCHConfigForm: Настройка параметров БЧХ-кода...")));
    QVERIFY(before.contains(QStringLiteral("TMainWnd: Код:")));
    QVERIFY(before.contains(QStringLiteral("TAnalisWnd: Анализ кода завершен — точный подсчёт")));
    QVERIFY(before.contains(QStringLiteral("Неверное значение параметра t = 8 (2*t > 14)")));
    QVERIFY(InstallLanguage(TLanguage::English, CatalogueDir, CatalogueDir));
    QVERIFY(WalkWindows(HelpFile(TLanguage::English)) != before);
    QVERIFY(InstallLanguage(TLanguage::Russian, CatalogueDir, CatalogueDir));
    const QStringList after = WalkWindows(HelpFile(TLanguage::Russian));
    QStringList changed;
    for (const QString& text : before)
      if (!after.contains(text)) changed << QStringLiteral("gone: ") + text;
    for (const QString& text : after)
      if (!before.contains(text)) changed << QStringLiteral("new: ") + text;
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
    QCOMPARE(after, before);
  }
};

TESSARIN_QTEST_MAIN(TLanguageTest)
#include "Language_test.moc"

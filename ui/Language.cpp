/*
 * Keeps the translators it installs in a file-level pair, so that each install first removes the
 * ones installed before it. The language-code helpers pass their strings on to the platform's
 * text-language functions. InstallLanguage starts from the sources' Russian and tries the English
 * catalogue. It then loads the toolkit catalogue for whichever language actually took hold, and
 * records that language for InstalledLanguage and WindowLocale.
 */
#include "ui/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include "platform/Translation.h"

namespace {

// The translators are held here because each one must outlive its installation into
// QCoreApplication; RemoveCatalogues is the only place that frees them.
struct TCatalogues {
  std::unique_ptr<QTranslator> Program, Toolkit;
};
TCatalogues Installed;
TLanguage CurrentLanguage = TLanguage::Russian;

// Given to SetTextTranslator, so the core's texts are looked up in the installed catalogues under
// their own context.
std::string TranslateCoreText(const char* context, const char* text) {
  return QCoreApplication::translate(context, text).toStdString();
}

void RemoveCatalogues() {
  for (std::unique_ptr<QTranslator>* catalogue : {&Installed.Program, &Installed.Toolkit}) {
    // A translator is taken out of the application's list before the pointer is reset, never
    // destroyed while still installed; empty pointers are only reset.
    if (*catalogue) QCoreApplication::removeTranslator(catalogue->get());
    catalogue->reset();
  }
}

// Beside the program first, then in the data folder.
QString FindCatalogue(const QString& name, const QString& programDir, const QString& dataDir) {
  // A relative data folder is read against the program's folder: "data" with "/opt/t" gives
  // "/opt/t/data".
  const QString data = QDir::isAbsolutePath(dataDir) ? dataDir : QDir(programDir).filePath(dataDir);
  for (const QString& dir : {programDir, data}) {
    const QString path = QDir(dir).filePath(name);
    if (QFileInfo(path).isFile()) return path;
  }
  // An empty path means not found, which InstallLanguage treats like a failed load.
  return {};
}

}  // namespace

std::optional<TLanguage> LanguageFromCode(const QString& code) { return TextLanguageFromCode(code.toStdString()); }

QString LanguageCode(TLanguage language) {
  return language == TLanguage::English ? QStringLiteral("en") : QStringLiteral("ru");
}

TLanguage ChooseLanguage(const QString& environmentCode, const QString& savedCode, const QLocale& locale) {
  return ChooseTextLanguage(environmentCode.toStdString(), savedCode.toStdString(), locale.name().toStdString());
}

TLanguage StartupLanguage(const QSettings& settings) {
  return ChooseLanguage(qEnvironmentVariable("TESSARIN_LANG"),
                        settings.value(QLatin1String(LanguageSettingKey)).toString(), QLocale::system());
}

void SaveLanguage(QSettings& settings, TLanguage language) {
  settings.setValue(QLatin1String(LanguageSettingKey), LanguageCode(language));
}

QString HelpFileNameFor(TLanguage language) {
  return language == TLanguage::English ? QStringLiteral("Tessarin_en.chm") : QStringLiteral("Tessarin.chm");
}

bool InstallLanguage(TLanguage language, const QString& programDir, const QString& dataDir) {
  RemoveCatalogues();
  // The state is reset first, so a failed English load leaves a consistent Russian setup rather
  // than a mix.
  CurrentLanguage = TLanguage::Russian;
  SetTextTranslator(nullptr);
  bool complete = true;
  // Russian is the language of the sources: only the toolkit needs a catalogue for it.
  if (language == TLanguage::English) {
    const QString path = FindCatalogue(QStringLiteral("tessarin_en.qm"), programDir, dataDir);
    auto program = std::make_unique<QTranslator>();
    if (!path.isEmpty() && program->load(path)) {
      QCoreApplication::installTranslator(program.get());
      Installed.Program = std::move(program);
      SetTextTranslator(TranslateCoreText);
    } else {
      complete = false;
    }
  }
  // The toolkit follows the windows: English toolkit texts under Russian windows would be odd.
  const TLanguage shown = Installed.Program ? TLanguage::English : TLanguage::Russian;
  auto toolkit = std::make_unique<QTranslator>();
  // Loads qtbase_en or qtbase_ru from Qt's translations folder. A failure here is silent and does
  // not change the returned value.
  if (toolkit->load(QStringLiteral("qtbase_") + LanguageCode(shown), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(toolkit.get());
    Installed.Toolkit = std::move(toolkit);
  }
  // Records the language the windows really show, which is Russian when English was asked for but
  // its catalogue failed.
  CurrentLanguage = shown;
  return complete;
}

TLanguage InstalledLanguage() { return CurrentLanguage; }

QLocale WindowLocale() {
  return CurrentLanguage == TLanguage::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                               : QLocale(QLocale::Russian, QLocale::Russia);
}

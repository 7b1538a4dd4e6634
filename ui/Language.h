// The language of the windows: Russian, the program's own (its texts are the sources of the
// catalogue), or English from the catalogue tessarin_en.qm. Chosen at start-up: TESSARIN_LANG
// first, then the choice the user made in the program, then the system's locale.
#pragma once

#include <optional>

#include <QLocale>
#include <QString>

#include "platform/Translation.h"

class QSettings;

using TLanguage = TTextLanguage;

// The language named by a code ("en", "ru", any case, a region allowed: "en_GB"); none for an
// empty or unknown code.
std::optional<TLanguage> LanguageFromCode(const QString& code);
QString LanguageCode(TLanguage language);

// The rules of the choice: the environment's code, else the saved code, else English for an
// English locale and Russian for every other one. Unknown codes are passed over.
TLanguage ChooseLanguage(const QString& environmentCode, const QString& savedCode, const QLocale& locale);

// The saved choice lives under this key of the program's settings.
inline constexpr const char* LanguageSettingKey = "Language";
// The choice from TESSARIN_LANG, the settings given and QLocale::system().
TLanguage StartupLanguage(const QSettings& settings);
void SaveLanguage(QSettings& settings, TLanguage language);

// The user guide of the language: "Tessarin.chm" or "Tessarin_en.chm".
QString HelpFileNameFor(TLanguage language);

// Loads and installs the program's catalogue and the toolkit's own (file dialogs, message box
// buttons) for the language, and routes the core's texts through them. The program's catalogue
// is looked for beside the program, then in the data folder (relative to the program's folder or
// absolute). False when the program's catalogue for English is missing: the windows stay Russian.
// Installing again replaces the earlier catalogues.
bool InstallLanguage(TLanguage language, const QString& programDir, const QString& dataDir);
// The language installed last (Russian before any).
TLanguage InstalledLanguage();
// The numbers of the windows follow the installed language: a decimal comma in Russian, a point
// in English.
QLocale WindowLocale();

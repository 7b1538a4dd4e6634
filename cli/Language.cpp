/*
 * Chooses the language of the printed texts. SavedLanguageCode reads the windowed program's INI
 * file under XDG_CONFIG_HOME, falling back to HOME/.config. CliLanguage passes TESSARIN_LANG, that
 * saved code and the first non-empty locale variable to ChooseTextLanguage. InstallCliLanguage
 * applies the choice.
 */
#include "cli/Language.h"

#include <cstdlib>

#include "platform/IniFiles.h"
#include "translations/CoreTexts.h"

namespace {

// An unset variable and an empty one both yield an empty string.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string SavedLanguageCode() {
  // Where the windowed program's settings live on this system: Qt's native format, an INI file.
  std::string dir = Environment("XDG_CONFIG_HOME");
  if (dir.empty()) {
    const std::string home = Environment("HOME");
    // Without HOME there is no settings path, so there is no saved choice.
    if (home.empty()) return {};
    dir = home + "/.config";
  }
  return TIniFile(dir + "/Tessarin/Tessarin.conf").ReadString("General", "Language", "");
}

TTextLanguage CliLanguage() {
  std::string locale;
  // The first non-empty variable wins: LC_ALL, then LC_MESSAGES, then LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (locale = Environment(name); !locale.empty()) break;
  return ChooseTextLanguage(Environment("TESSARIN_LANG"), SavedLanguageCode(), locale);
}

void InstallCliLanguage() {
  SetTextTranslator(CliLanguage() == TTextLanguage::English ? EnglishCoreText : nullptr);
}

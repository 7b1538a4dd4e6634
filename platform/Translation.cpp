/*
 * Passes core texts through a translator function installed at start-up, and maps locale-style
 * codes to one of two languages, trying the environment, then the saved choice, then the locale
 * name.
 */
#include "platform/Translation.h"

#include <algorithm>
#include <cctype>

namespace {
TTextTranslator Translator = nullptr;
}  // namespace

std::string TranslateText(const char* context, const char* text) {
  if (Translator == nullptr) return text;
  return Translator(context, text);
}

void SetTextTranslator(TTextTranslator translator) { Translator = translator; }

std::optional<TTextLanguage> TextLanguageFromCode(std::string_view code) {
  // The language is cut at the first of "_.@-": "en_GB.UTF-8" gives "en", and "ru-RU" gives "ru".
  // A code without those signs is kept whole.
  std::string language(code.substr(0, code.find_first_of("_.@-")));
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (language == "en") return TTextLanguage::English;
  if (language == "ru") return TTextLanguage::Russian;
  return std::nullopt;
}

TTextLanguage ChooseTextLanguage(std::string_view environmentCode, std::string_view savedCode,
                                 std::string_view localeName) {
  if (auto chosen = TextLanguageFromCode(environmentCode)) return *chosen;
  if (auto chosen = TextLanguageFromCode(savedCode)) return *chosen;
  // Only an English locale yields English; "C", "de_DE" and an empty name all fall to Russian.
  return TextLanguageFromCode(localeName) == TTextLanguage::English ? TTextLanguage::English : TTextLanguage::Russian;
}

// Texts of the core in the user's language without the core knowing the toolkit: the windows and
// the tool install a translator at start-up; until then every text is returned unchanged (the
// program's own language). The rules that choose the language live here too, so that both
// programs follow the same ones.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Marks a text of the core for the translation catalogue; it stays the text itself here. The
// catalogue tool is told that this name marks texts as QT_TRANSLATE_NOOP does.
#define TRANSLATABLE_TEXT(context, text) text

// The context of the code names and descriptions in the catalogue.
inline constexpr const char* CodeTextContext = "Codes";
// The context of the error messages of the core in the catalogue.
inline constexpr const char* MessageTextContext = "CoreMessages";

using TTextTranslator = std::string (*)(const char* context, const char* text);

// The text in the chosen language; the text itself when no translator is installed or it has none.
std::string TranslateText(const char* context, const char* text);
// Installed once at start-up, before any thread asks for a text; null restores the identity.
void SetTextTranslator(TTextTranslator translator);

enum class TTextLanguage { Russian, English };

// The language named by a code ("en", "ru", any case, a region or an encoding allowed:
// "en_GB.UTF-8"); none for an empty or unknown code.
std::optional<TTextLanguage> TextLanguageFromCode(std::string_view code);
// The environment's code (TESSARIN_LANG), else the saved choice, else English for an English
// locale name ("en_US") and Russian for every other one ("C", "de_DE"). Unknown codes are passed
// over.
TTextLanguage ChooseTextLanguage(std::string_view environmentCode, std::string_view savedCode,
                                 std::string_view localeName);

// Texts of the core in the user's language without the core knowing the toolkit: the windows and
// the tool install a translator at start-up; until then every text is returned unchanged (the
// program's own language).
#pragma once

#include <string>

// Marks a text of the core for the translation catalogue; it stays the text itself here. The
// catalogue tool is told that this name marks texts as QT_TRANSLATE_NOOP does.
#define TRANSLATABLE_TEXT(context, text) text

// The context of the code names and descriptions in the catalogue.
inline constexpr const char* CodeTextContext = "Codes";

using TTextTranslator = std::string (*)(const char* context, const char* text);

// The text in the chosen language; the text itself when no translator is installed or it has none.
std::string TranslateText(const char* context, const char* text);
// Installed once at start-up, before any thread asks for a text; null restores the identity.
void SetTextTranslator(TTextTranslator translator);

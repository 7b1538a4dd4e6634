// The language of the code names, descriptions and the core's messages that tessarin-cli prints,
// by the windowed program's rules: TESSARIN_LANG, then the choice saved in the program, then the
// locale (LC_ALL, LC_MESSAGES, LANG). The tool's own messages and its CSV headers stay English.
#pragma once

#include <string>

#include "platform/Translation.h"

// The language code saved by the windowed program ("en", "ru"), empty when none.
std::string SavedLanguageCode();
TTextLanguage CliLanguage();
// Routes the core's texts through the English table when the language is English.
void InstallCliLanguage();

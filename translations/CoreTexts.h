// The English texts of the core (code names, descriptions, error messages), taken from the
// catalogue when the program is built, for tessarin-cli, which installs them as the core's
// translator without Qt.
#pragma once

#include <string>

// The English text, or the text itself when the catalogue has none.
std::string EnglishCoreText(const char* context, const char* text);

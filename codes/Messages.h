// The error messages of the core in the user's language. The core raises its errors with the
// program's own texts, formatted where they fail; the front ends show them through
// TranslateCoreMessage, which finds the text a message was formatted from (its placeholders
// matched against the message), and formats the installed translation of that text with the same
// values. A message that no text matches is returned as it is.
#pragma once

#include <string>
#include <vector>

// The texts of the core's messages, each with printf-style placeholders as raised.
const std::vector<const char*>& CoreMessageTexts();

// The message in the installed language (TranslateText); values that are messages themselves
// (a file's error inside a decoding error) are translated too.
std::string TranslateCoreMessage(const std::string& message);

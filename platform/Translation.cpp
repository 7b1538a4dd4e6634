#include "platform/Translation.h"

namespace {
TTextTranslator Translator = nullptr;
}  // namespace

std::string TranslateText(const char* context, const char* text) {
  if (Translator == nullptr) return text;
  return Translator(context, text);
}

void SetTextTranslator(TTextTranslator translator) { Translator = translator; }

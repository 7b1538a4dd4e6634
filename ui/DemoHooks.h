// How the main window opens the demonstrations. They sit in a layer above the windows, so the
// program installs them here, as the codes' parameter dialogs are installed per code class; a
// demonstration that is not installed leaves its menu item without effect.
#pragma once

#include <functional>

#include <QString>

class QWidget;
class TCode;

// Shows the image noise demonstration of a picture file with the code, modally over the owner.
using TImageDemoHook = std::function<void(QWidget* owner, const QString& picture, TCode* code)>;
// Shows the code analysis of the code, modally over the owner.
using TCodeAnalysisHook = std::function<void(QWidget* owner, TCode* code)>;

// Each installs its demonstration (an empty one removes it) and returns the previous one.
TImageDemoHook SetImageDemoHook(TImageDemoHook hook);
TCodeAnalysisHook SetCodeAnalysisHook(TCodeAnalysisHook hook);
const TImageDemoHook& ImageDemoHook();
const TCodeAnalysisHook& CodeAnalysisHook();

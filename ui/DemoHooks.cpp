/*
 * Keeps the two installed demonstration hooks in file-scope objects; each setter swaps its new
 * hook in and returns the one it replaced.
 */
#include "ui/DemoHooks.h"

#include <utility>

namespace {
TImageDemoHook ImageDemo;
TCodeAnalysisHook CodeAnalysis;
}  // namespace

TImageDemoHook SetImageDemoHook(TImageDemoHook hook) { return std::exchange(ImageDemo, std::move(hook)); }

TCodeAnalysisHook SetCodeAnalysisHook(TCodeAnalysisHook hook) {
  return std::exchange(CodeAnalysis, std::move(hook));
}

const TImageDemoHook& ImageDemoHook() { return ImageDemo; }

const TCodeAnalysisHook& CodeAnalysisHook() { return CodeAnalysis; }

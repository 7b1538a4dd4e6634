/*
 * Gives the base block code its class reference, the stubs a concrete code must override, a
 * minimum distance found by encoding every information word, the run forms that code word by word,
 * a copy made by streaming the code out and back, and the per-class table of parameter dialogs
 * that Configure reaches through ShowConfigDialog.
 */
#include "coding/BlockCode.h"

#include <algorithm>
#include <map>
#include <utility>

#include "coding/EncodedFile.h"
#include "platform/ScopeExit.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

TCode* TCodeClassInfo::CreateCode(TComponent* owner) const {
  return static_cast<TCode*>(Create(owner));
}

TDecodeStats& TDecodeStats::operator+=(const TDecodeStats& other) {
  CorrectedWords += other.CorrectedWords;
  CorrectedBits += other.CorrectedBits;
  BeyondWords += other.BeyondWords;
  return *this;
}

TCode::TCode(TComponent* owner) : TComponent(owner) {}

const TCodeClassInfo& TCode::Class() {
  static const TCodeClassInfo info = [] {
    TCodeClassInfo i;
    i.Name = "TCode";
    i.Parent = &TComponent::Class();
    i.GetName = &TCode::GetName;
    return i;
  }();
  return info;
}

bool TCode::IsConfigurable() { return false; }

int TCode::GetMinDistance() {
  // A result of 0 is stored too, so such a code searches again on every call.
  if (MinDistance != 0) return MinDistance;
  TWord information(GetInfoLength());
  // The last information word tried goes to the debug output, also when encoding fails.
  const TScopeExit report([&information] { OutputDebugString(information.ToString()); });
  TWord codeWord(GetCodeLength());
  int32_t minimum = GetCodeLength();
  try {
    // Counts the information word up from its starting value until Increment raises EIntOverflow;
    // the least code word weight seen becomes the cached distance.
    for (;;) {
      information.Increment();
      Encode(information, codeWord);
      minimum = std::min(minimum, codeWord.Weight());
    }
  } catch (const EIntOverflow&) {
    MinDistance = minimum;
  }
  return MinDistance;
}

std::string TCode::GetDescription() { return SEmptyDescription; }
int TCode::GetInfoLength() { throw EAbstractError(); }
int TCode::GetCodeLength() { throw EAbstractError(); }
std::string TCode::GetFullName() { return CodeClass().GetName(); }
std::string TCode::GetName() { return SCodeNameSample; }
bool TCode::Configure(TWindowHandle) { return false; }
void TCode::Decode(const TWord&, TWord&) { throw EAbstractError(); }
void TCode::Encode(const TWord&, TWord&) { throw EAbstractError(); }

void TCode::EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) {
  // Clearing the whole output first leaves the bits past the last code word zero, as the run
  // contract requires.
  std::fill_n(codeWords, (int64_t{count} * GetCodeLength() + 31) / 32, 0u);
  CodeRunByWords(information, GetInfoLength(), codeWords, GetCodeLength(), 0, count,
                 [this](const TWord& u, TWord& c) { Encode(u, c); });
}

void TCode::DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) {
  std::fill_n(information, (int64_t{count} * GetInfoLength() + 31) / 32, 0u);
  CodeRunByWords(received, GetCodeLength(), information, GetInfoLength(), 0, count,
                 [this](const TWord& y, TWord& u) { Decode(y, u); });
}

std::unique_ptr<TCode> TCode::CreateParallelCopy() { return nullptr; }

bool TCode::DecodesBySyndrome() const { return false; }

std::unique_ptr<TCode> TCode::StreamedCopy() {
  TMemoryStream stream;
  WriteCode(stream, *this);
  // Rewound so that ReadCode reads the component just written, from its start.
  stream.SetPosition(0);
  return ReadCode(stream);
}

namespace {
std::map<const TClassInfo*, TConfigDialog>& ConfigDialogs() {
  // A function-local static, built on first use, so dialogs can be installed before any other
  // static is ready.
  static std::map<const TClassInfo*, TConfigDialog> dialogs;
  return dialogs;
}
}  // namespace

void SetConfigDialog(const TClassInfo& cls, TConfigDialog dialog) {
  // An empty function removes the class's dialog instead of storing it.
  if (dialog)
    ConfigDialogs()[&cls] = std::move(dialog);
  else
    ConfigDialogs().erase(&cls);
}

bool ShowConfigDialog(TCode& code, TWindowHandle parent) {
  // Looked up by the exact class, so a subclass without its own entry shows no dialog.
  const auto found = ConfigDialogs().find(&code.ClassType());
  return found != ConfigDialogs().end() && found->second(code, parent);
}

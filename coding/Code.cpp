#include "coding/Code.h"

#include <algorithm>
#include <map>
#include <memory>

int32_t TWord::Weight() const {
  int32_t weight = 0;
  for (int32_t j = 0; j < WordCount(); ++j) weight += PopCount32(Data()[j]);
  return weight;
}

int PopCount32(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}

int ByteArrayWeight(const void* bytes, int32_t bitCount) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  const int32_t whole = bitCount / 8;
  int weight = 0;
  for (int32_t j = 0; j < whole; ++j) weight += PopCount32(p[j]);
  const int32_t rest = bitCount % 8;
  if (rest != 0) weight += PopCount32(p[whole] & ((1u << rest) - 1));
  return weight;
}

int ScalarProduct(const TWord& a, const TWord& b) {
  if (a.BitCount() != b.BitCount()) throw EWord(SWordSizeMismatch);
  uint32_t parity = 0;
  for (int32_t j = 0; j < a.WordCount(); ++j) parity ^= a.Data()[j] & b.Data()[j];
  // The parity of the AND over all words equals the parity of the XOR of its words.
  return PopCount32(parity) & 1;
}

TCode* TCodeClassInfo::CreateCode(TComponent* owner) const {
  return static_cast<TCode*>(Create(owner));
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
  if (MinDistance != 0) return MinDistance;
  TWord information(GetInfoLength());
  std::unique_ptr<TWord> codeWord;
  try {
    codeWord = std::make_unique<TWord>(GetCodeLength());
    int32_t minimum = GetCodeLength();
    try {
      for (;;) {
        information.Increment();
        Encode(information, *codeWord);
        minimum = std::min(minimum, codeWord->Weight());
      }
    } catch (const EIntOverflow&) {
      MinDistance = minimum;
    }
  } catch (...) {
    codeWord.reset();
    OutputDebugString(information.ToString());
    throw;
  }
  codeWord.reset();
  OutputDebugString(information.ToString());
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

namespace {
std::map<const TClassInfo*, TConfigDialog>& ConfigDialogs() {
  static std::map<const TClassInfo*, TConfigDialog> dialogs;
  return dialogs;
}
}  // namespace

void SetConfigDialog(const TClassInfo& cls, TConfigDialog dialog) {
  if (dialog)
    ConfigDialogs()[&cls] = std::move(dialog);
  else
    ConfigDialogs().erase(&cls);
}

bool ShowConfigDialog(TCode& code, TWindowHandle parent) {
  const auto found = ConfigDialogs().find(&code.ClassType());
  return found != ConfigDialogs().end() && found->second(code, parent);
}

void TCodeList::Add(TCodeClass cls) {
  if (std::find(Items.begin(), Items.end(), cls) == Items.end()) Items.push_back(cls);
}

void TCodeList::Remove(TCodeClass cls) {
  Items.erase(std::remove(Items.begin(), Items.end(), cls), Items.end());
}

void TCodeList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, index));
}

TCodeClass TCodeList::ClassAt(int index) const {
  CheckIndex(index);
  return Items[static_cast<size_t>(index)];
}

std::string TCodeList::ClassNameAt(int index) const { return ClassAt(index)->Name; }
std::string TCodeList::CodeNameAt(int index) const { return ClassAt(index)->GetName(); }

TCodeList* CodeList = nullptr;

void RegisterCode(TCodeClass cls) {
  CodeList->Add(cls);
  try {
    RegisterClass(*cls);
  } catch (...) {
    CodeList->Remove(cls);
    throw;
  }
}

void UnregisterCode(TCodeClass cls) {
  UnRegisterClass(*cls);
  CodeList->Remove(cls);
}

int TCodeListViewer::Count() const { return CodeList->Count(); }
std::string TCodeListViewer::ClassNameAt(int index) const { return CodeList->ClassNameAt(index); }
std::string TCodeListViewer::CodeNameAt(int index) const { return CodeList->CodeNameAt(index); }

int TCodeListViewer::IndexOfClassName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (ClassNameAt(i) == name) return i;
  return -1;
}

void InitializeCode() { CodeList = new TCodeList; }

void FinalizeCode() {
  delete CodeList;
  CodeList = nullptr;
}

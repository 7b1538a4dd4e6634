// The code as a component: its class, published properties and the pair protocol of (r, m).
// The tables and encoding are in RMTables.cpp, Decode in RMWordDecoders.cpp, DecodeRun in
// RMRunDecoders.cpp.
#include "codes/RM.h"

#include "codes/MathUtils.h"
#include "coding/Registry.h"
#include "codes/RMKernels.h"

namespace {
// Throws ERMCode with SRMInvalidParam formatted from the parameter's name and the refused value;
// no pending value is changed.
void RaiseParam(const char* name, int32_t value) { throw ERMCode(Format(SRMInvalidParam, name, value)); }
}  // namespace

// The place NextCombinationStep returns is dropped, so after the last combination `a` stays
// unchanged and the caller sees no end marker.
void NextCombination(std::vector<int32_t>& a, int32_t m) {
  NextCombinationStep(a.data(), static_cast<int>(a.size()), m);
}

const TCodeClassInfo& TRMCode::Class() {
  static const TCodeClassInfo info = MakeCodeClassInfo<TRMCode>(
      "TRMCode", TCode::Class(),
      {TPropInfo{"M", [](const TComponent& c) { return static_cast<const TRMCode&>(c).GetM(); },
                 [](TComponent& c, int32_t v) { static_cast<TRMCode&>(c).SetM(v); }, 5},
       TPropInfo{"R", [](const TComponent& c) { return static_cast<const TRMCode&>(c).GetR(); },
                 [](TComponent& c, int32_t v) { static_cast<TRMCode&>(c).SetR(v); }, 2}});
  return info;
}

// SetR(2) only waits, since no M is pending; SetM(5) then checks 5 > 2 and applies the pair,
// building the tables.
TRMCode::TRMCode(TComponent* owner) : TCode(owner) {
  SetR(2);
  SetM(5);
  Scratch = std::make_unique<TWord>(1);
}

TRMCode::~TRMCode() { FreeTables(); }

bool TRMCode::IsConfigurable() { return true; }

std::string TRMCode::GetDescription() {
  // The correcting capacity from d = 2^(m-r): RM(2, 5) has d = 8, so t = (8 - 1) / 2 = 3.
  const int32_t t = ((int32_t{1} << (ActiveM - ActiveR)) - 1) / 2;
  return Format(TranslateText(CodeTextContext, SRMDescription).c_str(), GetCodeLength(), GetInfoLength(), t, ActiveM, ActiveR);
}

int TRMCode::GetInfoLength() { return InfoLength; }
int TRMCode::GetCodeLength() { return CodeLength; }
std::string TRMCode::GetFullName() {
  return Format(TranslateText(CodeTextContext, SRMFullName).c_str(), ActiveR, ActiveM);
}
std::string TRMCode::GetName() { return TranslateText(CodeTextContext, SRMName); }
bool TRMCode::Configure(TWindowHandle parent) { return ShowConfigDialog(*this, parent); }

// --- Parameters -------------------------------------------------------------------------

void TRMCode::SetM(int32_t value) {
  // The bound comes first: a stored M may be anything, and 2^M positions must stay countable.
  if (value > RMMaxM || value < 2 || (PendingR != 0 && value <= PendingR)) RaiseParam("M", value);
  PendingM = value;
  ApplyParams();
}

void TRMCode::SetR(int32_t value) {
  if (value < 1 || (PendingM != 0 && value >= PendingM)) RaiseParam("R", value);
  PendingR = value;
  ApplyParams();
}

void TRMCode::Loaded() {
  TCode::Loaded();
  // With a single stored value, the Set methods could not check it against the other one, so the
  // check is made here against the active value: active R = 2 and a stored M = 2 raise.
  if (PendingM != 0 && PendingR == 0) {
    if (ActiveR >= PendingM) RaiseParam("M", PendingM);
    PendingR = ActiveR;
    ApplyParams();
  } else if (PendingR != 0 && PendingM == 0) {
    if (PendingR >= ActiveM) RaiseParam("R", PendingR);
    PendingM = ActiveM;
    ApplyParams();
  }
}

void TRMCode::ApplyParams() {
  // The pair waits until both halves are pending. Tables are rebuilt only when the pair differs,
  // and clearing both values makes the next Set start a new pair.
  if (PendingR == 0 || PendingM == 0) return;
  if (PendingR != ActiveR || PendingM != ActiveM) {
    FreeTables();
    ActiveR = PendingR;
    ActiveM = PendingM;
    Rebuild();
  }
  PendingR = 0;
  PendingM = 0;
}

// Coding works only in the code's own tables and scratch words.
std::unique_ptr<TCode> TRMCode::CreateParallelCopy() {
  auto copy = std::make_unique<TRMCode>(nullptr);
  // The budget is set first, so the pair below is built in this code's form. SetM waits, and SetR
  // checks and applies the pair.
  copy->SetTableBudget(TableBudget);
  copy->SetM(ActiveM);
  copy->SetR(ActiveR);
  return copy;
}

void InitializeRM() { RegisterCode(&TRMCode::Class()); }
void FinalizeRM() { UnregisterCode(&TRMCode::Class()); }

// The abstract block code: k information bits to n code bits, its class reference and the
// exceptions of the coding framework; the parameter dialogs that the user interface installs per
// code class.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coding/Word.h"
#include "platform/Components.h"

inline constexpr const char* SEmptyDescription = "";
inline constexpr const char* SCodeNameSample = "Code Name Sample";

TESSARIN_EXCEPTION(EECC, Exception);
TESSARIN_EXCEPTION(ECode, EECC);
TESSARIN_EXCEPTION(EDecoder, EECC);
TESSARIN_EXCEPTION(EEncoder, EECC);

// A window handle given to Configure; the codes' dialogs do not use it.
using TWindowHandle = void*;

class TCode;
class TDecodeObserver;

// What a code's decoding has seen since its counts were last cleared. Counting never changes a
// decoded bit. A word is either corrected, beyond correction, or neither (received as sent).
struct TDecodeStats {
  // Words the decoder changed and took for correctable, and the bits it flipped in them.
  int64_t CorrectedWords = 0;
  int64_t CorrectedBits = 0;
  // Words the decoder could see were beyond its power (whatever it then did with them): more
  // errors than it guarantees to correct, so the information it gave may be wrong.
  int64_t BeyondWords = 0;

  TDecodeStats& operator+=(const TDecodeStats& other);
  bool operator==(const TDecodeStats&) const = default;
};

// The class reference of a code: its name, its GetName and its virtual constructor.
struct TCodeClassInfo : TClassInfo {
  std::string (*GetName)() = nullptr;
  TCode* CreateCode(TComponent* owner) const;
};
using TCodeClass = const TCodeClassInfo*;

// An abstract binary block code: k information bits to n code bits.
class TCode : public TComponent {
public:
  explicit TCode(TComponent* owner);

  static const TCodeClassInfo& Class();
  const TClassInfo& ClassType() const override { return Class(); }
  const TCodeClassInfo& CodeClass() const { return static_cast<const TCodeClassInfo&>(ClassType()); }

  virtual bool IsConfigurable();
  virtual int GetMinDistance();
  virtual std::string GetDescription();
  virtual int GetInfoLength();
  virtual int GetCodeLength();
  virtual std::string GetFullName();
  static std::string GetName();
  virtual bool Configure(TWindowHandle parent);
  virtual void Decode(const TWord& received, TWord& information);
  virtual void Encode(const TWord& information, TWord& codeWord);

  // Codes count consecutive words at once. A run packs its words without gaps, word j taking
  // bits j·L … j·L + L − 1 (L = k or n) of the 32-bit array, bit b being bit b mod 32 of element
  // b div 32. The output run is written whole: the bits above its last word are zero. The base
  // forms call Encode / Decode word by word, the reference that faster overrides must equal.
  virtual void EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count);
  virtual void DecodeRun(const uint32_t* received, uint32_t* information, int32_t count);
  // A code that codes the same words as this one, for a second thread to use at the same time;
  // none (the default) when this code's coding shares state with other instances.
  virtual std::unique_ptr<TCode> CreateParallelCopy();
  // True when the information bits that DecodeRun gets wrong depend on the error pattern alone,
  // never on the code word it was added to: a linear code whose decoder corrects by the syndrome,
  // i.e. decodes c + e to the information of c plus what it makes of e. A simulation may then send
  // the all-zero word. False (the default) for any other decoder, such as a vote whose ties fall
  // to a fixed value.
  virtual bool DecodesBySyndrome() const;

protected:
  // A new code read back from this one's component stream: the same class and parameters.
  std::unique_ptr<TCode> StreamedCopy();

public:

  // Cached minimum distance; 0 until computed or set by the concrete code.
  int32_t MinDistance = 0;
  // Counted by Decode and DecodeRun of the codes that know what they corrected; the block loops
  // add the counts of their parallel copy into the code they were given.
  TDecodeStats DecodeStats;
  // Told the steps of Decode when set (coding/DecodeTrace.h); the run paths never report.
  TDecodeObserver* DecodeObserver = nullptr;
};

// Builds the class reference of a concrete code class with a constructor taking the owner.
template <class T>
TCodeClassInfo MakeCodeClassInfo(const char* name, const TClassInfo& parent,
                                 std::vector<TPropInfo> properties = {}) {
  TCodeClassInfo info;
  info.Name = name;
  info.Parent = &parent;
  info.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
  info.Properties = std::move(properties);
  info.GetName = &T::GetName;
  return info;
}

// Parameter dialogs live in the user interface; it installs them per code class here, so the
// codes can show them from Configure without depending on a windowing toolkit.
using TConfigDialog = std::function<bool(TCode& code, TWindowHandle parent)>;
void SetConfigDialog(const TClassInfo& cls, TConfigDialog dialog);
// Runs the dialog installed for the code's class; false when there is none.
bool ShowConfigDialog(TCode& code, TWindowHandle parent);

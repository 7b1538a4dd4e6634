// The abstract block code, the registry of code classes, the words every code works on and
// their weight and inner-product functions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "algebra/BitsUtils.h"
#include "platform/Classes.h"

// Localisable texts of the module.
inline constexpr const char* SWordSizeMismatch = "Не совпадает число бит в двух словах";
inline constexpr const char* SEmptyDescription = "";
inline constexpr const char* SCodeNameSample = "Code Name Sample";

TESSARIN_EXCEPTION(EWord, EBits);
TESSARIN_EXCEPTION(EECC, Exception);
TESSARIN_EXCEPTION(ECode, EECC);
TESSARIN_EXCEPTION(EDecoder, EECC);
TESSARIN_EXCEPTION(EEncoder, EECC);
TESSARIN_EXCEPTION(EInBuf, Exception);
TESSARIN_EXCEPTION(EOutBuf, Exception);

// The information word and code word of every code.
class TWord : public TBits {
public:
  using TBits::TBits;
  // Hamming weight.
  int32_t Weight() const;
};

// Number of one bits in x (parallel bit count).
int PopCount32(uint32_t x);
// Number of one bits among the first bitCount bits of a byte array.
int ByteArrayWeight(const void* bytes, int32_t bitCount);
// GF(2) inner product of two words of equal length; EWord when the lengths differ.
int ScalarProduct(const TWord& a, const TWord& b);

// A window handle given to Configure; the codes' dialogs do not use it.
using TWindowHandle = void*;

class TCode;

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

  // Cached minimum distance; 0 until computed or set by the concrete code.
  int32_t MinDistance = 0;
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

// The registered code classes in order of registration.
class TCodeList {
public:
  void Add(TCodeClass cls);
  void Remove(TCodeClass cls);
  int Count() const { return static_cast<int>(Items.size()); }
  std::string ClassNameAt(int index) const;
  std::string CodeNameAt(int index) const;
  TCodeClass ClassAt(int index) const;

  std::vector<TCodeClass> Items;

private:
  void CheckIndex(int index) const;
};

// The one registry of the program; exists between InitializeCode and FinalizeCode.
extern TCodeList* CodeList;

void RegisterCode(TCodeClass cls);
void UnregisterCode(TCodeClass cls);

// A read-only, index-based view of CodeList.
class TCodeListViewer {
public:
  int Count() const;
  std::string ClassNameAt(int index) const;
  std::string CodeNameAt(int index) const;
  // First index whose class name equals the text exactly; -1 when there is none.
  int IndexOfClassName(const std::string& name) const;
};

// Module start and end: create and free CodeList.
void InitializeCode();
void FinalizeCode();

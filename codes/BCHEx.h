// The primitive narrow-sense binary BCH code BCH(m, t): n = 2^m - 1, the generator g(x) the least
// common multiple of the minimal polynomials of alpha, alpha^2, …, alpha^(2t) for a primitive
// element alpha of GF(2^m) = GF(2)[x]/(f), k = n - deg g. Encoding is systematic (information in the
// top k bits, parity x^(n-k)·i(x) mod g below); decoding takes 2t syndromes, the error locator by
// Berlekamp–Massey (the even steps skipped, as S(2j) = S(j)^2 for binary words) and its roots.
//
// The field polynomial f is random (Irreducible.cache), so the constructed triple (g, f, alpha)
// is kept in "BCH.cache" by (m, t) and travels with every encoded file as the property "Params".
//
// Two forms of the coding: EncodeLiteral/DecodeLiteral do the arithmetic on the algebra's objects
// step by step and document the behaviour; Encode/Decode give the same words through the
// table-driven TBCHExFastCoder, built from PowerTable and the generator. Both decoders count each
// word in DecodeStats: corrected (with the bits flipped) when the locator has degree d <= t and d
// distinct roots in the field, beyond correction when its degree exceeds t or it has fewer roots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "algebra/GF2MPolynom.h"
#include "codes/BCHExFastCoder.h"
#include "coding/BlockCode.h"
#include "platform/Translation.h"

class TReader;
class TWriter;

inline constexpr const char* SBCHExName = TRANSLATABLE_TEXT("Codes", "Примитивный двоичный БЧХ-код");
inline constexpr const char* SBCHExFullName = TRANSLATABLE_TEXT("Codes", "Примитивный двоичный БЧХ-код с параметрами (m, t)");
inline constexpr const char* SBCHExDescription =
    TRANSLATABLE_TEXT("Codes", "n = %d\r\nk = %d\r\nt = %d\r\nПорождающий многочлен = %s\r\nНеприводимый многочлен = %s\r\n"
    "Примитивный элемент = %s");
inline constexpr const char* SBCHExInvalidM = "Неверное значение параметра m = ";
inline constexpr const char* SBCHExInvalidT = "Неверное значение параметра t = ";
inline constexpr const char* SBCHExInvalidWordLength = TRANSLATABLE_TEXT("CoreMessages", "Неверная длина слова");
// Outside input (an encoded file's "Params") that no construction of the code can produce.
inline constexpr const char* SBCHExBadFieldPoly = TRANSLATABLE_TEXT("CoreMessages", "Степень неприводимого многочлена (%d) не равна m = %d");
inline constexpr const char* SBCHExBadAlpha = TRANSLATABLE_TEXT("CoreMessages", "Примитивный элемент должен быть ненулевым многочленом степени меньше m = %d");
inline constexpr const char* SBCHExBadGeneratorDegree = TRANSLATABLE_TEXT("CoreMessages", "Степень порождающего многочлена (%d) должна быть меньше n = %d");
inline constexpr const char* SBCHExBadGenerator = TRANSLATABLE_TEXT("CoreMessages", "Порождающий многочлен не делит x^n + 1 (n = %d)");
inline constexpr const char* SBCHExNotGenerator =
    TRANSLATABLE_TEXT("CoreMessages", "Многочлен G не обращается в нуль в α^%d: это не порождающий многочлен БЧХ-кода с m = %d, t = %d");
inline constexpr const char* SBCHExAlphaNotPrimitive = TRANSLATABLE_TEXT("CoreMessages", "Элемент %s не является примитивным по модулю многочлена %s");
inline constexpr const char* SBCHExTooLongText = TRANSLATABLE_TEXT("CoreMessages", "Слишком длинная запись многочлена (%d символов)");
// A field polynomial in which no element generates all 2^m - 1 nonzero elements.
inline constexpr const char* SBCHExNoPrimitiveElement = TRANSLATABLE_TEXT("CoreMessages", "Примитивный элемент не найден: многочлен %s не является неприводимым");

// A field polynomial asked for by the user (BuildOnField).
inline constexpr const char* SBCHExFieldPolyDegree = TRANSLATABLE_TEXT("CoreMessages", "Степень многочлена %s (%d) не равна m = %d");
inline constexpr const char* SBCHExFieldPolyReducible = TRANSLATABLE_TEXT("CoreMessages", "Многочлен %s приводим: поле GF(2^m) на нём не строится");

inline constexpr const char* SBCHExCacheName = "BCH.cache";
inline constexpr const char* SBCHExCacheSection = "%d_%d";
inline constexpr const char* SBCHExCacheG = "G";
inline constexpr const char* SBCHExCacheAlpha = "Alpha";
inline constexpr const char* SBCHExCachePrimePoly = "PrimePoly";
inline constexpr const char* SBCHExParamsProperty = "Params";

inline constexpr int32_t BCHExMinM = 2;
inline constexpr int32_t BCHExMaxM = 15;

TESSARIN_EXCEPTION(EBCHExCode, ECode);

class TBCHExCode : public TCode {
public:
  explicit TBCHExCode(TComponent* owner);
  ~TBCHExCode() override;

  static const TCodeClassInfo& Class();
  const TClassInfo& ClassType() const override { return Class(); }

  bool IsConfigurable() override;
  int GetMinDistance() override;
  std::string GetDescription() override;
  int GetInfoLength() override;
  int GetCodeLength() override;
  std::string GetFullName() override;
  static std::string GetName();
  bool Configure(TWindowHandle parent) override;
  void Decode(const TWord& received, TWord& information) override;
  void Encode(const TWord& information, TWord& codeWord) override;
  // Straight from the packed bits of the runs by the fast coder; the counts of a decoded run are
  // added once, also when a word of it fails.
  void EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) override;
  void DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) override;
  // Only when the fast coder decodes: the literal decoder works in the algebra's module-wide
  // scratch objects, which one thread at a time may use.
  std::unique_ptr<TCode> CreateParallelCopy() override;
  // The flips come from the syndromes, which see the error pattern alone once g vanishes at
  // alpha^1 … alpha^(2t), as it does whenever the fast coder decodes.
  bool DecodesBySyndrome() const override;

  void DefineExtraProperties(TFiler& filer) override;

  // Checks m (2 … 15) and 2t <= 2^m - 2 before anything changes, then takes the code from
  // "BCH.cache" or constructs it and stores it there.
  void Build(uint32_t m, uint32_t t);
  // Builds BCH(m, t) on the given field polynomial, which must have degree m and be irreducible
  // (the exact test), with the primitive element found as Build finds it. "BCH.cache" is neither
  // read nor written: its choice for (m, t) stays as it is. Checks come before any change.
  void BuildOnField(uint32_t m, uint32_t t, const TBinaryPolynom& prime);
  // Takes m and t for the polynomials in place: k, x^(n-k), the power table and the tables of the
  // fast coding. Checks nothing.
  void SetParams(int32_t m, int32_t t);
  // True when section m_t of a cache file (the one beside the program first, CacheFiles) holds
  // all three values and they make a code of that m and t; the code is then set up from them.
  // Otherwise nothing changes.
  bool LoadFromCache(int32_t m, int32_t t);
  // Writes G, Alpha and PrimePoly into section ParamM_ParamT under the cache's lock; when another
  // process stored a code for the pair meanwhile, the code takes that one instead, so that every
  // run agrees. EIniFileException when it cannot.
  void SaveToCache();
  void ReadParams(TReader& reader);
  void WriteParams(TWriter& writer);

  // The coding on the algebra's objects, step by step; the reference for Encode and Decode.
  void EncodeLiteral(const TWord& information, TWord& codeWord);
  void DecodeLiteral(const TWord& received, TWord& information);
  // Berlekamp–Massey on the objects: Locator from the coefficients 1 … 2t of Syndromes.
  void FindLocator();

  // The primitive element search: the first candidate x, x + 1, x^2, … (by binary value) whose
  // powers a^1 … a^n run through the field, each power taking 1 only at a^n. The table (n items
  // of f's field) then holds a^1 … a^n. EBCHExCode when no nonzero element qualifies, which
  // happens only for a reducible f.
  // The minimal polynomial of alpha^i, the product of (x + alpha^j) over the cyclotomic coset
  // {i, 2i, 4i, …} mod n, and that coset in its order; powers.Items(j - first) is alpha^j.
  static std::vector<int32_t> MinimalPolynomial(const TGF2ItemTable& powers, int32_t first, int32_t i,
                                                TBinaryPolynom& minimal);

  static void FindPrimitiveElement(const TBinaryPolynom& prime, TGF2ItemTable& powers, TGF2Item& alpha);

  int32_t ParamMValue() const { return ParamM; }
  int32_t ParamTValue() const { return ParamT; }
  // True when Decode works on tables: alpha has order n (so f is irreducible) and g vanishes at
  // alpha^1 … alpha^(2t), as for every constructed code; otherwise it runs the literal algorithm.
  bool HasFastDecoder() const { return Fast->CanDecode(); }
  // True when Decode reads the information flips from one table indexed by the remainder (codes
  // with n - k <= 16 and k <= 64 that have the fast decoder).
  bool HasDecodeTable() const { return Fast->HasDecodeTable(); }

  TGF2Item Alpha;
  TBinaryPolynom GeneratorPoly;
  std::unique_ptr<TGF2ItemTable> PowerTable;
  int32_t InfoLength = 0;
  int32_t ParamM = 0;
  TBinaryPolynom PrimePoly;
  TBinaryPolynom ShiftPoly;
  TBinaryPolynom RemainderPoly;
  int32_t ParamT = 0;
  TBinaryPolynom WordPoly;
  TBinaryPolynom ErrorPoly;
  TGF2MPolynom Locator;
  TGF2MPolynom Correction;
  TGF2MPolynom Syndromes;
  TGF2MPolynom TermPoly;
  TGF2MPolynom XPoly;
  TGF2Item Discrepancy;
  TGF2Item ProductItem;

  // The table-driven coding, rebuilt with every change of the parameters.
  const TBCHExFastCoder& FastCoder() const { return *Fast; }
  TBCHExFastCoder& FastCoder() { return *Fast; }

private:
  // The construction of Build on a checked irreducible f of degree m: alpha, g, then SetParams.
  void Construct(const TBinaryPolynom& prime, int32_t m, int32_t t);

  std::unique_ptr<TBCHExFastCoder> Fast;
  // PowerIndex[v]: the first i with PowerTable item i of value v, or -1; the literal decoder
  // inverts through it instead of searching the table.
  std::vector<int32_t> PowerIndex;
  void InverseByLog(TGF2Item& e) const;
};

void InitializeBCHEx();
void FinalizeBCHEx();

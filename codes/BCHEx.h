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
// step by step and document the behaviour; Encode/Decode give the same words with machine
// integers: remainders by g 32 bits at a time through tables, syndromes from the remainder by
// byte tables, log/antilog tables taken from PowerTable, and the roots of the locator in closed
// form up to degree 4 (quadratic by a table, cubic and quartic through affine polynomials), above
// that by a Chien search (several points per machine word) that divides out each root found down
// to a factor of degree 4; codes up to length 255 try every point instead of the cubic and
// quartic forms. Codes with n - k <= 16 and k <= 64 read the flipped information bits from one
// table indexed by the remainder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "algebra/Polynom.h"
#include "coding/Code.h"

class TReader;
class TWriter;

inline constexpr const char* SBCHExName = "Примитивный двоичный БЧХ-код";
inline constexpr const char* SBCHExFullName = "Примитивный двоичный БЧХ-код с параметрами (m, t)";
inline constexpr const char* SBCHExDescription =
    "n = %d\r\nk = %d\r\nt = %d\r\nПорождающий многочлен = %s\r\nНеприводимый многочлен = %s\r\n"
    "Примитивный элемент = %s";
inline constexpr const char* SBCHExInvalidM = "Неверное значение параметра m = ";
inline constexpr const char* SBCHExInvalidT = "Неверное значение параметра t = ";
inline constexpr const char* SBCHExInvalidWordLength = "Неверная длина слова";
// Outside input (an encoded file's "Params") that no construction of the code can produce.
inline constexpr const char* SBCHExBadFieldPoly = "Степень неприводимого многочлена (%d) не равна m = %d";
inline constexpr const char* SBCHExBadAlpha = "Примитивный элемент должен быть ненулевым многочленом степени меньше m = %d";
inline constexpr const char* SBCHExBadGeneratorDegree = "Степень порождающего многочлена (%d) должна быть меньше n = %d";
inline constexpr const char* SBCHExBadGenerator = "Порождающий многочлен не делит x^n + 1 (n = %d)";
inline constexpr const char* SBCHExTooLongText = "Слишком длинная запись многочлена (%d символов)";
// A field polynomial in which no element generates all 2^m - 1 nonzero elements.
inline constexpr const char* SBCHExNoPrimitiveElement = "Примитивный элемент не найден: многочлен %s не является неприводимым";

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

  void DefineExtraProperties(TFiler& filer) override;

  // Checks m (2 … 15) and 2t <= 2^m - 2 before anything changes, then takes the code from
  // "BCH.cache" or constructs it and stores it there.
  void Build(uint32_t m, uint32_t t);
  // Takes m and t for the polynomials in place: k, x^(n-k), the power table and the tables of the
  // fast coding. Checks nothing.
  void SetParams(int32_t m, int32_t t);
  // True when section m_t holds all three values and they make a code of that m and t; the code is
  // then set up from them. Otherwise nothing changes.
  bool LoadFromCache(int32_t m, int32_t t);
  // Writes G, Alpha and PrimePoly into section ParamM_ParamT; EIniFileException when it cannot.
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
  static void FindPrimitiveElement(const TBinaryPolynom& prime, TGF2ItemTable& powers, TGF2Item& alpha);

  int32_t ParamMValue() const { return ParamM; }
  int32_t ParamTValue() const { return ParamT; }
  // True when Decode works on tables: alpha has order n (so f is irreducible) and g vanishes at
  // alpha^1 … alpha^(2t), as for every constructed code; otherwise it runs the literal algorithm.
  bool HasFastDecoder() const { return FastDecode; }
  // True when Decode reads the information flips from one table indexed by the remainder (codes
  // with n - k <= 16 and k <= 64 that have the fast decoder).
  bool HasDecodeTable() const { return !DecodeTable.empty(); }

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

private:
  void BuildFastTables();
  // rem := x^r·w(x) mod g for the polynomial w whose coefficients are the bits of the words (word
  // q holds x^(32q) … x^(32q+31)); left in Register with its x^(r-1) at bit 63 of the top word.
  void RemainderOf(const uint32_t* words, int32_t wordCount);
  // S_i for odd i = 1 … 2t - 1 of the remainder in Register, and S_2i = S_i^2.
  void SyndromesOfRemainder();
  // The positions that the literal decoder flips for a word whose remainder is in Register.
  void RootsOfRemainder();
  void BuildSyndromeTables();
  void BuildChienTables();
  void BuildDecodeTable();
  void LocatorByTables();
  // Positions of the distinct roots of Sigma in the field, into RootPositions.
  void FindRootPositions();
  void ChienSearch();
  void CompleteChienSearch();
  void EvaluatePacked(uint32_t q0, uint32_t* exponents, const uint32_t* steps, int32_t terms, uint32_t words,
                      uint64_t* values) const;
  void SolveQuadratic(uint32_t b, uint32_t c);
  int SolveAffine(uint32_t A, uint32_t B, uint32_t C, uint32_t* solutions) const;
  void SolveLowDegree(const uint32_t* a, int32_t deg);

  uint32_t Mul(uint32_t a, uint32_t b) const {
    return Exp[static_cast<size_t>(Log[a]) + Log[b]];
  }

  bool FastDecode = false;
  int32_t N = 0;            // n
  int32_t ParityBits = 0;   // r = n - k = deg g
  int32_t RegWords = 0;     // 64-bit words of the remainder register
  std::vector<uint64_t> ShiftTables;  // 4 × 256 entries of RegWords words: (v·x^(8j)·x^r mod g)
  std::vector<uint64_t> Register;
  // Per byte of the register (from SyndromeFirstByte on) and byte value: its t contributions to
  // S_1, S_3, …, S_(2t-1), four to a word. Empty when larger than the bound; the syndromes are
  // then summed bit by bit.
  std::vector<uint64_t> SyndromeTables;
  int32_t SyndromeFirstByte = 0;
  int32_t SyndromeBytes = 0;
  int32_t SyndromeRowWords = 0;       // words of a row: S_(2u+1) in 16-bit lane u mod 4 of word u div 4
  std::vector<uint64_t> OddSyndromes;
  // DecodeTable[rem]: the information bits that the decoder flips for a word whose register holds
  // rem (n - k <= 16, k <= 64); empty otherwise.
  std::vector<uint64_t> DecodeTable;
  std::vector<uint16_t> Exp;    // alpha^i for i = 0 … 2n - 1, then 2n + 1 zeros
  std::vector<uint16_t> Log;    // Log[alpha^i] = i; Log[0] = 2n
  std::vector<uint16_t> HalfTrace;  // HalfTrace[c]: a y with y^2 + y = c, or NoRoot
  std::vector<uint32_t> S;      // S[1 … 2t]
  std::vector<uint32_t> Sigma, B, T;
  std::vector<uint32_t> Quotient;    // sigma with the roots found so far divided out
  int32_t SigmaDegree = 0;
  std::vector<int32_t> RootPositions;
  std::vector<uint32_t> ChienTerms;  // exponents of sigma_l·alpha^(l·i)
  std::vector<uint32_t> ChienSteps;  // their steps l
  // PackedPowers[PackedOffsets[l] + e]: alpha^e, alpha^(e+l), alpha^(e+2l), … (exponents mod n)
  // in the LaneCount lanes of LaneBits bits, for l = 1 … PackedSteps: one term of the Chien search
  // at LaneCount points at once. Empty (PackedSteps = 0) when larger than the bound.
  std::vector<uint64_t> PackedPowers;
  std::vector<size_t> PackedOffsets;  // where the table of step l begins
  int32_t PackedSteps = 0;
  int32_t LaneBits = 16;
  int32_t LaneCount = 4;
  uint64_t LaneOnes = 0;
  // The top bit of every zero lane of v: adding 2^(b-1) - 1 to the low b - 1 bits of a lane
  // carries into its top bit exactly when they are not all zero, and its own top bit is ORed in.
  uint64_t ZeroLanes(uint64_t v) const {
    const uint64_t top = LaneOnes << (LaneBits - 1), low = ~top;
    return ~(((v & low) + low) | v) & top;
  }
  std::vector<uint32_t> InfoScratch;  // the information bits being encoded
};

void InitializeBCHEx();
void FinalizeBCHEx();

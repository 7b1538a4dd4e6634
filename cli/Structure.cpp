/*
 * Prints and saves a code's algebraic structure for the describe command. PrintStructure tests the
 * code against three concrete classes with dynamic_cast, and each class that matches adds its own
 * section. It then prints G and H, but only when n is at most the shown limit. SaveMatrices builds
 * the same pair and writes it to a ".part" file. It renames that file over the target only after
 * the stream reports no error, so a failed write removes the temporary and leaves the target
 * untouched.
 */
#include "cli/Structure.h"

#include <bit>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/CodeStructure.h"
#include "codes/RM.h"
#include "platform/SysUtils.h"

namespace {
// Longest code whose matrices go to the terminal; longer codes get a pointer to --matrices
// instead.
constexpr int32_t ShownMatrixLength = 255;
// 1 GiB (2^30 bytes): the ceiling on MatrixBytes(n), checked before either matrix is built.
constexpr int64_t SavedMatrixBytes = int64_t{1} << 30;

// The lowest width bits of value, most significant first; higher bits are dropped. For example,
// value 5 with width 4 gives "0101".
std::string Bits(uint32_t value, int32_t width) {
  std::string text;
  for (int32_t b = width - 1; b >= 0; --b) text += (value >> b) & 1 ? '1' : '0';
  return text;
}

void PrintField(std::ostream& out, TBCHExCode& code) {
  const int32_t m = code.ParamMValue(), n = code.GetCodeLength();
  out << "field GF(2^" << m << ") modulo " << code.PrimePoly.ToString()
      << ", primitive element a = " << code.Alpha.ToString() << '\n';
  // The power table is printed only for m <= 8, which is at most 255 rows. Each element's ToString
  // is parsed as a base-2 number by stoul and padded back to m digits, so every row has the same
  // width.
  if (m <= 8) {
    out << "power,binary\n";
    for (int32_t i = 0; i < n; ++i) {
      const std::string value = code.PowerTable->Items(i).ToString();
      out << "a^" << i << ',' << Bits(static_cast<uint32_t>(std::stoul(value, nullptr, 2)), m) << '\n';
    }
  }
  out << "cyclotomic cosets and minimal polynomials:\n";
  for (const TCyclotomicCoset& coset : CyclotomicCosets(code)) {
    out << "  {";
    for (size_t i = 0; i < coset.Exponents.size(); ++i) out << (i ? ", " : "") << coset.Exponents[i];
    out << "}: " << coset.Minimal << '\n';
  }
  out << "generator polynomial g(x) = " << code.GeneratorPoly.ToString() << '\n';
}
}  // namespace

void PrintStructure(std::ostream& out, TCode& code) {
  // The three casts are independent checks rather than an if/else chain, so a code that matches
  // more than one class prints each matching section.
  if (auto* bch = dynamic_cast<TBCHExCode*>(&code)) PrintField(out, *bch);
  if (auto* bch15 = dynamic_cast<TBCHCode*>(&code)) {
    out << "coset leaders (syndrome r(x) mod g(x) -> leader, weight):\n";
    // Syndromes are shown as 10 bits and leaders as 15, with the leader's popcount as its weight.
    for (const auto& [syndrome, leader] : CosetLeaders(*bch15))
      out << "  " << Bits(syndrome, 10) << " -> " << Bits(leader, 15) << ", " << std::popcount(leader) << '\n';
  }
  if (auto* rm = dynamic_cast<TRMCode*>(&code)) {
    out << "generator rows as monomials:\n";
    const std::vector<std::string> rows = RowMonomials(*rm);
    for (size_t i = 0; i < rows.size(); ++i) out << "  " << i << ": " << rows[i] << '\n';
  }
  const int32_t n = code.GetCodeLength();
  // Returns before GeneratorMatrix is called, so a long code costs only this note.
  if (n > ShownMatrixLength) {
    out << "matrices are printed for n <= " << ShownMatrixLength << "; save them with --matrices FILE\n";
    return;
  }
  const TBitMatrix g = GeneratorMatrix(code);
  out << "generator matrix G (" << g.Rows << " x " << n << "), positions 0 ... n-1 left to right:\n";
  WriteMatrix(out, g, false);
  // H is derived from the G just built, so the two always belong to the same code.
  const TBitMatrix h = CheckMatrix(g);
  out << "check matrix H (" << h.Rows << " x " << n << "), G H^T = 0:\n";
  WriteMatrix(out, h, false);
}

void SaveMatrices(TCode& code, const std::string& fileName) {
  const int32_t n = code.GetCodeLength();
  if (MatrixBytes(n) > SavedMatrixBytes)
    throw std::runtime_error(Format("the matrices of a code of length %d do not fit in memory", n));
  // The comparison is exact, so a name ending in ".CSV" gets the plain text format.
  const bool csv = std::filesystem::path(fileName).extension() == ".csv";
  const TBitMatrix g = GeneratorMatrix(code);
  const TBitMatrix h = CheckMatrix(g);
  // Written under a temporary name and renamed when complete.
  const std::string temporary = fileName + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot write " + fileName);
    // The text format puts a "G" and an "H" line before the two matrices. CSV has no label and
    // only a blank line between them.
    file << (csv ? "" : "G\n");
    WriteMatrix(file, g, csv);
    file << (csv ? "\n" : "H\n");
    WriteMatrix(file, h, csv);
    file.flush();
    // Testing the stream after flush catches write errors that buffering had not reported yet. The
    // temporary is removed before throwing.
    if (!file) {
      file.close();
      std::filesystem::remove(temporary);
      throw std::runtime_error("cannot write " + fileName);
    }
  }
  // Runs after the block has closed the stream, so the renamed file is complete.
  std::filesystem::rename(temporary, fileName);
}

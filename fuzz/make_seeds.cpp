// Writes the seed corpora of the fuzz targets, made by the program itself: encoded files and
// component streams of a set of codes, and the cache files that building the BCH(m, t) codes
// leaves (it builds them beside itself, so it runs from run.sh's scratch folder too).
// Usage: make_seeds FOLDER; writes FOLDER/decode_file, FOLDER/component_stream, FOLDER/cache.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "algebra/Polynom.h"
#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "coding/Code.h"
#include "fuzz/FuzzSupport.h"
#include "platform/OsUtils.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {
struct TSeedCode {
  std::string Name;
  std::unique_ptr<TCode> Code;
};

void Put(const fs::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

Bytes Get(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::unique_ptr<TCode> RM(int32_t m, int32_t r) {
  auto code = std::make_unique<TRMCode>(nullptr);
  code->SetM(m);
  code->SetR(r);
  return code;
}

std::unique_ptr<TCode> BCH(uint32_t m, uint32_t t) {
  auto code = std::make_unique<TBCHExCode>(nullptr);
  code->Build(m, t);
  return code;
}

// The first `size` bytes of a fixed pattern, as a source file.
Bytes Source(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  return bytes;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  RequireScratchFolder("make_seeds");
  StartFuzzModules();
  const fs::path root = argv[1];
  for (const char* target : {"decode_file", "component_stream", "cache"}) fs::create_directories(root / target);
  try {
    // Start from no caches, so those built here hold exactly the codes below.
    std::remove(AppFilePath(SIrreducibleCacheName).c_str());
    std::remove(AppFilePath(SBCHExCacheName).c_str());
    std::vector<TSeedCode> codes;
    codes.push_back({"bch15", std::make_unique<TBCHCode>(nullptr)});
    codes.push_back({"rm-2-5", RM(5, 2)});
    codes.push_back({"rm-1-4", RM(4, 1)});
    codes.push_back({"rm-3-6", RM(6, 3)});
    codes.push_back({"rm-1-3", RM(3, 1)});
    const std::vector<std::pair<uint32_t, uint32_t>> bch = {{2, 1}, {3, 3}, {4, 0}, {4, 3}, {5, 4},
                                                            {6, 2}, {8, 8}, {9, 5}, {10, 3}};
    for (auto [m, t] : bch) codes.push_back({"bch-" + std::to_string(m) + "-" + std::to_string(t), BCH(m, t)});
    // One long code, with a generator text above 255 characters in a second one.
    codes.push_back({"bch-12-30", BCH(12, 30)});
    codes.push_back({"bch-15-1", BCH(15, 1)});
    // Interleaved codes over every family, the default one among them.
    const auto interleaved = [](int32_t depth, std::unique_ptr<TCode> inner) {
      auto code = std::make_unique<TInterleavedCode>(nullptr);
      code->SetParts(depth, std::move(inner));
      return code;
    };
    codes.push_back({"il-1024-bch15", std::make_unique<TInterleavedCode>(nullptr)});
    codes.push_back({"il-3-bch15", interleaved(3, std::make_unique<TBCHCode>(nullptr))});
    codes.push_back({"il-5-rm-2-5", interleaved(5, RM(5, 2))});
    codes.push_back({"il-2-bch-4-3", interleaved(2, BCH(4, 3))});

    for (const TSeedCode& seed : codes) {
      TMemoryStream stream;
      WriteCode(stream, *seed.Code);
      Put(root / "component_stream" / seed.Name, stream.Bytes());
      for (size_t size : {size_t{0}, size_t{1}, size_t{9}}) {
        TMemoryStream source(Source(size)), encoded;
        EncodeFile(&source, &encoded, seed.Code.get());
        Put(root / "decode_file" / (seed.Name + "-" + std::to_string(size) + ".enc"), encoded.Bytes());
      }
    }

    // The caches as the codes above left them, each seed choosing one (m, t) built here (m <= 10).
    const Bytes irreducible = Get(AppFilePath(SIrreducibleCacheName));
    const Bytes bchCache = Get(AppFilePath(SBCHExCacheName));
    for (auto [m, t] : bch) {
      Bytes seed = {static_cast<uint8_t>(m - 2), static_cast<uint8_t>(t)};
      seed.insert(seed.end(), irreducible.begin(), irreducible.end());
      seed.push_back(0);
      seed.insert(seed.end(), bchCache.begin(), bchCache.end());
      Put(root / "cache" / ("caches-" + std::to_string(m) + "-" + std::to_string(t)), seed);
    }
    // Only the field polynomials, and no caches at all: the codes are built anew.
    Bytes fieldsOnly = {6, 7};
    fieldsOnly.insert(fieldsOnly.end(), irreducible.begin(), irreducible.end());
    Put(root / "cache" / "irreducible-only", fieldsOnly);
    Put(root / "cache" / "none", Bytes{2, 3});
    std::remove(AppFilePath(SIrreducibleCacheName).c_str());
    std::remove(AppFilePath(SBCHExCacheName).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}

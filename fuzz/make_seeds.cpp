// Writes the seed corpora of the fuzz targets, made by the program itself: encoded files and
// component streams of a set of codes, and the cache files that building the BCH(m, t) codes
// leaves (it builds them beside itself, so it runs from run.sh's scratch folder too).
// Pictures are written by Qt's image writers, and two bitmap forms that they do not write by hand.
// Usage: make_seeds FOLDER; writes FOLDER/decode_file, FOLDER/component_stream, FOLDER/cache,
// FOLDER/picture.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "algebra/Irreducible.h"
#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "coding/CheckedFile.h"
#include "coding/EncodedFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/AppFiles.h"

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

// A picture with gradients and a few hard edges, so the JPEG writer makes every kind of block.
QImage Drawn(int width, int height, QImage::Format format) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x / 4 + y / 4) % 2 ? 230 : 20));
  return picture.convertToFormat(format);
}

// The file Qt writes for a picture, in a format with options of the writer.
Bytes Written(const QImage& picture, const char* format, int quality = -1, bool progressive = false,
              bool optimized = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  writer.setOptimizedWrite(optimized);
  if (!writer.write(picture))
    throw std::runtime_error(std::string("cannot write a ") + format + " picture: " + writer.errorString().toStdString());
  return Bytes(bytes.begin(), bytes.end());
}

void PutLE(Bytes& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A bitmap of 8 × 4 points, 8 bits a point with a grey palette of 4 entries: run-length coded
// (rle = true), or plain rows after the old OS/2 header of 12 bytes.
Bytes HandMadeBitmap(bool rle) {
  const uint32_t headerSize = rle ? 40 : 12, paletteSize = 4 * (rle ? 4 : 3);
  Bytes rows;
  for (uint8_t y = 0; y < 4; ++y) {
    if (rle) {
      rows.insert(rows.end(), {4, y, 4, static_cast<uint8_t>(3 - y), 0, 0});  // two runs, end of line
    } else {
      for (uint8_t x = 0; x < 8; ++x) rows.push_back(static_cast<uint8_t>((x + y) % 4));
    }
  }
  if (rle) rows.insert(rows.end(), {0, 1});  // end of bitmap
  Bytes bytes = {'B', 'M'};
  const uint32_t offset = 14 + headerSize + paletteSize;
  PutLE(bytes, offset + static_cast<uint32_t>(rows.size()), 4);
  PutLE(bytes, 0, 4);
  PutLE(bytes, offset, 4);
  PutLE(bytes, headerSize, 4);
  if (rle) {
    PutLE(bytes, 8, 4);
    PutLE(bytes, 4, 4);
    PutLE(bytes, 1, 2);
    PutLE(bytes, 8, 2);
    PutLE(bytes, 1, 4);  // BI_RLE8
    PutLE(bytes, static_cast<uint32_t>(rows.size()), 4);
    PutLE(bytes, 2835, 4);
    PutLE(bytes, 2835, 4);
    PutLE(bytes, 4, 4);
    PutLE(bytes, 4, 4);
  } else {
    PutLE(bytes, 8, 2);
    PutLE(bytes, 4, 2);
    PutLE(bytes, 1, 2);
    PutLE(bytes, 8, 2);
  }
  for (uint8_t i = 0; i < 4; ++i) {
    bytes.insert(bytes.end(), {static_cast<uint8_t>(i * 80), static_cast<uint8_t>(i * 80), static_cast<uint8_t>(i * 80)});
    if (rle) bytes.push_back(0);
  }
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  return bytes;
}

// An input of the picture target: the index of the extension, then the file.
void PutPicture(const fs::path& folder, const std::string& name, const char* extension, const Bytes& file) {
  const auto index = std::find_if(std::begin(PictureExtensions), std::end(PictureExtensions),
                                  [&](const char* e) { return std::string(e) == extension; });
  if (index == std::end(PictureExtensions)) throw std::runtime_error(std::string("no extension ") + extension);
  Bytes input = {static_cast<uint8_t>(index - std::begin(PictureExtensions))};
  input.insert(input.end(), file.begin(), file.end());
  Put(folder / name, input);
}

void PutPictures(const fs::path& folder) {
  const QImage colour = Drawn(24, 16, QImage::Format_RGB32);
  PutPicture(folder, "rgb24.bmp", "bmp", Written(colour, "bmp"));
  PutPicture(folder, "argb32.bmp", "bmp", Written(Drawn(8, 6, QImage::Format_ARGB32), "bmp"));
  PutPicture(folder, "indexed8.bmp", "bmp", Written(colour.convertToFormat(QImage::Format_Indexed8), "bmp"));
  PutPicture(folder, "mono.bmp", "bmp", Written(colour.convertToFormat(QImage::Format_Mono), "bmp"));
  PutPicture(folder, "rle8.bmp", "bmp", HandMadeBitmap(true));
  PutPicture(folder, "os2.bmp", "bmp", HandMadeBitmap(false));
  PutPicture(folder, "baseline.jpg", "jpg", Written(colour, "jpeg", 75));
  PutPicture(folder, "grey.JPEG", "JPEG", Written(Drawn(16, 16, QImage::Format_Grayscale8), "jpeg", 50));
  PutPicture(folder, "progressive.jpg", "jpg", Written(colour, "jpeg", 60, true));
  PutPicture(folder, "optimized.jpg", "jpg", Written(colour, "jpeg", 90, false, true));
  // Larger than the picture boxes, so only its top-left part is decoded.
  PutPicture(folder, "large.jpg", "jpg", Written(Drawn(240, 400, QImage::Format_RGB32), "jpeg", 10));
  PutPicture(folder, "picture.png", "png", Written(colour, "png"));
  // Other formats: refused under their own name and under the name of a format they are not.
  PutPicture(folder, "picture.gif", "gif", Written(colour, "png"));
  PutPicture(folder, "png-named.jpg", "jpg", Written(colour, "png"));
  PutPicture(folder, "jpeg-named.bmp", "bmp", Written(colour, "jpeg", 75));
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
  for (const char* target : {"decode_file", "component_stream", "cache", "picture"}) fs::create_directories(root / target);
  try {
    PutPictures(root / "picture");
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
    // Checked files (format 1.1): an empty source, and one of two checksum blocks, the second short.
    for (size_t size : {size_t{0}, size_t{65600}}) {
      TBCHCode code(nullptr);
      TMemoryStream source(Source(size)), encoded;
      EncodeCheckedFile(&source, &encoded, &code);
      Put(root / "decode_file" / ("checked-bch15-" + std::to_string(size) + ".enc"), encoded.Bytes());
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

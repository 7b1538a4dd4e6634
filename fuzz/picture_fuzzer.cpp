// An arbitrary picture file loaded through the image demonstration's loader, then cropped and
// converted as the window does with it. The first byte chooses the file's extension (a BMP name,
// two JPEG names, and a name of a format the loader does not take), the rest is the file. The
// file is written beside the executable, so the target runs only from a scratch folder.
//
// The loader refuses with its own error, or gives a picture of at least one and at most
// MaxPictureMegapixels million points; it checks the declared size before decoding, so a huge
// allocation (libFuzzer's -malloc_limit_mb in fuzz/run.sh) or a long run is a finding too.
//
// Qt and the decoders beneath it are not instrumented, so coverage alone sees only the loader.
// What they report back stands for their paths: each distinct warning text of Qt's readers
// (numbers left out), the error's kind and the loaded picture's form count as extra features, so
// libFuzzer keeps inputs that reach new ones.
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include <QtGlobal>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "demos/PictureLoader.h"
#include "fuzz/FuzzSupport.h"
#include "platform/AppFiles.h"

namespace {
// The picture boxes of the image demonstration.
constexpr QSize BoxSize(209, 353);

// libFuzzer clears these before each input and treats them like coverage counters.
__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t Outcomes[1 << 12];

uint64_t Mix(uint64_t hash, uint64_t value) { return (hash ^ value) * 0x100000001B3u; }

void CountOutcome(uint64_t hash) {
  uint8_t& counter = Outcomes[hash % std::size(Outcomes)];
  if (counter < 255) ++counter;
}

// A text without its numbers, decimal or "0x" hexadecimal, so that sizes, offsets and byte
// values in it make no new feature.
uint64_t TextKind(uint64_t hash, std::string_view text) {
  bool hex = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'x' && i > 0 && text[i - 1] == '0') {
      hex = true;
      continue;
    }
    hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (!hex && !std::isdigit(static_cast<unsigned char>(c))) hash = Mix(hash, static_cast<uint8_t>(c));
  }
  return hash;
}

uint64_t SizeClass(int length) { return static_cast<uint64_t>(std::bit_width(static_cast<unsigned>(length))); }

void CountQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) Fail("Qt: " + text.toStdString());
  CountOutcome(TextKind(0xCBF29CE484222325u, text.toStdString()));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RequireScratchFolder("picture_fuzzer");
  StartFuzzModules();
  // The loader's table of formats, as the program's start fills it: BMP, and JPEG.
  InitializePictureLoader();
  qInstallMessageHandler(CountQtMessage);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint64_t extension = data[0] % std::size(PictureExtensions);
  const std::string path = AppFilePath(std::string("picture.") + PictureExtensions[extension]);
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    if (!file) Fail("cannot write " + path);
  }

  RunGuarded([&] {
    QImage picture;
    try {
      picture = LoadPictureFile(QString::fromStdString(path), BoxSize);
    } catch (const EInvalidGraphic& error) {
      CountOutcome(TextKind(Mix(1, extension), error.Message()));
      throw;
    }
    CountOutcome(Mix(Mix(Mix(Mix(2, extension), picture.format()), SizeClass(picture.width())),
                     SizeClass(picture.height())));
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
      Fail("the loader gives an empty picture without an error");
    if (int64_t{picture.width()} * picture.height() > int64_t{MaxPictureMegapixels} * 1'000'000)
      Fail("the loader gives a picture above its size limit");
    // What the window keeps of it: the top-left part that fits the boxes, as 24-bit rows.
    const QImage kept = picture.copy(QRect(QPoint(0, 0), picture.size().boundedTo(BoxSize)))
                            .convertToFormat(QImage::Format_RGB888);
    if (kept.isNull() || kept.size() != picture.size().boundedTo(BoxSize))
      Fail("the loaded picture cannot be cropped to the boxes");
  });
  return 0;
}

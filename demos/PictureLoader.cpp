#include "demos/PictureLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

struct TPictureFormat {
  QString Extension;  // lower case, without the dot
  QByteArray Format;  // the name of Qt's image plugin
  QString Description;
};

std::vector<TPictureFormat>& PictureFormats() {
  static std::vector<TPictureFormat> formats{{QStringLiteral("bmp"), "bmp", QStringLiteral("Bitmaps")},
                                             {QStringLiteral("png"), "png", QStringLiteral("PNG Image File")}};
  return formats;
}

const QString JpegDescription = QStringLiteral("JPEG Image File");

// A message of the module in the chosen language.
QByteArray Translated(const char* text) { return QCoreApplication::translate("PictureLoader", text).toUtf8(); }

[[noreturn]] void PictureError(const char* text, const QString& fileName) {
  throw EInvalidGraphic(Format(Translated(text).constData(), fileName.toUtf8().constData()));
}

// A JPEG stream ends with the end-of-image marker after its last scan; a file cut short in its
// picture data decodes without complaint, the missing part grey. Inside the coded data a 0xFF byte
// is always followed by 0x00 or a restart marker, so no marker can be mistaken there.
bool JpegHasEnd(QFile& file) {
  QByteArray copy;
  const uchar* mapped = file.map(0, file.size());
  QByteArrayView data;
  if (mapped != nullptr) {
    data = QByteArrayView(reinterpret_cast<const char*>(mapped), file.size());
  } else {
    file.seek(0);
    copy = file.readAll();
    data = copy;
  }
  const qsizetype scan = data.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
  const bool ended = scan >= 0 && data.indexOf(QByteArrayView("\xFF\xD9", 2), scan) >= 0;
  if (mapped != nullptr) file.unmap(const_cast<uchar*>(mapped));
  return ended;
}

// A PNG stream ends with its IEND chunk; a file cut short in its picture data decodes without
// complaint, the missing rows empty.
bool PngHasEnd(QFile& file) {
  static const QByteArray end("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  if (file.size() < end.size() || !file.seek(file.size() - end.size())) return false;
  return file.read(end.size()) == end;
}

uint32_t LoadLE(const QByteArray& bytes, qsizetype at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// An uncompressed bitmap holds its rows, each padded to 32 bits, from the data offset on; a file
// cut short decodes without complaint, the missing rows black. Compressed bitmaps are left to the
// reader.
bool BitmapIsWhole(QFile& file) {
  file.seek(0);
  const QByteArray head = file.read(34);
  if (head.size() < 26) return false;
  const uint32_t offset = LoadLE(head, 10, 4);
  const uint32_t headerSize = LoadLE(head, 14, 4);
  int64_t width, height, bits, compression = 0;
  if (headerSize == 12) {  // the old OS/2 header
    width = LoadLE(head, 18, 2);
    height = LoadLE(head, 20, 2);
    bits = LoadLE(head, 24, 2);
  } else {
    if (head.size() < 34) return false;
    width = static_cast<int32_t>(LoadLE(head, 18, 4));
    height = static_cast<int32_t>(LoadLE(head, 22, 4));
    bits = LoadLE(head, 28, 2);
    compression = LoadLE(head, 30, 4);
  }
  const bool packed = compression == 0 || compression == 3;  // plain rows, or rows with bit fields
  if (!packed) return true;
  const int64_t rowBytes = (std::abs(width) * bits + 31) / 32 * 4;
  return file.size() >= int64_t{offset} + rowBytes * std::abs(height);
}

}  // namespace

void InitializePictureLoader() {
  auto& formats = PictureFormats();
  formats.push_back({QStringLiteral("jpeg"), "jpeg", JpegDescription});
  formats.push_back({QStringLiteral("jpg"), "jpeg", JpegDescription});
}

void FinalizePictureLoader() {
  auto& formats = PictureFormats();
  std::erase_if(formats, [](const TPictureFormat& format) { return format.Format == "jpeg"; });
}

namespace {

// A picture file that passed the checks that need no decoding: known extension, readable, not
// empty, a plausible declared size, and whole.
struct TCheckedPicture {
  std::unique_ptr<QFile> File;
  const TPictureFormat* Format = nullptr;
  QSize Size;

  EInvalidGraphic Damaged(const QString& fileName) const {
    const QByteArray kind = Format->Format.toUpper();
    return EInvalidGraphic(::Format(Translated(SPictureDamaged).constData(), fileName.toUtf8().constData(), kind.constData()));
  }
  // A reader of the extension's format alone: content of another format is refused.
  std::unique_ptr<QImageReader> Reader() const {
    auto result = std::make_unique<QImageReader>(File.get(), Format->Format);
    result->setAutoDetectImageFormat(false);
    result->setDecideFormatFromContent(false);
    // A bound for what the plugin may allocate, besides the check of the declared size.
    result->setAllocationLimit(MaxPictureMegapixels * 4 + 16);
    return result;
  }
};

TCheckedPicture CheckPictureFile(const QString& fileName) {
  const QString extension = QFileInfo(fileName).suffix().toLower();
  if (extension.isEmpty()) PictureError(SPictureNoExtension, fileName);
  const auto& formats = PictureFormats();
  const auto format = std::find_if(formats.begin(), formats.end(),
                                   [&](const TPictureFormat& f) { return f.Extension == extension; });
  if (format == formats.end())
    throw EInvalidGraphic(Format(Translated(SPictureExtension).constData(), fileName.toUtf8().constData(),
                                 ("." + extension).toUtf8().constData()));

  TCheckedPicture picture{std::make_unique<QFile>(fileName), &*format, QSize()};
  QFile& file = *picture.File;
  if (!file.open(QIODevice::ReadOnly))
    throw EInvalidGraphic(
        Format(Translated(SPictureOpen).constData(), fileName.toUtf8().constData(), file.errorString().toUtf8().constData()));
  if (file.size() == 0) PictureError(SPictureEmpty, fileName);

  const QSize size = picture.Reader()->size();
  if (!size.isValid()) throw picture.Damaged(fileName);
  if (size.isEmpty()) PictureError(SPictureNoPixels, fileName);
  if (int64_t{size.width()} * size.height() > int64_t{MaxPictureMegapixels} * 1'000'000)
    throw EInvalidGraphic(Format(Translated(SPictureTooLarge).constData(), fileName.toUtf8().constData(), size.width(),
                                 size.height(), MaxPictureMegapixels));
  const bool whole = format->Format == "jpeg" ? JpegHasEnd(file)
                     : format->Format == "png" ? PngHasEnd(file)
                                               : BitmapIsWhole(file);
  if (!whole || !file.seek(0)) throw picture.Damaged(fileName);
  picture.Size = size;
  return picture;
}

}  // namespace

QImage LoadPictureFile(const QString& fileName, QSize maxSize) {
  const TCheckedPicture checked = CheckPictureFile(fileName);
  const auto decoder = checked.Reader();
  if (decoder->supportsOption(QImageIOHandler::ClipRect))
    decoder->setClipRect(QRect(QPoint(0, 0), checked.Size.boundedTo(maxSize)));
  QImage picture;
  if (!decoder->read(&picture) || picture.isNull()) throw checked.Damaged(fileName);
  return picture;
}

QImage LoadPicturePreview(const QString& fileName, QSize box, QSize& size) {
  const TCheckedPicture checked = CheckPictureFile(fileName);
  size = checked.Size;
  const QSize fitted = checked.Size.scaled(box, Qt::KeepAspectRatio).boundedTo(checked.Size);
  const auto decoder = checked.Reader();
  // JPEG scales while it decodes, at a fraction of the cost; the other formats decode whole.
  if (decoder->supportsOption(QImageIOHandler::ScaledSize))
    decoder->setScaledSize(fitted);
  else if (int64_t{size.width()} * size.height() > int64_t{PreviewMegapixels} * 1'000'000)
    return QImage();
  QImage picture;
  if (!decoder->read(&picture) || picture.isNull()) throw checked.Damaged(fileName);
  return picture.size() == fitted ? picture : picture.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

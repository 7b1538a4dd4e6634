// The program's picture loader: BMP and PNG files, and JPEG once the loader has learnt the format. Qt's
// image readers alone, no windows, so the fuzz target loads pictures exactly as the image
// demonstration does.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "platform/SysUtils.h"

// Localisable texts of the module.
inline constexpr const char* SPictureNoExtension =
    QT_TRANSLATE_NOOP("PictureLoader", "Не удаётся открыть изображение \"%s\": у файла нет расширения (нужен JPEG, PNG или BMP)");
inline constexpr const char* SPictureExtension =
    QT_TRANSLATE_NOOP("PictureLoader", "Не удаётся открыть изображение \"%s\": файлы с расширением \"%s\" не поддерживаются (нужен JPEG, PNG или BMP)");
inline constexpr const char* SPictureOpen = QT_TRANSLATE_NOOP("PictureLoader", "Не удаётся открыть изображение \"%s\": %s");
inline constexpr const char* SPictureEmpty = QT_TRANSLATE_NOOP("PictureLoader", "Файл изображения \"%s\" пуст");
inline constexpr const char* SPictureDamaged = QT_TRANSLATE_NOOP("PictureLoader", "Файл \"%s\" повреждён или не является изображением %s");
inline constexpr const char* SPictureNoPixels = QT_TRANSLATE_NOOP("PictureLoader", "Изображение в файле \"%s\" не содержит ни одной точки");
inline constexpr const char* SPictureTooLarge =
    QT_TRANSLATE_NOOP("PictureLoader", "Изображение в файле \"%s\" слишком велико (%d × %d точек); допускается не более %d млн точек");

TESSARIN_EXCEPTION(EInvalidGraphic, Exception);

// The formats the loader reads, by file extension; BMP and PNG are always known.
void InitializePictureLoader();  // learns JPEG under "jpeg" and "jpg" ("JPEG Image File")
void FinalizePictureLoader();
// Largest picture accepted, in millions of points: its header is checked before anything is decoded.
inline constexpr int MaxPictureMegapixels = 64;
// Reads the picture whose format the file's extension names; EInvalidGraphic, naming the file, for
// an unknown extension, a missing, empty, damaged or truncated file, and a picture with no points
// or more than MaxPictureMegapixels. Only the top-left maxSize points are decoded where the
// format allows it; the result may still be larger.
QImage LoadPictureFile(const QString& fileName, QSize maxSize);

// Pictures larger than this, in millions of points, get no preview unless their format can scale
// while it decodes (JPEG can): decoding them whole would stall the open dialog.
inline constexpr int PreviewMegapixels = 12;
// The picture of the file scaled to fit the box (never enlarged), for a preview, after the same
// checks as LoadPictureFile; size receives the picture's own size. The image is null when the
// picture is too large to preview cheaply.
QImage LoadPicturePreview(const QString& fileName, QSize box, QSize& size);

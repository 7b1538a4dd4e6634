// The picture loader without any window: it reads BMP, PNG and JPEG only, whatever other image
// plugins Qt has installed, so its check of a picture's declared size before decoding covers
// every picture it ever decodes.
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include "demos/PictureLoader.h"

class TPictureLoaderTest : public QObject {
  Q_OBJECT

  QTemporaryDir Dir;

  // The file name, after the file is written with the given bytes.
  QString Put(const QString& name, const QByteArray& bytes) {
    QFile file(Dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write a test file");
    return file.fileName();
  }

  static QString Refusal(const QString& fileName) {
    try {
      LoadPictureFile(fileName, QSize(209, 353));
    } catch (const EInvalidGraphic& error) {
      return QString::fromStdString(error.Message());
    }
    return QString();
  }

private slots:
  void initTestCase() {
    QVERIFY(Dir.isValid());
    InitializePictureLoader();
  }
  void cleanupTestCase() { FinalizePictureLoader(); }

  // Every format that Qt reads here: under its own extension it is refused unless it is BMP, PNG
  // or JPEG; a picture in it named as a BMP or JPEG file is refused as damaged, never decoded by
  // its own plugin. The loader's own formats load.
  void OnlyBitmapsPngAndJpegAreDecoded() {
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 90));
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    int foreignWritten = 0;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
      const QString extension = QString::fromLatin1(format).toLower();
      QByteArray bytes("not a picture of any kind");
      if (writable.contains(format)) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY2(QImageWriter(&buffer, format).write(picture), format.constData());
      }
      const bool own = extension == "bmp" || extension == "png" || extension == "jpg" || extension == "jpeg";
      const QString named = Put("picture." + extension, bytes);
      if (own) {
        QCOMPARE(LoadPictureFile(named, QSize(209, 353)).size(), picture.size());
        continue;
      }
      QVERIFY2(Refusal(named).contains("не поддерживаются"), format.constData());
      if (!writable.contains(format)) continue;
      ++foreignWritten;
      const bool bitmapLike = format == "dib";  // Qt's other name for a BMP file
      QVERIFY2(Refusal(Put(extension + ".jpg", bytes)).contains("не является изображением JPEG"), format.constData());
      if (!bitmapLike)
        QVERIFY2(Refusal(Put(extension + ".bmp", bytes)).contains("не является изображением BMP"), format.constData());
    }
    // The plugins that CI installs, besides BMP, PNG and JPEG: TIFF, WebP, icons and more.
    QVERIFY2(foreignWritten >= 4, qPrintable(QString::number(foreignWritten)));
  }

  // A preview is the whole picture scaled into the box, never enlarged, with the picture's own
  // size; JPEG is scaled while it decodes. A file the loader refuses gives no preview.
  void PreviewsFitTheBoxAndKeepTheRefusals() {
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    const struct {
      const char* Name;
      const char* Format;
      QSize Full, Shown;
    } cases[] = {{"wide.jpg", "jpeg", {800, 400}, {180, 90}},
                 {"wide.png", "png", {800, 400}, {180, 90}},
                 {"tall.bmp", "bmp", {100, 400}, {45, 180}},
                 {"small.png", "png", {60, 30}, {60, 30}}};
    for (const auto& c : cases) {
      QVERIFY(picture.scaled(c.Full).save(Dir.filePath(c.Name), c.Format));
      QSize size;
      const QImage preview = LoadPicturePreview(Dir.filePath(c.Name), QSize(180, 180), size);
      QCOMPARE(size, c.Full);
      QCOMPARE(preview.size(), c.Shown);
      QVERIFY2(qGreen(preview.pixel(preview.width() / 2, preview.height() / 2)) > 150, c.Name);
    }
    QSize size;
    const QString broken = Put("broken.jpg", QByteArray("\xFF\xD8 not really a JPEG"));
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, LoadPicturePreview(broken, QSize(180, 180), size));
    QByteArray cut;
    {
      QBuffer buffer(&cut);
      buffer.open(QIODevice::WriteOnly);
      QVERIFY(picture.save(&buffer, "png"));
    }
    cut.chop(30);
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, LoadPicturePreview(Put("cut.png", cut), QSize(180, 180), size));
  }
};

QTEST_GUILESS_MAIN(TPictureLoaderTest)
#include "PictureLoader_test.moc"

#include "ui/PicturePreview.h"

#include <algorithm>

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "demos/PictureLoader.h"

TPicturePreview::TPicturePreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PicturePreview"));
  PictureLabel = new QLabel(this);
  PictureLabel->setObjectName(QStringLiteral("PictureLabel"));
  PictureLabel->setFixedSize(BoxSize + 2, BoxSize + 2);
  PictureLabel->setAlignment(Qt::AlignCenter);
  PictureLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SizeLabel = new QLabel(this);
  SizeLabel->setObjectName(QStringLiteral("SizeLabel"));
  SizeLabel->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PictureLabel);
  layout->addWidget(SizeLabel);
  layout->addStretch(1);
}

void TPicturePreview::ShowFile(const QString& fileName) {
  PictureLabel->clear();
  SizeLabel->clear();
  if (fileName.isEmpty() || QFileInfo(fileName).isDir()) return;
  // The program's own loader, with its checks, so that a hostile file is refused here as it would
  // be by the demonstration.
  try {
    QSize size;
    const QImage picture = LoadPicturePreview(fileName, QSize(BoxSize, BoxSize), size);
    PictureLabel->setPixmap(QPixmap::fromImage(picture));
    SizeLabel->setText(tr("%1 × %2 точек").arg(size.width()).arg(size.height()));
  } catch (const std::exception&) {
    SizeLabel->setText(tr("не изображение"));
  }
}

TPicturePreview* TPicturePreview::AttachTo(QFileDialog& dialog) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (grid == nullptr) return nullptr;  // the desktop's dialog has no layout of ours
  auto* preview = new TPicturePreview(&dialog);
  // Beside the file list, from the folder row down to the file name rows.
  grid->addWidget(preview, 1, grid->columnCount(), std::max(1, grid->rowCount() - 1), 1);
  connect(&dialog, &QFileDialog::currentChanged, preview, &TPicturePreview::ShowFile);
  return preview;
}

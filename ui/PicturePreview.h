// The preview pane of the picture open dialog: the file under the cursor scaled into a box, with
// its size in points, or a note that the program's picture loader refuses the file.
#pragma once

#include <QString>
#include <QWidget>

class QFileDialog;
class QLabel;

class TPicturePreview : public QWidget {
  Q_OBJECT

public:
  explicit TPicturePreview(QWidget* parent = nullptr);

  // Shows the file; an empty name or a folder clears the pane.
  void ShowFile(const QString& fileName);
  // Adds a preview pane beside the file list of a dialog of Qt's own (not the desktop's), following
  // the file under the cursor.
  static TPicturePreview* AttachTo(QFileDialog& dialog);

  QLabel* PictureLabel = nullptr;
  QLabel* SizeLabel = nullptr;

  // The box the picture is scaled into.
  static constexpr int BoxSize = 180;
};

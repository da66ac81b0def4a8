#pragma once

#include <QList>
#include <QListWidget>
#include <QString>
#include <QUrl>

#include <string>
#include <vector>

#include "photos/thumbnail_list.h"

// List box 1117 of the album editor: one line per photo file name, 50 pixels high, with an
// optional note under the name and the photo's thumbnail at the right. The names are what the
// album stores; the thumbnails live in the list box's own thumbnail list. Files and folders
// dropped on it from a file manager are handed on as they came (FilesDropped); the lines are
// never dragged.
class CPhotoListBox : public QListWidget {
    Q_OBJECT
  public:
    // Item data of a line besides its name (the display text).
    static constexpr int kNoteRole = Qt::UserRole + 1;
    static constexpr int kImageRole = Qt::UserRole + 2;

    explicit CPhotoListBox(QWidget* parent = nullptr);

    CThumbnailList& Thumbnails() { return thumbnails_; }
    const CThumbnailList& Thumbnails() const { return thumbnails_; }

    // Appends a line; image -1 stands for no thumbnail.
    void AppendEntry(const QString& name, const QString& note, int image);
    // Gives the line a new note and thumbnail (-1 for none); the name stays.
    void SetEntry(int row, const QString& note, int image);
    QString Name(int row) const;
    QString Note(int row) const;
    int ImageIndex(int row) const;
    // The names of all lines in list order.
    std::vector<std::u16string> Names() const;

  signals:
    // Addresses dropped on the list, in the order of the drop (local files and folders, or
    // whatever else the source gave).
    void FilesDropped(const QList<QUrl>& urls);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    CThumbnailList thumbnails_;
};

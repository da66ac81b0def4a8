#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Dialog 211 "专辑描述": one note of an album, a label (1002) and its content (1049). OK refuses,
// with a message, a note that the album's packed notes could not give back unchanged; leaving
// without OK asks first when a text was changed.
class CAlbumNoteDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kLabelId = 1002;
    static constexpr int kContentId = 1049;

    CAlbumNoteDlg(const QString& label, const QString& content, QWidget* owner = nullptr);

    // The texts as OK left them; unchanged after Cancel.
    QString Label() const { return label_text_; }
    QString Content() const { return content_text_; }

    void accept() override;
    // Cancel, Esc and the close button ask first when the label or content was changed.
    void reject() override;

  private:
    QLineEdit* label_;
    QLineEdit* content_;
    QString label_text_;
    QString content_text_;
};

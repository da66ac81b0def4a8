#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The 栏目路径 of a category and the 专辑路径 of an album each name one folder of the site's
// photo tree (photo/images/<category>/<album>/): the site's addresses and the uploads are built
// from them, so "..", ".", "/" or "\" (typed or percent-encoded) would point outside that tree.
// An editor checks the field before saving: a folder the row already held is kept as long as
// the operator leaves it as read, whatever it holds (the upload refuses it, naming the album).
class CFolderField {
  public:
    CFolderField(QLineEdit* edit, QString label);

    // True when the text may be stored; otherwise the operator is told, naming the field, and
    // the focus goes to it. stored: the field's value as the row was read.
    bool Check(QWidget* editor, const QString& stored) const;

  private:
    QLineEdit* edit_;
    QString label_;
};

#pragma once

#include <QDialog>
#include <QString>

class CListFill;
class CReportList;
class QLineEdit;

// Dialog 239 "论坛用户查询": finds members of the bulletin board whose name and e-mail contain the
// typed texts and returns the one chosen. It changes nothing in the database.
class CMemberSearchDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 239;
    static constexpr int kNameId = 1002;
    static constexpr int kEmailId = 1027;
    static constexpr int kSearchId = 1004;
    static constexpr int kListId = 1099;

    explicit CMemberSearchDlg(QWidget* owner = nullptr);

    // The chosen member after OK: id 0 and an empty name until one is chosen.
    int MemberId() const { return member_id_; }
    QString MemberName() const { return member_name_; }
    CReportList* Members() const { return members_; }

    // Refills the list with the members matching both fields (an empty field matches everyone).
    // The lines arrive while the dialog stays usable; SearchEnded tells when the last is in.
    void Search();
    bool Searching() const;
    // Takes the selected line as the result; without one asks for a choice and stays open.
    void accept() override;

  signals:
    void SearchEnded();

  protected:
    // Enter in the name or e-mail box runs the search instead of pressing OK.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLineEdit* name_;
    QLineEdit* email_;
    CReportList* members_;
    CListFill* fill_;
    int member_id_ = 0;
    QString member_name_;
};

#pragma once

#include <QDialog>
#include <QString>

class CListFill;
class CReportList;
class CUnixDateEdit;

// Dialog 241 "论坛贴查询": lists the topics of the bulletin board opened within a range of days and
// returns the one chosen. It changes nothing in the database. The days are UTC calendar days, as
// every forum screen shows its dates: the range runs from the first second of the first day to the
// last second of the last day.
class CTopicSearchDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 241;
    static constexpr int kFromId = 1016;
    static constexpr int kToId = 1017;
    static constexpr int kSearchId = 1004;
    static constexpr int kListId = 1120;

    explicit CTopicSearchDlg(QWidget* owner = nullptr);

    // The chosen topic after OK: tid 0 and an empty title until one is chosen.
    int Tid() const { return tid_; }
    QString TopicTitle() const { return title_; }
    CReportList* Topics() const { return topics_; }
    CUnixDateEdit* From() const { return from_; }
    CUnixDateEdit* To() const { return to_; }

    // Refills the list with the topics opened on the days from the first picker's to the last
    // picker's, both included.
    // The lines arrive while the dialog stays usable; SearchEnded tells when the last is in.
    void Search();
    bool Searching() const;
    // Takes the selected line as the result; without one asks for a choice and stays open.
    void accept() override;

  signals:
    void SearchEnded();

  private:
    CUnixDateEdit* from_;
    CUnixDateEdit* to_;
    CReportList* topics_;
    CListFill* fill_;
    int tid_ = 0;
    QString title_;
};

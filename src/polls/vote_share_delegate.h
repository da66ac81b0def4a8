#pragma once

#include <QStyledItemDelegate>

class CReportList;

// Draws the vote count of a poll option (column `column` of the option list) with a bar beside
// it: the option's share of all the votes of the listed options, full width for all of them.
// With no votes at all every bar is empty. The counts and bars line up: the bar starts after the
// widest count of the list.
class CVoteShareDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int kGap = 6;
    static constexpr int kMargin = 3;

    // The total is of every line of list (whatever its filter shows).
    CVoteShareDelegate(const CReportList& list, int column, QObject* parent = nullptr);

    // The share (0 to 1) of the votes that the option on line row holds; 0 when nobody voted.
    // A count below 0 (a damaged row) counts as none.
    double Share(int row) const;
    // Where the bar of a cell goes, and its filled part for a share.
    QRect BarRect(const QStyleOptionViewItem& option) const;
    static QRect FilledRect(const QRect& bar, double share);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    qint64 Votes(int row) const;
    qint64 TotalVotes() const;
    // The width of the widest count of the list in the font of option.
    int CountWidth(const QStyleOptionViewItem& option) const;

    const CReportList& list_;
    int column_;
};

#include "polls/vote_share_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "shell/list_model.h"
#include "shell/report_list.h"

CVoteShareDelegate::CVoteShareDelegate(const CReportList& list, int column, QObject* parent)
    : QStyledItemDelegate(parent), list_(list), column_(column) {}

qint64 CVoteShareDelegate::Votes(int row) const {
    return std::max<qint64>(0, list_.Lines().Cell(row, column_).toLongLong());
}

qint64 CVoteShareDelegate::TotalVotes() const {
    // A poll has a handful of options: summing them at each paint costs nothing worth keeping.
    qint64 total = 0;
    for (int row = 0; row < list_.Lines().rowCount(); ++row) {
        total += Votes(row);
    }
    return total;
}

double CVoteShareDelegate::Share(int row) const {
    const qint64 total = TotalVotes();
    if (total <= 0 || row < 0 || row >= list_.Lines().rowCount()) {
        return 0.0;
    }
    return std::clamp(static_cast<double>(Votes(row)) / static_cast<double>(total), 0.0, 1.0);
}

int CVoteShareDelegate::CountWidth(const QStyleOptionViewItem& option) const {
    int widest = 0;
    for (int row = 0; row < list_.Lines().rowCount(); ++row) {
        widest = std::max(widest,
                          option.fontMetrics.horizontalAdvance(list_.Lines().Cell(row, column_)));
    }
    return widest;
}

QRect CVoteShareDelegate::BarRect(const QStyleOptionViewItem& option) const {
    const QRect cell = option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int left = cell.left() + CountWidth(option) + kGap;
    const int height = std::max(2, cell.height() * 2 / 3);
    return QRect(left, cell.top() + (cell.height() - height) / 2, std::max(0, cell.right() - left),
                 height);
}

QRect CVoteShareDelegate::FilledRect(const QRect& bar, double share) {
    // Inside the bar's outline.
    const QRect inside = bar.adjusted(1, 1, -1, -1);
    const int width = static_cast<int>(std::lround(inside.width() * std::clamp(share, 0.0, 1.0)));
    return QRect(inside.left(), inside.top(), width, inside.height());
}

void CVoteShareDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString count = cell.text;
    // The cell's own background and selection, without its text: the count is drawn below.
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& colours = option.palette;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect text = option.rect.adjusted(kMargin, 0, -kMargin, 0);
    painter->drawText(QRect(text.left(), text.top(), CountWidth(option), text.height()),
                      Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, count);
    const QRect bar = BarRect(option);
    if (bar.width() > 2) {
        const int row = list_.LineOf(index);
        const QColor fill =
            colours.color(selected ? QPalette::HighlightedText : QPalette::Highlight);
        painter->setPen(colours.color(QPalette::Mid));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(bar.adjusted(0, 0, -1, -1));
        const QRect filled = FilledRect(bar, Share(row));
        if (filled.width() > 0) {
            painter->fillRect(filled, fill);
        }
    }
    painter->restore();
}

/*
 * Lays a text label over the viewport of an item view and keeps it in place while the list
 * changes. Say sets the text and Place works out the geometry, again after each resize of the
 * viewport and when the model's rows or layout change. The signals are those of the model the view
 * has at construction, so the view must be given its model first.
 */
#include "shell/list_notice.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>

#include <algorithm>

CListNotice::CListNotice(QAbstractItemView* list) : QLabel(list->viewport()), list_(list) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(6);
    // Clicks on the notice reach the list beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    hide();
    list->viewport()->installEventFilter(this);
    QAbstractItemModel* lines = list->model();
    // Whether the list is empty decides where the notice stands.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(lines, signal, this, &CListNotice::Place);
    }
    connect(lines, &QAbstractItemModel::modelReset, this, &CListNotice::Place);
    connect(lines, &QAbstractItemModel::layoutChanged, this, &CListNotice::Place);
}

void CListNotice::Say(const QString& text) {
    if (text == this->text() && isVisible() == !text.isEmpty()) {
        return;
    }
    setText(text);
    setVisible(!text.isEmpty());
    Place();
}

bool CListNotice::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        Place();
    }
    return QLabel::eventFilter(watched, event);
}

void CListNotice::Place() {
    if (text().isEmpty()) {
        return;
    }
    const QRect area = list_->viewport()->rect();
    if (list_->model() == nullptr || list_->model()->rowCount() == 0) {
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(false);
        setGeometry(area);
    } else {
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setAutoFillBackground(true);
        // QRect::bottom is the last pixel row inside the area, hence the + 1 below: in an area 300
        // high from 0, a strip 40 high starts at 260.
        const int height = std::min(area.height(), heightForWidth(area.width()));
        setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    }
    raise();
}

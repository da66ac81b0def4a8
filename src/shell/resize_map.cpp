#include "shell/resize_map.h"

#include <QAbstractScrollArea>
#include <QSizeGrip>

#include <algorithm>

namespace {

// A list or a multi-line text keeps room for a few lines and some columns however small its
// form becomes.
constexpr QSize kLeastScrollArea(120, 72);
// Controls that stood apart keep at least this many pixels between them.
constexpr int kLeastGap = 4;

bool Near(const QRect& a, const QRect& b) {
    return a.adjusted(-kLeastGap, -kLeastGap, kLeastGap, kLeastGap).intersects(b);
}

QSize LeastSizeOf(const QWidget* control) {
    QSize least = control->minimumSizeHint().expandedTo(control->minimumSize());
    if (qobject_cast<const QAbstractScrollArea*>(control) != nullptr) {
        least = least.expandedTo(kLeastScrollArea);
    }
    return least;
}

}  // namespace

CResizeMap::CResizeMap(QWidget* form) : form_(form), grip_(new QSizeGrip(form)) {}

void CResizeMap::Add(QWidget* control, Anchor anchor) {
    entries_.push_back(Entry{control, anchor, control->geometry()});
}

void CResizeMap::Start() {
    // Until this is set, the default QSize of -1 by -1 would skew both differences in Apply.
    start_size_ = form_->size();
    for (Entry& entry : entries_) {
        if (entry.control) {
            entry.start = entry.control->geometry();
        }
    }
    // Both differences are zero here, so this only puts the grip in its corner.
    Apply();
}

QRect CResizeMap::Follow(const Entry& entry, int dx, int dy) {
    QRect r = entry.start;
    switch (entry.anchor) {
        case Anchor::kFixed:
            break;
        case Anchor::kMoveDown:
            r.translate(0, dy);
            break;
        case Anchor::kMoveRight:
            r.translate(dx, 0);
            break;
        case Anchor::kMoveRightAndDown:
            r.translate(dx, dy);
            break;
        case Anchor::kWiden:
            r.setWidth(r.width() + dx);
            break;
        case Anchor::kWidenAndLengthen:
            r.setWidth(r.width() + dx);
            r.setHeight(r.height() + dy);
            break;
        case Anchor::kLengthen:
            r.setHeight(r.height() + dy);
            break;
    }
    return r;
}

bool CResizeMap::HoldsAt(int dx, int dy) const {
    const QRect form(QPoint(0, 0), start_size_ + QSize(dx, dy));
    std::vector<QRect> started;
    std::vector<QRect> placed;
    for (const Entry& entry : entries_) {
        if (!entry.control) {
            continue;
        }
        const QRect r = Follow(entry, dx, dy);
        const QSize least = LeastSizeOf(entry.control).boundedTo(entry.start.size());
        const bool across =
            entry.anchor == Anchor::kWiden || entry.anchor == Anchor::kWidenAndLengthen;
        const bool down =
            entry.anchor == Anchor::kLengthen || entry.anchor == Anchor::kWidenAndLengthen;
        if ((across && r.width() < least.width()) || (down && r.height() < least.height()) ||
            !form.contains(r)) {
            return false;
        }
        started.push_back(entry.start);
        placed.push_back(r);
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            if (!Near(started[i], started[j]) && Near(placed[i], placed[j])) {
                return false;
            }
        }
    }
    return true;
}

QSize CResizeMap::MinimumSize() const {
    // Each direction shrinks a pixel at a time while the controls still stand: a form has a few
    // dozen controls and is some hundred pixels across.
    int dx = 0;
    while (start_size_.width() + dx > 1 && HoldsAt(dx - 1, 0)) {
        --dx;
    }
    int dy = 0;
    while (start_size_.height() + dy > 1 && HoldsAt(dx, dy - 1)) {
        --dy;
    }
    return start_size_ + QSize(dx, dy);
}

void CResizeMap::Apply() {
    const int dx = form_->width() - start_size_.width();
    const int dy = form_->height() - start_size_.height();
    for (const Entry& entry : entries_) {
        if (entry.control) {
            entry.control->setGeometry(Follow(entry, dx, dy));
        }
    }
    const QSize grip = grip_->sizeHint();
    grip_->setGeometry(form_->width() - grip.width(), form_->height() - grip.height(), grip.width(),
                       grip.height());
    grip_->raise();
}

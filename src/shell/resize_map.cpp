/*
 * Places a form's controls by offsets from a recorded layout: Add registers them, Start fixes the
 * baseline, and Apply recomputes from it after a size change, so repeated resizes accumulate no
 * drift.
 */
#include "shell/resize_map.h"

#include <QSizeGrip>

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

void CResizeMap::Apply() {
    // Negative when the form shrinks. Started at 400 and now 460 wide, dx is 60: a kWiden control
    // of 100 becomes 160.
    const int dx = form_->width() - start_size_.width();
    const int dy = form_->height() - start_size_.height();
    for (const Entry& entry : entries_) {
        // The QPointer is null once the control is destroyed.
        if (!entry.control) {
            continue;
        }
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
        entry.control->setGeometry(r);
    }
    const QSize grip = grip_->sizeHint();
    grip_->setGeometry(form_->width() - grip.width(), form_->height() - grip.height(), grip.width(),
                       grip.height());
    // Keeps the grip above sibling controls that reach into the corner.
    grip_->raise();
}

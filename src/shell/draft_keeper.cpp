/*
 * Filters the application's events and calls the keep callback after a pause in the input to one
 * editor, or directly when the focus touches it. Both ways meet in KeepNow.
 */
#include "shell/draft_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

CDraftKeeper::CDraftKeeper(QWidget* editor, std::function<void()> keep)
    : QObject(editor), editor_(editor), keep_(std::move(keep)) {
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMs);
    connect(&delay_, &QTimer::timeout, this, &CDraftKeeper::KeepNow);
    connect(qApp, &QApplication::focusChanged, this, &CDraftKeeper::FocusMoved);
    // What the operator does reaches the editor's controls through the application.
    qApp->installEventFilter(this);
}

CDraftKeeper::~CDraftKeeper() {
    qApp->removeEventFilter(this);
}

bool CDraftKeeper::Inside(const QObject* object) const {
    // Climbs the parent chain, so the editor itself and controls nested at any depth count.
    for (; object != nullptr; object = object->parent()) {
        if (object == editor_) {
            return true;
        }
    }
    return false;
}

bool CDraftKeeper::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::MouseButtonRelease:
        case QEvent::Drop:
        case QEvent::Wheel:
            if (Inside(watched)) {
                // Starting a running timer restarts it: keys at 0 and 1.5 seconds lead to one call
                // at 3.5.
                delay_.start();
            }
            break;
        default:
            break;
    }
    return false;
}

void CDraftKeeper::FocusMoved(QWidget* old_widget, QWidget* new_widget) {
    if (Inside(old_widget) || Inside(new_widget)) {
        KeepNow();
    }
}

void CDraftKeeper::KeepNow() {
    // Drops the pending timeout, so a focus change isn't followed by a second call for the same
    // input.
    delay_.stop();
    keep_();
}

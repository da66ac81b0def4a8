#include "shell/field_order.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>
#include <limits>
#include <vector>

#include "shell/control_id.h"

namespace {

// Ctrl+Tab in a multi-line field types a tab, where Tab alone moves on.
class CTabTyper : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Tab leaves a date or time picker, as in any other field, instead of walking its parts (the
// arrow keys and the mouse still reach them).
class CTabLeaver : public QObject {
  public:
    explicit CTabLeaver(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
            return false;
        }
        // The dialog moves the focus on from its focused field.
        QKeyEvent forward(QEvent::KeyPress, key->key(), key->modifiers());
        QCoreApplication::sendEvent(dialog_, &forward);
        return true;
    }

  private:
    QDialog* dialog_;
};

bool CTabTyper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return false;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(watched); plain && !plain->isReadOnly()) {
        plain->insertPlainText(QStringLiteral("\t"));
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(watched); rich && !rich->isReadOnly()) {
        rich->insertPlainText(QStringLiteral("\t"));
        return true;
    }
    return false;
}

bool IsField(const QWidget* widget) {
    if (qobject_cast<const QScrollArea*>(widget) != nullptr) {
        return false;
    }
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
           qobject_cast<const QCalendarWidget*>(widget) != nullptr ||
           qobject_cast<const QTabBar*>(widget) != nullptr;
}

// The fields of a dialog: a field's own parts (the edit inside a date picker) are not fields.
void CollectFields(QWidget* parent, std::vector<QWidget*>& fields) {
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow()) {
            continue;
        }
        if (IsField(widget)) {
            fields.push_back(widget);
        } else if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->children().isEmpty()) {
            fields.push_back(widget);
        } else {
            CollectFields(widget, fields);
        }
    }
}

bool IsReadOnly(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->isReadOnly();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        return spin->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return plain->isReadOnly();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        return rich->isReadOnly();
    }
    return false;
}

bool IsEditable(const QWidget* widget) {
    if (IsReadOnly(widget)) {
        return false;
    }
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QCheckBox*>(widget) != nullptr ||
           qobject_cast<const QRadioButton*>(widget) != nullptr;
}

// OK, Cancel and their like close the dialog: they come after every field.
bool ClosesDialog(const QWidget* widget) {
    if (qobject_cast<const QAbstractButton*>(widget) == nullptr) {
        return false;
    }
    const int id = ControlId(widget);
    return id == 1 || id == 2 || qobject_cast<const QDialogButtonBox*>(widget->parentWidget());
}

struct Placed {
    QWidget* widget;
    QRect rect;
};

// Reading order: rows from top to bottom, left to right within a row. A row is measured by its
// shortest field among those that start in the band of its topmost one, and holds the fields
// whose middle lies above that field's bottom. A field reaching further down spans several rows
// (a list of rights beside the fields): it comes before its first row when it stands left of that
// row, otherwise after the last row it reaches into.
std::vector<QWidget*> ReadingOrder(QDialog& dialog, const std::vector<QWidget*>& fields) {
    std::vector<Placed> rest;
    for (QWidget* field : fields) {
        rest.push_back(Placed{field, QRect(field->mapTo(&dialog, QPoint(0, 0)), field->size())});
    }
    std::stable_sort(rest.begin(), rest.end(),
                     [](const Placed& a, const Placed& b) { return a.rect.top() < b.rect.top(); });
    std::vector<QWidget*> ordered;
    std::vector<Placed> spanning;
    const auto by_left = [](const Placed& a, const Placed& b) {
        return a.rect.left() < b.rect.left();
    };
    // The spanning fields that end above a row's top come before it.
    const auto emit_ended = [&](int row_top) {
        std::vector<Placed> ended;
        std::vector<Placed> open;
        for (const Placed& field : spanning) {
            (field.rect.bottom() < row_top ? ended : open).push_back(field);
        }
        std::stable_sort(ended.begin(), ended.end(), by_left);
        for (const Placed& field : ended) {
            ordered.push_back(field.widget);
        }
        spanning = std::move(open);
    };
    while (!rest.empty()) {
        int bottom = rest.front().rect.bottom();
        for (const Placed& field : rest) {
            if (field.rect.top() <= rest.front().rect.bottom()) {
                bottom = std::min(bottom, field.rect.bottom());
            }
        }
        std::vector<Placed> row;
        std::vector<Placed> starting;
        std::vector<Placed> later;
        for (const Placed& field : rest) {
            if (field.rect.center().y() <= bottom) {
                row.push_back(field);
            } else if (field.rect.top() <= bottom) {
                starting.push_back(field);
            } else {
                later.push_back(field);
            }
        }
        rest = std::move(later);
        // The row holds at least the field that measures it.
        emit_ended(row.front().rect.top());
        std::stable_sort(row.begin(), row.end(), by_left);
        // A spanning field that starts here left of the row is read first.
        std::stable_sort(starting.begin(), starting.end(), by_left);
        for (const Placed& field : starting) {
            if (field.rect.right() < row.front().rect.left()) {
                ordered.push_back(field.widget);
            } else {
                spanning.push_back(field);
            }
        }
        for (const Placed& field : row) {
            ordered.push_back(field.widget);
        }
    }
    emit_ended(std::numeric_limits<int>::max());
    return ordered;
}

}  // namespace

void ArrangeFields(QDialog& dialog) {
    static const char kArranged[] = "venloraFieldsArranged";
    // Qt's standard dialogs keep their own order.
    const bool standard = qobject_cast<QFileDialog*>(&dialog) != nullptr ||
                          qobject_cast<QColorDialog*>(&dialog) != nullptr ||
                          qobject_cast<QMessageBox*>(&dialog) != nullptr ||
                          qobject_cast<QInputDialog*>(&dialog) != nullptr;
    if (standard || dialog.property(kArranged).toBool()) {
        return;
    }
    dialog.setProperty(kArranged, true);
    // Geometry of layouts is known only once they are activated.
    dialog.ensurePolished();
    if (dialog.layout() != nullptr) {
        dialog.layout()->activate();
    }
    std::vector<QWidget*> fields;
    CollectFields(&dialog, fields);
    auto* typer = new CTabTyper(&dialog);
    auto* leaver = new CTabLeaver(&dialog);
    for (QWidget* field : fields) {
        if (IsReadOnly(field)) {
            field->setFocusPolicy(Qt::ClickFocus);
            // A field that chose its own colours keeps them.
            if (!field->testAttribute(Qt::WA_SetPalette)) {
                QPalette palette = field->palette();
                palette.setColor(QPalette::Base, palette.color(QPalette::Window));
                field->setPalette(palette);
            }
        }
        if (qobject_cast<QDateTimeEdit*>(field) != nullptr) {
            field->installEventFilter(leaver);
            for (QWidget* part : field->findChildren<QWidget*>()) {
                part->installEventFilter(leaver);
            }
        }
        if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
            plain->setTabChangesFocus(true);
            plain->installEventFilter(typer);
        } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
            rich->setTabChangesFocus(true);
            rich->installEventFilter(typer);
        }
    }
    // Hidden fields have no place yet: they follow the shown ones.
    std::vector<QWidget*> shown;
    std::vector<QWidget*> hidden;
    for (QWidget* field : fields) {
        (field->isVisibleTo(&dialog) ? shown : hidden).push_back(field);
    }
    std::vector<QWidget*> ordered = ReadingOrder(dialog, shown);
    ordered.insert(ordered.end(), hidden.begin(), hidden.end());
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const QWidget* field) { return !ClosesDialog(field); });
    std::vector<QWidget*> chain;
    for (QWidget* field : ordered) {
        if ((field->focusPolicy() & Qt::TabFocus) != 0) {
            chain.push_back(field);
        }
    }
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
    if (dialog.focusWidget() == nullptr) {
        for (QWidget* field : chain) {
            if (IsEditable(field) && field->isEnabled() && field->isVisibleTo(&dialog)) {
                field->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

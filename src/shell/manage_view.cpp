#include "shell/manage_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

#include "data/column_spec.h"
#include "data/db_session.h"
#include "data/denied_table.h"
#include "data/record.h"
#include "data/settings.h"
#include "data/string_table.h"
#include "shell/button_mnemonics.h"
#include "shell/control_id.h"
#include "shell/list_fill.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "shell/record_editor.h"

namespace {

constexpr int kFilterSuffix = 320;
constexpr int kFilterPlaceholder = 321;
constexpr int kCountWhileFilling = 3102;
constexpr int kCountOfUnreadList = 5602;
// The filter box above each list, in dialog units: its height and the gap below it.
constexpr int kFilterBoxHeight = 13;
constexpr int kFilterBoxGap = 2;

// The box keeps its height at the top of the list's place, so it follows the list in width only:
// of widening and lengthening it takes the widening, of lengthening alone nothing. Other anchors
// pass through as they are.
Anchor FilterBoxAnchor(Anchor list) {
    switch (list) {
        case Anchor::kWidenAndLengthen:
            return Anchor::kWiden;
        case Anchor::kLengthen:
            return Anchor::kFixed;
        default:
            return list;
    }
}

}  // namespace

CManageView::CManageView(QWidget* parent)
    : QWidget(parent), units_(this), resize_map_(this), fill_(new CListFill(this)) {}

CManageView::~CManageView() = default;

void CManageView::Start() {
    BuildForm();
    if (!menu_title_.isEmpty()) {
        title_ = menu_title_;
    }
    AddButtonMnemonics(this);
    if (list_ != nullptr) {
        CRowActions::Hooks hooks{[this](std::int64_t id) { return MakeRecord(id); },
                                 [this](std::int64_t& id) { return RunEditor(id); },
                                 [this](const CRecord& record) { return RowCells(record); },
                                 [this](const QString& text) { return DeleteQuestion(text); },
                                 [this](const CRecord& record) { return RowKey(record); }};
        hooks.name_column = name_column_;
        hooks.ticked_question = delete_ticked_string_;
        hooks.nothing_chosen = nothing_chosen_string_;
        hooks.deleted = [this](std::int64_t key, const QString& name) { RowDeleted(key, name); };
        rows_ = std::make_unique<CRowActions>(this, list_, std::move(hooks));
        list_->SetSortable(sortable_);
        connect(list_, &CReportList::RowActivated, this, &CManageView::ActivateRow);
        connect(list_, &CReportList::SelectionChanged, this, &CManageView::SelectionChanged);
        // The count line follows the lines (after the filter has taken in the change).
        connect(list_, &CReportList::FilterChanged, this, &CManageView::UpdateCountLine);
        CListModel* lines = &list_->Lines();
        connect(lines, &QAbstractItemModel::rowsInserted, this, &CManageView::UpdateCountLine);
        connect(lines, &QAbstractItemModel::rowsRemoved, this, &CManageView::UpdateCountLine);
        connect(lines, &QAbstractItemModel::modelReset, this, &CManageView::UpdateCountLine);
        if (const ListKeys* keys = KeysOf(list_);
            keys != nullptr && keys->new_id == 0 && keys->delete_id == 0) {
            SetListKeys(list_, 1005, 1007);
        }
    }
    for (const ListKeys& keys : list_keys_) {
        keys.list->SetExportName(title_);
        // Lines are copied, exported and deleted together where the list's rows can be deleted.
        if (keys.delete_id != 0 && FindControl(this, keys.delete_id) != nullptr) {
            keys.list->SetMultiSelect(true);
        }
    }
    BindKeys();
    resize(units_.X(form_width_), units_.Y(form_height_));
    resize_map_.Start();
    // Smaller than the form as laid out, as far as its controls let it: views tiled side by side
    // or a small screen still show each view whole.
    setMinimumSize(resize_map_.MinimumSize());
    if (list_ != nullptr) {
        list_->SetColumns(Columns());
    }
    Refresh();
}

QSize CManageView::sizeHint() const {
    if (form_width_ <= 0 || form_height_ <= 0) {
        return QWidget::sizeHint();
    }
    return QSize(units_.X(form_width_), units_.Y(form_height_));
}

std::vector<CReportList::Column> CManageView::Columns() const {
    return CReportList::ColumnsOf(
        CColumnSpec::ParsePlainColumns(CStringTable::Get(columns_string_)));
}

std::vector<std::u16string> CManageView::TablesShown() const {
    return {MakeRecord(0)->TableName()};
}

void CManageView::RowChangedElsewhere(std::u16string_view table) {
    const std::vector<std::u16string> tables = TablesShown();
    if (std::find(tables.begin(), tables.end(), table) != tables.end()) {
        Refresh();
    }
}

void CManageView::TellRowChanged(const QWidget* from, std::u16string_view table) {
    const QMdiArea* area = nullptr;
    for (const QWidget* up = from; up != nullptr && area == nullptr; up = up->parentWidget()) {
        area = qobject_cast<const QMdiArea*>(up);
    }
    if (area == nullptr) {
        return;
    }
    for (QMdiSubWindow* window : area->subWindowList()) {
        auto* view = qobject_cast<CManageView*>(window->widget());
        if (view != nullptr && view != from && !view->isAncestorOf(from)) {
            view->RowChangedElsewhere(table);
        }
    }
}

void CManageView::Refresh() {
    // A fill under way stops here: its remaining rows never reach the new list.
    fill_->Stop();
    filling_ = false;
    for (const auto& [list, fill] : list_fills_) {
        fill->Stop();
    }
    if (list_ == nullptr) {
        FinishRefresh(true, true);
        return;
    }
    list_->Lines().Clear();
    list_->SetNotice(QString());
    unread_ = false;
    const bool loaded = LoadRows();
    if (!filling_) {
        FinishRefresh(loaded, CDbSession::IsConnected());
    }
}

// Always returns true, which says only that the fill was started; the outcome comes later through
// the end callback.
bool CManageView::StartFill(std::u16string statement, CRowStream::MakeRecord make_record,
                            std::function<void(const CRecord&)> each_row) {
    filling_ = true;
    UpdateCountLine();
    fill_->BatchInto(list_);
    fill_->Start(
        std::move(statement), std::move(make_record), std::move(each_row),
        [this](CRowStream::State state) {
            // Cleared before FinishRefresh, whose call of UpdateCountLine must no longer show the
            // text for a running fill.
            filling_ = false;
            FinishRefresh(state == CRowStream::State::kDone,
                          state != CRowStream::State::kUnreachable);
        },
        [this, fitted = false](int) mutable {
            // The first lines in give the columns their widths; the end of the fill fits again.
            if (!std::exchange(fitted, true)) {
                list_->FitColumns();
            }
        });
    return true;
}

CListFill* CManageView::FillOf(CReportList* list) {
    for (const auto& [filled, fill] : list_fills_) {
        if (filled == list) {
            return fill;
        }
    }
    auto* fill = new CListFill(this);
    list_fills_.emplace_back(list, fill);
    return fill;
}

// Fills a list through the fill FillOf keeps for it. It leaves filling_ and the count line alone,
// so Refresh does not wait for it before finishing.
void CManageView::StartListFill(CReportList* list, std::u16string statement,
                                CRowStream::MakeRecord make_record,
                                std::function<void(const CRecord&)> each_row) {
    FillOf(list)->StartListing(list, this, std::move(statement), std::move(make_record),
                               std::move(each_row), [this] { UpdateDependents(); });
}

void CManageView::ClearList(CReportList* list) {
    // Stopped before clearing, or rows still arriving would land in the emptied list.
    FillOf(list)->Stop();
    list->Lines().Clear();
    list->SetNotice(QString());
}

void CManageView::FinishRefresh(bool loaded, bool reachable) {
    if (list_ != nullptr) {
        unread_ = !loaded;
        if (!loaded) {
            list_->Lines().Clear();
            // A fill read on its own link knows its refusal; rows read on the session's link
            // leave theirs there.
            std::optional<std::u16string> denied = fill_->DeniedTable();
            if (!denied) {
                denied = DeniedTable(CDbSession::LastError(), CDbSession::LastErrorText());
            }
            CListFill::TellFailure(list_, this, reachable, denied);
        } else {
            // Lines arrive in the server's order: the sort in force orders them again.
            list_->ApplySort();
        }
        list_->FitColumns();
    }
    UpdateCountLine();
    AfterRefresh();
    SelectionChanged();
    emit Filled();
}

// Needs rows_, which Start makes and only for a form with a main list; the same holds for the
// other calls passed on to it.
int CManageView::InsertRow(const CRecord& record) {
    return rows_->InsertRow(record);
}

void CManageView::UpdateRow(int row, const CRecord& record) {
    rows_->UpdateRow(row, record);
}

// With no list or no selected row, found keeps its default and id and text are not filled in. With
// several rows selected the first one counts, and text is its first column.
CManageView::Selection CManageView::SelectedRow() const {
    Selection selection;
    if (list_ == nullptr) {
        return selection;
    }
    selection.row = list_->FirstSelectedRow();
    if (selection.row < 0) {
        return selection;
    }
    selection.found = true;
    selection.id = list_->Lines().ItemData(selection.row);
    selection.text = list_->Lines().Cell(selection.row, 0);
    return selection;
}

QStringList CManageView::RowCells(const CRecord& record) const {
    QStringList cells;
    for (const std::u16string& field : fields_) {
        cells.append(ToQString(record.GetString(field)));
    }
    return cells;
}

// The id changes only when the dialog was accepted; after a cancel the caller still holds the
// value it passed in.
bool CManageView::RunSavingEditor(CRecordEditor& editor, std::int64_t& id) {
    if (CModalRunner::Run(editor) != QDialog::Accepted) {
        return false;
    }
    id = editor.Key();
    return true;
}

std::int64_t CManageView::RowKey(const CRecord& record) const {
    return record.GetInt64(u"id");
}

QString CManageView::DeleteQuestion(const QString& text) const {
    return ResourceText(delete_question_string_).replace(QStringLiteral("%s"), text);
}

void CManageView::NewRow() {
    rows_->NewRow();
}

void CManageView::EditSelectedRow() {
    rows_->EditSelectedRow();
}

void CManageView::ActivateRow(int row) {
    EditRow(row);
}

void CManageView::EditRow(int row) {
    rows_->EditRow(row);
}

void CManageView::DeleteSelectedRow() {
    rows_->DeleteSelectedRow();
}

void CManageView::SelectionChanged() {
    UpdateDependents();
}

void CManageView::UpdateDependents() {
    for (const Dependent& dependent : selection_dependents_) {
        // A null list means the main one. It is looked up here and not when the control is
        // registered, so a control can be registered before list_ is set.
        CReportList* list = dependent.list != nullptr ? dependent.list : list_;
        dependent.control->setEnabled(list != nullptr && list->FirstSelectedRow() >= 0);
    }
}

void CManageView::SetFormSize(int width, int height) {
    form_width_ = width;
    form_height_ = height;
    resize(units_.X(width), units_.Y(height));
}

void CManageView::Place(QWidget* control, int id, QRect units, Anchor anchor) {
    control->setParent(this);
    if (id != 0) {
        SetControlId(control, id);
    }
    control->setGeometry(units_.Rect(units.x(), units.y(), units.width(), units.height()));
    resize_map_.Add(control, anchor);
}

QPushButton* CManageView::AddButton(int id, const QString& text, QRect units, Anchor anchor) {
    auto* button = new QPushButton(text, this);
    Place(button, id, units, anchor);
    return button;
}

CReportList* CManageView::AddList(int id, QRect units, Anchor anchor) {
    // Every list of a form gets a filter box above it, taken from the top of its place.
    auto* filter = new QLineEdit(this);
    Place(filter, 0, QRect(units.x(), units.y(), units.width(), kFilterBoxHeight),
          FilterBoxAnchor(anchor));
    auto* list = new CReportList(this);
    // With 13 for the box and 2 for the gap, a place at y 7 and 100 high becomes a box at 7 and a
    // list at 22 that is 85 high.
    const int taken = kFilterBoxHeight + kFilterBoxGap;
    Place(list, id, QRect(units.x(), units.y() + taken, units.width(), units.height() - taken),
          anchor);
    ConnectList(list, filter);
    return list;
}

std::pair<CReportList*, CReportList*> CManageView::AddSplitLists(int left_id, int right_id,
                                                                 QRect units, int left_width) {
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    Place(splitter, 0, units, Anchor::kWidenAndLengthen);
    CReportList* lists[2] = {nullptr, nullptr};
    const int ids[2] = {left_id, right_id};
    for (int side = 0; side < 2; ++side) {
        auto* pane = new QWidget(splitter);
        auto* column = new QVBoxLayout(pane);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(Units().Y(kFilterBoxGap));
        auto* filter = new QLineEdit(pane);
        filter->setFixedHeight(Units().Y(kFilterBoxHeight));
        auto* list = new CReportList(pane);
        SetControlId(list, ids[side]);
        column->addWidget(filter);
        column->addWidget(list);
        splitter->addWidget(pane);
        // A wider window widens both lists, each in proportion to its width.
        splitter->setStretchFactor(side, 1);
        ConnectList(list, filter);
        lists[side] = list;
    }
    // The operator's last position, else the form's own.
    const std::string setting = SplitterSetting(left_id);
    const int total = splitter->width() - splitter->handleWidth();
    int left = Units().X(left_width);
    if (const auto stored = CSettings().ReadDword(setting);
        stored && *stored > 0 && static_cast<int>(*stored) < total) {
        left = static_cast<int>(*stored);
    }
    splitter->setSizes({left, std::max(1, total - left)});
    connect(splitter, &QSplitter::splitterMoved, this, [splitter, setting] {
        CSettings().WriteDword(setting, static_cast<std::uint32_t>(splitter->sizes().value(0)));
    });
    return {lists[0], lists[1]};
}

// The class name is that of the object's own meta-object, so form classes keep separate positions:
// a class CFoo with left list 1010 uses Split.CFoo.1010.
std::string CManageView::SplitterSetting(int left_id) const {
    return std::string("Split.") + metaObject()->className() + "." + std::to_string(left_id);
}

void CManageView::ConnectList(CReportList* list, QLineEdit* filter) {
    filter->setPlaceholderText(ResourceText(kFilterPlaceholder));
    filter->setClearButtonEnabled(true);
    list->SetLayoutName(QString::fromLatin1(metaObject()->className()) + QLatin1Char('.') +
                        QString::number(ControlId(list)));
    connect(filter, &QLineEdit::textChanged, list, &CReportList::SetFilterText);
    connect(list, &CReportList::FilterChanged, filter, [filter, list] {
        // Box and list feed each other, and this comparison ends the round: text typed in the box
        // comes back from the list unchanged and is not set again, which would move the cursor to
        // the end.
        if (filter->text() != list->FilterText()) {
            filter->setText(list->FilterText());
        }
    });
    list_keys_.push_back(ListKeys{list, filter, 0, 0});
}

QLineEdit* CManageView::FilterBox(const CReportList* list) const {
    const ListKeys* keys = KeysOf(list != nullptr ? list : list_);
    return keys != nullptr ? keys->filter : nullptr;
}

// The pointer leads into list_keys_ and is good only until the next list is added, since a growing
// vector may move its entries.
const CManageView::ListKeys* CManageView::KeysOf(const CReportList* list) const {
    for (const ListKeys& keys : list_keys_) {
        if (keys.list == list) {
            return &keys;
        }
    }
    return nullptr;
}

void CManageView::SetListKeys(CReportList* list, int new_id, int delete_id) {
    for (ListKeys& keys : list_keys_) {
        if (keys.list == list) {
            keys.new_id = new_id;
            keys.delete_id = delete_id;
        }
    }
}

// Picks the list the keyboard works on: the one that has the focus itself, in its filter box or in
// a widget inside it. With the focus elsewhere it is the main list, which may be null.
CReportList* CManageView::TargetList() const {
    const QWidget* focus = QApplication::focusWidget();
    for (const ListKeys& keys : list_keys_) {
        if (focus != nullptr &&
            (focus == keys.filter || keys.list->isAncestorOf(focus) || focus == keys.list)) {
            return keys.list;
        }
    }
    return list_;
}

// A shortcut goes through the button, so it does exactly what a click does, and nothing when the
// button is missing, hidden or disabled.
void CManageView::PressButton(int id) {
    auto* button = id != 0 ? FindControl<QAbstractButton>(this, id) : nullptr;
    if (button != nullptr && button->isVisible() && button->isEnabled()) {
        button->click();
    }
}

void CManageView::BindKeys() {
    const auto bind = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        // Limits the key to focus inside this form. Several open views bind the same keys, and a
        // window-wide context would make them ambiguous.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::Key_F5), [this] { PressButton(1009); });
    bind(QKeySequence(QStringLiteral("Ctrl+N")), [this] {
        const ListKeys* keys = KeysOf(TargetList());
        PressButton(keys != nullptr ? keys->new_id : 1005);
    });
    bind(QKeySequence(Qt::Key_Delete), [this] {
        // Only in a list: in an edit the key deletes characters.
        const ListKeys* keys = KeysOf(TargetList());
        if (keys != nullptr && QApplication::focusWidget() == keys->list) {
            PressButton(keys->delete_id);
        }
    });
    bind(QKeySequence(QStringLiteral("Ctrl+F")), [this] {
        if (const ListKeys* keys = KeysOf(TargetList())) {
            keys->filter->setFocus(Qt::ShortcutFocusReason);
            keys->filter->selectAll();
        }
    });
    bind(QKeySequence(Qt::Key_Escape), [this] {
        if (const ListKeys* keys = KeysOf(TargetList())) {
            keys->filter->clear();
        }
    });
    bind(QKeySequence(QStringLiteral("Ctrl+Shift+E")), [this] {
        if (CReportList* list = TargetList()) {
            list->ExportShownLines();
        }
    });
}

void CManageView::SetCountLine(QLabel* label, int string_number) {
    count_line_ = label;
    count_string_ = string_number;
}

void CManageView::UpdateCountLine() {
    if (count_line_ == nullptr || list_ == nullptr) {
        return;
    }
    QString text = ResourceText(count_string_)
                       .replace(QStringLiteral("%d"), QString::number(list_->Lines().rowCount()));
    if (list_->IsFiltered()) {
        text += ResourceText(kFilterSuffix)
                    .replace(QStringLiteral("%d"), QString::number(list_->ShownCount()));
    }
    if (filling_) {
        text += ResourceText(kCountWhileFilling);
    } else if (unread_) {
        // Lines a save added since are counted, but they are not the list.
        text += ResourceText(kCountOfUnreadList);
    }
    count_line_->setText(text);
}

int CManageView::ButtonUnits(const QString& text) const {
    // The words, the widest letter in brackets, the button's frame and some air either side.
    const int pixels = fontMetrics().horizontalAdvance(text + QStringLiteral("(W)")) + 16;
    return std::max(kButtonWidth, units_.UnitsX(pixels));
}

int CManageView::BuildStandardForm(int list_id, int width, int height, int top,
                                   const std::vector<std::pair<int, QString>>& left_buttons) {
    int row_width = kFormMargin + 2 * kButtonWidth + kControlGap + kFormMargin;
    for (const auto& [id, text] : left_buttons) {
        row_width += ButtonUnits(text) + kControlGap;
    }
    width = std::max(width, row_width);
    SetFormSize(width, height);
    const int button_y = height - kFormMargin - kButtonHeight;
    list_ = AddList(list_id,
                    QRect(kFormMargin, kFormMargin + top, width - 2 * kFormMargin,
                          button_y - kControlGap - kFormMargin - top),
                    Anchor::kWidenAndLengthen);
    const BottomRow row = AddBottomRow(width, height, left_buttons);
    for (std::size_t i = 0; i < left_buttons.size(); ++i) {
        const int id = left_buttons[i].first;
        QPushButton* button = row.left[i];
        if (id == 1005) {
            connect(button, &QPushButton::clicked, this, &CManageView::NewRow);
        } else if (id == 1006) {
            connect(button, &QPushButton::clicked, this, &CManageView::EditSelectedRow);
        } else if (id == 1007) {
            connect(button, &QPushButton::clicked, this, &CManageView::DeleteSelectedRow);
        }
    }
    connect(row.refresh, &QPushButton::clicked, this, &CManageView::Refresh);
    connect(row.close, &QPushButton::clicked, this, &CManageView::CloseRequested);
    return row.next_x;
}

CManageView::BottomRow CManageView::AddBottomRow(
    int width, int height, const std::vector<std::pair<int, QString>>& left_buttons) {
    const int button_y = height - kFormMargin - kButtonHeight;
    BottomRow row;
    row.next_x = kFormMargin;
    for (const auto& [id, text] : left_buttons) {
        const int button_width = ButtonUnits(text);
        row.left.push_back(AddButton(
            id, text, QRect(row.next_x, button_y, button_width, kButtonHeight), Anchor::kMoveDown));
        row.next_x += button_width + kControlGap;
    }
    row.refresh = AddButton(1009, QStringLiteral("刷新"),
                            QRect(width - kFormMargin - 2 * kButtonWidth - kControlGap, button_y,
                                  kButtonWidth, kButtonHeight),
                            Anchor::kMoveRightAndDown);
    row.close =
        AddButton(1047, QStringLiteral("关闭"),
                  QRect(width - kFormMargin - kButtonWidth, button_y, kButtonWidth, kButtonHeight),
                  Anchor::kMoveRightAndDown);
    return row;
}

void CManageView::EnableWithSelection(QWidget* control, CReportList* list) {
    selection_dependents_.push_back(Dependent{control, list});
    // The main list already reaches UpdateDependents through SelectionChanged, tied in Start.
    // Another list is tied here, and the unique connection keeps two controls on one list from
    // running the update twice.
    if (list != nullptr && list != list_) {
        connect(list, &CReportList::SelectionChanged, this, &CManageView::UpdateDependents,
                Qt::UniqueConnection);
    }
}

void CManageView::closeEvent(QCloseEvent* event) {
    // An agreed close passes without asking again. The exchange clears the flag, so the consent
    // covers one close and the next one asks MayClose.
    if (std::exchange(close_agreed_, false) || MayClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void CManageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resize_map_.Apply();
}

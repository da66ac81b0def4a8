#include "shell/manage_view.h"

#include <QResizeEvent>

#include "data/column_spec.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/string_table.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

CManageView::CManageView(QWidget* parent) : QWidget(parent), units_(this), resize_map_(this) {}

CManageView::~CManageView() = default;

void CManageView::Start() {
    BuildForm();
    if (list_ != nullptr) {
        rows_ = std::make_unique<CRowActions>(
            this, list_,
            CRowActions::Hooks{[this](std::int64_t id) { return MakeRecord(id); },
                               [this](std::int64_t& id) { return RunEditor(id); },
                               [this](const CRecord& record) { return RowCells(record); },
                               [this](const QString& text) { return DeleteQuestion(text); },
                               [this](const CRecord& record) { return RowKey(record); }});
        list_->SetSortable(sortable_);
        connect(list_, &CReportList::RowActivated, this, &CManageView::EditRow);
        connect(list_, &CReportList::SelectionChanged, this, &CManageView::SelectionChanged);
    }
    resize(units_.X(form_width_), units_.Y(form_height_));
    setMinimumSize(size());
    resize_map_.Start();
    if (list_ != nullptr) {
        list_->SetColumns(Columns());
    }
    Refresh();
}

std::vector<CReportList::Column> CManageView::Columns() const {
    return CReportList::ColumnsOf(
        CColumnSpec::ParsePlainColumns(CStringTable::Get(columns_string_)));
}

void CManageView::Refresh() {
    if (list_ != nullptr) {
        list_->Lines().Clear();
        if (!LoadRows()) {
            list_->Lines().Clear();
            ShowLoadFailure();
        }
    }
    AfterRefresh();
    SelectionChanged();
}

void CManageView::ShowLoadFailure() {
    // An unreachable server and a list cut off on the way get different words.
    const bool reachable = CDbSession::IsConnected();
    ShowMessage(this, reachable ? kListReadFailedString : kServerUnreachableString,
                MessageButtons::kOk, MessageIcon::kWarning);
}

int CManageView::InsertRow(const CRecord& record) {
    return rows_->InsertRow(record);
}

void CManageView::UpdateRow(int row, const CRecord& record) {
    rows_->UpdateRow(row, record);
}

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
    auto* list = new CReportList(this);
    Place(list, id, units, anchor);
    return list;
}

int CManageView::BuildStandardForm(int list_id, int width, int height, int top,
                                   const std::vector<std::pair<int, QString>>& left_buttons) {
    SetFormSize(width, height);
    const int button_y = height - kFormMargin - kButtonHeight;
    list_ = AddList(list_id,
                    QRect(kFormMargin, kFormMargin + top, width - 2 * kFormMargin,
                          button_y - kControlGap - kFormMargin - top),
                    Anchor::kWidenAndLengthen);
    int x = kFormMargin;
    for (const auto& [id, text] : left_buttons) {
        QPushButton* button =
            AddButton(id, text, QRect(x, button_y, kButtonWidth, kButtonHeight), Anchor::kMoveDown);
        if (id == 1005) {
            connect(button, &QPushButton::clicked, this, &CManageView::NewRow);
        } else if (id == 1006) {
            connect(button, &QPushButton::clicked, this, &CManageView::EditSelectedRow);
        } else if (id == 1007) {
            connect(button, &QPushButton::clicked, this, &CManageView::DeleteSelectedRow);
        }
        x += kButtonWidth + kControlGap;
    }
    QPushButton* refresh = AddButton(1009, QStringLiteral("刷新"),
                                     QRect(width - kFormMargin - 2 * kButtonWidth - kControlGap,
                                           button_y, kButtonWidth, kButtonHeight),
                                     Anchor::kMoveRightAndDown);
    QPushButton* close =
        AddButton(1047, QStringLiteral("关闭"),
                  QRect(width - kFormMargin - kButtonWidth, button_y, kButtonWidth, kButtonHeight),
                  Anchor::kMoveRightAndDown);
    connect(refresh, &QPushButton::clicked, this, &CManageView::Refresh);
    connect(close, &QPushButton::clicked, this, &CManageView::CloseRequested);
    return x;
}

void CManageView::EnableWithSelection(QWidget* control, CReportList* list) {
    selection_dependents_.push_back(Dependent{control, list});
    if (list != nullptr && list != list_) {
        connect(list, &CReportList::SelectionChanged, this, &CManageView::UpdateDependents,
                Qt::UniqueConnection);
    }
}

void CManageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resize_map_.Apply();
}

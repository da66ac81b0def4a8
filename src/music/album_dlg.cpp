/*
 * Edits one album as a CDiskRecord. Most fields are bound one to one to a column, but the list of
 * extra notes shares a single one: the lines are unpacked from description when the row is shown
 * and packed back into it when the row is stored. The add, edit and delete buttons therefore work
 * on the lines alone, and their effect reaches the record through the binding made in BindNotes.
 * PackedNotes is the common measure, used for the starting state, for the check for changes and
 * for the stored text.
 */
#include "music/album_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "data/column_spec.h"
#include "data/string_table.h"
#include "music/album_note_dlg.h"
#include "music/album_notes.h"
#include "music/code_choice_binding.h"
#include "shell/date_pick_dlg.h"
#include "music/disk_record.h"
#include "music/music_codes.h"
#include "music/release_date.h"
#include "shell/choice_list.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "shell/report_list.h"

namespace {

constexpr int kNoteColumns = 147;
constexpr int kSaveFailed = 144;
constexpr int kReleaseDateForm = 3004;

}  // namespace

// Controls come first, then limits and input checks, then bindings, and Open ends the sequence
// once all of them are registered. The widgets are children of the dialog, so Qt deletes them with
// it and most need no member; notes_ is kept because the note methods use it later.
CAlbumDlg::CAlbumDlg(int album_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CDiskRecord>(static_cast<int>(key)); },
          album_id, kSaveFailed, owner),
      notes_(new CReportList(this)) {
    setWindowTitle(QStringLiteral("专辑信息"));
    auto* name = new QLineEdit(this);
    auto* sn = new QLineEdit(this);
    auto* language = new QComboBox(this);
    auto* published = new QLineEdit(this);
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    auto* cover = new QLineEdit(this);
    auto* writing = new QPlainTextEdit(this);
    SetControlId(name, kNameId);
    SetControlId(sn, kSnId);
    SetControlId(language, kLanguageId);
    SetControlId(published, kPublishTimeId);
    SetControlId(pick, CDatePickDlg::kButtonId);
    SetControlId(cover, kCoverId);
    SetControlId(writing, kWritingId);
    SetControlId(notes_, kNotesId);

    language->setEditable(true);
    // Text typed into the editable box is not added to its choices, so the list stays as
    // FillChoices made it.
    language->setInsertPolicy(QComboBox::NoInsert);
    FillChoices(language, AlbumKinds());
    pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    // The lambda holds its own copy of the pointer to the date line, which lives as long as the
    // dialog. The chosen date lands in that same line, so the form check and the binding below
    // treat it like typed text.
    connect(pick, &QPushButton::clicked, this, [published] { CDatePickDlg::PickInto(published); });
    // Several lines can be selected at once, yet editing and deleting act on the first selected
    // one.
    notes_->SetMultiSelect(true);
    notes_->SetColumns(
        CReportList::ColumnsOf(CColumnSpec::ParsePlainColumns(CStringTable::Get(kNoteColumns))));

    auto* fields = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    QLabel* name_label = label("名称");
    QLabel* published_label = label("发行时间");
    fields->addWidget(name_label, 0, 0);
    fields->addWidget(name, 0, 1, 1, 3);
    fields->addWidget(label("SN"), 1, 0);
    fields->addWidget(sn, 1, 1);
    fields->addWidget(label("语言"), 1, 2);
    fields->addWidget(language, 1, 3);
    fields->addWidget(published_label, 2, 0);
    auto* date = new QHBoxLayout;
    date->addWidget(published);
    date->addWidget(pick);
    fields->addLayout(date, 2, 1);
    fields->addWidget(label("封面图片"), 3, 0);
    fields->addWidget(cover, 3, 1, 1, 3);
    fields->addWidget(label("多张图片用 | 分割"), 4, 1, 1, 3);
    fields->addWidget(label("文案"), 5, 0, Qt::AlignTop);
    fields->addWidget(writing, 5, 1, 1, 3);
    fields->addWidget(label("其他说明"), 6, 0, Qt::AlignTop);
    fields->addWidget(notes_, 6, 1, 1, 3);
    auto* note_buttons = new QHBoxLayout;
    // Each pair is a control id and its caption. The ids matter beyond the loop, since the
    // connections below look the buttons up by them.
    const std::pair<int, const char*> note_actions[] = {
        {1005, "增加"}, {1006, "修改"}, {1007, "删除"}};
    for (const auto& [id, text] : note_actions) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        SetControlId(button, id);
        note_buttons->addWidget(button);
    }
    note_buttons->addStretch();
    fields->addLayout(note_buttons, 7, 1, 1, 3);
    fields->setColumnMinimumWidth(3, 160);
    notes_->setMinimumWidth(380);
    // The loop keeps no pointers to the buttons, so they are found again by id; these connections
    // have to stay after it.
    connect(FindControl<QPushButton>(this, 1005), &QPushButton::clicked, this, &CAlbumDlg::AddNote);
    connect(FindControl<QPushButton>(this, 1006), &QPushButton::clicked, this,
            &CAlbumDlg::EditNote);
    connect(FindControl<QPushButton>(this, 1007), &QPushButton::clicked, this,
            &CAlbumDlg::DeleteNote);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(save, 1);
    SetControlId(cancel, 2);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CAlbumDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    LimitToColumns(this, u"disks",
                   {{kNameId, u"name"}, {kSnId, u"sn"}, {kPublishTimeId, u"publishtime"}});
    Require(name, name_label->text());
    // The check reads the line each time it is called, so it judges the text present at that
    // moment, not the text at construction.
    RequireForm(
        published, published_label->text(),
        [published] { return IsReleaseDate(ToU16(published->text())); },
        ResourceText(kReleaseDateForm));
    BindLine(name, u"name");
    BindLine(sn, u"sn");
    Bind(std::make_unique<CCodeChoiceBinding>(language, u"language", 0xFF, LanguageLabel));
    BindLine(published, u"publishtime");
    BindLine(cover, u"coverurl");
    BindText(writing, u"writing");
    BindNotes();
    Open();
}

// Ties the note list to the description column with three functions: one fills the lines from a
// row, one tells whether they changed, one writes them back. The first two share shown_notes_. It
// is taken from the lines after filling rather than from the raw column, so a description that
// packs to a slightly different text does not count as a change merely by being shown.
void CAlbumDlg::BindNotes() {
    Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) {
            const std::u16string description = row.GetString(u"description");
            if (!description.empty()) {
                notes_->Lines().Clear();
                for (const AlbumNote& note : UnpackAlbumNotes(description)) {
                    notes_->Lines().AppendRow({ToQString(note.label), ToQString(note.content)}, 0);
                }
            }
            // What the lines pack to as read: notes edited back to it count as unchanged.
            shown_notes_ = PackedNotes();
        },
        [this] { return PackedNotes() != shown_notes_; },
        [this](CRecord& row) { row.SetString(u"description", PackedNotes()); }));
}

// Collects the lines from top to bottom, label from cell 0 and content from cell 1, so their order
// in the list is the order handed to PackAlbumNotes. Filling, adding and editing must keep that
// cell order, or labels and contents would be stored swapped. An empty list passes an empty
// vector.
std::u16string CAlbumDlg::PackedNotes() const {
    std::vector<AlbumNote> notes;
    for (int row = 0; row < notes_->Lines().rowCount(); ++row) {
        notes.push_back({ToU16(notes_->Lines().Cell(row, 0)), ToU16(notes_->Lines().Cell(row, 1))});
    }
    return PackAlbumNotes(notes);
}

// Opens the note dialog with both fields blank. Cancelling leaves the list untouched; accepting
// appends a line at the number AppendRow returns, which is then selected.
void CAlbumDlg::AddNote() {
    CAlbumNoteDlg dialog(QString(), QString(), this);
    if (CModalRunner::Run(dialog) != QDialog::Accepted) {
        return;
    }
    notes_->SelectRow(notes_->Lines().AppendRow({dialog.Label(), dialog.Content()}, 0));
}

void CAlbumDlg::EditNote() {
    const int row = notes_->FirstSelectedRow();
    // A negative row stands for no selection, and then nothing opens.
    if (row < 0) {
        return;
    }
    CAlbumNoteDlg dialog(notes_->Lines().Cell(row, 0), notes_->Lines().Cell(row, 1), this);
    if (CModalRunner::Run(dialog) != QDialog::Accepted) {
        return;
    }
    // The row number was taken before the dialog ran, so this relies on the lines keeping their
    // places while it is open. Both cells are replaced, in the order PackedNotes reads them.
    notes_->Lines().SetCells(row, {dialog.Label(), dialog.Content()});
}

// Removes one line per press and does nothing without a selection. Later lines move up: after row
// 1 of rows 0 to 3 is removed, the old rows 2 and 3 are rows 1 and 2, so a row number held from
// before must not be reused.
void CAlbumDlg::DeleteNote() {
    const int row = notes_->FirstSelectedRow();
    if (row >= 0) {
        notes_->Lines().RemoveRow(row);
    }
}

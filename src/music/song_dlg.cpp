/*
 * Builds a song form from one of four templates and ties its controls to columns of the songs
 * table. A template says which fields appear, with which label and widget, while kColumnControls
 * says which column each control id belongs to; the id is the only link between the two. The
 * constructor therefore creates the controls first, then limits and binds them, and opens the row
 * last. disk_id_ starts as the caller's disk, gives a new row its diskid, and afterwards follows
 * the diskid of the row itself.
 */
#include "music/song_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "data/record.h"
#include "data/utf.h"
#include "music/code_choice_binding.h"
#include "shell/date_pick_dlg.h"
#include "music/music_codes.h"
#include "music/release_date.h"
#include "music/song_record.h"
#include "shell/check_binding.h"
#include "shell/choice_list.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/menu_tree.h"
#include "shell/qt_text.h"
#include "shell/unavailable_control.h"

namespace {

constexpr int kSaveFailed = 145;
constexpr int kKindCaption = 364;
constexpr int kAlbumSongCaption = 365;

constexpr int kReleaseDateForm = 3004;
constexpr int kNameId = 1002;
constexpr int kMediaKindId = 1065;
constexpr int kLanguageId = 1078;
constexpr int kMediaFormatId = 1058;
constexpr int kPublishTimeId = 1053;
constexpr int kFlagId = 1064;

// How a control's value goes into its column.
enum class Value {
    kText,      // the text as it is
    kChoice,    // item data of the selected item, 0 when none
    kLanguage,  // item data of the selected item AND 0xFF, 0 when none
    kCheck,     // 1 ticked, 0 not; ticked when the stored byte is not 0
};

// Ids that the chosen template does not build are skipped when binding, so one map serves all
// templates. A field whose id is missing here would be shown but never bound to a column.
struct ColumnControl {
    int id;
    const char16_t* column;
    Value value;
};

// The one control-to-column map of every song template.
constexpr ColumnControl kColumnControls[] = {
    {kNameId, u"name", Value::kText},
    {kMediaKindId, u"diskid", Value::kChoice},
    {1060, u"singer", Value::kText},
    {1061, u"composer", Value::kText},
    {1062, u"lyricist", Value::kText},
    {1059, u"arranger", Value::kText},
    {kLanguageId, u"language", Value::kLanguage},
    {kMediaFormatId, u"songtype", Value::kChoice},
    {1057, u"songsize", Value::kText},
    {kPublishTimeId, u"publishtime", Value::kText},
    {1052, u"songurl", Value::kText},
    {1063, u"lyric", Value::kText},
    {1055, u"reserve", Value::kText},
    {kFlagId, u"enable", Value::kCheck},
};

// kDate is a line edit with a "..." button beside it; the other kinds are one widget each.
enum class Kind { kEdit, kMultiLine, kList, kDate, kCheck };

// The label belongs to the template, the column to the id: 1059 is labelled "编曲" for a song and
// "导演" for a music video, yet both are stored in arranger.
struct Field {
    const char16_t* label;
    int id;
    Kind kind;
};

struct Template {
    int id;
    const char16_t* caption;
    // The template's lists accept typed text.
    bool editable_lists;
    // Adds the "设置为单曲" button, which is marked unavailable.
    bool set_as_single;
    // The order here is the order of the rows in the form, from top to bottom.
    std::vector<Field> fields;
};

// Built once, on first use, and never changed, so the references FindTemplate returns stay valid.
// The song template must stay first, because FindTemplate falls back to the first entry.
const std::vector<Template>& Templates() {
    static const std::vector<Template> templates = {
        {CSongDlg::kSongTemplate,
         u"Zavu迷K歌信息",
         true,
         true,
         {{u"歌曲名称", kNameId, Kind::kEdit},
          {u"演唱", 1060, Kind::kEdit},
          {u"作曲", 1061, Kind::kEdit},
          {u"作词", 1062, Kind::kEdit},
          {u"编曲", 1059, Kind::kEdit},
          {u"语言", kLanguageId, Kind::kList},
          {u"歌曲类型", kMediaFormatId, Kind::kList},
          {u"歌曲大小", 1057, Kind::kEdit},
          {u"发布时间", kPublishTimeId, Kind::kDate},
          {u"URL", 1052, Kind::kEdit},
          {u"歌词", 1063, Kind::kMultiLine},
          {u"备注", 1055, Kind::kMultiLine}}},
        {CSongDlg::kKaraokeTemplate,
         u"Zavu迷K歌信息",
         false,
         false,
         {{u"歌曲名称", kNameId, Kind::kEdit},
          {u"演唱", 1060, Kind::kEdit},
          {u"歌曲大小", 1057, Kind::kEdit},
          {u"URL", 1052, Kind::kEdit},
          {u"演唱者Email", 1055, Kind::kEdit},
          {u"显示New图标", kFlagId, Kind::kCheck}}},
        {CSongDlg::kMusicVideoTemplate,
         u"MTV信息",
         false,
         false,
         {{u"歌曲名称", kNameId, Kind::kEdit},
          {u"参演", 1060, Kind::kEdit},
          {u"导演", 1059, Kind::kEdit},
          {u"歌曲大小", 1057, Kind::kEdit},
          {u"URL", 1052, Kind::kEdit},
          {u"显示New图标", kFlagId, Kind::kCheck}}},
        {CSongDlg::kMediaFileTemplate,
         u"音频视频信息",
         false,
         false,
         {{u"歌曲名称", kNameId, Kind::kEdit},
          {u"歌曲大小", 1057, Kind::kEdit},
          {u"多媒体类别", kMediaKindId, Kind::kList},
          {u"URL", 1052, Kind::kEdit},
          {u"类别", kMediaFormatId, Kind::kList},
          {u"描述", 1055, Kind::kMultiLine},
          {u"是否过期", kFlagId, Kind::kCheck}}},
    };
    return templates;
}

// An unknown id gives the song template, not an error.
const Template& FindTemplate(int id) {
    for (const Template& shape : Templates()) {
        if (shape.id == id) {
            return shape;
        }
    }
    return Templates().front();
}

}  // namespace

CSongDlg::CSongDlg(int template_id, int song_id, int disk_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CSongRecord>(static_cast<int>(key)); },
          song_id, kSaveFailed, owner),
      disk_id_(disk_id) {
    RememberOpenedWith({static_cast<std::int64_t>(template_id), disk_id});
    BuildTemplate(template_id);
    std::vector<std::pair<int, std::u16string>> text_fields;
    // Collects the text columns of the whole map, including ids for which this template has no
    // control.
    for (const ColumnControl& control : kColumnControls) {
        if (control.value == Value::kText) {
            text_fields.emplace_back(control.id, control.column);
        }
    }
    LimitToColumns(this, u"songs", text_fields);
    // Has to follow BuildTemplate, since it finds the controls by id, and comes before Open so
    // that the bindings are in place when the row is opened.
    BindControls();
    Open();
    // An existing song keeps the disk it is stored under, whatever the caller passed. The argument
    // stays in force for a new song, or when the row could not be read.
    if (song_id != 0 && Readable()) {
        disk_id_ = Loaded().GetInt(u"diskid");
    }
}

// Puts the menu text of the command into string 364; a command without a text gets the album song
// caption instead.
QString CSongDlg::KindCaption(int command) {
    const std::u16string kind = CMenuTree::MainMenu().CommandText(command);
    if (kind.empty()) {
        return AlbumSongCaption();
    }
    return WithValues(ResourceText(kKindCaption), {ToQString(kind)});
}

QString CSongDlg::AlbumSongCaption() {
    return ResourceText(kAlbumSongCaption);
}

// Gives each field one grid row, label in column 0 and control in column 1, and sets every
// control's id, which the constructor's later steps and PrepareNew search for.
void CSongDlg::BuildTemplate(int template_id) {
    const Template& shape = FindTemplate(template_id);
    setWindowTitle(ToQString(shape.caption));
    auto* fields = new QGridLayout;
    int row = 0;
    for (const Field& field : shape.fields) {
        QWidget* control = nullptr;
        switch (field.kind) {
            case Kind::kEdit:
                control = new QLineEdit(this);
                break;
            case Kind::kMultiLine:
                control = new QPlainTextEdit(this);
                break;
            case Kind::kList: {
                auto* list = new QComboBox(this);
                list->setEditable(shape.editable_lists);
                // Typed text must not become an item, since such an item would carry no code for
                // the binding to store.
                list->setInsertPolicy(QComboBox::NoInsert);
                if (field.id == kLanguageId) {
                    FillChoices(list, SongLanguages());
                } else if (field.id == kMediaFormatId) {
                    FillChoices(list, MediaFormats());
                } else {
                    // The media kind is the one list left among the templates; a new list field
                    // with another id needs its own branch above, or it would offer media kinds.
                    FillChoices(list, MediaKinds());
                }
                control = list;
                break;
            }
            case Kind::kDate: {
                auto* edit = new QLineEdit(this);
                auto* pick = new QPushButton(QStringLiteral("..."), this);
                SetControlId(pick, CDatePickDlg::kButtonId);
                pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("...")) +
                                    16);
                connect(pick, &QPushButton::clicked, this,
                        [edit] { CDatePickDlg::PickInto(edit); });
                SetControlId(edit, field.id);
                // An empty date passes, as do "2008" and "2008-01"; "2008-1" does not, because
                // each part needs its full digits.
                RequireForm(
                    edit, ToQString(field.label),
                    [edit] { return IsReleaseDate(ToU16(edit->text())); },
                    ResourceText(kReleaseDateForm));
                auto* box = new QHBoxLayout;
                box->addWidget(edit);
                box->addWidget(pick);
                fields->addWidget(new QLabel(ToQString(field.label), this), row, 0);
                fields->addLayout(box, row, 1);
                ++row;
                // This row holds two widgets, so the case sets the id, adds the label and advances
                // the row itself. The continue goes on to the next field and skips the shared code
                // below, where control would still be null.
                continue;
            }
            case Kind::kCheck:
                control = new QCheckBox(ToQString(field.label), this);
                break;
        }
        SetControlId(control, field.id);
        if (field.id == kNameId) {
            // The site lists a song by its name.
            Require(control, ToQString(field.label));
        }
        // A check box carries its own label, so column 0 stays empty in its row.
        if (field.kind == Kind::kCheck) {
            fields->addWidget(control, row, 1);
        } else {
            // A multi-line field is tall; aligning its label to the top keeps it beside the first
            // line of text.
            fields->addWidget(new QLabel(ToQString(field.label), this), row, 0,
                              field.kind == Kind::kMultiLine ? Qt::AlignTop : Qt::Alignment());
            fields->addWidget(control, row, 1);
        }
        ++row;
    }
    fields->setColumnMinimumWidth(1, 360);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(save, 1);
    SetControlId(cancel, 2);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CSongDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    if (shape.set_as_single) {
        // Kept in its place from the site's first editor; it has never had an action.
        auto* single = new QPushButton(QStringLiteral("设置为单曲"), this);
        SetControlId(single, kSetAsSingleId);
        MarkUnavailable(single);
        buttons->addSpacing(12);
        buttons->addWidget(single);
    }
    buttons->addStretch();

    // Passing this installs the layout on the dialog; addLayout then hands it the two inner
    // layouts, which were created without a parent.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void CSongDlg::BindControls() {
    for (const ColumnControl& entry : kColumnControls) {
        QWidget* control = FindControl(this, entry.id);
        if (control == nullptr) {
            continue;
        }
        switch (entry.value) {
            case Value::kText:
                // The template decides the widget for a text column: reserve (1055) is a single
                // line in the karaoke template and a multi-line box in the song template.
                if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                    BindLine(edit, entry.column);
                } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
                    BindText(text, entry.column);
                }
                break;
            case Value::kChoice:
                // The templates build the ids of both list cases as kList, so the casts succeed;
                // giving one of these ids another kind would pass a null list to the binding.
                Bind(std::make_unique<CCodeChoiceBinding>(qobject_cast<QComboBox*>(control),
                                                          entry.column));
                break;
            case Value::kLanguage:
                // With the mask 0xFF a stored 258 (0x102) counts as 2. LanguageLabel names codes
                // that SongLanguages does not offer, so a song stored with one shows a text where
                // the list has no item for it.
                Bind(std::make_unique<CCodeChoiceBinding>(qobject_cast<QComboBox*>(control),
                                                          entry.column, 0xFF, LanguageLabel));
                break;
            case Value::kCheck:
                // Only the low byte decides: "2" shows ticked and "256" unticked, since 256 & 0xFF
                // is 0. A changed box is written as "1" or "0".
                Bind(std::make_unique<CCheckBinding>(
                    qobject_cast<QCheckBox*>(control), entry.column, u"1", u"0",
                    [](const std::u16string& stored) {
                        return (ParseLeadingInt(stored) & 0xFF) != 0;
                    }));
                break;
        }
    }
}

// Fills in what the form cannot supply for a new song: the disk it belongs to and, where there is
// a flag box, its starting value.
void CSongDlg::PrepareNew(CRecord& row) {
    int disk_id = disk_id_;
    if (FindControl(this, kMediaKindId) != nullptr) {
        // A media file is reachable only under a media kind: start with one chosen.
        const std::vector<MusicCode> kinds = MediaKinds();
        bool is_kind = false;
        // With the kinds 11 and 10, a disk id of 10 is kept, while 0 or 15 is no media kind and
        // becomes 11, the first entry.
        for (const MusicCode& kind : kinds) {
            is_kind = is_kind || kind.value == disk_id;
        }
        if (!is_kind) {
            disk_id = kinds.front().value;
        }
    }
    // Set for every template, because only the media file form has a control for diskid; in the
    // others the song's disk comes from here.
    row.SetInt(u"diskid", disk_id);
    // The song template has no flag box, so there enable is left as the new record has it.
    if (FindControl(this, kFlagId) != nullptr) {
        // The flag box of a new song starts unticked.
        row.SetInt(u"enable", 0);
    }
}

// Takes the disk from the row because the media kind list can change it, for example from 11 to 10
// when "视频" is chosen.
void CSongDlg::Complete(CRecord& row, bool) {
    disk_id_ = row.GetInt(u"diskid");
}

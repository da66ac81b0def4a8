#pragma once

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/row_stream.h"

#include "shell/dialog_units.h"
#include "shell/report_list.h"
#include "shell/resize_map.h"
#include "shell/row_actions.h"

class CListFill;
class CRecord;
class CRecordEditor;
class QLabel;
class QLineEdit;

// The form of a management view: a list of rows with New, Edit, Delete, Refresh and Close and
// the area's own actions. An area derives from it, builds its controls in BuildForm and supplies
// its loader, line filler, editor and delete question; everything else is shared here. The form
// keeps only its list lines: each line carries its record's key, and every action re-reads the
// record it needs by that key.
class CManageView : public QWidget {
    Q_OBJECT
  public:
    struct Selection {
        bool found = false;
        int row = -1;
        std::int64_t id = 0;
        QString text;
    };

    explicit CManageView(QWidget* parent = nullptr);
    ~CManageView() override;

    // Dialog start: builds the form, gives its buttons their Alt-letter mnemonics, makes the list
    // sortable, sets up resizing, title and columns, then refreshes. Called once, by whoever
    // opens the view.
    void Start();

    QString Title() const { return title_; }
    // The form as laid out; it may be made smaller, down to what its controls let it.
    QSize sizeHint() const override;
    // The title the view takes in place of its own: the words of the menu command that opens it,
    // so that a window is called what the operator chose. Set before Start.
    void SetMenuTitle(const QString& title) { menu_title_ = title; }
    CReportList* List() const { return list_; }
    // The filter box above a list of the form (the main list unless another is named).
    QLineEdit* FilterBox(const CReportList* list = nullptr) const;

    // Loads the lines again. A list read by StreamRows fills while the window stays usable:
    // Refresh returns at once, and Filled tells when the last line is in.
    void Refresh();
    bool IsFilling() const { return filling_; }
    int InsertRow(const CRecord& record);
    void UpdateRow(int row, const CRecord& record);
    Selection SelectedRow() const;

    // Whether the view may close: a view holding unsaved work asks the operator here (the
    // default has nothing to lose). Every close of the view asks through it, unless the operator
    // already agreed: the main window asks every view before it closes any (AgreeToClose).
    virtual bool MayClose() { return true; }
    // The next close goes through without asking again.
    void AgreeToClose() { close_agreed_ = true; }

    // The tables whose rows the view shows: its own, and those of a second list.
    virtual std::vector<std::u16string> TablesShown() const;
    // A row of the table was changed elsewhere (taken back from the history): a view that shows
    // the table reads its lines again, unless it holds unsaved work.
    virtual void RowChangedElsewhere(std::u16string_view table);
    // Tells every other view open beside from (in the same window area).
    static void TellRowChanged(const QWidget* from, std::u16string_view table);

    // The standard actions (buttons 1005, 1006, 1007, 1009, 1047).
    void NewRow();
    void EditSelectedRow();
    void EditRow(int row);
    void DeleteSelectedRow();

  signals:
    void CloseRequested();
    // A refresh has ended: every line is in, or the failure has been told.
    void Filled();

  protected:
    // --- what an area supplies ---
    // Creates the controls (with the placement helpers below) and sets title_ and list_.
    virtual void BuildForm() = 0;
    // The list's columns; the default reads the plain column resource columns_string_.
    virtual std::vector<CReportList::Column> Columns() const;
    // Loads the area's rows and calls InsertRow for each, in list order, or hands the area's
    // select to StreamRows. False when the rows could not be read, or stopped before their end:
    // the view then says so instead of showing a list that looks complete.
    virtual bool LoadRows() = 0;
    // Reads the rows of the statement on a thread of their own and hands each, as a record of the
    // table class, to visit on this thread as it arrives; the refresh ends when the last one is
    // in (or the rows fail, which the view then tells). Returns true: the fill has started.
    template <typename Record, typename Visit>
    bool StreamRows(std::u16string statement, Visit visit) {
        return StartFill(
            std::move(statement), [] { return std::make_unique<Record>(); },
            [visit = std::move(visit)](const CRecord& row) {
                visit(static_cast<const Record&>(row));
            });
    }
    // The cells of a line; the default shows GetString of each field of fields_.
    virtual QStringList RowCells(const CRecord& record) const;
    // The record's key, stored as the line's item data.
    virtual std::int64_t RowKey(const CRecord& record) const;
    // A record of the view's table class with the given key.
    virtual std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const = 0;
    // Runs the editor modally; true on OK, with id set to the saved row's key.
    virtual bool RunEditor(std::int64_t& id) = 0;
    // What a RunEditor does with the editor it made: runs it modally and, when it saved, sets id
    // to the key of the row saved.
    static bool RunSavingEditor(CRecordEditor& editor, std::int64_t& id);
    // The confirmation asked before deleting one selected line, given its name; the default
    // fills delete_question_string_.
    virtual QString DeleteQuestion(const QString& text) const;
    // Called after every refresh (count lines and the like).
    virtual void AfterRefresh() {}
    // A row of the main list was deleted (its key, and its name as its line showed it).
    virtual void RowDeleted(std::int64_t /*key*/, const QString& /*name*/) {}
    // Called whenever the selection of the main list changes.
    virtual void SelectionChanged();
    // A line of the main list was activated (double-click or Enter); the default edits it.
    virtual void ActivateRow(int row);

    // Fills a list of the form outside a refresh (the lines of a selection): the list is emptied
    // and the statement's rows reach visit on this thread as they are read. A fill of the same
    // list under way stops first, and so does every one at a refresh; a failed fill empties the
    // list and says so.
    template <typename Record, typename Visit>
    void FillList(CReportList* list, std::u16string statement, Visit visit) {
        StartListFill(
            list, std::move(statement), [] { return std::make_unique<Record>(); },
            [visit = std::move(visit)](const CRecord& row) {
                visit(static_cast<const Record&>(row));
            });
    }
    // Empties the list, stopping its fill.
    void ClearList(CReportList* list);

    // --- placement helpers, in dialog units ---
    // The spacing of the standard form: the margin round it, the size of its bottom-row buttons
    // and the gap between neighbouring controls.
    static constexpr int kFormMargin = 7;
    static constexpr int kButtonWidth = 50;
    static constexpr int kButtonHeight = 14;
    static constexpr int kControlGap = 4;

    // Sets the form's initial size; controls are placed inside it.
    void SetFormSize(int width, int height);
    // The width, in dialog units, of a button that shows these words and an Alt letter beside
    // them: kButtonWidth unless the words need more.
    int ButtonUnits(const QString& text) const;
    void Place(QWidget* control, int id, QRect units, Anchor anchor);
    QPushButton* AddButton(int id, const QString& text, QRect units, Anchor anchor);
    CReportList* AddList(int id, QRect units, Anchor anchor);
    // Two lists side by side in the place given, each with its filter box, with a splitter
    // between them whose position the operator's settings keep per view (the left list starts
    // left_width units wide). The pair widens and lengthens with the form; a wider form widens
    // both lists, each in proportion to its width.
    std::pair<CReportList*, CReportList*> AddSplitLists(int left_id, int right_id, QRect units,
                                                        int left_width);
    // The bottom row of a form of that width and height: the buttons from the left (they move
    // down with the form), then 刷新 (1009) and 关闭 (1047), which follow the bottom-right corner.
    // Wiring them is the caller's.
    struct BottomRow {
        // The left buttons, in the order given.
        std::vector<QPushButton*> left;
        QPushButton* refresh = nullptr;
        QPushButton* close = nullptr;
        // The x where further bottom-row controls may go.
        int next_x = 0;
    };
    BottomRow AddBottomRow(int width, int height,
                           const std::vector<std::pair<int, QString>>& left_buttons);
    // The usual shape: the list fills the form above a row of buttons; left buttons move down,
    // 1009 and 1047 follow the bottom-right corner. top leaves room for filters above the list.
    // A form too narrow for its bottom row is widened to hold it. Returns the x where further
    // bottom-row controls may go.
    int BuildStandardForm(int list_id, int width, int height, int top,
                          const std::vector<std::pair<int, QString>>& left_buttons);
    // Makes a control depend on a list's selection (enabled while a line of it is selected); the
    // main list unless another list of the form is named.
    void EnableWithSelection(QWidget* control, CReportList* list = nullptr);
    // The buttons that Ctrl+N and Delete press for a list (0: none); the main list's are 1005
    // and 1007.
    // A list whose delete button exists lets the operator select several lines.
    void SetListKeys(CReportList* list, int new_id, int delete_id);
    // The count line: a label showing the string with the number of lines of the main list, how
    // many of them are shown while a filter is in force, and that the list is still being read
    // while it is. It follows the list by itself: every line added or removed (a load, a save, a
    // delete, a failed fill), every filter.
    void SetCountLine(QLabel* label, int string_number);
    // Shows the count line again now (after its string changed).
    void UpdateCountLine();

    const CDialogUnits& Units() const { return units_; }
    int FormHeight() const { return form_height_; }
    int FormWidth() const { return form_width_; }

    QString title_;
    CReportList* list_ = nullptr;
    int columns_string_ = 0;
    std::vector<std::u16string> fields_;
    int delete_question_string_ = 0;
    // The column naming a line in the delete questions, the question for ticked lines, and the
    // message for a delete with nothing ticked or selected (0: none).
    int name_column_ = 0;
    int delete_ticked_string_ = CRowActions::kTickedQuestion;
    int nothing_chosen_string_ = 0;
    bool sortable_ = true;

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool StartFill(std::u16string statement, CRowStream::MakeRecord make_record,
                   std::function<void(const CRecord&)> each_row);
    void StartListFill(CReportList* list, std::u16string statement,
                       CRowStream::MakeRecord make_record,
                       std::function<void(const CRecord&)> each_row);
    CListFill* FillOf(CReportList* list);
    // The end of a refresh: the sort again, the column widths, the count lines.
    void FinishRefresh(bool loaded, bool reachable);
    void BindKeys();
    // Gives a list its filter box and its place among the lists of the form.
    void ConnectList(CReportList* list, QLineEdit* filter);
    std::string SplitterSetting(int left_id) const;
    // The list that keyboard commands act on: the one holding the focus (or whose filter box
    // does), else the main list.
    CReportList* TargetList() const;
    void PressButton(int id);

    CDialogUnits units_;
    CResizeMap resize_map_;
    QString menu_title_;
    int form_width_ = 0;
    int form_height_ = 0;
    struct Dependent {
        QWidget* control;
        CReportList* list;
    };
    void UpdateDependents();

    struct ListKeys {
        CReportList* list;
        QLineEdit* filter;
        int new_id;
        int delete_id;
    };
    const ListKeys* KeysOf(const CReportList* list) const;

    std::unique_ptr<CRowActions> rows_;
    CListFill* fill_ = nullptr;
    bool filling_ = false;
    // The fills of FillList, one per list.
    std::vector<std::pair<CReportList*, CListFill*>> list_fills_;
    std::vector<Dependent> selection_dependents_;
    std::vector<ListKeys> list_keys_;
    QLabel* count_line_ = nullptr;
    // The last refresh could not read the list: the count line says its number is not the
    // list's, until the list is read again.
    bool unread_ = false;
    int count_string_ = 0;
    bool close_agreed_ = false;
};

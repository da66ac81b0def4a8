#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CRecord;
class CReportList;
class QWidget;

// The row protocol of one list of a form. Each line carries its record's key as item data.
// New runs the editor with key 0, reloads the saved row by the key the editor reports, appends its
// line, selects it and scrolls it into view. Edit runs the editor with a line's key, reloads the
// row and rewrites the line. A reload that fails adds or changes no line.
//
// Delete acts on what the question shows: the ticked lines when the list has ticks and some of
// its shown lines are ticked, otherwise the selected lines. One selected line is asked about with
// the view's own question and its name; ticked lines, or several selected ones, with one question
// that counts and names them. On Yes each is deleted by key, from the last stored line up, and a
// line goes only when its delete succeeded.
// CManageView applies it to its main list; a form with a further list gives that list its own.
class CRowActions {
  public:
    // The questions for ticked lines and for several selected lines (count, then the names).
    static constexpr int kTickedQuestion = 3200;
    static constexpr int kSelectedQuestion = 3201;

    struct Hooks {
        // A record of the list's table class with the given key.
        std::function<std::unique_ptr<CRecord>(std::int64_t id)> make_record;
        // Runs the editor modally; true on OK, with id set to the saved row's key.
        std::function<bool(std::int64_t& id)> run_editor;
        // The cells of a line.
        std::function<QStringList(const CRecord& record)> row_cells;
        // The confirmation asked before deleting one selected line, given its name.
        std::function<QString(const QString& text)> delete_question;
        // The key stored as item data; "id" when not given.
        std::function<std::int64_t(const CRecord& record)> row_key{};
        // The column that names a line in the delete questions.
        int name_column = 0;
        // The question for ticked lines and for several selected lines (numbered strings with
        // the count and the names).
        int ticked_question = kTickedQuestion;
        int selected_question = kSelectedQuestion;
        // The message shown when delete finds nothing ticked or selected; 0: nothing is said.
        int nothing_chosen = 0;
        // Told of each row deleted (not of one found gone): its key and its line's name.
        std::function<void(std::int64_t key, const QString& name)> deleted{};
    };

    // The lines a delete would act on, in list order, and whether they are the ticked ones.
    struct Chosen {
        std::vector<int> rows;
        bool ticked = false;
    };

    CRowActions(QWidget* owner, CReportList* list, Hooks hooks);

    CReportList* List() const { return list_; }

    int InsertRow(const CRecord& record);
    void UpdateRow(int row, const CRecord& record);

    void NewRow();
    // The first selected line; nothing when none is selected.
    void EditSelectedRow();
    void EditRow(int row);
    // Deletes the chosen lines after one question (see above).
    void DeleteSelectedRow();
    Chosen ChosenForDelete() const;
    // The question a delete of the chosen lines asks.
    QString DeleteQuestion(const Chosen& chosen) const;

  private:
    // The line that holds the key: the given one while it still does (a modal editor or question
    // lets a list that is filling go on, and its end sorts the lines), else the first that does.
    int LineOf(int row, std::int64_t key) const;

    QWidget* owner_;
    CReportList* list_;
    Hooks hooks_;
};

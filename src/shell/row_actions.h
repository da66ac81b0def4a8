#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class CRecord;
class CReportList;
class QWidget;

// The row protocol of one list of a form. Each line carries its record's key as item data.
// New runs the editor with key 0, reloads the saved row by the key the editor reports, appends its
// line, selects it and scrolls it into view. Edit runs the editor with a line's key, reloads the
// row and rewrites the line. Delete asks with the line's column-0 text, deletes by key and removes
// the line only when the delete succeeded. A reload that fails adds or changes no line.
// CManageView applies it to its main list; a form with a further list gives that list its own.
class CRowActions {
  public:
    struct Hooks {
        // A record of the list's table class with the given key.
        std::function<std::unique_ptr<CRecord>(std::int64_t id)> make_record;
        // Runs the editor modally; true on OK, with id set to the saved row's key.
        std::function<bool(std::int64_t& id)> run_editor;
        // The cells of a line.
        std::function<QStringList(const CRecord& record)> row_cells;
        // The confirmation asked before a delete, given the line's column-0 text.
        std::function<QString(const QString& text)> delete_question;
        // The key stored as item data; "id" when not given.
        std::function<std::int64_t(const CRecord& record)> row_key{};
    };

    CRowActions(QWidget* owner, CReportList* list, Hooks hooks);

    CReportList* List() const { return list_; }

    int InsertRow(const CRecord& record);
    void UpdateRow(int row, const CRecord& record);

    void NewRow();
    // The first selected line; nothing when none is selected.
    void EditSelectedRow();
    void EditRow(int row);
    void DeleteSelectedRow();

  private:
    // The line that holds the key: the given one while it still does (a modal editor or question
    // lets a list that is filling go on, and its end sorts the lines), else the first that does.
    int LineOf(int row, std::int64_t key) const;

    QWidget* owner_;
    CReportList* list_;
    Hooks hooks_;
};

#pragma once

#include <cstdint>
#include <memory>

#include "data/history_store.h"
#include "shell/manage_view.h"

class QLabel;

// "历史记录": the history of changes (the local file, or the site's shared history), newest first,
// one line per changed row. It reads only what it shows: the newest kPageLines entries that pass
// the filters above the list (operator, table, key, a period), and the next older ones each time
// the list is scrolled to its end. 查看 (and activating a line) shows that change's columns before
// and after side by side. While the window is open no entry is pruned.
class CHistoryView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32830;
    static constexpr int kListId = 1201;
    static constexpr int kCountId = 1202;
    static constexpr int kShowId = 1203;
    static constexpr int kUndoId = 1204;
    // The filters; 查询 (or Enter in a filter field) reads the list again with them.
    static constexpr int kOperatorFilterId = 1210;
    static constexpr int kTableFilterId = 1211;
    static constexpr int kKeyFilterId = 1212;
    static constexpr int kFromFilterId = 1213;
    static constexpr int kUntilFilterId = 1214;
    static constexpr int kSearchId = 1215;

    static constexpr int kPageLines = 500;

    // The columns of a line.
    enum Column { kTime, kOperator, kMachine, kServer, kDatabase, kTable, kKey, kAction, kColumns };

    explicit CHistoryView(QWidget* parent = nullptr);
    ~CHistoryView() override;

    // Shows the changed columns of the selected line's entry.
    void ShowSelected();
    // 撤销此更改: takes the selected line's change back, after the checks and questions it needs.
    void UndoSelected();
    // Reads the next older page of entries into the list; false when there was none to read.
    bool LoadMore();
    // True while older entries than the lines shown may exist.
    bool HasMore() const { return more_; }
    // The history the lines were read from; nothing before the first read, or when nothing was
    // recorded yet. An entry's own changes are read from it by the line's key.
    CHistoryStore* Store() const { return store_.get(); }
    // The filters as they are set.
    HistoryQuery Filters() const;

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;
    void ActivateRow(int row) override;
    void AfterRefresh() override;

  private:
    void BuildFilters();
    // Reads the page of query_ older than oldest_id_ into the list; false when it could not be
    // read (the view has said so).
    bool ReadPage();
    void ShowEntry(int row);
    void ShowLoadedCount();
    void ScrolledTo(int value);

    QLabel* count_ = nullptr;
    std::unique_ptr<CHistoryStore> store_;
    // The filters of the last read; the pages after it follow them.
    HistoryQuery query_;
    int loaded_ = 0;
    std::int64_t oldest_id_ = 0;
    bool more_ = false;
    bool reading_ = false;
};

#pragma once

#include <vector>

#include "shell/manage_view.h"

class QComboBox;
class QLabel;

// Dialog 219 "新闻管理": the news items of a period, one checkable line each. Publishing,
// withdrawing and re-keying work on the ticked lines; New and Edit on the selected one; delete on
// the ticked lines, or on the selected ones when none is ticked.
struct NewsBatch;

class CNewsView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32806;
    static constexpr int kPeriodId = 1090;
    static constexpr int kCountId = 1081;
    static constexpr int kListId = 1083;
    static constexpr int kPublishId = 1071;
    static constexpr int kWithdrawId = 1068;
    static constexpr int kTickUnpublishedId = 1088;
    static constexpr int kKeywordId = 1070;

    // The columns of a line.
    enum Column { kTitle, kKeyword, kPublished, kNewsDate, kPostTime, kPublisher };

    explicit CNewsView(QWidget* parent = nullptr);

    // Sets publish on every ticked item and, when the server took it, the lines' published column.
    void Publish(bool published);
    // Ticks exactly the lines shown as not published.
    void TickUnpublished();
    // Asks for a keyword and sets it on every ticked item.
    void ChangeKeyword();

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;

  private:
    struct Ticked {
        std::vector<int> ids;
        std::vector<int> rows;
    };
    // The ticked lines, first to last.
    Ticked TickedLines() const;
    // Shows the value in the column of the ticked lines whose items hold it now; says so when
    // the outcome of some is not known.
    void ShowBatch(const Ticked& ticked, const NewsBatch& batch, int column, const QString& shown);
    void PeriodChanged();

    QComboBox* periods_ = nullptr;
    QLabel* count_ = nullptr;
};

#pragma once

#include <QDialog>

#include <vector>

#include "data/draft_folder.h"

class QTreeWidget;

// "未保存的修改": the drafts a console left behind, offered at log-in (which item, when, how much
// was changed). 恢复 opens the selected one in its editor with the changes put back (nothing is
// written before its 保存); 以后再说 closes the list and keeps every draft still in it for the
// next log-in; 丢弃 throws the selected one away after a question.
class CDraftListDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kListId = 5220;
    static constexpr int kRestoreId = 5221;
    static constexpr int kLaterId = 5222;
    static constexpr int kDiscardId = 5223;

    CDraftListDlg(const CDraftFolder& folder, std::vector<CDraftFolder::LeftBehind> drafts,
                  QWidget* owner = nullptr);

    // The drafts still listed.
    const std::vector<CDraftFolder::LeftBehind>& Drafts() const { return drafts_; }

    // Shows the list when drafts were left behind for the session's folder.
    static void OfferLeftBehind(QWidget* owner);

  private:
    void Fill();
    int Selected() const;
    void RestoreSelected();
    void DiscardSelected();

    const CDraftFolder& folder_;
    std::vector<CDraftFolder::LeftBehind> drafts_;
    QTreeWidget* list_ = nullptr;
};

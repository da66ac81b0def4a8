#pragma once

#include "admins/admin_accounts.h"
#include "shell/manage_view.h"

class QLineEdit;

// Dialog 9 "用户管理": the administrators of the console, with a search by name and the reset of a
// selected administrator's password. Several lines may be selected; every button is always
// enabled.
class CAdminView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32777;
    static constexpr int kSearchTextId = 1002;
    static constexpr int kSearchId = 1004;
    static constexpr int kListId = 1001;
    static constexpr int kPasswordId = 1008;

    explicit CAdminView(QWidget* parent = nullptr);

    // Selects (keeping the other selected lines) the first line whose name equals the text of
    // 1002 ignoring letter case, else the first whose name begins with it; nothing when none does.
    void Search();
    // Resets the password of the first selected administrator; the old one is not asked for.
    void ResetPassword();

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;
    void RowDeleted(std::int64_t key, const QString& name) override;

  private:
    // When each administrator logs in with his own database account: the account follows the
    // row saved (before: the row as the editor opened it; none for a new one).
    void FollowAccount(const CRecord* before, std::int64_t id);
    void TellAccountOutcome(CAdminAccounts::Outcome outcome);

    QLineEdit* search_text_ = nullptr;
};

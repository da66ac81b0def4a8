#pragma once

#include "shell/record_editor.h"

#include <cstdint>
#include <string>

class CColourPicker;
class CReportList;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Dialog 206 "用户信息": one administrator of the console, with his colour, his linked forum member
// and his rights.
class CAdminDlg : public CRecordEditor {
    Q_OBJECT
  public:
    // The row as it was read when the editor opened (a new row's defaults).
    const CRecord& RowAsOpened() const { return Loaded(); }
    static constexpr int kDialogId = 206;
    static constexpr int kNameId = 1002;
    static constexpr int kRegtimeId = 1030;
    static constexpr int kRegtimeLabelId = 1033;
    static constexpr int kSexId = 1034;
    static constexpr int kRegipId = 1028;
    static constexpr int kRegipLabelId = 1035;
    static constexpr int kEmailId = 1027;
    static constexpr int kBirthdayId = 1026;
    static constexpr int kColourId = 1025;
    static constexpr int kWebsiteNameId = 1024;
    static constexpr int kWebsiteUrlId = 1023;
    static constexpr int kWebsiteEmailId = 1022;
    static constexpr int kMemberId = 1031;
    static constexpr int kChooseMemberId = 1098;
    static constexpr int kSignatureId = 1029;
    static constexpr int kRightsId = 1021;

    // The registration address of an administrator created here.
    static constexpr char16_t kLocalAddress[] = u"127.0.0.1";

    // user_id 0 edits a new administrator.
    explicit CAdminDlg(int user_id, QWidget* owner = nullptr);

    // The stored administrator's id after a successful save.
    int UserId() const { return static_cast<int>(Key()); }
    // The forum member linked in 1031 (0 for none).
    int LinkedMemberId() const { return member_id_; }
    CReportList* Rights() const { return rights_; }
    CColourPicker* Colour() const { return colour_; }

    // Links a forum member chosen in the member search.
    void ChooseMember();

  private:
    void PrepareNew(CRecord& row) override;
    void BindControls();
    std::uint32_t CheckedRights() const;
    // The bits the rights list offers; other bits of power are never touched here.
    std::uint32_t ListedRights() const;

    int member_id_ = 0;
    QLineEdit* name_;
    QLineEdit* regtime_;
    QComboBox* sex_;
    QLineEdit* regip_;
    QLineEdit* email_;
    QLineEdit* birthday_;
    CColourPicker* colour_;
    QLineEdit* website_name_;
    QLineEdit* website_url_;
    QLineEdit* website_email_;
    QLineEdit* member_;
    QPlainTextEdit* signature_;
    CReportList* rights_;
};

#pragma once

#include <QList>
#include <QString>

#include <vector>

#include "shell/record_editor.h"

class CFieldBinding;
class CStarRecord;
class QLabel;
class QPlainTextEdit;
class QTabBar;

// Dialog 227 "Zavu迷之星信息": one fan star on two tabs, the basic fields and the integrated
// information (the finished profile page). It publishes the star under a number and creates or
// deletes the integrated information; nothing but the deletion reaches the database before the
// star is saved. A sex or year the lists do not hold (an empty sex, a year before 1985 or not a
// year) is shown as it is stored and kept unless the operator chooses another.
class CStarDlg : public CRecordEditor {
    Q_OBJECT
  public:
    static constexpr int kNameId = 1002;
    static constexpr int kNicknameId = 1099;
    static constexpr int kNumberCaptionId = 1091;
    static constexpr int kNumberId = 1118;
    static constexpr int kEmailId = 1027;
    static constexpr int kSexId = 1034;
    static constexpr int kBirthdayId = 1026;
    static constexpr int kBirthdayButtonId = 1048;
    static constexpr int kTelephoneId = 1098;
    static constexpr int kClimeId = 1095;
    static constexpr int kAddressId = 1097;
    static constexpr int kPostalCodeId = 1096;
    static constexpr int kLikesId = 1100;
    static constexpr int kQqId = 1102;
    static constexpr int kMsnId = 1103;
    static constexpr int kIcqId = 1104;
    static constexpr int kYearId = 1101;
    static constexpr int kDiscId = 1105;
    static constexpr int kSongId = 1106;
    static constexpr int kHLikeId = 1107;
    static constexpr int kAllureId = 1108;
    static constexpr int kLeaveId = 1109;
    static constexpr int kContentId = 1087;
    static constexpr int kTabsId = 1090;
    static constexpr int kPublishId = 1071;
    static constexpr int kChangeNumberId = 1093;
    static constexpr int kGenerateId = 1084;
    static constexpr int kDeleteInfoId = 1094;

    // The first year the year list offers.
    static constexpr int kFirstYear = 1985;

    // star_id 0 edits a new star.
    explicit CStarDlg(int star_id, QWidget* owner = nullptr);

    // The stored star's id after a successful save.
    int StarId() const { return static_cast<int>(Key()); }
    // "Y" or "N": what the save writes to publish.
    const QString& PublishState() const { return publish_; }
    // The last non-empty number entered in this editor.
    const QString& PendingNumber() const { return pending_number_; }

    // Button 1084: merges the site's current template with the fields as typed into edit 1087.
    void GenerateIntegratedInfo();
    // Button 1094: empties the stored integrated information at once.
    void DeleteIntegratedInfo();

  private:
    void BuildControls();
    void BindControls();
    void BindSex();
    // The star as the controls show it, for the merge: the stored values with the changed
    // controls written over them.
    void CollectInto(CStarRecord& star) const;
    void SetPublishedLook(bool published);
    void TogglePublish();
    // A number the operator typed: true when the site can show it; otherwise the operator is
    // told, naming the field, and nothing changes.
    bool AcceptNumber(const QString& number);
    void ChangeNumber();
    void ShowTab(int index);
    void Reveal(QWidget* control) override;

    QString publish_ = QStringLiteral("N");
    QString pending_number_;
    QTabBar* tabs_ = nullptr;
    QLabel* number_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    // Everything of the first tab: the field controls and their labels (but the number's).
    QList<QWidget*> basic_controls_;
    // The preview of the integrated information, shown with it.
    QWidget* preview_ = nullptr;
    // Every binding of the editor, for the merge.
    std::vector<const CFieldBinding*> bound_;
    int sex_shown_index_ = -1;
    QString shown_number_;
    QString shown_publish_;
};

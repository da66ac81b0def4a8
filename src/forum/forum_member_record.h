#pragma once

#include <string>
#include <string_view>

#include "data/record.h"

// One member of the bulletin board (ibf_members). The board owns its members: this table class
// only reads them, and its update, delete and insert statements are empty, so the record
// operations refuse them and nothing here can change the table.
class CForumMemberRecord : public CRecord {
  public:
    static constexpr std::u16string_view kColumns =
        u"id,name,mgroup,legacy_password,email,joined,ip_address,gender,money,posts,kernel_posts,"
        u"delete_posts,oicq_number,title,allow_admin_mails,time_offset,hide_email,email_pm,email_"
        u"full,skin,warn_level,warn_lastwarn,language,last_post,restrict_post,view_sigs,view_img,"
        u"view_avs,view_pop,bday_day,bday_month,bday_year,new_msg,msg_total,show_popup,misc,last_"
        u"visit,last_activity,dst_in_use,view_prefs,coppa_user,mod_posts,auto_track,org_perm_id,"
        u"temp_ban,deposit,bank_last_visit,arcade_ban,times_played,login_anonymous,ignored_users,"
        u"mgroup_others,member_login_key,subs_pkg_chosen,has_blog,sub_end,last_update_money";

    explicit CForumMemberRecord(int id = 0);

    int Id() const { return GetInt(u"id"); }
    std::u16string Name() const { return GetString(u"name"); }
    std::u16string Email() const { return GetString(u"email"); }

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;
};

#include "editor_cases.h"

#include "data/sql_format.h"
#include "data/utf.h"
#include "forum/friend_link_dlg.h"

const std::u16string kHardText =
    u"first\nbare LF\rbare CR\r\nCR LF\u00a0no-break\u2028line sep\u2029para sep \U0001F3B5 end  ";
const std::u16string kHardLine = u" lead\u00a0no-break \U0001F3B5 \u2028trail  ";

std::u16string Literal(std::u16string_view text) {
    return u"'" + SqlEscape(text) + u"'";
}

namespace {

std::vector<EditorCase> FriendLinkCases() {
    std::vector<EditorCase> cases;
    for (const int kind : {CFriendLinkDlg::kTextLink, CFriendLinkDlg::kImageLink}) {
        cases.push_back(EditorCase{
            kind == CFriendLinkDlg::kTextLink ? "text friend link" : "image friend link",
            u"ibf_leagues",
            u"id",
            {u"insert into ibf_leagues(title,link,logo,description,type,position,enable) values(" +
             Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + Literal(kHardLine) + u"," +
             Literal(kHardText) + u"," + IntToText(kind) + u",7,2)"},
            [kind](int key) { return std::make_unique<CFriendLinkDlg>(key, kind); }});
    }
    return cases;
}

}  // namespace

const std::vector<EditorCase>& AllEditorCases() {
    static const std::vector<EditorCase> cases = [] {
        std::vector<EditorCase> all;
        for (auto area : {FriendLinkCases}) {
            for (EditorCase& one : area()) {
                all.push_back(std::move(one));
            }
        }
        return all;
    }();
    return cases;
}

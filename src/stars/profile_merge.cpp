/*
 * Fills a star's profile page by replacing comment-like markers in a template with the star's
 * values, and loads or stores that template, which is the content of one fixed row of the star
 * table. The real merge and the sample merge walk the same marker table, so a row added there
 * serves both. SaveTemplate reads the row and then takes either the update or the insert step; a
 * caller that already holds an earlier read can take the steps itself.
 */
#include "stars/profile_merge.h"

#include <array>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "stars/star_record.h"

namespace {

// The template row's fixed number and owner.
constexpr std::u16string_view kTemplateStarNo = u"模板";
constexpr std::u16string_view kTemplateName = u"管理员";

struct Marker {
    std::u16string_view text;
    std::u16string_view column;  // empty for the markers whose value is computed
};

// The order of the table is the order of replacement. A name holding "<!--QQ-->" has it filled in
// later, while a QQ value holding "<!--Name-->" stays as it is. The size must match the rows: a
// row removed without lowering 21 leaves an entry with an empty text, which ReplaceAll would find
// again and again without end.
constexpr std::array<Marker, 21> kMarkers = {{
    {u"<!--ID-->", u""},
    {u"<!--StarNO-->", u"starno"},
    {u"<!--Name-->", u"name"},
    {u"<!--Sex-->", u""},
    {u"<!--Birthday-->", u"birthday"},
    {u"<!--Clime-->", u"clime"},
    {u"<!--Address-->", u"address"},
    {u"<!--PostalCode-->", u"postalcode"},
    {u"<!--Telephone-->", u"telephone"},
    {u"<!--Likes-->", u"likes"},
    {u"<!--Nickname-->", u"nickname"},
    {u"<!--QQ-->", u"oicq"},
    {u"<!--Icq-->", u"icq"},
    {u"<!--MSN-->", u"msn"},
    {u"<!--Email-->", u"email"},
    {u"<!--HYear-->", u"hyear"},
    {u"<!--Disc-->", u"disc"},
    {u"<!--Song-->", u"song"},
    {u"<!--HLike-->", u"hlike"},
    {u"<!--Allure-->", u"allure"},
    {u"<!--Leave-->", u"leave"},
}};

std::u16string MarkerValue(const Marker& marker, const CStarRecord& star) {
    if (marker.text == u"<!--ID-->") {
        return IntToText(star.GetInt(u"id"));
    }
    // Any sex other than "M", an empty one included, gives 女.
    if (marker.text == u"<!--Sex-->") {
        return star.Sex() == u"M" ? u"男" : u"女";
    }
    return star.GetString(marker.column);
}

// Replaces every occurrence left to right, resuming after each inserted value.
void ReplaceAll(std::u16string& text, std::u16string_view marker, std::u16string_view value) {
    std::size_t position = text.find(marker);
    while (position != std::u16string::npos) {
        text.replace(position, marker.size(), value);
        // Without the step past the value, a name that itself holds "<!--Name-->" would be found
        // at the same place again and the loop would not end.
        position = text.find(marker, position + value.size());
    }
}

}  // namespace

std::u16string MergeProfile(std::u16string_view template_text, const CStarRecord& star) {
    std::u16string merged(template_text);
    for (const Marker& marker : kMarkers) {
        ReplaceAll(merged, marker.text, MarkerValue(marker, star));
    }
    return merged;
}

std::u16string MergeProfileSample(std::u16string_view template_text) {
    constexpr std::u16string_view kOpen = u"<!--";
    constexpr std::u16string_view kClose = u"-->";
    std::u16string merged(template_text);
    for (const Marker& marker : kMarkers) {
        // Cuts 4 characters from the front and 3 from the end: "<!--Name-->" has 11, so 4 remain
        // from position 4, "Name".
        const std::u16string_view name =
            marker.text.substr(kOpen.size(), marker.text.size() - kOpen.size() - kClose.size());
        ReplaceAll(merged, marker.text, u"[" + std::u16string(name) + u"]");
    }
    return merged;
}

std::u16string LoadTemplate() {
    CStarRecord star(CStarRecord::kTemplateId);
    if (!CDbSession::Current().LoadRecord(star)) {
        return {};
    }
    return star.Content();
}

bool SaveTemplate(std::u16string_view text) {
    CStarRecord star(CStarRecord::kTemplateId);
    if (CDbSession::Current().LoadRecord(star)) {
        return UpdateTemplate(star, text);
    }
    return InsertTemplate(text) == CGuardedWrite::Outcome::kSaved;
}

// The guarded write gets the row as read and a copy that differs in content alone. An outcome of
// kNothing counts as success, and stored moves on to the new text only then; after a failure it
// still holds what was read.
bool UpdateTemplate(CStarRecord& stored, std::u16string_view text) {
    CStarRecord written = stored;
    written.SetContent(text);
    CStarRecord now(CStarRecord::kTemplateId);
    switch (CGuardedWrite::Update(CDbSession::Current(), stored, written, now)) {
        case CGuardedWrite::Outcome::kSaved:
        case CGuardedWrite::Outcome::kNothing:
            stored = written;
            return true;
        default:
            return false;
    }
}

CGuardedWrite::Outcome InsertTemplate(std::u16string_view text) {
    CStarRecord star(CStarRecord::kTemplateId);
    star.SetName(kTemplateName);
    star.SetStarNo(kTemplateStarNo);
    star.SetContent(text);
    int id = 0;
    return CGuardedWrite::Insert(CDbSession::Current(), star, id, star.TemplateInsertSql());
}

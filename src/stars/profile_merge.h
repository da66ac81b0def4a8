#pragma once

#include <string>
#include <string_view>

#include "data/guarded_write.h"

class CStarRecord;

// The template text with each of its markers ("<!--Name-->" and the rest) replaced by the star's
// value, marker after marker in a fixed order. Matching is exact and case-sensitive; a value put
// in is never searched again for the same marker, but later markers do see it.
std::u16string MergeProfile(std::u16string_view template_text, const CStarRecord& star);
// The template merged as for a star whose every value is its marker's name in brackets
// ("<!--Name-->" becomes "[Name]"): how a star's page will look, with no star at hand.
std::u16string MergeProfileSample(std::u16string_view template_text);

// The profile template kept in the template row of "star" (id -1); empty when there is none.
std::u16string LoadTemplate();

// Stores the template: updates the template row when it exists, otherwise creates it.
bool SaveTemplate(std::u16string_view text);
// The two steps of a save: the content of the template row as read, written only while the row
// still holds that content (stored then holds the text), or a new template row.
bool UpdateTemplate(CStarRecord& stored, std::u16string_view text);
CGuardedWrite::Outcome InsertTemplate(std::u16string_view text);

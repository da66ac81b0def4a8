#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

struct HistoryEntry;

// The times of the history of changes. An entry is stamped with the moment in UTC
// ("yyyy-mm-dd hh:mm:ss") and the offset of its writer's clock from UTC, so that entries written
// in several time zones compare as the moments they are and each viewer reads them in his own
// zone. An entry written before times were kept so has no offset: its time is its writer's
// local clock in a zone nobody recorded, and it is shown, compared and pruned as a time of the
// viewer's own clock.
class CHistoryTime {
  public:
    // The moment as "yyyy-mm-dd hh:mm:ss" in UTC, and in this computer's zone.
    static std::u16string UtcText(std::time_t moment);
    static std::u16string LocalText(std::time_t moment);
    // The moment a UTC text names; nothing when it is not of that form.
    static std::optional<std::time_t> FromUtcText(std::u16string_view text);
    // Minutes east of UTC of this computer's clock at the moment.
    static int OffsetMinutes(std::time_t moment);

    // Sets the entry's time and offset for a change made at the moment on this computer.
    static void Stamp(HistoryEntry& entry, std::time_t moment);
    // The entry's time as the viewer reads it: in this computer's zone; an entry without an
    // offset as it was recorded.
    static std::u16string Shown(const HistoryEntry& entry);
    // The entry's time on its writer's own clock (its UTC time moved by its offset).
    static std::u16string WriterClock(const HistoryEntry& entry);

    // A bound of a period as both kinds of entries compare with it: the UTC text for entries
    // with an offset, the local text for entries without.
    struct Bound {
        std::u16string utc;
        std::u16string local;
    };
    static Bound BoundAt(std::time_t moment);
};

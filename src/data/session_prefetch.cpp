/*
 * Collects the reads a new session needs and hands them over as one job that runs them in turn on
 * a single link. Everything is announced on the calling thread before the job is handed over, so
 * an editor opened right after Begin already finds its values expected.
 */
#include "data/session_prefetch.h"

#include <map>
#include <mutex>
#include <vector>

#include "data/column_lengths.h"
#include "data/db_login.h"
#include "data/reader_link.h"

namespace {

struct Lookups {
    std::mutex mutex;
    std::map<std::string, CSessionPrefetch::Lookup> named;
};

Lookups& Registered() {
    static Lookups lookups;
    return lookups;
}

}  // namespace

void CSessionPrefetch::Register(const std::string& name, Lookup lookup) {
    const std::lock_guard lock(Registered().mutex);
    Registered().named.insert_or_assign(name, std::move(lookup));
}

void CSessionPrefetch::Begin(const CDbLogin& login) {
    std::vector<Read> reads;
    CColumnLengths::Expect(login);
    reads.push_back([login](CDbConnection* link) { CColumnLengths::ReadAhead(login, link); });
    {
        // Held while the lookups run, so a lookup must not call Register: the mutex is not
        // recursive.
        const std::lock_guard lock(Registered().mutex);
        for (const auto& [name, lookup] : Registered().named) {
            reads.push_back(lookup());
        }
    }
    // The column lengths come first, then the lookups in the order of their names.
    CReaderLink::RunBeside([reads = std::move(reads)](CDbConnection* link) {
        for (const Read& read : reads) {
            read(link);
        }
    });
}

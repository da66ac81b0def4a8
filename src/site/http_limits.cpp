/*
 * Keeps one process-wide set of limits, which Current lends by reference and Set overwrites.
 */
#include "site/http_limits.h"

namespace {

CHttpLimits& Stored() {
    static CHttpLimits limits;
    return limits;
}

}  // namespace

const CHttpLimits& CHttpLimits::Current() {
    return Stored();
}

void CHttpLimits::Set(const CHttpLimits& limits) {
    Stored() = limits;
}

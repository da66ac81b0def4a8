#include "site/masked_address.h"

std::string WithPasswordMasked(std::string_view address) {
    const std::size_t slashes = address.find("//");
    if (slashes == std::string_view::npos) {
        return std::string(address);
    }
    const std::size_t start = slashes + 2;
    const std::size_t host_end = address.find('/', start);
    std::size_t at = address.substr(0, host_end).rfind('@');
    if (at == std::string_view::npos || at < start) {
        at = address.rfind('@');
    }
    const std::size_t colon = address.find(':', start);
    if (at == std::string_view::npos || at < start || colon == std::string_view::npos ||
        colon > at) {
        return std::string(address);
    }
    return std::string(address.substr(0, colon + 1)) + "***" + std::string(address.substr(at));
}

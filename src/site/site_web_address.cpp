/*
 * Moves site addresses from the login host to the web server that the deployment's settings name.
 * The setting is read and checked again for each address moved through the free function. A
 * missing or refused value gives an object without a root, and rebasing with that returns the
 * address as it came.
 */
#include "site/site_web_address.h"

#include <iostream>

#include "data/db_session.h"
#include "data/settings.h"
#include "data/utf.h"
#include "site/masked_address.h"
#include "site/site_address.h"

CSiteWebAddress CSiteWebAddress::FromDeployment() {
    const std::optional<std::u16string> value = CSettings().ReadText(kSettingName);
    if (!value || value->empty()) {
        return CSiteWebAddress();
    }
    std::optional<std::u16string> root = ParseRoot(*value);
    if (!root) {
        // A refused value may hold a user and password before an "@", so it is masked before it is
        // printed.
        std::cerr << "venlora: ignoring SiteWebAddress \"" << WithPasswordMasked(ToUtf8(*value))
                  << "\": give the scheme, host and port only, e.g. https://www.example.com\n";
        return CSiteWebAddress();
    }
    return CSiteWebAddress(std::move(*root));
}

std::optional<std::u16string> CSiteWebAddress::ParseRoot(std::u16string_view value) {
    std::u16string_view root = value;
    if (root.ends_with(u'/')) {
        root.remove_suffix(1);
    }
    const std::optional<CSiteAddress> parts = CSiteAddress::Split(root);
    // The address must name nothing beyond the server: no path, query, fragment or user.
    if (!parts || parts->Path() != u"/" ||
        root.find_first_of(u"/?#@", root.find(u"//") + 2) != std::u16string_view::npos) {
        return std::nullopt;
    }
    return std::u16string(root);
}

std::u16string CSiteWebAddress::Rebase(std::u16string_view address,
                                       std::u16string_view login_server) const {
    const std::u16string prefix = u"http://" + std::u16string(login_server);
    if (!root_ || !address.starts_with(prefix)) {
        return std::u16string(address);
    }
    const std::u16string_view rest = address.substr(prefix.size());
    // The login host must end where the prefix ends ("http://host" is no prefix of
    // "http://host2/...").
    if (!rest.empty() && rest.front() != u'/' && rest.front() != u'?' && rest.front() != u'#') {
        return std::u16string(address);
    }
    return *root_ + std::u16string(rest);
}

std::u16string OnSiteWebServer(std::u16string_view address) {
    return CSiteWebAddress::FromDeployment().Rebase(address, CDbSession::ServerName());
}

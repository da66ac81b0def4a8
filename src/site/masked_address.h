#pragma once

#include <string>
#include <string_view>

// An address from the deployment as it may be printed in a warning: a password written into it
// ("scheme://user:password@host/...") replaced by "***". The password is taken to run from the
// first ":" after "//" to the last "@" of the host part, or of the whole address when the
// password itself holds a "/" (more is masked rather than less); an address without a password
// stays as it is.
std::string WithPasswordMasked(std::string_view address);

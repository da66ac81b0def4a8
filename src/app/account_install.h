#pragma once

// venlora --install-accounts [site]: run once by whoever owns the site's database, on the
// deployment's shared account, before DatabaseLogin is set to "operator". Makes the roles of the
// rights and a database account for every administrator (with his password), and prints what it
// did. The exit code: 0 when everything was made.
int RunAccountInstall(int argc, char** argv, int at);

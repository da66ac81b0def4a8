#pragma once

// How long a transfer with the web site may stall before it is given up. Every request blocks the
// user interface, so a server that accepts and then never answers must not hang the console.
// The same limits serve the site script client and the picture downloads.
struct CHttpLimits {
    // Time allowed to establish the connection (name lookup and TCP connect).
    long connect_timeout_ms = 15000;
    // A transfer slower than low_speed_bytes per second for low_speed_seconds in a row is
    // abandoned; this also ends a server that sends nothing at all after accepting.
    long low_speed_bytes = 1;
    long low_speed_seconds = 30;
    // Redirects followed before the request fails (a redirect loop ends here).
    long max_redirects = 5;

    // The limits in force; the defaults above unless Set was called (tests shorten them).
    static const CHttpLimits& Current();
    static void Set(const CHttpLimits& limits);
};

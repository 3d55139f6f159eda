#pragma once

#include <string>

// A certificate authority made at start for the TLS tests, and a server
// certificate it signs for 127.0.0.1 and localhost. Files are written into
// `dir`; the authority's certificate also to `caOut` when that is not empty.
struct TestAuthority
{
    std::string caCertPath;
    std::string serverCertPath;
    std::string serverKeyPath;
    std::string error;

    bool create(const std::string &dir, const std::string &caOut);
};

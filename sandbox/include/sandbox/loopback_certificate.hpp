#pragma once
// A self-signed certificate for the service's own HTTPS listener: an EC P-256 key and a
// certificate for 127.0.0.1 and localhost, made in memory at start, so nothing has to be set up
// or stored. Clients of the sandbox do not verify it.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "sandbox/result.hpp"

namespace sandbox {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct EvpPkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

struct LoopbackCertificate {
    std::unique_ptr<X509, X509Free> certificate;
    std::unique_ptr<EVP_PKEY, EvpPkeyFree> key;
};

Result<LoopbackCertificate> make_loopback_certificate();

// Writes the certificate (not the key) as PEM, replacing the file whole.
Result<void> write_certificate_pem(const X509& certificate, const std::string& path);

}  // namespace sandbox

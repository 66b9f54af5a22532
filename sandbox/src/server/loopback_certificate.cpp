#include "sandbox/loopback_certificate.hpp"

#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace sandbox {
namespace {

struct X509ExtensionFree {
    void operator()(X509_EXTENSION* e) const { X509_EXTENSION_free(e); }
};

// Builds one extension from OpenSSL's config-string syntax, with the certificate as both its
// subject and issuer because it signs itself. The unique_ptr frees the local extension on every
// path.
Result<void> add_extension(X509* certificate, int nid, const char* value) {
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, X509ExtensionFree> extension(
        X509V3_EXT_conf_nid(nullptr, &v3, nid, value));
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1)
        return internal_error(std::string("cannot add the certificate extension ") + value);
    return success();
}

}  // namespace

Result<LoopbackCertificate> make_loopback_certificate() {
    LoopbackCertificate out;
    out.key.reset(EVP_EC_gen("P-256"));
    if (!out.key) return internal_error("cannot make a key for the upload listener");
    out.certificate.reset(X509_new());
    X509* c = out.certificate.get();
    if (!c) return internal_error("cannot make a certificate for the upload listener");
    // A random serial keeps a browser that saw an earlier run's certificate from confusing them.
    std::uint64_t serial = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) != 1)
        return internal_error("cannot draw a certificate serial number");
    // Version value 2 means X.509 v3, which extensions need. Shifting the serial right by one
    // keeps it below 2^63 and non-negative. Validity starts one hour back and runs for 365 days.
    bool made = X509_set_version(c, 2) == 1 &&
                ASN1_INTEGER_set_uint64(X509_get_serialNumber(c), serial >> 1) == 1 &&
                X509_gmtime_adj(X509_getm_notBefore(c), -3600) != nullptr &&
                X509_gmtime_adj(X509_getm_notAfter(c), 365L * 24 * 3600) != nullptr &&
                X509_set_pubkey(c, out.key.get()) == 1;
    // The subject name also becomes the issuer name, which makes the certificate self-issued.
    X509_NAME* name = X509_get_subject_name(c);
    made = made &&
           X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                      reinterpret_cast<const unsigned char*>("Tavrin sandbox"), -1,
                                      -1, 0) == 1 &&
           X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                      reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                                      0) == 1 &&
           X509_set_issuer_name(c, name) == 1;
    if (!made) return internal_error("cannot fill in the upload listener's certificate");
    TAVRIN_TRY(add_extension(c, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"));
    TAVRIN_TRY(add_extension(c, NID_basic_constraints, "critical,CA:FALSE"));
    TAVRIN_TRY(add_extension(c, NID_key_usage, "critical,digitalSignature"));
    TAVRIN_TRY(add_extension(c, NID_ext_key_usage, "serverAuth"));
    if (X509_sign(c, out.key.get(), EVP_sha256()) <= 0)
        return internal_error("cannot sign the upload listener's certificate");
    return out;
}

Result<void> write_certificate_pem(const X509& certificate, const std::string& path) {
    // Written beside the file and renamed, so a reader never sees half a certificate.
    const std::string temporary = path + ".tmp";
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(temporary.c_str(), "w"),
                                                             &std::fclose);
        if (!file) return internal_error("cannot write the upload certificate to " + path);
        if (PEM_write_X509(file.get(), &certificate) != 1)
            return internal_error("cannot write the upload certificate to " + path);
        // Leaving this block closes the file before the rename below.
        if (std::fflush(file.get()) != 0)
            return internal_error("cannot write the upload certificate to " + path);
    }
    std::error_code error;
    // rename replaces any file already at path.
    std::filesystem::rename(temporary, path, error);
    if (error) return internal_error("cannot write the upload certificate to " + path);
    return {};
}

}  // namespace sandbox

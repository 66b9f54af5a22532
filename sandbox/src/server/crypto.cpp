/*
 * Random values, base64url text, password hashes and HMACs for the server, built on OpenSSL.
 * random_bytes is the source for random_hex and random_urlsafe. hash_password and verify_password
 * share the "salt$hexhash" format, with PBKDF2-HMAC-SHA256 over 2000 rounds giving a 32-byte hash.
 */
#include "sandbox/crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <random>
#include <stdexcept>

namespace sandbox {
namespace {

constexpr char k_urlsafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int k_pbkdf2_rounds = 2000;

// Two lowercase hex digits per byte, high nibble first: byte 0xa5 becomes "a5", so the output is
// twice the input length.
std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0f]);
    }
    return out;
}

}  // namespace

std::string random_bytes(std::size_t count) {
    std::string out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        // OpenSSL's generator is not expected to fail; fall back to the system device rather than
        // answer predictable bytes.
        std::random_device device;
        for (auto& c : out) c = static_cast<char>(device() & 0xff);
    }
    return out;
}

std::string random_hex(std::size_t count) {
    return to_hex(random_bytes(count));
}

std::string random_urlsafe(std::size_t length) {
    std::string bytes = random_bytes(length);
    std::string out;
    out.reserve(length);
    // Each random byte keeps only its low 6 bits as an index into the 64-character alphabet, so
    // the output has exactly length characters.
    for (unsigned char c : bytes) out.push_back(k_urlsafe[c & 63]);
    return out;
}

// Packs bytes into a bit buffer and emits one character per 6 bits, with no "=" padding. Three
// bytes give four characters; a single byte gives two, its last 2 bits shifted left by 4 into the
// final character.
std::string base64url_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Older bits shifting out of the 32-bit buffer do not matter, because each character reads
        // at most 6 bits below the pending count.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(k_urlsafe[(buffer >> bits) & 63]);
        }
    }
    if (bits > 0) out.push_back(k_urlsafe[(buffer << (6 - bits)) & 63]);
    return out;
}

// Accepts both the URL-safe and the standard letters for 62 and 63, stops at the first "=" and
// answers nullopt for any other character. Leftover bits that do not make a whole byte are
// dropped, so "QQ" decodes to the single byte 'A'.
std::optional<std::string> base64url_decode(std::string_view text) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-' || c == '+')
            v = 62;
        else if (c == '_' || c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

// The salt is hashed as given and stored as the text before "$". verify_password splits at the
// first "$", so a salt containing "$" would not be recovered.
std::string hash_password(std::string_view password, std::string_view salt) {
    std::array<unsigned char, 32> hash{};
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), k_pbkdf2_rounds, EVP_sha256(),
                      static_cast<int>(hash.size()), hash.data());
    return std::string(salt) + "$" +
           to_hex(std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()));
}

// Recomputes the hash with the stored salt and compares the whole strings, salt included, with
// CRYPTO_memcmp after a length check; text without "$" never verifies.
bool verify_password(std::string_view password, std::string_view stored) {
    auto dollar = stored.find('$');
    if (dollar == std::string_view::npos) return false;
    std::string expected = hash_password(password, stored.substr(0, dollar));
    return expected.size() == stored.size() &&
           CRYPTO_memcmp(expected.data(), stored.data(), stored.size()) == 0;
}

// Returns the raw digest bytes (32 for SHA-256), not hex; HMAC sets length.
std::string hmac_sha256(std::string_view key, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(), &length);
    return std::string(reinterpret_cast<const char*>(out.data()), length);
}

}  // namespace sandbox

#pragma once
// Small wrappers over OpenSSL for what the service needs: unpredictable identifiers, base64url,
// password hashing and token signatures.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

std::string random_bytes(std::size_t count);
// Lower-case hexadecimal text of `count` random bytes (2 × count digits).
std::string random_hex(std::size_t count);
// `length` characters from the URL-safe alphabet (letters, digits, "_" and "-").
std::string random_urlsafe(std::size_t length);

std::string base64url_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);

// PBKDF2-HMAC-SHA256, stored as "<salt hex>$<hash hex>".
std::string hash_password(std::string_view password, std::string_view salt);
bool verify_password(std::string_view password, std::string_view stored);

std::string hmac_sha256(std::string_view key, std::string_view data);

}  // namespace sandbox

/*
 * Serves the frontend files embedded in the binary, each stored as a Brotli-compressed entry of an
 * AssetTable. serve_asset strips the query and fragment from the request path and maps an empty
 * path or "/" to "/index.html". It then finds the entry by exact path and decompresses it in full.
 * Finally it pairs the bytes with a content type taken from the path's extension.
 */
#include <brotli/decode.h>

#include <array>
#include <memory>

#include "window_shell/shell.hpp"

namespace window_shell {

// Linear search by exact, case-sensitive path; returns nullptr when the path is absent.
const EmbeddedAsset* AssetTable::find(std::string_view path) const {
    for (const EmbeddedAsset& entry : entries) {
        if (entry.path == path) return &entry;
    }
    return nullptr;
}

namespace {

struct ContentTypeEntry {
    std::string_view extension;
    std::string_view content_type;
};

constexpr std::array content_types{
    ContentTypeEntry{".html", "text/html; charset=utf-8"},
    ContentTypeEntry{".js", "text/javascript; charset=utf-8"},
    ContentTypeEntry{".mjs", "text/javascript; charset=utf-8"},
    ContentTypeEntry{".css", "text/css; charset=utf-8"},
    ContentTypeEntry{".json", "application/json"},
    ContentTypeEntry{".png", "image/png"},
    ContentTypeEntry{".jpg", "image/jpeg"},
    ContentTypeEntry{".jpeg", "image/jpeg"},
    ContentTypeEntry{".gif", "image/gif"},
    ContentTypeEntry{".svg", "image/svg+xml"},
    ContentTypeEntry{".ico", "image/x-icon"},
    ContentTypeEntry{".webp", "image/webp"},
    ContentTypeEntry{".woff", "font/woff"},
    ContentTypeEntry{".woff2", "font/woff2"},
    ContentTypeEntry{".ttf", "font/ttf"},
    ContentTypeEntry{".txt", "text/plain; charset=utf-8"},
    ContentTypeEntry{".wasm", "application/wasm"},
};

// The first suffix match wins and the match is case-sensitive, so "logo.PNG" falls back to
// application/octet-stream.
std::string_view content_type_for(std::string_view path) {
    for (const auto& entry : content_types) {
        if (path.size() >= entry.extension.size() &&
            path.substr(path.size() - entry.extension.size()) == entry.extension) {
            return entry.content_type;
        }
    }
    return "application/octet-stream";
}

// Decodes the whole stream into one string, taking up to 16 KiB of output per round. A failed
// decoder creation, corrupt data and a stream that ends early each come back as a failure.
Result<std::string> brotli_decompress(std::span<const std::uint8_t> input) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return failure("cannot create a Brotli decoder");

    std::string out;
    std::array<std::uint8_t, 16384> buffer{};
    const std::uint8_t* next_in = input.data();
    std::size_t available_in = input.size();
    for (;;) {
        std::uint8_t* next_out = buffer.data();
        std::size_t available_out = buffer.size();
        const BrotliDecoderResult status = BrotliDecoderDecompressStream(
            state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // buffer.size() - available_out is the number of bytes this round produced.
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
        if (status == BROTLI_DECODER_RESULT_SUCCESS) return out;
        if (status == BROTLI_DECODER_RESULT_ERROR) {
            return failure(std::string("corrupt embedded file: ") +
                           BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
        }
        // All input was handed over at the start, so a request for more input means the stream was
        // cut short.
        if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            return failure("corrupt embedded file: truncated Brotli stream");
        }
        // NEEDS_MORE_OUTPUT: loop with a fresh buffer.
    }
}

}  // namespace

Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view path) {
    // Query and fragment never take part in the lookup; "/" means the document.
    std::string_view clean = path.substr(0, path.find_first_of("?#"));
    // For "/?tab=2" the clean path is "/", which becomes "/index.html"; "/app.js#x" looks up
    // "/app.js".
    if (clean.empty() || clean == "/") clean = "/index.html";
    const EmbeddedAsset* entry = table.find(clean);
    if (entry == nullptr) return failure("asset not found: " + std::string(clean));
    auto bytes = brotli_decompress(entry->brotli);
    // Appends the path so the error names the file that failed.
    if (!bytes) return failure(bytes.error() + " (" + std::string(clean) + ")");
    return ServedAsset{std::move(*bytes), std::string(content_type_for(clean))};
}

}  // namespace window_shell

#include <brotli/decode.h>

#include <array>
#include <memory>

#include "window_shell/shell.hpp"

namespace window_shell {

const embedded_asset* asset_table::find(std::string_view path) const {
    for (const embedded_asset& entry : entries) {
        if (entry.path == path) return &entry;
    }
    return nullptr;
}

namespace {

struct content_type_entry {
    std::string_view extension;
    std::string_view content_type;
};

constexpr std::array content_types{
    content_type_entry{".html", "text/html; charset=utf-8"},
    content_type_entry{".js", "text/javascript; charset=utf-8"},
    content_type_entry{".mjs", "text/javascript; charset=utf-8"},
    content_type_entry{".css", "text/css; charset=utf-8"},
    content_type_entry{".json", "application/json"},
    content_type_entry{".png", "image/png"},
    content_type_entry{".jpg", "image/jpeg"},
    content_type_entry{".jpeg", "image/jpeg"},
    content_type_entry{".gif", "image/gif"},
    content_type_entry{".svg", "image/svg+xml"},
    content_type_entry{".ico", "image/x-icon"},
    content_type_entry{".webp", "image/webp"},
    content_type_entry{".woff", "font/woff"},
    content_type_entry{".woff2", "font/woff2"},
    content_type_entry{".ttf", "font/ttf"},
    content_type_entry{".txt", "text/plain; charset=utf-8"},
    content_type_entry{".wasm", "application/wasm"},
};

std::string_view content_type_for(std::string_view path) {
    for (const auto& entry : content_types) {
        if (path.size() >= entry.extension.size() &&
            path.substr(path.size() - entry.extension.size()) == entry.extension) {
            return entry.content_type;
        }
    }
    return "application/octet-stream";
}

result<std::string> brotli_decompress(std::span<const std::uint8_t> input) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return fail("cannot create a Brotli decoder");

    std::string out;
    std::array<std::uint8_t, 16384> buffer{};
    const std::uint8_t* next_in = input.data();
    std::size_t available_in = input.size();
    for (;;) {
        std::uint8_t* next_out = buffer.data();
        std::size_t available_out = buffer.size();
        const BrotliDecoderResult status = BrotliDecoderDecompressStream(
            state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
        if (status == BROTLI_DECODER_RESULT_SUCCESS) return out;
        if (status == BROTLI_DECODER_RESULT_ERROR) {
            return fail(std::string("corrupt embedded file: ") +
                        BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
        }
        if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            return fail("corrupt embedded file: truncated Brotli stream");
        }
        // NEEDS_MORE_OUTPUT: loop with a fresh buffer.
    }
}

}  // namespace

result<served_asset> serve_asset(const asset_table& table, std::string_view path) {
    // Query and fragment never take part in the lookup; "/" means the document.
    std::string_view clean = path.substr(0, path.find_first_of("?#"));
    if (clean.empty() || clean == "/") clean = "/index.html";
    const embedded_asset* entry = table.find(clean);
    if (entry == nullptr) return fail("asset not found: " + std::string(clean));
    auto bytes = brotli_decompress(entry->brotli);
    if (!bytes) return fail(bytes.error() + " (" + std::string(clean) + ")");
    return served_asset{std::move(*bytes), std::string(content_type_for(clean))};
}

}  // namespace window_shell

// libFuzzer target for everything a launch link passes through before it is queued: any bytes
// are parsed or refused without a crash, and whatever is accepted satisfies its grammar.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrin_launch_links/grammar.hpp"
#include "tavrin_launch_links/url.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool is_serialised_query(std::string_view q) {
    for (char c : q) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '#') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    using namespace tavrin::launch_links;

    if (const auto url = parse_absolute_url(input)) {
        require(!url->scheme.empty());
        for (char c : url->scheme) require(!(c >= 'A' && c <= 'Z'));
        if (url->query) {
            require(is_serialised_query(*url->query));
            static_cast<void>(decode_form(*url->query));
        }
    }
    static_cast<void>(decode_form(input));
    if (const auto query = parse_sso_result_query(input)) require(is_serialised_query(*query));
    if (const auto ticket = parse_handoff_ticket(input)) require(is_handoff_ticket(*ticket));
    return 0;
}

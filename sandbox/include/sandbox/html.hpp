#pragma once
// Helpers for the few HTML pages the service renders (single sign-on, consent).
#include <string>
#include <string_view>

namespace sandbox {

std::string html_escape(std::string_view text);
std::string percent_encode(std::string_view text);
// A complete small page with the service's look.
std::string html_page(std::string_view title, std::string_view body);

}  // namespace sandbox

/*
 * Builds HTML text for the sandbox's pages. html_escape turns the five characters that matter in
 * markup and attributes into entities, percent_encode makes bytes fit for a URL component, and
 * html_page wraps a body in a fixed document with inline styles and a sandbox badge. Only the
 * title passes through html_escape; the body is appended exactly as given, so any text placed
 * inside it must be escaped by the caller.
 */
#include "sandbox/html.hpp"

#include <cctype>

namespace sandbox {

std::string html_escape(std::string_view text) {
    std::string out;
    // The input size is only a lower bound, since each escaped character grows; '<' becomes four
    // bytes, for example.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string percent_encode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Reading each byte as unsigned char keeps isalnum in its defined range and lets c >> 4 index
    // digits directly.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High nibble first, then low nibble, in uppercase hex; a space (0x20) becomes %20 and
            // byte 0xC3 becomes %C3.
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string html_page(std::string_view title, std::string_view body) {
    std::string out =
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
    out += html_escape(title);
    out +=
        "</title><style>"
        "body{font-family:system-ui,sans-serif;background:#f4f6fb;color:#1d2433;margin:0;padding:"
        "40px 16px}"
        "main{max-width:460px;margin:0 auto;background:#fff;border-radius:12px;padding:28px;"
        "box-shadow:0 4px 24px rgba(20,30,60,.08)}"
        "h1{font-size:20px;margin:0 0 6px}p{line-height:1.5}.muted{color:#667085;font-size:13px}"
        "label{display:block;margin:14px 0 6px;font-weight:600}"
        "input{width:100%;box-sizing:border-box;padding:9px 10px;border:1px solid "
        "#cdd3df;border-radius:8px}"
        "button{margin:6px 6px 0 0;padding:9px 14px;border-radius:8px;border:1px solid "
        "#cdd3df;background:#fff;"
        "cursor:pointer}button.primary{background:#3358ff;border-color:#3358ff;color:#fff}"
        "fieldset{border:1px dashed #cdd3df;border-radius:8px;margin-top:18px}"
        ".sandbox{display:inline-block;font-size:11px;padding:2px "
        "8px;border-radius:10px;background:#fff4e5;"
        "color:#9a5b00;margin-bottom:10px}"
        "</style></head><body><main><span class=\"sandbox\">Sandbox</span>";
    out += body;
    out += "</main></body></html>";
    return out;
}

}  // namespace sandbox

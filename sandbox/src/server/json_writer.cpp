/*
 * Writes JSON text straight into m_out without building a tree. m_first and m_after_key decide
 * where commas go: separate runs before each value or opening bracket and writes a comma unless
 * the item is the first in its container or follows a key. key writes a quoted name and a colon,
 * then sets m_after_key so the next value gets no comma.
 */
#include "sandbox/json_writer.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace sandbox {
namespace {

// Checks only each lead byte's sequence length and the 10xxxxxx pattern of continuation bytes;
// 0xC3 0xA9 passes, while a lone 0xC3 at the end fails.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    if (c >= 0x80) {
      if ((c >> 5) == 0x6) extra = 1;
      else if ((c >> 4) == 0xE) extra = 2;
      else if ((c >> 3) == 0x1E) extra = 3;
      else return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

void JsonWriter::separate() {
  if (m_after_key) {
    m_after_key = false;
    return;
  }
  if (!m_first) m_out.push_back(',');
  m_first = false;
}

void JsonWriter::open(char c) {
  separate();
  m_out.push_back(c);
  m_first = true;
}

// Clearing m_first makes a sibling written after the closed container get a comma.
void JsonWriter::close(char c) {
  m_out.push_back(c);
  m_first = false;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  string(name);
  m_out.push_back(':');
  m_after_key = true;
  return *this;
}

void JsonWriter::string(std::string_view text) {
  separate();
  if (!valid_utf8(text)) {
    // Broken text is repaired the way every other answer of the service repairs it.
    m_out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  m_out.push_back('"');
  // A first scan looks for characters that need escaping, so text without any is appended in one
  // call.
  bool plain = true;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || ch == '"' || ch == '\\') {
      plain = false;
      break;
    }
  }
  if (plain) {
    m_out.append(text);
    m_out.push_back('"');
    return;
  }
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': m_out += "\\\""; break;
      case '\\': m_out += "\\\\"; break;
      case '\n': m_out += "\\n"; break;
      case '\r': m_out += "\\r"; break;
      case '\t': m_out += "\\t"; break;
      default:
        if (c < 0x20) {
          static constexpr char hex[] = "0123456789abcdef";
          m_out += "\\u00";
          m_out.push_back(hex[c >> 4]);
          m_out.push_back(hex[c & 0xF]);
        } else {
          m_out.push_back(ch);
        }
    }
  }
  m_out.push_back('"');
}

void JsonWriter::number(std::int64_t value) {
  separate();
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  m_out.append(buffer, end);
}

void JsonWriter::number(double value) {
  // NaN and the infinities have no JSON form, so they are written as null.
  if (!std::isfinite(value)) {
    null();
    return;
  }
  separate();
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  m_out.append(buffer, end);
}

void JsonWriter::boolean(bool value) {
  separate();
  m_out += value ? "true" : "false";
}

void JsonWriter::null() {
  separate();
  m_out += "null";
}

}  // namespace sandbox

#pragma once
// Writes JSON text straight into a string, for long lists where building a document first costs
// more than the query behind it. Commas and escaping are handled here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

class JsonWriter {
 public:
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  JsonWriter& key(std::string_view name);
  void string(std::string_view text);
  void number(std::int64_t value);
  void number(double value);
  void boolean(bool value);
  void null();
  void optional_number(const std::optional<double>& value) { value ? number(*value) : null(); }

  const std::string& text() const { return m_out; }
  std::string take() { return std::move(m_out); }

 private:
  void open(char c);
  void close(char c);
  void separate();

  std::string m_out;
  bool m_first = true;
  bool m_after_key = false;
};

}  // namespace sandbox

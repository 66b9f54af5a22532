#pragma once

// The members of a session, decoded from JSON by one piece of code for every source: the session
// file and the arguments of the write command. The sources differ only in three rules (whether
// null counts as absent, whether the store's own bookkeeping members are read, whether an absent
// "scopes" is an empty list) and in how a problem is worded for the people who read it.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tavrin_session/result.hpp"
#include "tavrin_session/store.hpp"

namespace tavrin_session::fields {

// How a source words a required member that is absent, and a member of the wrong JSON type;
// `expected` says what the member must be, e.g. "a string".
struct Wording {
    std::function<std::string(std::string_view key)> missing;
    std::function<std::string(std::string_view key, std::string_view expected)> mistyped;
};

// "invalid session: missing member "k"" and "invalid session: member "k" must be …", for
// operators looking at a rejected file.
Wording file_wording();

// "invalid arguments for <owner>: "k" is missing" and "… "k" must be …".
Wording argument_wording(std::string owner);

enum class Source {
    // The whole record. Null is a value (of the wrong type for every required member); an absent
    // "scopes" is an empty list.
    session_file,
    // What a writer decides: every member but "version" and "updatedAt", which the store stamps.
    // Null and absent are the same; "scopes" is required.
    write_arguments,
};

// Decodes the members `source` holds, in record order; the first problem wins. A value that is
// not an object has no members. Members the source does not hold keep their defaults.
Result<Session, std::string> decode_session(const nlohmann::json& object, Source source,
                                            const Wording& wording);

// One member read by the same rules, for records that carry session fields beside their own
// (the write command's guard).
class Decoder {
  public:
    Decoder(const nlohmann::json& object, Source source, const Wording& wording)
        : m_object(object), m_source(source), m_wording(wording) {}

    // The member, or nullptr when it is absent (or null where null means absent).
    const nlohmann::json* find(std::string_view key) const;

    Result<std::string, std::string> required_string(std::string_view key) const;
    Result<std::optional<std::string>, std::string> optional_string(std::string_view key) const;
    Result<std::int64_t, std::string> required_int64(std::string_view key) const;
    Result<std::optional<std::int64_t>, std::string> optional_int64(std::string_view key) const;
    Result<std::uint32_t, std::string> required_uint32(std::string_view key) const;
    Result<std::vector<std::string>, std::string> string_list(std::string_view key) const;

  private:
    Result<std::int64_t, std::string> int64_of(const nlohmann::json& value,
                                               std::string_view key) const;

    const nlohmann::json& m_object;
    Source m_source;
    const Wording& m_wording;
};

}  // namespace tavrin_session::fields

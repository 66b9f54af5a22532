/*
 * Builds the script injected into pages and the messages that pass between that script and the
 * native side. bridge_script fills a fixed template with a per-run key from bridge_key and with
 * the allowed origins. The page sends JSON strings of the form {key, command, args}, which
 * parse_bridge_message checks for shape. It gets back a bridge_reply string that the script's
 * invoke reads as either a value or an error. Events reach the page through the code that
 * bridge_emit_script builds.
 */
#include "window_shell/bridge.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <random>

namespace window_shell {

namespace {

// The script installs nothing when window.__TAVRIN__ already exists, when the page's origin is not
// in the list, or when no tavrin message handler is present. The installed object is frozen and
// non-configurable, so a page cannot replace it. Event listeners registered through it live only
// in the page.
constexpr std::string_view script_template = R"JS((function () {
  'use strict';
  if (window.__TAVRIN__) return;
  if ([@ORIGINS@].indexOf(window.location.origin) < 0) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tavrin;
  if (!channel) return;
  var post = channel.postMessage.bind(channel);
  var key = '@KEY@';
  var listeners = new Map();
  var nextId = 1;

  function invoke(command, args) {
    var message;
    try {
      message = JSON.stringify({ key: key, command: String(command), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject('invalid args for command ' + command + ': ' + e.message);
    }
    return post(message).then(function (reply) {
      var answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  }

  function listen(event, handler) {
    var id = nextId++;
    listeners.set(id, { event: String(event), handler: handler });
    return function unlisten() { listeners.delete(id); };
  }

  function emit(event, payload) {
    listeners.forEach(function (entry) {
      if (entry.event !== event) return;
      try { entry.handler({ event: event, payload: payload }); } catch (e) { console.error(e); }
    });
  }

  Object.defineProperty(window, '__TAVRIN__', {
    value: Object.freeze({ invoke: invoke, listen: listen, __emit: emit }),
    writable: false,
    configurable: false
  });

  // Links meant for a new window open in the system's handler, never inside the app.
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0) return;
    var anchor = e.target && e.target.closest ? e.target.closest('a[href]') : null;
    if (!anchor || anchor.target !== '_blank') return;
    var href = anchor.href;
    if (!/^(https?:\/\/|mailto:|tel:)/i.test(href)) return;
    e.preventDefault();
    invoke('plugin:shell|open', { path: href }).catch(function (err) { console.warn(err); });
  });
})();
)JS";

}  // namespace

// Each origin is written as a JSON string, so quotes and backslashes stay inside the array
// literal, and invalid UTF-8 is replaced rather than thrown on. Each marker appears once in the
// template, so one replace per marker is enough.
std::string bridge_script(std::string_view key, const std::vector<std::string>& origins) {
    std::string script(script_template);
    const std::string key_marker = "@KEY@";
    script.replace(script.find(key_marker), key_marker.size(), key);
    std::string list;
    for (const auto& origin : origins) {
        if (!list.empty()) list += ",";
        list += json(origin).dump(-1, ' ', false, json::error_handler_t::replace);
    }
    const std::string origins_marker = "@ORIGINS@";
    script.replace(script.find(origins_marker), origins_marker.size(), list);
    return script;
}

// Produces 32 lowercase hex characters from 16 bytes. The bytes come from /dev/urandom when a full
// read succeeds, and otherwise from a generator seeded with the steady clock.
std::string bridge_key() {
    std::array<unsigned char, 16> bytes{};
    bool filled = false;
    if (std::FILE* random = std::fopen("/dev/urandom", "rb")) {
        filled = std::fread(bytes.data(), 1, bytes.size(), random) == bytes.size();
        std::fclose(random);
    }
    if (!filled) {
        std::mt19937_64 fallback(static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count()));
        for (auto& b : bytes) b = static_cast<unsigned char>(fallback());
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes) {
        // High nibble first: the byte 0xA7 becomes "a7".
        key.push_back(hex[b >> 4]);
        key.push_back(hex[b & 0x0f]);
    }
    return key;
}

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
    // With exceptions off, bad JSON parses to a discarded value, which then fails the object test
    // below.
    json message = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!message.is_object()) return failure("malformed bridge message");
    const auto key = message.find("key");
    const auto command = message.find("command");
    if (key == message.end() || !key->is_string() || command == message.end() ||
        !command->is_string()) {
        return failure("malformed bridge message");
    }
    // A missing args key and an explicit null both end up as an empty object; other types pass
    // through for the command to check.
    json args = message.value("args", json::object());
    if (args.is_null()) args = json::object();
    return BridgeMessage{key->get<std::string>(), command->get<std::string>(), std::move(args)};
}

// Matches the script's invoke: ok true with a value on success, ok false with the error otherwise.
std::string bridge_reply(const CommandResult& answer) {
    json reply = json::object();
    if (answer) {
        reply["ok"] = true;
        reply["value"] = *answer;
    } else {
        reply["ok"] = false;
        reply["error"] = answer.error();
    }
    return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string bridge_emit_script(std::string_view event, const json& payload) {
    const auto dump = [](const json& value) {
        return value.dump(-1, ' ', false, json::error_handler_t::replace);
    };
    // The guard makes the script do nothing in pages where the bridge did not install. The event
    // name is JSON-quoted so it cannot break out of the call.
    return "window.__TAVRIN__&&window.__TAVRIN__.__emit(" + dump(json(std::string(event))) + "," +
           dump(payload) + ");";
}

}  // namespace window_shell

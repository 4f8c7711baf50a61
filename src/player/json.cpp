/*
 * Writes JSON by appending to strings. JsonString quotes and escapes text, and the object builder
 * passes each field name through it before adding the value, returning itself so that calls can be
 * chained.
 */
#include "player/json.h"

#include <cstdio>

#include "automation/strings.h"

namespace k57260::player {

std::string JsonString(std::string_view text) {
  // JSON is Unicode text: bytes that are not UTF-8 (a Latin-1 file name, a
  // cell's stray byte) are shown as U+FFFD rather than break the reader.
  std::string out = "\"";
  for (const char c : automation::ReplaceMalformed(text)) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Without the cast, a byte of a multi-byte character such as é would be negative where
        // char is signed, and would be escaped as a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
          // Room for the backslash, the u, four hexadecimal digits and the terminating zero: seven
          // bytes.
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void JsonObject::Name(std::string_view name) {
  // An empty body means no field has been written yet, so the first gets no comma. Repeated names
  // are not detected.
  if (!body_.empty()) body_ += ",";
  body_ += JsonString(name) + ":";
}

JsonObject& JsonObject::Add(std::string_view name, std::string_view text) {
  Name(name);
  body_ += JsonString(text);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view name, bool flag) {
  Name(name);
  body_ += flag ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Add(std::string_view name, int64_t number) {
  Name(name);
  body_ += std::to_string(number);
  return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view name, std::string_view json) {
  Name(name);
  body_ += json;
  return *this;
}

std::string JsonArray(const std::vector<std::string>& items) {
  std::string out = "[";
  // The comma goes before every item but the first; an empty list gives "[]".
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "]";
}

}  // namespace k57260::player

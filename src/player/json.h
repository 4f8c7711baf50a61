// Small helpers for the player's machine-readable output (--json): JSON
// strings and one-line objects built field by field. Output only; the player
// reads no JSON.
#ifndef K57260_PLAYER_JSON_H_
#define K57260_PLAYER_JSON_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace k57260::player {

// `text` (UTF-8) as a JSON string, quotes included; control characters are
// escaped, and each malformed sequence becomes U+FFFD, so that the output is
// always valid JSON.
std::string JsonString(std::string_view text);

// A JSON object written in the order its fields are added.
class JsonObject {
 public:
  JsonObject& Add(std::string_view name, std::string_view text);
  JsonObject& Add(std::string_view name, const char* text) {
    return Add(name, std::string_view(text));
  }
  JsonObject& Add(std::string_view name, bool flag);
  JsonObject& Add(std::string_view name, int64_t number);
  JsonObject& Add(std::string_view name, int32_t number) {
    return Add(name, static_cast<int64_t>(number));
  }
  // `json` is already JSON text (an object or an array).
  JsonObject& AddRaw(std::string_view name, std::string_view json);
  std::string str() const { return "{" + body_ + "}"; }

 private:
  void Name(std::string_view name);
  std::string body_;
};

// The JSON texts as an array.
std::string JsonArray(const std::vector<std::string>& items);

}  // namespace k57260::player

#endif  // K57260_PLAYER_JSON_H_

/*
 * Compares the writer's output byte for byte with the expected JSON, first for single strings with
 * awkward bytes, then for an object that chains each kind of field.
 */
#include "player/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace k57260::player {
namespace {

TEST(PlayerJsonTest, JsonString_AnyBytes_ValidJson) {
  struct Case {
    std::string text;
    std::string json;
  };
  for (const Case& c : std::vector<Case>{
           {"", "\"\""},
           {"réponses \"A\" \\", "\"réponses \\\"A\\\" \\\\\""},
           {"a\nb\r\t\x01\x1f", "\"a\\nb\\r\\t\\u0001\\u001f\""},
           // Bytes that are not UTF-8 once went out as they came.
           {"caf\xE9.xls", "\"caf\xEF\xBF\xBD.xls\""},
           {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonString(c.text), c.json);
  }
}

TEST(PlayerJsonTest, Objects_FieldsInOrder) {
  // The literal "x\xFF" must come out as text, not as true, which a pointer would otherwise
  // convert to.
  EXPECT_EQ(JsonObject()
                .Add("name", "x\xFF")
                .Add("passed", true)
                .Add("line", 3)
                .AddRaw("list", JsonArray({"1", "\"b\""}))
                .str(),
            "{\"name\":\"x\xEF\xBF\xBD\",\"passed\":true,\"line\":3,"
            "\"list\":[1,\"b\"]}");
}

}  // namespace
}  // namespace k57260::player

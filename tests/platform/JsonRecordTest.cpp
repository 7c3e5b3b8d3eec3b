/*
 * Checks how JSON text becomes C++ records and plain values, and how values turn back into text.
 * The two structs bring defaults and a ReadJson overload of their own, which the engine's
 * templates call for them; inside, the fields go through ReadField, so a field that cannot be read
 * leaves its default standing. From whole records the tests move on to scalars, containers,
 * malformed text and dumping. Read targets mostly start with a recognisable value, so a refused
 * read can be seen as that value left in place.
 */
#include "engine/platform/JsonRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using engine::Json;
using engine::ParseJson;
using engine::ReadField;
using engine::ReadValue;

namespace records {

struct Size {
  int width = 320;
  int height = 50;
};

// False comes back only for a value that is not an object, such as the 5 in a list of sizes. The
// results of ReadField are dropped, so a missing or mistyped member still counts as success:
// {"width": 1} gives 1 x 50.
bool ReadJson(const Json& value, Size& out) {
  if (!value.is_object()) return false;
  ReadField(value, "width", out.width);
  ReadField(value, "height", out.height);
  return true;
}

struct Banner {
  // Most defaults differ from what a cleared field would hold (-1 rather than 0, a list holding 1
  // rather than an empty one), so a test can tell a kept default from a reset value.
  std::string url = "none";
  int clicks = -1;
  float scale = 1.0f;
  bool enabled = true;
  std::vector<int> weights{1};
  std::optional<std::string> note;
  Size size;
  std::vector<Size> alternatives;
};

// Sits in the same namespace as Banner so that argument-dependent lookup finds it from the
// engine's templates. Nested sizes reach the overload above in the same way, directly for "size"
// and once per element for "alternatives".
bool ReadJson(const Json& value, Banner& out) {
  if (!value.is_object()) return false;
  ReadField(value, "url", out.url);
  ReadField(value, "clicks", out.clicks);
  ReadField(value, "scale", out.scale);
  ReadField(value, "enabled", out.enabled);
  ReadField(value, "weights", out.weights);
  ReadField(value, "note", out.note);
  ReadField(value, "size", out.size);
  ReadField(value, "alternatives", out.alternatives);
  return true;
}

}  // namespace records

namespace {

using records::Banner;

TEST(JsonRecordTest, ReadsEveryKnownFieldAndIgnoresUnknownOnes) {
  const auto banner = engine::ParseRecord<Banner>(R"({
        "url": "http://127.0.0.1/ad.png", "clicks": 3, "scale": 0.5, "enabled": false,
        "weights": [2, 3], "note": "hi", "size": {"width": 640, "height": 100, "dpi": 2},
        "alternatives": [{"width": 1}, {}], "campaign": {"id": 9}, "extra": [1, 2, 3]
    })");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->url, "http://127.0.0.1/ad.png");
  EXPECT_EQ(banner->clicks, 3);
  // 0.5 has an exact binary form, so comparing floats for equality is sound here.
  EXPECT_EQ(banner->scale, 0.5f);
  EXPECT_FALSE(banner->enabled);
  EXPECT_EQ(banner->weights, (std::vector<int>{2, 3}));
  EXPECT_EQ(banner->note, "hi");
  EXPECT_EQ(banner->size.width, 640);
  EXPECT_EQ(banner->size.height, 100);
  ASSERT_EQ(banner->alternatives.size(), 2u);
  EXPECT_EQ(banner->alternatives[0].width, 1);
  EXPECT_EQ(banner->alternatives[0].height, 50);  // missing inside a nested record: default
  EXPECT_EQ(banner->alternatives[1].width, 320);
}

TEST(JsonRecordTest, MissingAndWrongTypedFieldsKeepTheirDefaults) {
  const Banner defaults;
  // The four texts cover absent fields, wrong kinds, nulls and near misses such as 3.5 for an int.
  // In the third, "alternatives" opens with a good element, and the 5 after it must discard the
  // whole list, not just itself.
  const std::vector<const char*> texts = {
      "{}",
      R"({"url": 5, "clicks": "3", "scale": "big", "enabled": 1, "weights": [1, "2"],
            "note": 7, "size": [640, 100], "alternatives": {"width": 1}})",
      R"({"url": null, "clicks": null, "scale": null, "enabled": null, "weights": null,
            "size": null, "alternatives": [{"width": 1}, 5]})",
      R"({"clicks": 3.5, "weights": {"0": 1}, "size": "640x100"})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const auto banner = engine::ParseRecord<Banner>(text);
    // The record itself still succeeds, because the top level is an object; a bad field never
    // fails its parent.
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->url, defaults.url);
    EXPECT_EQ(banner->clicks, defaults.clicks);
    EXPECT_EQ(banner->scale, defaults.scale);
    EXPECT_EQ(banner->enabled, defaults.enabled);
    EXPECT_EQ(banner->weights, defaults.weights);
    EXPECT_EQ(banner->note, defaults.note);
    EXPECT_EQ(banner->size.width, defaults.size.width);
    EXPECT_TRUE(banner->alternatives.empty());
  }
}

// One row per rule of ReadValue: what each JSON value becomes in each target type.
TEST(JsonRecordTest, ScalarsAreTakenOnlyWhenTheyFit) {
  // One JSON text and its expected result in five target types. An empty optional expects a false
  // return and an untouched target.
  struct Case {
    const char* json;
    std::optional<std::int64_t> asInt32;  // nullopt: refused
    std::optional<std::int64_t> asUint8;
    std::optional<std::int64_t> asInt64;
    std::optional<double> asFloat;
    std::optional<bool> asBool;
  };
  // Both limits are held in 64 bits so the rows can step past the 32-bit range without overflow:
  // -i32max - 2 is -2147483649, one below the smallest int32.
  const std::int64_t i32max = std::numeric_limits<std::int32_t>::max();
  const std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
  // A number with a zero fraction counts as an integer, so 3.0 reads as 3 while 3.5 is refused.
  // The range rules are tried at both sides of a limit: 255 fits uint8 and 256 does not. Numbers
  // and booleans never stand in for one another.
  const std::vector<Case> cases = {
      {"0", 0, 0, 0, 0.0, std::nullopt},
      {"255", 255, 255, 255, 255.0, std::nullopt},
      {"256", 256, std::nullopt, 256, 256.0, std::nullopt},
      {"-1", -1, std::nullopt, -1, -1.0, std::nullopt},
      {"2147483647", i32max, std::nullopt, i32max, 2147483647.0, std::nullopt},
      {"2147483648", std::nullopt, std::nullopt, i32max + 1, 2147483648.0, std::nullopt},
      {"-2147483649", std::nullopt, std::nullopt, -i32max - 2, -2147483649.0, std::nullopt},
      {"9223372036854775807", std::nullopt, std::nullopt, i64max, 9223372036854775807.0, std::nullopt},
      {"18446744073709551615", std::nullopt, std::nullopt, std::nullopt, 18446744073709551615.0, std::nullopt},
      {"3.0", 3, 3, 3, 3.0, std::nullopt},
      {"3.5", std::nullopt, std::nullopt, std::nullopt, 3.5, std::nullopt},
      {"9.3e18", std::nullopt, std::nullopt, std::nullopt, 9.3e18, std::nullopt},       // past int64
      {"1e300", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},  // past float
      {"true", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true},
      {"\"7\"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"[1]", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto json = ParseJson(c.json);
    ASSERT_TRUE(json);
    // The signed and float targets start at -7, a value that appears in no row, so an overwritten
    // target cannot pass for an untouched one. The bool starts false because the one accepted row
    // is true.
    std::int32_t i32 = -7;
    std::uint8_t u8 = 7;
    std::int64_t i64 = -7;
    float f = -7.0f;
    bool b = false;
    EXPECT_EQ(ReadValue(*json, i32), c.asInt32.has_value());
    EXPECT_EQ(i32, c.asInt32.value_or(-7));
    EXPECT_EQ(ReadValue(*json, u8), c.asUint8.has_value());
    EXPECT_EQ(u8, c.asUint8.value_or(7));
    EXPECT_EQ(ReadValue(*json, i64), c.asInt64.has_value());
    EXPECT_EQ(i64, c.asInt64.value_or(-7));
    EXPECT_EQ(ReadValue(*json, f), c.asFloat.has_value());
    // The expected double is narrowed the same way as the value read. 2147483647 has no exact
    // float and rounds to 2147483648, so comparing against the double would fail.
    EXPECT_EQ(f, static_cast<float>(c.asFloat.value_or(-7.0)));
    EXPECT_EQ(ReadValue(*json, b), c.asBool.has_value());
    EXPECT_EQ(b, c.asBool.value_or(false));
  }
  double big = 0;
  // The same number is refused for a float, whose range ends near 3.4e38, but fits a double.
  EXPECT_TRUE(ReadValue(*ParseJson("1e300"), big));
  EXPECT_EQ(big, 1e300);
}

TEST(JsonRecordTest, ContainersAreTakenWholeOrNotAtAll) {
  std::vector<std::string> names{"keep"};
  // "a" is readable and the 2 after it is not, so a reader that filled the target as it went would
  // leave {"a"} behind. The old content must survive until the whole array has been read.
  EXPECT_FALSE(ReadValue(*ParseJson(R"(["a", 2, "c"])"), names));
  EXPECT_EQ(names, (std::vector<std::string>{"keep"}));
  EXPECT_TRUE(ReadValue(*ParseJson(R"(["a", "b"])"), names));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

  std::map<std::string, float> volumes{{"keep", 1.0f}};
  EXPECT_FALSE(ReadValue(*ParseJson(R"({"music": 0.5, "sound": "loud"})"), volumes));
  EXPECT_EQ(volumes.size(), 1u);
  // Success replaces the map rather than merging into it, so "keep" is gone. The integer 1 is
  // accepted as a float.
  EXPECT_TRUE(ReadValue(*ParseJson(R"({"music": 0.5, "sound": 1})"), volumes));
  EXPECT_EQ(volumes, (std::map<std::string, float>{{"music", 0.5f}, {"sound", 1.0f}}));

  std::optional<int> maybe = 4;
  // For an optional, null is a successful read that empties it, unlike the scalar targets above,
  // which refuse null.
  EXPECT_TRUE(ReadValue(*ParseJson("null"), maybe));
  EXPECT_FALSE(maybe);
  EXPECT_FALSE(ReadValue(*ParseJson("\"x\""), maybe));
  EXPECT_TRUE(ReadValue(*ParseJson("9"), maybe));
  EXPECT_EQ(maybe, 9);

  int fromArray = 1;
  // Fields are looked up in objects only; the key "0" does not index into an array.
  EXPECT_FALSE(ReadField(*ParseJson("[1, 2]"), "0", fromArray));
  EXPECT_EQ(fromArray, 1);
}

TEST(JsonRecordTest, MalformedTextGivesNoValueAndAReason) {
  // The last text needs an explicit length of 11 because it holds a raw NUL inside the string,
  // where a C string would end. It is refused since JSON allows no bare control characters in
  // strings; [1e999999] fails because the number overflows a double.
  const std::vector<std::string> texts = {
      "",         "   ",         "{",           "{\"a\":}",     "[1, 2",      "nul",
      "{'a': 1}", "{} trailing", "{\"a\": 1,}", "\"\xff\xfe\"", "[1e999999]", std::string("{\"a\": \"b\0\"}", 11),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(ParseJson(text, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(engine::ParseRecord<Banner>(text));
  }
  std::string error;
  // This text is valid JSON, so the failure comes from the record step: Banner needs an object.
  // The reason must be filled in for that case too.
  EXPECT_FALSE(engine::ParseRecord<Banner>("[1, 2]", &error));
  EXPECT_FALSE(error.empty());
}

TEST(JsonRecordTest, DumpingInvalidUtf8DoesNotThrow) {
  // The byte 0xFF can never occur in UTF-8. Dumping swaps it for U+FFFD, the three bytes EF BF BD,
  // so the output parses again and the text around it is kept.
  const Json value = {{"name", std::string("bad \xff byte")}, {"n", 1}};
  const std::string text = engine::DumpJson(value);
  const auto back = ParseJson(text);
  ASSERT_TRUE(back);
  std::string name;
  ASSERT_TRUE(ReadField(*back, "name", name));
  EXPECT_EQ(name, "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(engine::DumpJson(Json::parse(R"({"a":[1,2]})")), R"({"a":[1,2]})");
}

}  // namespace

#pragma once

// Plain data records read from and written to JSON (server answers, settings files).
// Records are read field by field and tolerate what outside data does: a missing field
// or one of the wrong type keeps the record's default, unknown fields are ignored, and
// malformed text yields an empty optional. Nothing here throws.
//
// A record type takes part by providing, in its own namespace,
//     bool ReadJson(const engine::Json& value, MyRecord& out);
// (usually: return false unless value.is_object(), then ReadField for each member).
// Records then nest, and std::vector<MyRecord> and ParseRecord<MyRecord> work too.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

/// Parses `text`. On malformed text returns nullopt and, when given, sets `error` to
/// the parser's message (which names the byte position).
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

/// Serialises `value` (compact when indent < 0). Strings that are not valid UTF-8 are
/// written with U+FFFD in place of the bad bytes instead of failing.
std::string DumpJson(const Json& value, int indent = -1);

template <class T>
bool ReadValue(const Json& value, T& target);

namespace json_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
concept HasReadJson = requires(const Json& j, T& t) {
  { ReadJson(j, t) } -> std::convertible_to<bool>;
};

template <class T>
bool ReadInteger(const Json& value, T& target) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (!std::in_range<T>(v)) return false;
    target = static_cast<T>(v);
    return true;
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (!std::in_range<T>(v)) return false;
    target = static_cast<T>(v);
    return true;
  }
  if (value.is_number_float()) {
    // JSON does not tell 3 from 3.0; accept a whole number that fits.
    const double v = value.get<double>();
    const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double low = std::is_signed_v<T> ? -limit : 0.0;
    if (!(v >= low && v < limit) || std::trunc(v) != v) return false;
    target = static_cast<T>(v);
    return true;
  }
  return false;
}

}  // namespace json_detail

/// Stores `value` in `target` when it fits T, and returns true; otherwise leaves
/// `target` untouched and returns false. What fits:
/// - bool: true/false only (not 0/1);
/// - other integers: a whole number within T's range;
/// - float/double: any number within T's range;
/// - std::string: a string;
/// - Json: anything;
/// - std::optional<T>: null (empties it) or what fits T;
/// - std::vector<T>: an array whose every element fits T;
/// - std::map<std::string, T>: an object whose every member fits T;
/// - a record type with ReadJson (see the top of this file).
template <class T>
bool ReadValue(const Json& value, T& target) {
  if constexpr (std::is_same_v<T, Json>) {
    target = value;
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) return false;
    target = value.get<bool>();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return json_detail::ReadInteger(value, target);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) return false;
    const double v = value.get<double>();
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) {
      return false;
    }
    target = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return false;
    target = value.get_ref<const std::string&>();
    return true;
  } else if constexpr (json_detail::IsOptional<T>::value) {
    if (value.is_null()) {
      target.reset();
      return true;
    }
    typename T::value_type inner{};
    if (!ReadValue(value, inner)) return false;
    target = std::move(inner);
    return true;
  } else if constexpr (json_detail::IsVector<T>::value) {
    if (!value.is_array()) return false;
    T items;
    items.reserve(value.size());
    for (const Json& element : value) {
      typename T::value_type item{};
      if (!ReadValue(element, item)) return false;
      items.push_back(std::move(item));
    }
    target = std::move(items);
    return true;
  } else if constexpr (json_detail::IsStringMap<T>::value) {
    if (!value.is_object()) return false;
    T items;
    for (const auto& [key, element] : value.items()) {
      typename T::mapped_type item{};
      if (!ReadValue(element, item)) return false;
      items.emplace(key, std::move(item));
    }
    target = std::move(items);
    return true;
  } else if constexpr (json_detail::HasReadJson<T>) {
    // Read into a copy so a record that fails half way leaves the target whole.
    T record = target;
    if (!ReadJson(value, record)) return false;
    target = std::move(record);
    return true;
  } else {
    static_assert(sizeof(T) == 0, "ReadValue: no JSON reading for this type; give it a ReadJson");
  }
}

/// Reads member `key` of `object` into `target` with ReadValue's rules. Returns false,
/// leaving `target` as it was, when `object` is not an object, lacks the key, or the
/// member does not fit.
template <class T>
bool ReadField(const Json& object, std::string_view key, T& target) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  if (it == object.end()) return false;
  return ReadValue(*it, target);
}

/// Parses `text` into a default-made T with ReadValue. Returns nullopt (with `error`
/// set) for malformed text or a value that does not fit T at all.
template <class T>
std::optional<T> ParseRecord(std::string_view text, std::string* error = nullptr) {
  std::optional<Json> json = ParseJson(text, error);
  if (!json) return std::nullopt;
  T record{};
  if (!ReadValue(*json, record)) {
    if (error) *error = "JSON text has the wrong shape for this record";
    return std::nullopt;
  }
  return record;
}

}  // namespace engine

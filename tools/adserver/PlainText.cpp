#include "tools/adserver/PlainText.h"

#include <cstdint>
#include <cstdio>

namespace adserver {

namespace {

// Length of the UTF-8 sequence at `text[i]` (1 to 4), or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF count as not UTF-8).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  std::uint32_t value = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(i + k) & 0x3Fu);
  }
  if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  return length;
}

std::string Hex(const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

std::string EscapeForLine(std::string_view text, std::size_t maxBytes) {
  std::string out;
  out.reserve(text.size() < 256 ? text.size() : 256);
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::string piece;
    std::size_t used = Utf8Length(text, i);
    if (used == 0) {
      piece = Hex("\\x%02x", lead);
      used = 1;
    } else if (used == 1) {
      switch (lead) {
        case '\\':
          piece = "\\\\";
          break;
        case '\t':
          piece = "\\t";
          break;
        case '\n':
          piece = "\\n";
          break;
        case '\r':
          piece = "\\r";
          break;
        default:
          piece = (lead < 0x20 || lead == 0x7F) ? Hex("\\x%02x", lead) : std::string(1, text[i]);
          break;
      }
    } else if (used == 2 && lead == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) < 0xA0) {
      // U+0080 to U+009F: a terminal reads U+009B as the start of an escape sequence.
      piece = Hex("\\u%04x", static_cast<std::uint8_t>(text[i + 1]));
    } else {
      piece.assign(text.substr(i, used));
    }
    if (maxBytes != std::string_view::npos && out.size() + piece.size() > maxBytes) {
      out += "...";
      return out;
    }
    out += piece;
    i += used;
  }
  return out;
}

}  // namespace adserver

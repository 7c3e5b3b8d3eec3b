#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace adserver {

/// Text from players or clients made safe for one line of a terminal or a log:
/// backslash, tab, CR and LF become \\ \t \r \n, other control characters (also the
/// 8-bit ones a terminal takes as escapes) \xNN or \u00NN, and bytes that are not
/// UTF-8 \xNN. So a record cannot forge rows or lines or drive the operator's
/// terminal, and nothing is lost: every byte stays visible. With `maxBytes` the result
/// is cut at a character boundary and ends with "...".
std::string EscapeForLine(std::string_view text, std::size_t maxBytes = std::string_view::npos);

}  // namespace adserver

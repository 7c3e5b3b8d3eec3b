/*
 * Reads a script as text and plays it line by line against the engine, stopping at the first
 * failure. RunFile loads the whole file and hands it to RunText, which cuts out one line at a
 * time, splits it with Tokenize, looks the first word up in the registry and passes the rest to
 * its handler. The runner keeps no state between runs apart from its references to the engine and
 * the registry, so whatever earlier lines did to the engine stays done when a later one fails.
 */
#include "engine/script/ScriptRunner.h"

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"

namespace engine {

namespace {

std::string Join(const std::vector<std::string>& words) {
  std::string s;
  for (auto& w : words) {
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

}  // namespace

// Quotes and '#' are special only where a word begins: a#b is one word, and say"a b" gives the two
// words say"a and b". A quoted "" yields an empty word, so it still counts as an argument.
bool ScriptRunner::Tokenize(std::string_view line, std::vector<std::string>& words, std::string* error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // A backslash escapes just a quote or another backslash. Before other characters it stays
        // as typed, so "C:\tmp" keeps its single backslash.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[i + 1];
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        word += line[i++];
      }
      if (!closed) {
        if (error) *error = "a quoted text is not closed";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

ScriptOutcome ScriptRunner::RunFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return ScriptOutcome{false, false, 0, ScriptFailure::GameError, {}, path + ": cannot open the script"};
  std::stringstream ss;
  ss << in.rdbuf();
  return RunText(ss.str(), path);
}

ScriptOutcome ScriptRunner::RunText(std::string_view text, const std::string& name) {
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    std::vector<std::string> words;
    std::string error;
    const std::string where = name + ":" + std::to_string(lineNo) + ": ";
    if (!Tokenize(line, words, &error)) return {false, false, lineNo, ScriptFailure::BadLine, {}, where + error};
    if (words.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // Blank and comment lines never get this far, so words[0] exists.
    const std::string command = words[0];
    const ScriptWords args(words.begin() + 1, words.end());
    const ScriptCommand* found = registry_.Find(command);
    if (!found)
      return {
          false, false, lineNo, ScriptFailure::UnknownCommand, command, where + "unknown command '" + command + "'"};
    const std::string shown = args.empty() ? command : command + " " + Join(args);
    // The word count is checked first, so a handler can index its required arguments without
    // testing the size.
    ScriptResult r = found->shape.Accepts(args.size()) ? found->handler(engine_, args)
                                                       : ScriptResult::BadArgs("expected: " + found->Usage());
    if (!r.ok()) return {false, false, lineNo, r.failure, command, where + shown + ": " + r.message};
    // The echo comes after the handler has succeeded; a failing line appears in the outcome
    // instead.
    engine_.log().WriteScriptEcho("script: " + shown);
    if (r.stop) return {true, true, lineNo, ScriptFailure::None, command, {}};
    if (end == text.size()) break;
  }
  return ScriptOutcome{};
}

}  // namespace engine

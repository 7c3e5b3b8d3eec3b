/*
 * Turns the text of a layer table into rules and checks a source tree against them. ParseRules
 * fills the layers, the bans and the free folders; CheckTree then walks the tree, finds the layer
 * of each source file and compares it with the layer of every quoted include. Matching is done on
 * path text, so it depends on folders ending in a slash and on paths being relative to the root.
 * Problems are collected as strings, and an empty list means that the tree keeps the rules.
 */
#include "tests/layering/LayerCheck.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layering {

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A plain prefix test: thanks to the closing slash, "app/" covers "app/A.h" but not "apple/A.h".
bool InAny(const std::string& path, const std::vector<std::string>& folders) {
  for (auto& f : folders)
    if (StartsWith(path, f)) return true;
  return false;
}

// The layer of a repository path (index into rules.layers), or -1: the longest folder wins.
int LayerOf(const std::string& path, const Rules& rules) {
  // With rows for app/ and app/flow/, the path app/flow/Logo.h matches both, and the longer one
  // decides. On equal length the earlier layer stays, as only a strictly longer match replaces it.
  int best = -1;
  size_t bestLength = 0;
  for (size_t i = 0; i < rules.layers.size(); ++i)
    for (auto& f : rules.layers[i].folders)
      if (StartsWith(path, f) && f.size() > bestLength) {
        best = static_cast<int>(i);
        bestLength = f.size();
      }
  return best;
}

bool IsSource(const fs::path& p) {
  static const char* const kExtensions[] = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
  for (const char* e : kExtensions)
    if (p.extension() == e) return true;
  return false;
}

std::string Folder(std::string word) {
  if (!word.empty() && word.back() != '/') word += '/';
  return word;
}

}  // namespace

// Clears the rules first and stops at the first bad line, so after a failure they may hold the
// lines before it. The error pointer may be null.
bool ParseRules(const std::string& text, Rules& rules, std::string* error) {
  rules = {};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    std::vector<std::string> rest;
    // Every word gets a closing slash, the layer's name too, which is why the name is cut by one
    // character below.
    for (std::string w; words >> w;) rest.push_back(Folder(w));
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (kind == "layer") {
      if (rest.size() < 2) return fail("a layer needs a name and at least one folder");
      std::string name = rest[0].substr(0, rest[0].size() - 1);
      rules.layers.push_back({name, {rest.begin() + 1, rest.end()}});
    } else if (kind == "never") {
      if (rest.size() < 2) return fail("never needs a folder and the folders it may not include");
      rules.never.push_back({rest[0], {rest.begin() + 1, rest.end()}});
    } else if (kind == "free") {
      if (rest.empty()) return fail("free needs at least one folder");
      rules.free.insert(rules.free.end(), rest.begin(), rest.end());
    } else {
      return fail("unknown rule '" + kind + "' (layer, never, free)");
    }
  }
  if (rules.layers.empty()) {
    if (error) *error = "no layers";
    return false;
  }
  return true;
}

std::vector<std::string> CheckTree(const fs::path& root, const Rules& rules) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> problems;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    const std::string rel = fs::relative(p, root).generic_string();
    if (it->is_directory()) {
      // Build folders and hidden folders hold no sources of ours.
      const std::string leaf = p.filename().string();
      // The slash is added so that a free folder matches its own entry. Its contents are then
      // never visited.
      if (leaf.starts_with(".") || leaf == "build" || InAny(rel + "/", rules.free)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !IsSource(p) || InAny(rel, rules.free)) continue;
    const int from = LayerOf(rel, rules);
    // Reported once, and its includes are not read, since there is no layer to compare them with.
    if (from < 0) {
      problems.push_back(rel + ": is in no layer of tests/layering/layers.txt");
      continue;
    }
    std::ifstream in(p);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      // Includes name a path from the repository root; one beside the file is read as such.
      std::string target = m[1];
      // "../../talking/Dino.h" written in engine/core/ becomes talking/Dino.h, so the prefix tests
      // below can place it.
      if (!fs::exists(root / target) && fs::exists(p.parent_path() / target))
        target =
            fs::relative(fs::weakly_canonical(p.parent_path() / target), fs::weakly_canonical(root)).generic_string();
      const std::string where = rel + ":" + std::to_string(number) + ": includes " + target + ": ";
      if (InAny(target, rules.free))
        problems.push_back(where + "nothing outside " + target.substr(0, target.find('/') + 1) + " may include it");
      // A target in no layer gives -1, which is never above from, so such an include passes this
      // test. Includes within one layer pass as well.
      const int to = LayerOf(target, rules);
      if (to > from)
        problems.push_back(where + "layer " + rules.layers[from].name + " may not include layer " +
                           rules.layers[to].name);
      // Bans apply on top of the layer order, so they can also part folders of the same layer, and
      // one include may be reported by several rules.
      for (auto& [folder, banned] : rules.never)
        if (StartsWith(rel, folder))
          for (auto& b : banned)
            if (StartsWith(target, b)) problems.push_back(where + folder + " may not include " + b);
    }
  }
  return problems;
}

}  // namespace layering

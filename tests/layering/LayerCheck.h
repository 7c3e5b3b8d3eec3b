#pragma once
// Reads the layer table and every source file's quoted includes, and names each include
// that crosses a layer the wrong way.
#include <filesystem>
#include <string>
#include <vector>

namespace layering {

struct Layer {
  std::string name;
  std::vector<std::string> folders;  // "engine/core/"
};

struct Rules {
  std::vector<Layer> layers;  // lowest first
  std::vector<std::pair<std::string, std::vector<std::string>>> never;
  std::vector<std::string> free;
};

// False with the line that does not read.
bool ParseRules(const std::string& text, Rules& rules, std::string* error);

// "talking/A.cpp:3: includes content/B.h: layer game may not include layer content";
// a source file in no layer is reported too, so a new folder gets a row.
std::vector<std::string> CheckTree(const std::filesystem::path& root, const Rules& rules);

}  // namespace layering

/*
 * Turns a species name typed by a player or a script into the class name of its controller. One
 * fixed table backs both the parser and the list shown in messages, so an entry added there is
 * accepted and advertised at once. The short names sit in a separate list that is searched second.
 */
#include "island/IslandConfig.h"

#include <algorithm>
#include <cctype>

namespace island {

namespace {

struct Alias {
  const char* alias;
  const char* className;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

const std::vector<PlayableSpecies>& Playable() {
  static const std::vector<PlayableSpecies> kPlayable = {
      {"rapMove", "raptor"},          {"ankyMove", "ankylosaurus"},     {"compMove", "compsognathus"},
      {"MicroraptorMove", "microraptor"}, {"carnMove", "carnotaurus"}, {"Allosaurus", "allosaurus"},
      {"pachy2", "pachycephalosaurus"}, {"paraMove", "parasaurolophus"}, {"protoMove", "protoceratops"},
  };
  return kPlayable;
}

bool ParseIslandSpecies(std::string_view name, std::string& className) {
  static const Alias kShort[] = {{"rap", "rapMove"},     {"anky", "ankyMove"}, {"comp", "compMove"},
                                 {"micro", "MicroraptorMove"}, {"carn", "carnMove"}, {"allo", "Allosaurus"},
                                 {"pachy", "pachy2"},     {"para", "paraMove"}, {"proto", "protoMove"}};
  // Only the input and the class names are lowered, so table names and aliases must be written in
  // lower case. "ALLO" becomes "allo", misses the table and finds "Allosaurus" among the aliases.
  std::string n = Lower(name);
  for (const PlayableSpecies& p : Playable())
    if (n == p.name || n == Lower(p.className)) {
      className = p.className;
      return true;
    }
  for (const Alias& a : kShort)
    if (n == a.alias) {
      className = a.className;
      return true;
    }
  // className keeps its old value here.
  return false;
}

std::string PlayableNames() {
  std::string out;
  for (const PlayableSpecies& p : Playable()) out += (out.empty() ? "" : ", ") + std::string(p.name);
  return out;
}

}  // namespace island

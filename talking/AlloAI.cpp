#include "talking/AlloAI.h"

const AlloAI::Table& AlloAI::Species() {
  static const Table table = [] {
    Table t = Table::From(CarnAI::Species());
    t.clips.push_back({"Largestep", &AlloAI::Largestep});
    t.cues.push_back({"Die", {"Largestep"}, 1.0f, 1.25f, 1.0f, 1.0f});
    return t;
  }();
  return table;
}

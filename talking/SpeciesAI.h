#pragma once
// One scheme, each species a table.
//
// Where several species share one algorithm, the algorithm is written once and each
// species is a table of what differs: its state-name prefix, its clips, its cues, and
// which states play which cue on which frame (or, elsewhere, its constants and bone
// paths). Where the game names a class per species (AnkyAI, RapAI, ...), that class
// stays, but only declares its fields and its table; it adds no behaviour of its own.
// A new species is a new table, never a copy of a neighbour's code. The dinosaurs'
// animator controllers are made the same way (content/controllers/make_controllers.py:
// one function per shared shape of states, a few lines per species), and the island's
// species follow both.
//
// Here the shared algorithm is DinoAI (the wander behaviour and its frame-timed cue
// player); SpeciesAI<Self> runs it with Self's table:
//
//   class MicroAI : public SpeciesAI<MicroAI> {
//    public:
//     Clip Troo1, Troo2, ...;        // the clip fields a scene fills (FillClips)
//     static const Table& Species();  // prefix, clips by name, cues and rules (MicroAI.cpp)
//   };
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "talking/DinoAI.h"

// A cue of a species: the clips it picks from (by field name), its pitch and volume range.
struct SpeciesCue {
  std::string name;
  std::vector<std::string> clips;
  float minPitch = 1, maxPitch = 1;
  float minVolume = 1, maxVolume = 1;
};

template <class Self>
struct SpeciesTable {
  using ClipField = std::shared_ptr<engine::AudioClip> Self::*;

  std::string prefix;                                    // "Micro": states as in "Micro|Walk"
  std::vector<std::pair<std::string, ClipField>> clips;  // every clip field, by its name
  std::vector<SpeciesCue> cues;
  std::vector<DinoAI::SoundRule> rules;  // in order of test; the first that matches plays

  // The table of a species this one extends (its clip fields are this one's too).
  template <class Base>
  static SpeciesTable From(const SpeciesTable<Base>& base) {
    SpeciesTable t{base.prefix, {}, base.cues, base.rules};
    for (auto& [name, field] : base.clips) t.clips.push_back({name, field});
    return t;
  }
  ClipField Field(const std::string& name) const {
    for (auto& [n, field] : clips)
      if (n == name) return field;
    throw std::logic_error(prefix + " has no clip field " + name);
  }
};

template <class Self, class Base = DinoAI>
class SpeciesAI : public Base {
 public:
  using Clip = std::shared_ptr<engine::AudioClip>;
  using Table = SpeciesTable<Self>;

  void Update() override { this->SpeciesUpdate(); }

  // Sets every clip field to find(its name), e.g. from a sound bank.
  template <class Find>
  void FillClips(Find&& find) {
    for (auto& [name, field] : Self::Species().clips) static_cast<Self&>(*this).*field = find(name);
  }

 protected:
  SpeciesAI() {
    const Table& t = Self::Species();
    this->statePrefix_ = t.prefix;
    for (const SpeciesCue& cue : t.cues)  // a cue naming a field the species lacks is a table fault
      for (const std::string& clip : cue.clips) t.Field(clip);
  }

  std::vector<DinoAI::Cue> SpeciesCues() const override {
    const Table& t = Self::Species();
    const Self& self = static_cast<const Self&>(*this);
    std::vector<DinoAI::Cue> cues;
    cues.reserve(t.cues.size());
    for (const SpeciesCue& row : t.cues) {
      DinoAI::Cue cue{row.name, {}, row.minPitch, row.maxPitch, row.minVolume, row.maxVolume};
      for (const std::string& clip : row.clips) cue.clips.push_back(self.*t.Field(clip));
      cues.push_back(std::move(cue));
    }
    return cues;
  }

  void SpeciesSounds() override { this->PlayFirstRule(Self::Species().rules); }
};

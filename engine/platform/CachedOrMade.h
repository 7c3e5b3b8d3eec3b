#pragma once
// The one way a thing the game makes is taken from its cache or made and kept: a good
// file is used; a damaged or out-of-date one is said in the log and the thing made
// again; a cache that cannot be written is said and the game goes on without it.
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/CacheFile.h"

namespace engine {

// How the log names the thing: "<owner>: the cached <thing> ...".
struct CachedThing {
  std::string owner;  // "BodyMesh"
  std::string thing;  // "Tyrannosaurus skin"
  bool plural = false;  // "sounds are", "skin is"
  std::string whole;    // what a payload that does not read back lacks: "skin"
};

// `load(payload, T&)` reads a payload back (false when it is not a whole one); `save(T)`
// writes one; `make()` makes the thing afresh.
template <class T, class Load, class Save, class Make>
T CachedOrMade(Engine& engine, const CacheFiles& files, uint64_t key, size_t maxBytes, const CachedThing& what,
               Load&& load, Save&& save, Make&& make) {
  const std::string path = files.PathFor(engine.application(), key);
  CacheReadResult cached = files.Read(path, key, maxBytes);
  if (cached.ok()) {
    T thing{};
    if (load(cached.payload, thing)) return thing;
    cached.status = CacheReadStatus::Damaged;
    cached.why = "it holds no whole " + what.whole;
  }
  const std::string head = what.owner + ": the cached " + what.thing;
  const char* again = what.plural ? "; making them again" : "; making it again";
  if (cached.status == CacheReadStatus::Damaged)
    engine.log().Write(LogLevel::Warning,
                       head + " " + path + (what.plural ? " are" : " is") + " damaged (" + cached.why + ")" + again);
  else if (cached.status == CacheReadStatus::Stale)
    engine.log().Write(LogLevel::Info, head + (what.plural ? " were " : " was ") + cached.why + again);
  T thing = make();
  if (!path.empty() && !files.Write(path, key, save(thing)))
    engine.log().Write(LogLevel::Warning, what.owner + ": could not keep the " + what.thing + " in " + path);
  return thing;
}

}  // namespace engine

#pragma once
// Reading small files the game keeps in its data folder (cached ads, settings). The
// folder is the player's, so a file there may be anything: a FIFO that would block the
// frame loop forever, a link to a device that never ends, a file far larger than any we
// write. Only a regular file within the size cap is read.
#include <cstddef>
#include <string>

namespace engine {

struct FileReadResult {
  enum class Status {
    Ok,       // `bytes` holds the whole file
    Missing,  // nothing at that path (not an error for an optional file)
    Refused,  // there is something, but it cannot or must not be read; `error` says why
  };
  Status status = Status::Missing;
  std::string bytes;
  std::string error;
  bool ok() const { return status == Status::Ok; }
};

/// Reads the whole file at `path` when it is a regular file (also behind a symbolic
/// link) of at most `maxBytes`. Never blocks on a FIFO or device: those are refused.
FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace engine

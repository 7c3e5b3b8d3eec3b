#include "engine/platform/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  FileReadResult result;
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one. The type is
  // checked on the open descriptor, so a file swapped after a check cannot slip through.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.status = FileReadResult::Status::Refused;
    result.error = "cannot open '" + path + "': " + std::strerror(errno);
    return result;
  }
  struct stat info {};
  result.status = FileReadResult::Status::Refused;
  if (::fstat(fd, &info) != 0) {
    result.error = "cannot read '" + path + "': " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    result.error = "'" + path + "' is not a regular file";
  } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    result.error = "'" + path + "' has " + std::to_string(info.st_size) + " bytes, more than the allowed " +
                   std::to_string(maxBytes);
  } else {
    result.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    for (;;) {
      // Room past the announced size tells a file that grew since fstat.
      if (got == result.bytes.size()) {
        if (got > maxBytes) break;
        result.bytes.resize(std::min(got + 65536, maxBytes + 1));
      }
      const ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result.error = "cannot read '" + path + "': " + std::strerror(errno);
        break;
      }
      if (n == 0) {
        result.bytes.resize(got);
        result.status = FileReadResult::Status::Ok;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    if (result.status != FileReadResult::Status::Ok && result.error.empty())
      result.error = "'" + path + "' grew past the " + std::to_string(maxBytes) + " bytes allowed";
  }
  ::close(fd);
  if (!result.ok()) result.bytes.clear();
  return result;
}

}  // namespace engine

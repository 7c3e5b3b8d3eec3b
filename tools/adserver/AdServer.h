#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace adserver {

class AdStore;

struct AdServerSettings {
  /// Loopback by default: the server is only reachable from elsewhere when asked.
  std::string host = "127.0.0.1";
  /// 0 picks a free port; Port() tells which.
  int port = 0;
  /// Largest request body accepted, in any transfer encoding; larger ones are answered
  /// 413 and what comes past the limit is dropped unread into memory.
  std::size_t maxBodyBytes = 64 * 1024;
  /// Request headers: more of them, or more bytes of them, are answered 431.
  std::size_t maxHeaderCount = 64;
  std::size_t maxHeaderBytes = 8 * 1024;
  /// Longer addresses (path and query) are answered 414.
  std::size_t maxAddressBytes = 8 * 1024;
  /// Connections waiting to be accepted; the system caps it (net.core.somaxconn).
  int listenBacklog = 4096;
  /// Worker threads, each serving many connections; 0 picks one per core (2 to 16).
  int threads = 0;
  /// Open connections in all, and from one client address. Past them a new connection
  /// is closed at once. The total is also kept below the process's file limit.
  unsigned maxConnections = 10000;
  unsigned maxConnectionsPerAddress = 64;
  /// A connection that sends nothing for this long is closed.
  std::chrono::milliseconds idleTimeout{10000};
  /// Each request must arrive whole (its head and body) within this long of the
  /// connection opening or of the answer before it; one trickling in is cut off.
  std::chrono::milliseconds requestTimeout{10000};
  /// Write requests per client address and minute (IPv6 addresses count by their /64
  /// network); more are answered 429 with Retry-After. 0: no limit.
  int clicksPerMinute = 30;
  int feedbackPerMinute = 10;
  /// Receives one line per answered request ("GET /api/ad/banner 200") and each handler
  /// failure, with client text escaped and cut short; called from the worker threads.
  /// Empty: nothing is logged.
  std::function<void(const std::string&)> log;
};

/// The house-ad and feedback HTTP server over an AdStore.
///
/// Routes (every answer but a picture is JSON; errors are {"error": "..."}):
///   GET  /api/ad/fullscreen[?for_kids=true]  the next full-screen ad, 404 if none
///   GET  /api/ad/banner[?for_kids=true]      the next banner ad, 404 if none
///   GET  /pictures/<name>.png                a picture of an ad, image/png
///   POST /api/ad/<id>/click                  counts a click, 404 for an unknown id
///   POST /feedback                           stores {"app_id","user_id","content"}
///
/// Refusals: 400 for malformed JSON (also numbers out of range) or a member that is not
/// a string, and for HTTP that cannot be parsed; 404 for unknown paths, ads and
/// pictures (a picture name is never looked up on disk, so no path can leave the
/// store); 408 for a request that does not arrive in time; 413 for a body over
/// maxBodyBytes (a refused click counts nothing); 414 for an over-long address; 431
/// for too many or too large headers; 429 with Retry-After past a rate limit; 500 when
/// the store fails.
///
/// Bind() and Run() are called from one thread; Stop() from any thread. The store
/// must outlive the server.
class AdServer {
 public:
  AdServer(AdStore& store, AdServerSettings settings = {});
  ~AdServer();
  AdServer(const AdServer&) = delete;
  AdServer& operator=(const AdServer&) = delete;

  /// Opens the listening socket; returns the port, or -1 when the address cannot be
  /// bound (in use, not an address of this machine).
  int Bind();
  /// Serves until Stop(); returns false if it was not bound or failed to serve.
  bool Run();
  void Stop();
  bool IsRunning() const;
  int Port() const { return port_; }

 private:
  struct Impl;

  int port_ = -1;
  std::unique_ptr<Impl> impl_;
};

}  // namespace adserver

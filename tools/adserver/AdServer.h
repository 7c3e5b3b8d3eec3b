#pragma once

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
  /// Largest request body accepted; larger ones are answered 413.
  std::size_t maxBodyBytes = 64 * 1024;
  /// Receives one line per request ("GET /api/ad/banner 200") and each handler
  /// failure; called from the server's worker threads. Empty: nothing is logged.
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
/// Refusals: 400 for malformed JSON or a member that is not a string, and for HTTP
/// that cannot be parsed; 404 for unknown paths, ads and pictures (a picture name is
/// never looked up on disk, so no path can leave the store); 413 for a body over
/// maxBodyBytes (a refused click counts nothing); 414 for an over-long address.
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

  AdServerSettings settings_;
  int port_ = -1;
  std::unique_ptr<Impl> impl_;
};

}  // namespace adserver

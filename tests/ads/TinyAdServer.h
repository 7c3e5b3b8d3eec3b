#pragma once
// A tiny house-ad server on loopback for the client tests: every answer is set by the
// test (status, body), and every request is recorded.
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"

struct SeenRequest {
  std::string method, path, forKids, accept, body;
  bool hasQuery = false;
};

class TinyAdServer {
 public:
  TinyAdServer() {
    server_.set_tcp_nodelay(true);
    auto handle = [this](const char* method) {
      return [this, method](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        seen_.push_back({method, req.path, req.get_param_value("for_kids"), req.get_header_value("accept"), req.body,
                         !req.params.empty()});
        auto it = answers_.find(std::string(method) + " " + req.path);
        if (it == answers_.end()) {
          res.status = 404;
          return;
        }
        res.status = it->second.first;
        // A 3xx answer's body is where it points, sent as Location.
        if (res.status >= 300 && res.status < 400) res.set_header("Location", it->second.second);
        res.set_content(it->second.second, "application/octet-stream");
      };
    };
    server_.Get(R"(.*)", handle("GET"));
    server_.Post(R"(.*)", handle("POST"));
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TinyAdServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void Answer(const std::string& methodAndPath, int status, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[methodAndPath] = {status, std::move(body)};
  }
  std::vector<SeenRequest> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  int Count(const std::string& method, const std::string& path) {
    int n = 0;
    for (auto& r : seen())
      if (r.method == method && r.path == path) ++n;
    return n;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::pair<int, std::string>> answers_;
  std::vector<SeenRequest> seen_;
};

// A w × h PNG of one colour.
std::string PngBytes(int w, int h, uint8_t r, uint8_t g, uint8_t b);

// Runs frames, in real time, until `done` or `seconds` pass; web answers need real time.
template <class F>
bool PumpUntil(engine::Engine& eng, F done, double seconds = 5) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    eng.Step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

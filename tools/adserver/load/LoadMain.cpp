// dino-adserver-load: many concurrent clients against house-ad servers on this
// machine, for capacity runs on demand (never part of the test suite). Each client
// opens a connection per request, as the game does, from one of many loopback
// addresses (127.0.0.2 and up) so the servers see many players; targets are taken in
// turn like a balancer would. Only loopback targets are accepted.
//
//   dino-adserver-load --target 127.0.0.1:8765 [--target ...] [--clients 2000]
//                      [--requests 100000] [--sources 250] [--pid PID ...]
//                      [--timeout-ms 10000]
//
// Prints latency percentiles, answers by status, errors by kind, and the resident
// memory of each --pid at every tenth of the run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
  sockaddr_in address{};
  std::string text;
};

struct Options {
  std::vector<Target> targets;
  int clients = 2000;
  long requests = 100000;
  int sources = 250;
  int timeoutMs = 10000;
  int threads = 4;
  std::vector<int> pids;
};

// What a player's game asks for, in about these shares: ads most, pictures with them,
// now and then a click or a feedback post.
std::string RequestFor(long number) {
  // Twenty consecutive numbers make one full mix: 7 fullscreen ads, 6 banners, 4 pictures, 2
  // clicks and 1 feedback post. The choice depends on the number alone, so two runs with equal
  // --requests send the same set.
  const long pick = number % 20;
  const int ad = static_cast<int>(number % 5) + 1;
  if (pick < 7)
    return "GET /api/ad/fullscreen" + std::string(number % 3 == 0 ? "?for_kids=true" : "") +
           " HTTP/1.1\r\nHost: load\r\n\r\n";
  if (pick < 13) return "GET /api/ad/banner HTTP/1.1\r\nHost: load\r\n\r\n";
  if (pick < 17) return "GET /pictures/ad-" + std::to_string(ad) + "-icon.png HTTP/1.1\r\nHost: load\r\n\r\n";
  if (pick < 19)
    return "POST /api/ad/" + std::to_string(ad) +
           "/click HTTP/1.1\r\nHost: load\r\naccept: application/json\r\nContent-Length: 0\r\n\r\n";
  const std::string body = "{\"app_id\":\"org.dinogame.load\",\"user_id\":\"load " + std::to_string(number) +
                           "\",\"content\":\"the dinosaur is lovely\"}";
  return "POST /feedback HTTP/1.1\r\nHost: load\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One Runner's tally, written by its thread alone and merged in main after the join, so it needs
// no lock. A request lands either in errors or in statuses plus latencyUs, so failures leave no
// latency. An answer of 500 is still a status.
struct Stats {
  std::vector<std::uint32_t> latencyUs;
  std::map<int, long> statuses;
  std::map<std::string, long> errors;
};

// One simulated player, used for one request after another. fd is -1 while no connection is open,
// and Advance and the timeout scan skip such a client. source stays fixed, while target moves on
// with each request.
struct Client {
  int fd = -1;
  std::string request;
  std::size_t sent = 0;
  std::string answer;
  Clock::time_point started;
  bool connecting = false;
  std::size_t source = 0;
  std::size_t target = 0;
};

// Drives a share of the clients on one thread with non-blocking sockets and epoll. Start opens a
// connection for the next request number, Advance takes it through connect, send and receive, and
// Finish records the result and calls Start again, so a client stays busy until the numbers run
// out. The two counters are shared with the other runners.
class Runner {
 public:
  Runner(const Options& options, std::atomic<long>& issued, std::atomic<long>& done)
      : options_(options), issued_(issued), done_(done) {}

  void Run(int first, int count) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    // Sized once, before the first Start: epoll keeps a pointer to each Client, and a later resize
    // could move them.
    clients_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      clients_[static_cast<std::size_t>(i)].source = static_cast<std::size_t>(first + i);
      clients_[static_cast<std::size_t>(i)].target = static_cast<std::size_t>(first + i);
      Start(clients_[static_cast<std::size_t>(i)]);
    }
    std::vector<epoll_event> events(256);
    while (active_ > 0) {
      // The wait ends after 100 ms even without events, so the timeout scan below also runs when
      // the servers are silent.
      const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
      for (int e = 0; e < n; ++e)
        Advance(*static_cast<Client*>(events[static_cast<std::size_t>(e)].data.ptr),
                events[static_cast<std::size_t>(e)].events);
      const auto now = Clock::now();
      for (Client& client : clients_)
        if (client.fd >= 0 && now - client.started > std::chrono::milliseconds(options_.timeoutMs))
          Finish(client, 0, "timeout");
    }
    ::close(epoll_);
  }

  Stats stats;

 private:
  void Start(Client& client) {
    // Each number goes to one client across all threads. Once the numbers reach the limit, a
    // client stays idle without raising active_, which is how the loop in Run comes to its end.
    const long number = issued_.fetch_add(1);
    if (number >= options_.requests) return;
    ++active_;
    client.request = RequestFor(number);
    client.sent = 0;
    client.answer.clear();
    client.started = Clock::now();
    client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (client.fd < 0) {
      Finish(client, 0, std::string("socket: ") + std::strerror(errno));
      return;
    }
    int one = 1;
    ::setsockopt(client.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(
        INADDR_LOOPBACK + 1 + static_cast<std::uint32_t>(client.source % static_cast<std::size_t>(options_.sources)));
    ::bind(client.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    // With two targets client 0 uses targets 0, 1, 0 in turn and client 1 uses 1, 0, 1, so the
    // load is spread from the first request on.
    const Target& target = options_.targets[client.target++ % options_.targets.size()];
    client.connecting = true;
    if (::connect(client.fd, reinterpret_cast<const sockaddr*>(&target.address), sizeof target.address) != 0 &&
        errno != EINPROGRESS) {
      Finish(client, 0, std::string("connect: ") + std::strerror(errno));
      return;
    }
    epoll_event event{};
    event.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
    event.data.ptr = &client;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, client.fd, &event);
  }

  // Takes one client as far as its socket allows; one call may finish the connect, send the
  // request and read the answer. After a Finish it must return at once, because the client may
  // already hold its next request on a new socket, to which these events do not apply.
  void Advance(Client& client, std::uint32_t events) {
    if (client.fd < 0) return;
    if (client.connecting && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
      // Being writable only means that the connect has ended; SO_ERROR tells whether it worked.
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &error, &length);
      if (error != 0) {
        Finish(client, 0, std::string("connect: ") + std::strerror(error));
        return;
      }
      client.connecting = false;
    }
    if (!client.connecting && client.sent < client.request.size() && (events & EPOLLOUT)) {
      const ssize_t sent =
          ::send(client.fd, client.request.data() + client.sent, client.request.size() - client.sent, MSG_NOSIGNAL);
      // EAGAIN is no failure: sent stays as it was and the next EPOLLOUT tries again.
      if (sent < 0 && errno != EAGAIN) {
        Finish(client, 0, std::string("send: ") + std::strerror(errno));
        return;
      }
      if (sent > 0) client.sent += static_cast<std::size_t>(sent);
      if (client.sent == client.request.size()) {
        // epoll is level-triggered here, and a socket with room to write would wake the loop
        // without pause, so interest in writing ends with the request.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.ptr = &client;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, client.fd, &event);
      }
    }
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
      char buffer[16384];
      while (true) {
        const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (got > 0) {
          client.answer.append(buffer, static_cast<std::size_t>(got));
          if (Complete(client)) return;
          continue;
        }
        if (got == 0) {
          Finish(client, 0, client.answer.empty() ? "closed without an answer" : "answer cut off");
          return;
        }
        if (errno != EAGAIN) Finish(client, 0, std::string("recv: ") + std::strerror(errno));
        return;
      }
    }
  }

  // True (and the request finished) once the whole answer is in.
  bool Complete(Client& client) {
    // The whole answer is the header, the 4 bytes of the blank line and the body: with head at 80
    // and a Content-Length of 42 it needs 126 bytes. If no Content-Length is found before the
    // blank line, the body counts as empty.
    const std::size_t head = client.answer.find("\r\n\r\n");
    if (head == std::string::npos) return false;
    const std::size_t lengthAt = client.answer.find("Content-Length: ");
    std::size_t length = 0;
    if (lengthAt != std::string::npos && lengthAt < head)
      length = std::strtoul(client.answer.c_str() + lengthAt + 16, nullptr, 10);
    if (client.answer.size() < head + 4 + length) return false;
    // The code follows a prefix of 9 characters, so HTTP/1.1 200 OK gives 200. Status 0 marks an
    // answer that does not begin this way.
    const int status = client.answer.starts_with("HTTP/1.1 ") ? std::atoi(client.answer.c_str() + 9) : 0;
    Finish(client, status, status == 0 ? "not HTTP" : "");
    return true;
  }

  // Ends each started request once, whatever the outcome, which keeps done_ in step with the
  // numbers issued; main waits for done_ to reach the request count. An empty error means success.
  // active_ drops here before Start may raise it again.
  void Finish(Client& client, int status, const std::string& error) {
    if (client.fd >= 0) ::close(client.fd);
    client.fd = -1;
    --active_;
    ++done_;
    if (!error.empty()) {
      ++stats.errors[error];
    } else {
      ++stats.statuses[status];
      stats.latencyUs.push_back(static_cast<std::uint32_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - client.started).count()));
    }
    Start(client);
  }

  const Options& options_;
  std::atomic<long>& issued_;
  std::atomic<long>& done_;
  int epoll_ = -1;
  long active_ = 0;
  std::vector<Client> clients_;
};

// Reads the number after the 6-character VmRSS label; atol skips the blanks before it. Gives -1 if
// the process is gone or has no such line, and main prints that value like the others.
long ResidentKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  return -1;
}

bool ParseTarget(const std::string& text, Target& target) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  target.text = text;
  target.address.sin_family = AF_INET;
  target.address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(text.c_str() + colon + 1)));
  if (::inet_pton(AF_INET, text.substr(0, colon).c_str(), &target.address.sin_addr) != 1) return false;
  // Load goes to this machine only.
  return (ntohl(target.address.sin_addr.s_addr) >> 24) == 127;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--target") {
      Target target;
      if (!ParseTarget(next(), target)) {
        std::cerr << "dino-adserver-load: a target is a loopback IPv4 address and port (127.0.0.1:8765)\n";
        return 2;
      }
      options.targets.push_back(target);
    } else if (arg == "--clients") {
      options.clients = std::atoi(next().c_str());
    } else if (arg == "--requests") {
      options.requests = std::atol(next().c_str());
    } else if (arg == "--sources") {
      options.sources = std::clamp(std::atoi(next().c_str()), 1, 250);
    } else if (arg == "--timeout-ms") {
      options.timeoutMs = std::atoi(next().c_str());
    } else if (arg == "--threads") {
      options.threads = std::max(1, std::atoi(next().c_str()));
    } else if (arg == "--pid") {
      options.pids.push_back(std::atoi(next().c_str()));
    } else {
      std::cerr << "usage: dino-adserver-load --target 127.0.0.1:PORT [--target ...] [--clients N] [--requests N]\n"
                   "                          [--sources N] [--pid PID ...] [--timeout-ms N] [--threads N]\n";
      return 2;
    }
  }
  if (options.targets.empty() || options.clients < 1 || options.requests < 1) {
    std::cerr << "dino-adserver-load: at least one --target, and clients and requests above 0\n";
    return 2;
  }
  // Each client holds a socket, so the default 2000 would not fit a soft limit of 1024. If raising
  // it fails, the run goes on.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  std::atomic<long> issued = 0;
  std::atomic<long> done = 0;
  const int threads = std::min(options.threads, options.clients);
  // Held by pointer because the threads keep the Runner addresses while this vector grows.
  std::vector<std::unique_ptr<Runner>> runners;
  std::vector<std::thread> workers;
  std::vector<std::vector<long>> memory(options.pids.size());
  for (std::size_t p = 0; p < options.pids.size(); ++p) memory[p].push_back(ResidentKiB(options.pids[p]));
  const auto start = Clock::now();
  for (int t = 0; t < threads; ++t) {
    // Both bounds come from one formula, so the shares join without gap or overlap: 10 clients on
    // 4 threads split at 0, 2, 5, 7 and 10, giving 2, 3, 2 and 3.
    const int first = options.clients * t / threads;
    const int count = options.clients * (t + 1) / threads - first;
    runners.push_back(std::make_unique<Runner>(options, issued, done));
    workers.emplace_back([runner = runners.back().get(), first, count] { runner->Run(first, count); });
  }
  // Memory at every tenth of the run, to see whether it stays flat.
  long nextTenth = options.requests / 10;
  // done counts failures too, so the loop ends even if no server answers. A poll takes at most one
  // sample, so a very short run can show fewer values than tenths.
  while (done < options.requests) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done >= nextTenth) {
      for (std::size_t p = 0; p < options.pids.size(); ++p) memory[p].push_back(ResidentKiB(options.pids[p]));
      nextTenth += options.requests / 10;
    }
  }
  for (std::thread& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  Stats all;
  for (const auto& runner : runners) {
    all.latencyUs.insert(all.latencyUs.end(), runner->stats.latencyUs.begin(), runner->stats.latencyUs.end());
    for (const auto& [status, n] : runner->stats.statuses) all.statuses[status] += n;
    for (const auto& [error, n] : runner->stats.errors) all.errors[error] += n;
  }
  std::sort(all.latencyUs.begin(), all.latencyUs.end());
  // Picks the sorted value at p * (n - 1), rounded down: of 200 latencies p50 is index 99 and p99
  // index 197. Without a successful answer it gives 0.
  const auto percentile = [&](double p) {
    if (all.latencyUs.empty()) return 0.0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(all.latencyUs.size() - 1));
    return all.latencyUs[index] / 1000.0;
  };
  long errors = 0;
  for (const auto& [error, n] : all.errors) errors += n;
  std::printf("targets %zu, clients %d from %d addresses, requests %ld in %.1f s (%.0f/s)\n", options.targets.size(),
              options.clients, options.sources, options.requests, seconds,
              static_cast<double>(options.requests) / seconds);
  std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", percentile(0.5), percentile(0.9),
              percentile(0.99), percentile(1.0));
  std::printf("answers:");
  for (const auto& [status, n] : all.statuses) std::printf("  %d: %ld", status, n);
  std::printf("\nerrors: %ld", errors);
  for (const auto& [error, n] : all.errors) std::printf("  [%s: %ld]", error.c_str(), n);
  std::printf("\n");
  for (std::size_t p = 0; p < options.pids.size(); ++p) {
    std::printf("server %d resident KiB at each tenth:", options.pids[p]);
    for (const long kib : memory[p]) std::printf(" %ld", kib);
    std::printf("\n");
  }
  // A connection error, a timeout or an answer that is not HTTP makes the exit code 1; statuses
  // such as 500 do not.
  return errors == 0 ? 0 : 1;
}

/*
 * Answers a small HTTP API with libmicrohttpd: Bind() opens the socket, Run() starts the library's
 * workers and blocks until Stop(), then tears down in a fixed order. A request lives in one
 * Exchange, made when its first line arrives and deleted by the completion callback. Access() is
 * called repeatedly for it: Begin() checks address, headers, route, announced length and rate
 * limit, the body is then gathered, and Handle() asks the store for the Answer that Send() queues.
 * Beside this, a watchdog thread shares a mutex-guarded table of open connections with the
 * callbacks and cuts those whose request is overdue.
 */
#include "tools/adserver/AdServer.h"

#include <microhttpd.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>
#include <regex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/adserver/AdStore.h"
#include "tools/adserver/PlainText.h"
#include "tools/adserver/RateLimiter.h"

namespace adserver {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Client text in a log line: enough to tell requests apart, never a flood.
constexpr std::size_t kLogTextBytes = 200;
// A body past the limit is read and dropped (the library cannot answer before the body
// ends); one that goes on this much further is not worth reading: the connection closes.
constexpr std::size_t kDropBeyondLimitFactor = 16;

// Client-supplied text (a path, a header) can hold any bytes; replace what is not
// UTF-8 rather than fail the whole answer.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The record the game reads: the nine data fields under their wire names.
json AdJson(const AdRecord& ad) {
  return json{
      {"id", ad.id},
      {"title", ad.title},
      {"app_name", ad.appName},
      {"ad_type", ad.adType},
      {"icon_url", ad.iconUrl},
      {"image_url", ad.imageUrl},
      {"image_half_url", ad.imageHalfUrl},
      {"link_url", ad.linkUrl},
      {"description", ad.description},
  };
}

// Plain data that the checks and handlers return, so that only Send() deals with the library's
// response objects.
struct Answer {
  unsigned status = 200;
  std::string contentType = "application/json";
  std::string body;
  // Extra headers beyond Content-Type, such as Retry-After on a 429.
  std::vector<std::pair<std::string, std::string>> headers;
};

Answer JsonAnswer(unsigned status, const json& body) { return {status, "application/json", Dump(body), {}}; }
Answer ErrorAnswer(unsigned status, const std::string& message) { return JsonAnswer(status, json{{"error", message}}); }

// Begin() picks the route from method and path, and Handle() later switches on it once the body is
// complete.
enum class Route { None, Ad, Picture, Click, Feedback };

// One request from its first line to its answer.
struct Exchange {
  // Begin() measures the address on this raw text, because the path below has lost its query and
  // had its escapes decoded.
  std::string uri;  // as sent, query included
  std::string method;
  std::string path;
  // Tells the first Access() call, which has only the head, from the later ones that bring the
  // body or its end.
  bool started = false;
  Route route = Route::None;
  std::string match;  // the ad kind, picture name or ad id
  std::string body;
  // Counts dropped bytes too, so past the limit it is larger than body.size() and still shows that
  // the body was too large.
  std::size_t received = 0;
};

// One open connection, watched so that a request trickling in is cut off.
struct Watched {
  // Borrowed from the library, which closes it; the watchdog may only shut it down.
  int fd = -1;
  Clock::time_point deadline;
  // True while a request is awaited or arriving, false from Send() until the completion callback.
  // The deadline counts only while it is true.
  bool receiving = true;
  bool answeredOnce = false;
  bool cut = false;
};

// What a client whose first request is overdue is told before its connection closes.
// Written straight to the socket: no answer is queued while a request is still coming.
constexpr char kRequestTimeout[] =
    "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: application/json\r\n"
    "Content-Length: 40\r\n\r\n{\"error\": \"the request came too slowly\"}";
// sizeof includes the closing NUL, hence the minus 1. A changed message must keep Content-Length
// in step, or the client would wait for missing bytes or lose some.
static_assert(sizeof("{\"error\": \"the request came too slowly\"}") - 1 == 40);

// What a header name may hold (an HTTP token).
constexpr char kTokenCharacters[] = "!#$%&'*+-.^_`|~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The sizes are compared first because std::equal is given no end for b. The casts matter because
// std::tolower is undefined for a negative char.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Decodes %XX in place, except %00: a NUL would end the path early, so
// "/pictures/ad-1-icon.png%00.txt" could be served as the picture.
std::size_t Unescape(void*, MHD_Connection*, char* text) {
  // Returns -1 for anything but a hex digit, the closing NUL included, so the checks below stop at
  // the end of the text before reading past it.
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Writing over the input works because out can't overtake in: each step writes one byte and
  // reads one or three.
  char* out = text;
  for (const char* in = text; *in != '\0';) {
    // "%41" becomes 4 * 16 + 1 = 65, "A". "%00", "%zz" and a lone "%" at the end are copied as
    // they stand. Decoding is a single pass, so "%2541" gives "%41" and not "A".
    if (in[0] == '%' && hex(in[1]) >= 0 && hex(in[2]) >= 0 && (in[1] != '0' || in[2] != '0')) {
      *out++ = static_cast<char>(hex(in[1]) * 16 + hex(in[2]));
      in += 3;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
  // The library takes this as the new length of the text, which shrinks by two for each escape
  // decoded.
  return static_cast<std::size_t>(out - text);
}

// The part of a client's address that rate limits count by: the whole IPv4 address,
// the /64 network of an IPv6 one (one host is given a whole /64).
std::string AddressKey(const sockaddr* address) {
  // A missing address, like an unknown family below, gives the empty key, so such clients share
  // one allowance.
  if (address == nullptr) return {};
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    // The key is the four raw address bytes, not printable text.
    return std::string(reinterpret_cast<const char*>(&v4->sin_addr), 4);
  }
  if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    const auto* bytes = reinterpret_cast<const char*>(&v6->sin6_addr);
    // An IPv4 client reaching an IPv6 socket appears as a mapped address. Its last four bytes give
    // the same key as over plain IPv4; the first eight are the same for all mapped clients and
    // would put them under one limit.
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) return std::string(bytes + 12, 4);
    // Eight bytes are the 64 network bits. The length also keeps these keys apart from the
    // four-byte IPv4 ones.
    return std::string(bytes, 8);
  }
  return {};
}

}  // namespace

// State shared by the thread in Run(), the library's workers and the watchdog. runMutex guards
// stopRequested, watchMutex guards watched and watchStop. Handlers call the store and the limiters
// with neither lock held, so calls to them can overlap.
struct AdServer::Impl {
  Impl(AdStore& storeIn, AdServerSettings settingsIn)
      : store(storeIn),
        settings(std::move(settingsIn)),
        clickLimit(settings.clicksPerMinute),
        feedbackLimit(settings.feedbackPerMinute) {}

  AdStore& store;
  // Must stay declared before the two limiters, whose constructors read it. Workers read it
  // without a lock, so it must not change while the server runs.
  AdServerSettings settings;
  RateLimiter clickLimit;
  RateLimiter feedbackLimit;
  // -1 while unbound. Bind() fills it, and Run() sets it back to -1 after the library has closed
  // the socket.
  int listenFd = -1;
  // Family of the bound socket, kept so that Run() can start the library in the matching mode.
  int family = AF_INET;

  std::mutex runMutex;
  std::condition_variable runChanged;
  // Nothing sets this back to false, so a Stop() before Run() makes Run() return true without
  // serving, and a stopped server does not serve again.
  bool stopRequested = false;
  std::atomic<bool> running = false;

  // The watchdog holds this while it writes to and shuts down a socket, which makes a closing
  // connection wait in ConnectionChanged() and keeps its descriptor number valid meanwhile.
  std::mutex watchMutex;
  std::condition_variable watchWake;
  std::unordered_map<MHD_Connection*, Watched> watched;

  void Log(const std::string& line) const {
    if (settings.log) settings.log(line);
  }
  std::string LogText(const std::string& text) const { return EscapeForLine(text, kLogTextBytes); }

  // --- connections -----------------------------------------------------------

  void ConnectionChanged(MHD_Connection* connection, MHD_ConnectionNotificationCode code) {
    std::lock_guard lock(watchMutex);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      // Taken out before the library closes the socket, so the watchdog never shuts a
      // number that has since been given to another connection.
      watched.erase(connection);
      return;
    }
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) return;
    // The first deadline runs from the opening of the connection, so a client that connects and
    // sends nothing is also overdue in time.
    watched[connection] = Watched{info->connect_fd, Clock::now() + settings.requestTimeout, true, false};
  }

  // Send() calls this with false, and the completion callback with true once the request is over.
  void SetReceiving(MHD_Connection* connection, bool receiving) {
    std::lock_guard lock(watchMutex);
    const auto found = watched.find(connection);
    // An entry can be missing if no descriptor was reported when the connection opened.
    if (found == watched.end()) return;
    found->second.receiving = receiving;
    if (receiving) {
      // The next request gets a fresh allowance: with 10 s, one that ends at second 3 leaves until
      // second 13 for the whole of the next.
      found->second.deadline = Clock::now() + settings.requestTimeout;
      found->second.answeredOnce = true;
    }
  }

  // Cuts off connections whose request is overdue: the library's own timeout only
  // notices a connection that sends nothing, not one that sends a byte now and then.
  void Watchdog() {
    std::unique_lock lock(watchMutex);
    // Ten looks per timeout, within bounds: 10000 ms gives 1000, held to 500 ms; 100 ms gives 10,
    // raised to 20 ms. A connection can therefore be cut about one tick late.
    const auto tick =
        std::clamp(settings.requestTimeout / 10, std::chrono::milliseconds(20), std::chrono::milliseconds(500));
    while (!watchStop) {
      // The lock is released only during this wait. It needs no predicate, since an early wake-up
      // merely costs one more scan.
      watchWake.wait_for(lock, tick);
      const auto now = Clock::now();
      for (auto& [connection, entry] : watched) {
        // An answer being sent is exempt, however slowly the client reads it. A cut entry stays in
        // the table until the library closes it, and is skipped so that it is not cut again.
        if (!entry.receiving || entry.cut || now < entry.deadline) continue;
        // A kept-alive connection that stays quiet is simply closed: its client may be
        // sending its next request just now and must not read a 408 as the answer.
        if (!entry.answeredOnce)
          (void)::send(entry.fd, kRequestTimeout, sizeof kRequestTimeout - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(entry.fd, SHUT_RDWR);
        entry.cut = true;
      }
    }
  }
  // Guarded by watchMutex; Run() clears it before starting the watchdog and sets it before
  // joining.
  bool watchStop = false;

  // --- requests --------------------------------------------------------------

  // Checks what can be checked before a body is read; an answer here refuses it.
  std::optional<Answer> Begin(MHD_Connection* connection, Exchange& ex) {
    // Runs before the routes are looked at, so an over-long address gets 414 even where its path
    // is unknown.
    if (ex.uri.size() > settings.maxAddressBytes)
      return ErrorAnswer(414, "address too long: the limit is " + std::to_string(settings.maxAddressBytes) + " bytes");

    struct HeaderTally {
      std::size_t count = 0;
      std::size_t bytes = 0;
      bool badName = false;
      std::vector<std::string> lengths;
      std::vector<std::string> codings;
    } tally;
    // The library calls the lambda once per header, and MHD_YES asks for the next. Values are
    // copied into the tally because the checks below compare them after the walk.
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, std::size_t keySize, const char* value, std::size_t valueSize) {
          auto* t = static_cast<HeaderTally*>(cls);
          ++t->count;
          // The 4 stands for the colon, the space and the line end: "Host: a" counts as 4 + 1 + 4
          // = 9 bytes.
          t->bytes += keySize + valueSize + 4;
          const std::string_view name(key, keySize);
          if (name.empty() || name.find_first_not_of(kTokenCharacters) != std::string_view::npos) t->badName = true;
          if (EqualsIgnoringCase(name, "Content-Length")) t->lengths.emplace_back(value, valueSize);
          if (EqualsIgnoringCase(name, "Transfer-Encoding")) t->codings.emplace_back(value, valueSize);
          return MHD_YES;
        },
        &tally);
    if (tally.count > settings.maxHeaderCount || tally.bytes > settings.maxHeaderBytes)
      return ErrorAnswer(431, "request headers too large: at most " + std::to_string(settings.maxHeaderCount) +
                                  " headers of " + std::to_string(settings.maxHeaderBytes) + " bytes in all");
    // Where a request's body ends must be beyond doubt: a proxy in front that reads it
    // otherwise would let one request hide another.
    if (tally.badName) return ErrorAnswer(400, "malformed header name");
    if (!tally.codings.empty() && !tally.lengths.empty())
      return ErrorAnswer(400, "Content-Length and Transfer-Encoding together");
    // The values are compared as text: "5" twice is accepted, while "5" and "05" are refused.
    if (tally.lengths.size() > 1 &&
        std::any_of(tally.lengths.begin(), tally.lengths.end(), [&](const auto& l) { return l != tally.lengths[0]; }))
      return ErrorAnswer(400, "Content-Length given twice with different values");
    // The whole value must be "chunked", so a list such as "gzip, chunked" is refused as well.
    if (tally.codings.size() > 1 || (tally.codings.size() == 1 && !EqualsIgnoringCase(tally.codings[0], "chunked")))
      return ErrorAnswer(501, "the only transfer coding taken is chunked");

    // Compiled once on first use and then only read, so the workers can share them. regex_match
    // must cover the whole path: "/api/ad/banner/x" does not match.
    static const std::regex kAd(R"(/api/ad/(fullscreen|banner))");
    static const std::regex kPicture(R"(/pictures/([A-Za-z0-9_-]{1,64}\.png))");
    // Nine digits at most keep the id within 32 bits: 999999999 is below 2147483647.
    static const std::regex kClick(R"(/api/ad/(\d{1,9})/click)");
    std::smatch m;
    // HEAD takes the same way as GET, down to the store calls.
    const bool read = ex.method == "GET" || ex.method == "HEAD";
    if (read && std::regex_match(ex.path, m, kAd)) {
      ex.route = Route::Ad;
    } else if (read && std::regex_match(ex.path, m, kPicture)) {
      ex.route = Route::Picture;
    } else if (ex.method == "POST" && std::regex_match(ex.path, m, kClick)) {
      ex.route = Route::Click;
    } else if (ex.method == "POST" && ex.path == "/feedback") {
      ex.route = Route::Feedback;
    } else {
      return ErrorAnswer(404, "not found: " + ex.method + " " + ex.path);
    }
    // "/feedback" leaves m empty, since the click pattern tried before it failed, and match then
    // stays empty.
    if (m.size() > 1) ex.match = m[1];

    // Refuses an announced oversize before any of the body is read. A chunked body announces
    // nothing, so Access() also counts what arrives.
    if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length")) {
      std::size_t announced = 0;
      const std::string_view text(length);
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), announced);
      // A number too big for size_t counts as too large. A body of exactly the limit passes: with
      // 65536, only 65537 and up is refused.
      if (error == std::errc::result_out_of_range || (error == std::errc() && announced > settings.maxBodyBytes))
        return TooLarge();
    }

    RateLimiter* limit = ex.route == Route::Click      ? &clickLimit
                         : ex.route == Route::Feedback ? &feedbackLimit
                                                       : nullptr;
    // Comes last so that a request refused above uses up none of the client's allowance.
    if (limit != nullptr) {
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      const auto wait = limit->Take(AddressKey(info ? info->client_addr : nullptr));
      if (wait > Clock::duration::zero()) {
        // Rounded up, because a client told the rounded-down time would return too early: 1.2 s
        // becomes 2.
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
        Answer answer = ErrorAnswer(429, "too many requests: try again in " + std::to_string(seconds) + " s");
        answer.headers.emplace_back("Retry-After", std::to_string(std::max<long long>(seconds, 1)));
        return answer;
      }
    }
    // No answer means that Access() goes on to read the body.
    return std::nullopt;
  }

  Answer TooLarge() const {
    return ErrorAnswer(413, "request body too large: the limit is " + std::to_string(settings.maxBodyBytes) + " bytes");
  }

  // Runs once the body is complete. Exceptions from the store leave here and become a 500 in
  // Access().
  Answer Handle(MHD_Connection* connection, Exchange& ex) {
    switch (ex.route) {
      case Route::Ad: {
        const char* kids = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "for_kids");
        // Only the exact text "true" asks for children's ads; "1", "True" or an empty value counts
        // as false.
        const bool forKids = kids != nullptr && std::string_view(kids) == "true";
        const auto ad = store.NextAd(ex.match, forKids);
        if (!ad) return ErrorAnswer(404, "no " + ex.match + " ad available" + (forKids ? " for kids" : ""));
        return JsonAnswer(200, AdJson(*ad));
      }
      case Route::Picture: {
        // Names are looked up in the store only, never on disk, and only this shape of
        // name gets that far.
        auto png = store.Picture(ex.match);
        if (!png) return ErrorAnswer(404, "unknown picture");
        return Answer{200, "image/png", std::move(*png), {}};
      }
      case Route::Click: {
        std::int32_t id = 0;
        // The result is not checked because the route pattern let through only one to nine digits;
        // "007" gives 7.
        std::from_chars(ex.match.data(), ex.match.data() + ex.match.size(), id);
        const auto clicks = store.CountClick(id);
        if (!clicks) return ErrorAnswer(404, "unknown ad id " + std::to_string(id));
        return JsonAnswer(200, json{{"id", id}, {"clicks", *clicks}});
      }
      case Route::Feedback:
        return Feedback(ex.body);
      // Begin() has already refused a request without a route; the case keeps the switch complete.
      case Route::None:
        break;
    }
    return ErrorAnswer(404, "not found");
  }

  // Turns the body into a record and stores it. An empty body fails to parse and gets a 400;
  // members with other names are ignored.
  Answer Feedback(const std::string& text) {
    json body;
    try {
      body = json::parse(text);
    } catch (const json::parse_error& e) {
      return ErrorAnswer(400, "malformed JSON at byte " + std::to_string(e.byte));
    } catch (const json::exception&) {
      // A number too large for a double: well-formed text, but no value we can hold.
      return ErrorAnswer(400, "malformed JSON: a number is out of range");
    }
    if (!body.is_object()) return ErrorAnswer(400, "feedback must be a JSON object");
    FeedbackRecord feedback;
    // Each wire name is paired with the field it fills, so one loop checks and copies all three.
    const std::pair<const char*, std::string*> fields[] = {
        {"app_id", &feedback.appId}, {"user_id", &feedback.userId}, {"content", &feedback.content}};
    for (const auto& [name, target] : fields) {
      const auto found = body.find(name);
      if (found == body.end()) continue;  // a missing field is stored empty
      if (!found->is_string()) return ErrorAnswer(400, std::string("\"") + name + "\" must be a string");
      *target = found->get<std::string>();
    }
    std::int64_t id = 0;
    try {
      // The store's invalid_argument is treated as the client's mistake and its text is passed on
      // with a 400. Other exceptions go up to Access().
      id = store.AddFeedback(feedback);
    } catch (const std::invalid_argument& e) {
      return ErrorAnswer(400, e.what());
    }
    return JsonAnswer(200, json{{"status", "stored"}, {"id", id}});
  }

  MHD_Result Send(MHD_Connection* connection, const Exchange& ex, const Answer& answer) {
    // The body is copied because the answer may be destroyed as soon as this returns, while the
    // library is still sending.
    MHD_Response* response = MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()),
                                                             MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    // Done before queueing, so that the watchdog can't write its 408 into the socket among the
    // bytes of this answer.
    SetReceiving(connection, false);
    const MHD_Result queued = MHD_queue_response(connection, answer.status, response);
    // Gives up only our reference; a queued response keeps its own until it is sent. It is needed
    // after a failed queueing too, or the response would leak.
    MHD_destroy_response(response);
    Log(ex.method + " " + LogText(ex.path) + " " + std::to_string(answer.status));
    return queued;
  }

  // Called by the library first with the head alone, then once per piece of body, and finally with
  // a size of 0. Returning MHD_NO closes the connection.
  MHD_Result Access(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                    std::size_t* uploadSize, void** requestContext) {
    auto* ex = static_cast<Exchange*>(*requestContext);
    if (ex == nullptr) {  // the address logger did not run: make the context here
      ex = new Exchange;
      *requestContext = ex;
    }
    if (!ex->started) {
      ex->started = true;
      ex->method = method;
      ex->path = url;
      if (auto refusal = Begin(connection, *ex)) return Send(connection, *ex, *refusal);
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      // The size is saved before being set to 0, which tells the library that the whole piece was
      // taken; otherwise it would offer the rest again.
      const std::size_t size = *uploadSize;
      *uploadSize = 0;
      ex->received += size;
      if (ex->received <= settings.maxBodyBytes) {
        ex->body.append(upload, size);
      } else {
        // Swapping with an empty string gives the memory back at once, where clear() may keep it.
        std::string().swap(ex->body);
        // With a limit of 65536 the connection is closed from 1048592 bytes on, as 1048592 / 16 =
        // 65537. Dividing avoids the overflow that multiplying a large limit could cause.
        if (ex->received / kDropBeyondLimitFactor > settings.maxBodyBytes) return MHD_NO;
      }
      return MHD_YES;
    }
    if (ex->received > settings.maxBodyBytes) return Send(connection, *ex, TooLarge());
    Answer answer;
    // An exception must not travel into the C library that called us. The client gets a fixed
    // message, and the details go only to the log.
    try {
      answer = Handle(connection, *ex);
    } catch (const std::exception& e) {
      Log("error in " + ex->method + " " + LogText(ex->path) + ": " + LogText(e.what()));
      answer = ErrorAnswer(500, "internal error");
    }
    return Send(connection, *ex, answer);
  }
};

AdServer::AdServer(AdStore& store, AdServerSettings settings)
    : impl_(std::make_unique<Impl>(store, std::move(settings))) {}

AdServer::~AdServer() {
  Stop();
  // Closes a socket that was bound but not served; after a full Run() listenFd is -1. Stop() above
  // only asks and does not wait, so Run() must have returned before the server is destroyed.
  if (impl_->listenFd >= 0 && !impl_->running) ::close(impl_->listenFd);
}

int AdServer::Bind() {
  Impl& impl = *impl_;
  // A second call opens nothing and returns the same port.
  if (impl.listenFd >= 0) return port_;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(impl.settings.port);
  if (::getaddrinfo(impl.settings.host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  // A host name can give several addresses; the first that can be bound and listened on ends the
  // loop.
  for (addrinfo* a = found; a != nullptr && impl.listenFd < 0; a = a->ai_next) {
    // SOCK_CLOEXEC keeps a program started by this process from inheriting the socket and holding
    // the port.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // No SO_REUSEPORT: a second server on the same port must fail, not take half the clicks.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, impl.settings.listenBacklog) != 0) {
      ::close(fd);
      continue;
    }
    // Asks the system what was bound, since with port 0 the real number is known only now.
    // sockaddr_storage has room for either family.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    impl.family = bound.ss_family;
    impl.listenFd = fd;
  }
  ::freeaddrinfo(found);
  if (impl.listenFd < 0) port_ = -1;
  return port_;
}

bool AdServer::Run() {
  Impl& impl = *impl_;
  if (impl.listenFd < 0) return false;
  const AdServerSettings& s = impl.settings;

  int threads = s.threads;
  // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 2.
  if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 16);
  // Every connection is a file; beyond the process's limit accept() would fail in a loop.
  unsigned maxConnections = s.maxConnections;
  rlimit files{};
  // Leaves 64 descriptors for other files: a limit of 1024 allows 960 connections. The floor of
  // 128 keeps the subtraction from wrapping, so a limit of 50 gives 64.
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    maxConnections =
        std::min<unsigned>(maxConnections, static_cast<unsigned>(std::max<rlim_t>(files.rlim_cur, 128) - 64));
  // The library takes whole seconds and reads 0 as no timeout, so 1500 ms becomes 2 and anything
  // shorter than a second becomes 1.
  const auto idleSeconds =
      static_cast<unsigned>(std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(s.idleTimeout).count()));

  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL;
  // The library must be told the family of the socket it is handed.
  if (impl.family == AF_INET6) flags |= MHD_USE_IPv6;
  if (s.log) flags |= MHD_USE_ERROR_LOG;

  using AccessFn =
      MHD_Result (*)(void*, MHD_Connection*, const char*, const char*, const char*, const char*, std::size_t*, void**);
  // The callbacks go through a variadic call, which converts nothing, so each lambda is first
  // stored as a function pointer of the exact type. They capture nothing and reach Impl through
  // cls.
  AccessFn access = [](void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                       const char* upload, std::size_t* uploadSize, void** context) {
    return static_cast<Impl*>(cls)->Access(connection, url, method, upload, uploadSize, context);
  };
  using UriFn = void* (*)(void*, const char*, MHD_Connection*);
  // Runs before the first Access() call and is the place where the undecoded address is seen. The
  // returned pointer becomes the request context.
  UriFn uriLogger = [](void*, const char* uri, MHD_Connection*) -> void* {
    auto* ex = new Exchange;
    ex->uri = uri;
    return ex;
  };
  using CompletedFn = void (*)(void*, MHD_Connection*, void**, MHD_RequestTerminationCode);
  CompletedFn completed = [](void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
    // The context is owned by the request and freed here, however it ended; deleting null does no
    // harm.
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
    static_cast<Impl*>(cls)->SetReceiving(connection, true);
  };
  using NotifyFn = void (*)(void*, MHD_Connection*, void**, MHD_ConnectionNotificationCode);
  NotifyFn notify = [](void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    static_cast<Impl*>(cls)->ConnectionChanged(connection, code);
  };
  using LoggerFn = void (*)(void*, const char*, va_list);
  LoggerFn logger = [](void* cls, const char* format, va_list args) {
    char text[512];
    // vsnprintf cuts at 511 characters and ends the text, so a long message can't overrun the
    // buffer.
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    static_cast<Impl*>(cls)->Log("http: " + EscapeForLine(line, kLogTextBytes));
  };
  using UnescapeFn = std::size_t (*)(void*, MHD_Connection*, char*);
  UnescapeFn unescape = Unescape;

  {
    // A Stop() after this check is not lost: the wait further down tests the same flag before
    // sleeping.
    std::lock_guard lock(impl.runMutex);
    if (impl.stopRequested) return true;
  }
  // The options are read by position and type up to MHD_OPTION_END, so each value must have the
  // type its option expects, hence the casts. The memory per connection leaves room for twice the
  // allowed head: 2 * (8192 + 8192) = 32768 by default, also the minimum.
  MHD_Daemon* daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, access, &impl, MHD_OPTION_EXTERNAL_LOGGER, logger, &impl, MHD_OPTION_LISTEN_SOCKET,
      impl.listenFd, MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(threads), MHD_OPTION_CONNECTION_LIMIT,
      maxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, s.maxConnectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT,
      idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      static_cast<std::size_t>(std::max<std::size_t>(32 * 1024, 2 * (s.maxHeaderBytes + s.maxAddressBytes))),
      MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_URI_LOG_CALLBACK, uriLogger, &impl, MHD_OPTION_NOTIFY_COMPLETED,
      completed, &impl, MHD_OPTION_NOTIFY_CONNECTION, notify, &impl, MHD_OPTION_UNESCAPE_CALLBACK, unescape, nullptr,
      MHD_OPTION_END);
  if (daemon == nullptr) return false;

  {
    // Workers may already be adding connections, so the table is left alone; the watchdog starts
    // after this with the flag down.
    std::lock_guard lock(impl.watchMutex);
    impl.watchStop = false;
  }
  std::thread watchdog([&impl] { impl.Watchdog(); });
  impl.running = true;
  {
    std::unique_lock lock(impl.runMutex);
    impl.runChanged.wait(lock, [&impl] { return impl.stopRequested; });
  }
  MHD_stop_daemon(daemon);  // closes the listening socket too
  // The number may soon belong to another file, so the destructor must not close it.
  impl.listenFd = -1;
  {
    std::lock_guard lock(impl.watchMutex);
    impl.watchStop = true;
    // Emptied under the same lock as the flag, so a last scan by the watchdog finds no descriptor
    // that has been closed.
    impl.watched.clear();
  }
  // Wakes the watchdog at once instead of letting it wait out its tick. The join must follow,
  // because the thread uses impl.
  impl.watchWake.notify_all();
  watchdog.join();
  impl.running = false;
  return true;
}

void AdServer::Stop() {
  {
    // Setting the flag under the lock keeps it from falling between the test and the sleep of the
    // wait in Run(), where the wake-up would be lost.
    std::lock_guard lock(impl_->runMutex);
    impl_->stopRequested = true;
  }
  impl_->runChanged.notify_all();
}

bool AdServer::IsRunning() const { return impl_->running; }

}  // namespace adserver

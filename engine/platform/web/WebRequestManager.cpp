/*
 * Runs HTTP requests through one curl multi handle on the thread that calls Poll. Send turns the
 * settings into a Transfer, which stays at one heap address while curl holds pointers into it, and
 * queues its easy handle. During Poll curl calls WriteBody and WriteHeader, which count bytes
 * against the limits and collect the answer in the Transfer; Complete then moves it into the
 * WebRequest and settles the result. A queued easy handle has to leave the multi handle before its
 * Transfer is destroyed, an order that both Poll and the destructor keep.
 */
#include "engine/platform/web/WebRequestManager.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

namespace engine {

namespace {

// Far above any honest answer's headers; stops a server that streams headers forever.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// Everything curl writes into while a transfer runs. It lives apart from the
// WebRequest so that the caller may drop its request at any moment: curl's callbacks
// then still write into memory the manager owns, and the next Poll removes it.
struct Transfer {
  std::weak_ptr<WebRequest> request;
  CURL* easy = nullptr;
  // Has to live as long as the easy handle uses it: curl keeps the pointer and does not copy the
  // list.
  curl_slist* headerList = nullptr;
  // Handed to curl by pointer without a copy, so it must not change or move while the transfer
  // runs.
  std::string requestBody;
  std::function<bool(std::span<const std::uint8_t>, std::string&)> bodyHandler;
  long timeoutMs = 0;
  std::size_t maxResponseBytes = 0;
  bool followRedirects = true;

  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string statusLine;
  // Decoded bytes of the current answer. A new status line sets this back to 0, whereas
  // headerBytes keeps adding up across redirects.
  std::size_t bodyBytes = 0;
  std::size_t headerBytes = 0;
  // The callbacks set these two flags when they refuse data, because curl itself reports no more
  // than a general write error; Complete reads them to name the real cause.
  bool overLimit = false;
  bool headersOverLimit = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  // curl holds the address of this object, and the destructor frees both handles, so a copy would
  // free them twice.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    // The easy handle goes first because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }

  // Checks before counting, so a chunk that would pass the limit is refused whole. With a limit of
  // 100 and 90 bytes counted, 10 more are accepted and 11 end the transfer.
  bool AcceptBody(std::size_t bytes) {
    if (bodyBytes + bytes > maxResponseBytes) {
      overLimit = true;
      return false;
    }
    bodyBytes += bytes;
    return true;
  }

  // Nothing resets this count, so the answers of a redirect chain share one allowance of 64 KiB.
  bool AcceptHeader(std::size_t bytes) {
    if (headerBytes + bytes > kMaxHeaderBytes) {
      headersOverLimit = true;
      return false;
    }
    headerBytes += bytes;
    return true;
  }
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (!transfer->AcceptBody(bytes)) return 0;  // curl ends the transfer with a write error
  transfer->body.append(data, bytes);
  return bytes;
}

// Text made of nothing but blanks and line ends gives an empty string; " text/html\r\n" gives
// "text/html".
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// curl passes one complete header line per call, without a terminating zero, hence the view over
// exactly `bytes`. The blank line that closes the headers matches neither branch and is merely
// counted.
std::size_t WriteHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (!transfer->AcceptHeader(bytes)) return 0;
  const std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    // A new status line starts a new answer (after a redirect or a 100 Continue):
    // only the headers of the final answer are kept.
    transfer->statusLine = Trim(line);
    transfer->headers.clear();
    // Whatever body the earlier answer brought goes too, along with its count, so the final answer
    // has the full allowance to itself.
    transfer->body.clear();
    transfer->bodyBytes = 0;
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon, so a value may contain colons: "Date: 10:20:30" gives "Date" and
    // "10:20:30". Repeated names stay separate entries in the order received.
    transfer->headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return bytes;
}

// Three significant digits without trailing zeros: 30000 gives "30", 1500 gives "1.5".
std::string FormatSeconds(long milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", static_cast<double>(milliseconds) / 1000.0);
  return text;
}

}  // namespace

// Keeps curl's types out of the header. The list holds unique_ptrs, so the Transfer addresses that
// curl knows stay valid when the vector grows or an entry is erased.
struct WebRequestManager::Impl {
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;

  static void Complete(Transfer& transfer, CURLcode code);
};

WebRequestManager::WebRequestManager(WebRequestManagerSettings settings)
    : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
  // Reference-counted inside curl, so every manager can pair it with a cleanup.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // May be null; Send then fails each request at once and Poll returns without doing anything.
  impl_->multi = curl_multi_init();
}

// Order matters: handles leave the multi handle, clearing the list frees the easy handles, and the
// multi handle goes after them. Requests that callers still hold get a final result, so none waits
// for ever.
WebRequestManager::~WebRequestManager() {
  for (auto& transfer : impl_->transfers) {
    if (impl_->multi) curl_multi_remove_handle(impl_->multi, transfer->easy);
    if (auto request = transfer->request.lock())
      request->Finish(WebRequestResult::ConnectionError, "Request aborted: web requests were shut down");
  }
  impl_->transfers.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
  curl_global_cleanup();
}

std::shared_ptr<WebRequest> WebRequestManager::Get(std::string url) {
  WebRequestSettings settings;
  settings.url = std::move(url);
  return Send(std::move(settings));
}

std::shared_ptr<WebRequest> WebRequestManager::Post(std::string url, std::string body, std::string contentType) {
  WebRequestSettings settings;
  settings.method = WebMethod::Post;
  settings.url = std::move(url);
  settings.body = std::move(body);
  if (!contentType.empty()) settings.headers.emplace_back("Content-Type", std::move(contentType));
  return Send(std::move(settings));
}

// No data moves here; the transfer first advances in Poll. On a failure the unique_ptr frees the
// half-built Transfer and the caller gets a request that is already finished.
std::shared_ptr<WebRequest> WebRequestManager::Send(WebRequestSettings settings) {
  auto request = std::make_shared<WebRequest>(settings.method, settings.url);
  auto fail = [&](std::string error) {
    request->Finish(WebRequestResult::ConnectionError, std::move(error));
    return request;
  };
  if (!impl_->multi) return fail("Web requests are unavailable: curl could not start");

  auto transfer = std::make_unique<Transfer>();
  transfer->request = request;
  transfer->easy = curl_easy_init();
  if (!transfer->easy) return fail("Web requests are unavailable: curl could not start");
  transfer->requestBody = std::move(settings.body);
  transfer->bodyHandler = std::move(settings.bodyHandler);
  transfer->maxResponseBytes = settings.maxResponseBytes.value_or(settings_.maxResponseBytes);
  // Zero or less means no limit. A tiny value such as 0.0001 s would round to 0 and is raised to 1
  // ms; 2.5 s becomes 2500 ms.
  const double timeout = settings.timeoutSeconds.value_or(settings_.timeoutSeconds);
  // curl reads 0 as "no limit"; a request that asks for a limit always gets one.
  transfer->timeoutMs = timeout > 0 ? std::max(1L, std::lround(timeout * 1000.0)) : 0L;

  for (const auto& [name, value] : settings.headers)
    transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
  // Without this curl holds a large POST back for a second waiting for "100 Continue".
  transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");

  CURL* easy = transfer->easy;
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  // curl copies string options such as this one, unlike the request body and the header list, so
  // settings.url may end with this call.
  curl_easy_setopt(easy, CURLOPT_URL, settings.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  transfer->followRedirects = settings_.maxRedirects > 0;
  // With following turned off the 3xx answer reaches Complete as a finished transfer, instead of
  // failing inside curl as one redirect too many.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, transfer->followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, settings_.maxRedirects);
  // Signals belong to the whole process, so curl must not use them for time-outs in a program with
  // other threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.userAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // what curl can decode
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, transfer->timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, transfer->timeoutMs);
  // Refuses an announced oversized body before any of it is read.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->maxResponseBytes));
  if (settings.method == WebMethod::Post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The size is given so that a body containing zero bytes is sent whole; curl would otherwise
    // measure it as a C string.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->requestBody.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->requestBody.c_str());
  }

  // The list takes ownership after curl has accepted the handle, so everything in `transfers` is
  // also in the multi handle, as Poll and the destructor assume.
  const CURLMcode added = curl_multi_add_handle(impl_->multi, easy);
  if (added != CURLM_OK) return fail(std::string("Request could not be queued: ") + curl_multi_strerror(added));
  impl_->transfers.push_back(std::move(transfer));
  return request;
}

// Called once the transfer has left both the list and the multi handle. Status and headers are
// stored before the verdict, so a failed request shows them too.
void WebRequestManager::Impl::Complete(Transfer& transfer, CURLcode code) {
  auto request = transfer.request.lock();
  if (!request) return;

  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  request->responseCode_ = status;
  request->responseHeaders_ = std::move(transfer.headers);

  if (code != CURLE_OK) {
    // The limits come before the general case, since curl's own text for a refused write would
    // mislead. CURLE_FILESIZE_EXCEEDED covers an announced length, where no callback ran and
    // overLimit is still false.
    if (transfer.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
      request->Finish(WebRequestResult::DataError,
                      "Response is larger than the limit of " + std::to_string(transfer.maxResponseBytes) + " bytes");
      return;
    }
    if (transfer.headersOverLimit) {
      request->Finish(WebRequestResult::DataError,
                      "Response headers are larger than the limit of " + std::to_string(kMaxHeaderBytes) + " bytes");
      return;
    }
    std::string detail = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(code);
    if (code == CURLE_OPERATION_TIMEDOUT) {
      request->Finish(WebRequestResult::ConnectionError,
                      "Request timeout after " + FormatSeconds(transfer.timeoutMs) + " s (" + detail + ")");
    } else {
      request->Finish(WebRequestResult::ConnectionError, std::move(detail));
    }
    return;
  }

  // Moved before the status is judged, so an HTTP error keeps the body the server sent with it.
  request->body_ = std::move(transfer.body);
  // Without redirects a 3xx answer is not the thing asked for: its body is the
  // server's note about where to go, and must not pass for the resource.
  if (!transfer.followRedirects && status >= 300 && status < 400) {
    request->Finish(WebRequestResult::ProtocolError,
                    "HTTP " + std::to_string(status) + ": redirects are not followed for this request");
    return;
  }
  if (status >= 400) {
    request->Finish(WebRequestResult::ProtocolError,
                    transfer.statusLine.empty() ? "HTTP error " + std::to_string(status) : transfer.statusLine);
    return;
  }
  // Exceptions end here, so one failing handler does not keep the other transfers finished in this
  // Poll from being completed.
  if (transfer.bodyHandler) {
    std::string error;
    bool accepted = false;
    try {
      accepted = transfer.bodyHandler(request->Bytes(), error);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "body handler failed";
    }
    if (!accepted) {
      request->Finish(WebRequestResult::DataError, error.empty() ? std::string("Response body was refused") : error);
      return;
    }
  }
  request->Finish(WebRequestResult::Success, {});
}

void WebRequestManager::Poll() {
  if (!impl_->multi) return;
  auto& transfers = impl_->transfers;

  // Released or aborted requests leave first, so curl does no more work for them.
  for (auto it = transfers.begin(); it != transfers.end();) {
    auto request = (*it)->request.lock();
    if (!request || request->abortRequested_) {
      curl_multi_remove_handle(impl_->multi, (*it)->easy);
      if (request) request->Finish(WebRequestResult::ConnectionError, "Request aborted");
      it = transfers.erase(it);
    } else {
      ++it;
    }
  }
  if (transfers.empty()) return;

  int running = 0;
  curl_multi_perform(impl_->multi, &running);

  std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> done;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(impl_->multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // Handle and result are read first because removing the handle makes the message invalid.
    CURL* easy = message->easy_handle;
    const CURLcode code = message->data.result;
    curl_multi_remove_handle(impl_->multi, easy);
    auto it = std::find_if(transfers.begin(), transfers.end(),
                           [easy](const auto& transfer) { return transfer->easy == easy; });
    if (it == transfers.end()) continue;
    done.emplace_back(std::move(*it), code);
    transfers.erase(it);
  }
  // Answers are written after the bookkeeping, so a body handler may Send again.
  for (auto& [transfer, code] : done) Impl::Complete(*transfer, code);
}

std::size_t WebRequestManager::ActiveCount() const { return impl_->transfers.size(); }

}  // namespace engine

#include "tools/adserver/AdServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>

#include <exception>

#include "tools/adserver/AdStore.h"

namespace adserver {

namespace {

using nlohmann::json;

// Client-supplied text (a path, a header) can hold any bytes; replace what is not
// UTF-8 rather than fail the whole answer.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void SendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(Dump(body), "application/json");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
  SendJson(res, status, json{{"error", message}});
}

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

}  // namespace

struct AdServer::Impl {
  httplib::Server http;
};

AdServer::AdServer(AdStore& store, AdServerSettings settings)
    : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
  httplib::Server& http = impl_->http;
  // Without it every kept-alive answer waits for the peer's delayed ACK.
  http.set_tcp_nodelay(true);
  // httplib's default also sets SO_REUSEPORT, which lets a second server bind the same
  // port and quietly take half the clicks; a port in use must fail instead.
  http.set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http.set_payload_max_length(settings_.maxBodyBytes);

  http.Get(R"(/api/ad/(fullscreen|banner))", [&store](const httplib::Request& req, httplib::Response& res) {
    const std::string adType = req.matches[1];
    const bool forKids = req.get_param_value("for_kids") == "true";
    const auto ad = store.NextAd(adType, forKids);
    if (!ad) {
      SendError(res, 404, "no " + adType + " ad available" + (forKids ? " for kids" : ""));
      return;
    }
    SendJson(res, 200, AdJson(*ad));
  });

  // Names are looked up in the store only, never on disk, and only this shape of
  // name gets that far.
  http.Get(R"(/pictures/([A-Za-z0-9_-]{1,64}\.png))", [&store](const httplib::Request& req, httplib::Response& res) {
    const auto png = store.Picture(req.matches[1]);
    if (!png) {
      SendError(res, 404, "unknown picture");
      return;
    }
    res.set_content(*png, "image/png");
  });

  // Taking the body through a reader lets a bare POST without Content-Length in,
  // which httplib refuses otherwise; any body that is announced is read and dropped.
  http.Post(R"(/api/ad/(\d{1,9})/click)",
            [&store](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
              // A body over the limit (or cut off) fails the read; that request counts nothing.
              if ((req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) &&
                  !reader([](const char*, std::size_t) { return true; })) {
                if (res.status != 413) res.status = 400;
                return;
              }
              const auto id = static_cast<std::int32_t>(std::stol(req.matches[1]));
              const auto clicks = store.CountClick(id);
              if (!clicks) {
                SendError(res, 404, "unknown ad id " + std::to_string(id));
                return;
              }
              SendJson(res, 200, json{{"id", id}, {"clicks", *clicks}});
            });

  http.Post("/feedback", [&store](const httplib::Request& req, httplib::Response& res) {
    json body;
    try {
      body = json::parse(req.body);
    } catch (const json::parse_error& e) {
      SendError(res, 400, std::string("malformed JSON: ") + e.what());
      return;
    }
    if (!body.is_object()) {
      SendError(res, 400, "feedback must be a JSON object");
      return;
    }
    FeedbackRecord feedback;
    const std::pair<const char*, std::string*> fields[] = {
        {"app_id", &feedback.appId}, {"user_id", &feedback.userId}, {"content", &feedback.content}};
    for (const auto& [name, target] : fields) {
      const auto found = body.find(name);
      if (found == body.end()) continue;  // a missing field is stored empty
      if (!found->is_string()) {
        SendError(res, 400, std::string("\"") + name + "\" must be a string");
        return;
      }
      *target = found->get<std::string>();
    }
    const std::int64_t id = store.AddFeedback(feedback);
    SendJson(res, 200, json{{"status", "stored"}, {"id", id}});
  });

  // Errors httplib answers by itself (no route, body too large, bad request) get
  // the same JSON shape as ours.
  const std::size_t limit = settings_.maxBodyBytes;
  http.set_error_handler(
      httplib::Server::HandlerWithResponse([limit](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Handled;
        switch (res.status) {
          case 404:
            SendError(res, 404, "not found: " + req.method + " " + req.path);
            break;
          case 413:
            SendError(res, 413, "request body too large: the limit is " + std::to_string(limit) + " bytes");
            break;
          case 400:
            SendError(res, 400, "bad request");
            break;
          default:
            SendError(res, res.status, "HTTP error " + std::to_string(res.status));
            break;
        }
        return httplib::Server::HandlerResponse::Handled;
      }));

  auto log = settings_.log;
  http.set_exception_handler([log](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown exception";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    if (log) log("error in " + req.method + " " + req.path + ": " + what);
    SendError(res, 500, "internal error");
  });
  if (log) {
    http.set_logger([log](const httplib::Request& req, const httplib::Response& res) {
      log(req.method + " " + req.path + " " + std::to_string(res.status));
    });
  }
}

AdServer::~AdServer() { Stop(); }

int AdServer::Bind() {
  httplib::Server& http = impl_->http;
  if (settings_.port == 0) {
    port_ = http.bind_to_any_port(settings_.host);
  } else {
    port_ = http.bind_to_port(settings_.host, settings_.port) ? settings_.port : -1;
  }
  if (port_ <= 0) port_ = -1;
  return port_;
}

bool AdServer::Run() {
  if (port_ < 0) return false;
  return impl_->http.listen_after_bind();
}

void AdServer::Stop() { impl_->http.stop(); }

bool AdServer::IsRunning() const { return impl_->http.is_running(); }

}  // namespace adserver

#include "sandbox/sandbox.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "sandbox/fault_answers.h"
#include "sandbox/lab_routes.h"
#include "sandbox/services.h"
#include "sandbox/test_ca.h"

namespace vexo::sandbox {

struct Sandbox::Running {
  Service* service = nullptr;  // null for the admin server
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
};

namespace {

// The admin key that makes a service slow, and the longest it may be told.
constexpr std::string_view kDelayKey = "delay_ms";
constexpr int kLongestDelayMs = 60'000;

std::string HeaderLines(const httplib::Headers& headers) {
  std::string text;
  for (const auto& [name, value] : headers) {
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
      continue;
    if (!text.empty()) text += "\r\n";
    text += name + ": " + value;
  }
  return text;
}

// The path of a target without its query, and without the scheme and host a
// client puts in front of it when talking to a proxy.
std::string PathOf(const std::string& path) {
  if (const auto scheme = path.find("://"); scheme != std::string::npos) {
    const auto slash = path.find('/', scheme + 3);
    return slash == std::string::npos ? "/" : path.substr(slash);
  }
  return path;
}

// The log number of the request this server thread is answering.
thread_local std::uint64_t pendingBody = 0;
// The fault drawn for that request, for the part of it done on its answer.
thread_local Fault pendingFault;

// The library's own options add SO_REUSEPORT, with which a second sandbox
// binds the same ports without error and the two split the connections.
// SO_REUSEADDR alone still lets a restart bind past old connections.
void OwnPortOnly(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

Sandbox::Sandbox(SandboxOptions options) : options_(std::move(options)), services_(MakeServices()) {}

Sandbox::~Sandbox() {
  Stop();
}

bool Sandbox::StartServer(Running& running, int port) {
  httplib::Server& server = *running.server;
  server.set_socket_options(OwnPortOnly);
  // Every server answers a request with no route with an empty 404.
  if (port == 0) {
    running.port = server.bind_to_any_port("127.0.0.1");
    if (running.port <= 0) return false;
  } else {
    if (!server.bind_to_port("127.0.0.1", port)) {
      busyPort_ = port;
      return false;
    }
    running.port = port;
  }
  running.thread = std::thread([&server] { server.listen_after_bind(); });
  return true;
}

bool Sandbox::Start() {
  stopping_ = false;
  busyPort_ = 0;
  std::filesystem::path caDir = options_.caDir;
  if (caDir.empty()) caDir = std::filesystem::temp_directory_path() / "vexo-sandbox-ca";
  const std::optional<TestCa> ca = EnsureTestCa(caDir);
  if (!ca) return false;
  caFile_ = ca->caCert;

  for (const auto& service : services_) {
    auto running = std::make_unique<Running>();
    running->service = service.get();
    if (service->Secure())
      running->server = std::make_unique<httplib::SSLServer>(ca->serverCert.c_str(), ca->serverKey.c_str());
    else
      running->server = std::make_unique<httplib::Server>();
    httplib::Server& server = *running->server;
    if (!server.is_valid()) return false;
    Service* s = service.get();
    server.set_pre_routing_handler([this, s](const httplib::Request& req, httplib::Response& res) {
      // Logged on arrival, to keep the order; the body is not read yet.
      pendingBody = log_.Add({s->Name(), req.method, req.target, HeaderLines(req.headers), req.body});
      pendingFault = {};
      if (const int percent = s->SettingNumber(kFaultPercentKey); percent > 0)
        pendingFault =
            faults_.Next(s->Name(), static_cast<std::uint64_t>(s->SettingNumber(kFaultSeedKey)), percent);
      const std::uint64_t resets = resets_;
      if (ApplyBeforeRoute(pendingFault, req, res, [this, resets] { return stopping_ || resets_ != resets; }))
        return httplib::Server::HandlerResponse::Handled;
      // A slow service: every answer of it comes this late ("delay_ms"),
      // bounded so that a test's server thread never sleeps for long.
      if (const int delay = s->SettingNumber(kDelayKey); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(delay, kLongestDelayMs)));
      std::optional<ScriptedAnswer> answer = scripts_.Take(s->Name(), PathOf(req.path));
      if (!answer) return httplib::Server::HandlerResponse::Unhandled;
      res.status = answer->status;
      for (const auto& [name, value] : answer->headers) res.set_header(name, value);
      res.set_content(answer->body, answer->contentType.c_str());
      return httplib::Server::HandlerResponse::Handled;
    });
    // Runs before the answer goes out, on the thread that logged the
    // request, with the body read (empty for a scripted answer: never read).
    server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (!req.body.empty() && pendingBody != 0) log_.SetBody(pendingBody, req.body);
      pendingBody = 0;
      ApplyToAnswer(pendingFault, res);
      pendingFault = {};
    });
    service->AddRoutes(server);
    AddLabRoutes(server, stopping_);
    const int port = options_.fixedPorts ? PortOfHostConstant(HostConstantValue(service->HostConstant())) : 0;
    if (!StartServer(*running, port)) return false;
    running_.push_back(std::move(running));
  }

  admin_ = std::make_unique<Running>();
  admin_->server = std::make_unique<httplib::Server>();
  AddAdminRoutes();
  if (!StartServer(*admin_, options_.fixedPorts ? VEXO_SANDBOX_ADMIN_PORT : 0)) return false;
  adminPort_ = admin_->port;
  hostile_ = std::make_unique<HostileLab>(log_);
  return hostile_->Start(options_.fixedPorts ? VEXO_SANDBOX_HOSTILE_PORT : 0);
}

void Sandbox::Stop() {
  stopping_ = true;
  const auto stop = [](Running& r) {
    if (r.server) r.server->stop();
    if (r.thread.joinable()) r.thread.join();
  };
  for (auto& running : running_) stop(*running);
  if (admin_) stop(*admin_);
  if (hostile_) hostile_->Stop();
  hostile_.reset();
  running_.clear();
  admin_.reset();
}

int Sandbox::Port(std::string_view service) const {
  for (const auto& running : running_)
    if (running->service->Name() == service) return running->port;
  return 0;
}

std::string Sandbox::BaseUrl(std::string_view service) const {
  const Service* s = Find(service);
  if (!s) return {};
  // The certificate names localhost: a TLS address uses that name.
  return (s->Secure() ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(Port(service));
}

std::filesystem::path Sandbox::CaFile() const {
  return caFile_;
}

std::vector<std::pair<std::string, int>> Sandbox::Ports() const {
  std::vector<std::pair<std::string, int>> ports;
  for (const auto& running : running_) ports.emplace_back(running->service->Name(), running->port);
  ports.emplace_back("admin", adminPort_);
  return ports;
}

Service* Sandbox::Find(std::string_view service) const {
  for (const auto& s : services_)
    if (s->Name() == service) return s.get();
  return nullptr;
}

void Sandbox::Reset() {
  ++resets_;
  log_.Clear();
  scripts_.Clear();
  faults_.Reset();
  for (const auto& s : services_) s->Reset();
}

void Sandbox::AddAdminRoutes() {
  httplib::Server& admin = *admin_->server;
  admin.Get("/admin/ports", [this](const httplib::Request&, httplib::Response& res) {
    std::string text;
    for (const auto& [name, port] : Ports()) {
      const Service* s = Find(name);
      text += name + " " + std::to_string(port) + " " + (s && s->Secure() ? "https" : "http") + "\n";
    }
    res.set_content(text, "text/plain");
  });
  admin.Get("/admin/requests", [this](const httplib::Request&, httplib::Response& res) {
    std::string text;
    for (const RecordedRequest& r : log_.All())
      text += "=== " + r.service + " " + r.method + " " + r.target + "\r\n" + r.headers + "\r\n\r\n" +
              r.body + "\r\n";
    res.set_content(text, "text/plain");
  });
  admin.Get("/admin/count", [this](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::to_string(log_.Count(req.get_param_value("needle"))), "text/plain");
  });
  const auto reset = [this](const httplib::Request&, httplib::Response& res) {
    Reset();
    res.set_content("ok", "text/plain");
  };
  admin.Get("/admin/reset", reset);
  admin.Post("/admin/reset", reset);
  admin.Get("/admin/set", [this](const httplib::Request& req, httplib::Response& res) {
    Service* s = Find(req.get_param_value("service"));
    if (!s || !req.has_param("key")) {
      res.status = 400;
      return;
    }
    s->Set(req.get_param_value("key"), req.get_param_value("value"));
    res.set_content("ok", "text/plain");
  });
  // /admin/faults?seed=S&percent=P: that share of every service's answers
  // faulty, drawn from the seed, the answers numbered from 0 again (percent 0:
  // none). Answers the faults given so far (faults.h: FaultPlan::Report).
  admin.Get("/admin/faults", [this](const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("percent")) {
      for (const auto& s : services_) {
        s->Set(kFaultSeedKey, req.get_param_value("seed"));
        s->Set(kFaultPercentKey, req.get_param_value("percent"));
      }
      faults_.Reset();
    }
    res.set_content(faults_.Report(), "text/plain");
  });
  // POST /admin/script?service=S&path=/p&status=200&times=1&header=Name:%20value ; body = the answer's body
  admin.Post("/admin/script", [this](const httplib::Request& req, httplib::Response& res) {
    if (!Find(req.get_param_value("service")) || !req.has_param("path")) {
      res.status = 400;
      return;
    }
    ScriptedAnswer answer;
    try {
      if (req.has_param("status")) answer.status = std::stoi(req.get_param_value("status"));
      if (req.has_param("times")) answer.times = std::stoi(req.get_param_value("times"));
    } catch (...) {
      res.status = 400;
      return;
    }
    for (std::size_t i = 0; i < req.get_param_value_count("header"); ++i) {
      const std::string line = req.get_param_value("header", i);
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      const auto value = line.find_first_not_of(' ', colon + 1);
      answer.headers.emplace_back(line.substr(0, colon),
                                  value == std::string::npos ? "" : line.substr(value));
    }
    if (req.has_param("type")) answer.contentType = req.get_param_value("type");
    answer.body = req.body;
    scripts_.Add(req.get_param_value("service"), req.get_param_value("path"), std::move(answer));
    res.set_content("ok", "text/plain");
  });
}

}  // namespace vexo::sandbox

// All outside services of the system on loopback, one server per host
// constant, with a request log and an admin API. Tests start one in-process;
// the vexo-sandbox program runs one standalone.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sandbox/faults.h"
#include "sandbox/hostile_lab.h"
#include "sandbox/request_log.h"
#include "sandbox/scripts.h"
#include "sandbox/service.h"

namespace vexo::sandbox {

struct SandboxOptions {
  // The host profile's fixed ports; false: any free ports (tests running side by side).
  bool fixedPorts = true;
  // Where the test certificate authority is kept (made there when missing).
  std::filesystem::path caDir;
};

class Sandbox {
 public:
  explicit Sandbox(SandboxOptions options);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // False when a port cannot be bound or the authority cannot be made.
  bool Start();
  void Stop();

  // 0 for an unknown service name.
  int Port(std::string_view service) const;
  // "http://127.0.0.1:port", or "https://localhost:port" for a TLS service.
  std::string BaseUrl(std::string_view service) const;
  int AdminPort() const { return adminPort_; }
  // The misbehaving servers (hostile_lab.h).
  int HostilePort() const { return hostile_ ? hostile_->Port() : 0; }
  // The port that Start could not bind (another program holds it); 0 when none.
  int BusyPort() const { return busyPort_; }
  // The authority's certificate, for clients to trust.
  std::filesystem::path CaFile() const;
  std::vector<std::pair<std::string, int>> Ports() const;

  Service* Find(std::string_view service) const;
  RequestLog& Log() { return log_; }
  Scripts& Scripted() { return scripts_; }
  FaultPlan& Faults() { return faults_; }
  // Forgets requests, scripts and every service's state.
  void Reset();

 private:
  struct Running;
  bool StartServer(Running& running, int port);
  void AddAdminRoutes();

  SandboxOptions options_;
  std::vector<std::unique_ptr<Service>> services_;
  std::vector<std::unique_ptr<Running>> running_;
  std::unique_ptr<Running> admin_;
  std::unique_ptr<HostileLab> hostile_;
  int adminPort_ = 0;
  int busyPort_ = 0;
  std::filesystem::path caFile_;
  RequestLog log_;
  Scripts scripts_;
  FaultPlan faults_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> resets_{0};  // how many times Reset ran
};

}  // namespace vexo::sandbox

// One outside service of the system, played on loopback: its own port, its
// own routes and its own state. Later services derive from it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace vexo::sandbox {

class Service {
 public:
  // `hostConstant` names the build-time constant whose address it stands for.
  Service(std::string name, std::string hostConstant, bool secure)
      : name_(std::move(name)), hostConstant_(std::move(hostConstant)), secure_(secure) {}
  virtual ~Service() = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& HostConstant() const { return hostConstant_; }
  bool Secure() const { return secure_; }

  // The service's own routes.
  virtual void AddRoutes(httplib::Server&) {}
  // Back to the state of a fresh start.
  virtual void Reset() {
    std::lock_guard lock(settingsMutex_);
    settings_.clear();
  }
  // A named value of the service's state, set through the admin API
  // ("/admin/set?service=...&key=...&value=...") or by a test. Every service
  // takes "delay_ms": each of its answers then comes that late.
  virtual void Set(std::string_view key, std::string_view value) {
    std::lock_guard lock(settingsMutex_);
    settings_[std::string(key)] = std::string(value);
  }
  std::string Setting(std::string_view key, std::string_view fallback = {}) const {
    std::lock_guard lock(settingsMutex_);
    const auto it = settings_.find(std::string(key));
    return it == settings_.end() ? std::string(fallback) : it->second;
  }
  // A setting that is a whole number of at most nine digits; 0 when unset or
  // anything else.
  int SettingNumber(std::string_view key) const {
    const std::string text = Setting(key);
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(text);
  }

 private:
  std::string name_, hostConstant_;
  bool secure_;
  mutable std::mutex settingsMutex_;
  std::map<std::string, std::string, std::less<>> settings_;
};

}  // namespace vexo::sandbox

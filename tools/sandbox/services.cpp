/*
 * Builds the sandbox's services from one table and turns the name of a host constant into a port
 * through another. With fixed ports, Sandbox::Start passes each service's HostConstant() to
 * HostConstantValue and the address found to PortOfHostConstant. A name missing from the value
 * table gives an empty address and so port 0, which StartServer takes as any free port. A new
 * service therefore needs its constant in both tables to get its fixed port.
 */
#include "sandbox/services.h"

#include <charconv>

#include "app/hosts.h"
#include "sandbox/bulletin_service.h"
#include "sandbox/cloud_service.h"
#include "sandbox/notice_service.h"
#include "sandbox/offline_captcha_service.h"
#include "sandbox/passport_service.h"
#include "sandbox/play_service.h"
#include "sandbox/provider_service.h"

namespace vexo::sandbox {

namespace {

// The constant's name must be spelled as in HostConstantValue: 3 gives "provider3" and
// "ProviderHost3".
std::unique_ptr<Service> MakeProvider(int n) {
  return std::make_unique<ProviderService>(n, "provider" + std::to_string(n), "ProviderHost" + std::to_string(n));
}

}  // namespace

std::vector<std::unique_ptr<Service>> MakeServices() {
  struct Entry {
    const char* name;
    const char* constant;
    bool secure;
    // The service's own class; none: the plain Service.
    std::unique_ptr<Service> (*make)() = nullptr;
  };
  // Each service's own behaviour comes with the issue that uses it; until
  // then it answers the "/lab/" endpoints, scripted answers and 404.
  static constexpr Entry kEntries[] = {
      {"cloud-api", "CloudApiHost", false, [] { return std::unique_ptr<Service>(new CloudService); }},
      {"passport", "PassportHost", true, [] { return std::unique_ptr<Service>(new PassportService); }},
      {"offline-captcha", "OfflineCaptchaHost", false,
       [] { return std::unique_ptr<Service>(new OfflineCaptchaService); }},
      {"portal", "PortalHost", false},
      {"play-api", "PlayApiHost", false, [] { return std::unique_ptr<Service>(new PlayApiService); }},
      {"notice", "NoticeHost", false, [] { return std::unique_ptr<Service>(new NoticeService); }},
      {"tv", "TvHost", false, [] { return std::unique_ptr<Service>(new TvService); }},
      {"provider1", "ProviderHost1", false, [] { return MakeProvider(1); }},
      {"provider2", "ProviderHost2", false, [] { return MakeProvider(2); }},
      {"provider3", "ProviderHost3", false, [] { return MakeProvider(3); }},
      {"provider4", "ProviderHost4", false, [] { return MakeProvider(4); }},
      {"provider5", "ProviderHost5", false, [] { return MakeProvider(5); }},
      {"bulletin", "BulletinUrl", false, [] { return std::unique_ptr<Service>(new BulletinService); }},
  };
  std::vector<std::unique_ptr<Service>> services;
  // Where an entry has a make function, its name, constant and secure fields are not read: the
  // object made brings its own, so changing them in the table alone has no effect.
  for (const Entry& e : kEntries)
    services.push_back(e.make ? e.make() : std::make_unique<Service>(e.name, e.constant, e.secure));
  return services;
}

std::string_view HostConstantValue(std::string_view constant) {
  static constexpr std::pair<std::string_view, const char*> kValues[] = {
      {"CloudApiHost", hosts::CloudApiHost},   {"PassportHost", hosts::PassportHost},
      {"OfflineCaptchaHost", hosts::OfflineCaptchaHost}, {"PortalHost", hosts::PortalHost},
      {"PlayApiHost", hosts::PlayApiHost},     {"NoticeHost", hosts::NoticeHost},
      {"TvHost", hosts::TvHost},               {"ProviderHost1", hosts::ProviderHost1},
      {"ProviderHost2", hosts::ProviderHost2}, {"ProviderHost3", hosts::ProviderHost3},
      {"ProviderHost4", hosts::ProviderHost4}, {"ProviderHost5", hosts::ProviderHost5},
      {"BulletinUrl", hosts::BulletinUrl},
  };
  for (const auto& [name, value] : kValues)
    if (name == constant) return value;
  return {};
}

int PortOfHostConstant(std::string_view address) {
  if (const auto scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  address = address.substr(0, address.find('/'));
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos) return 0;
  int port = 0;
  const auto digits = address.substr(colon + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars stops at the first character that is not a digit, so the end is compared too: "80a"
  // gives 0, as do an empty port and a number too large for int.
  return error == std::errc() && end == digits.data() + digits.size() ? port : 0;
}

}  // namespace vexo::sandbox

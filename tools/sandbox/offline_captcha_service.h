// The offline-download service's captcha host: "/genimage?<id>" answers a
// PNG picture of the captcha text, digits only.
//
// Settings: text  the digits drawn ("2046"; the cloud service's vcode_answer
//                 must name the same text)
#pragma once

#include <string>
#include <string_view>

#include "sandbox/service.h"

namespace vexo::sandbox {

class OfflineCaptchaService : public Service {
 public:
  OfflineCaptchaService() : Service("offline-captcha", "OfflineCaptchaHost", false) {}
  void AddRoutes(httplib::Server& server) override;
};

// A grey-scale PNG of the digits of `text` (others are left blank).
std::string CaptchaPng(std::string_view text);

}  // namespace vexo::sandbox

// A fault carried out on one answer of an httplib server: before the route
// runs (reset, silence, delay, an error status) or on the route's answer as
// it goes out (cut, garbage, another encoding, an oversize body).
#pragma once

#include <atomic>

#include "sandbox/faults.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace vexo::sandbox {

// True when the fault has answered in place of the route. A silence ends
// early when `stopping` is set, so that the sandbox stops at once.
bool ApplyBeforeRoute(const Fault& fault, const httplib::Request& req, httplib::Response& res,
                      const std::atomic<bool>& stopping);
// Changes the answer about to go out.
void ApplyToAnswer(const Fault& fault, httplib::Response& res);

}  // namespace vexo::sandbox

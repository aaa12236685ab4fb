// A fault carried out on one answer of an httplib server: before the route
// runs (reset, silence, delay, an error status) or on the route's answer as
// it goes out (cut, garbage, another encoding, an oversize body).
#pragma once

#include <functional>

#include "sandbox/faults.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace vexo::sandbox {

// True when the fault has answered in place of the route. A silence or a
// delay ends early once `cutShort` says so (the sandbox stopping, or reset
// for the next test), so that no server thread is held past it.
bool ApplyBeforeRoute(const Fault& fault, const httplib::Request& req, httplib::Response& res,
                      const std::function<bool()>& cutShort);
// Changes the answer about to go out.
void ApplyToAnswer(const Fault& fault, httplib::Response& res);

}  // namespace vexo::sandbox

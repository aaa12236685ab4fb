// What the end-to-end tests ask of the sandbox beside them (its admin port:
// settings, reset, the request log) and of the prefix's cookie store.
#pragma once

#include <string>
#include <vector>

namespace vexo::e2e {

// One admin request ("/admin/reset", "/admin/set?..."); its answer text.
std::string Admin(const std::string& query);
std::string RequestLog();

struct LoggedRequest {
  std::string service, method, target, body;
};

// The sandbox's request log, one entry per request.
std::vector<LoggedRequest> Requests();

// How many requests to the service have a target starting with `path` and,
// when given, a body starting with `body`.
int Sent(const std::string& service, const std::string& path, const std::string& body = "");

// Expires every cookie that WinINet keeps for the sandbox's hosts. The store
// is the prefix's and outlives the client: a login's session cookie would
// otherwise reach the next client start, and every later test program that
// uses the platform's store against the same hosts.
// True when none is left afterwards.
bool ForgetStoredCookies();

}  // namespace vexo::e2e

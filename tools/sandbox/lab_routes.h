// The generic endpoints under "/lab/" that every sandbox server answers: the
// request routine's tests need echoes, cookies, redirects, charsets, slow,
// long-headed and huge answers from plain and TLS servers alike.
#pragma once

#include <atomic>

namespace httplib {
class Server;
}

namespace vexo::sandbox {

// `stopping` ends slow answers early when the sandbox shuts down.
void AddLabRoutes(httplib::Server& server, const std::atomic<bool>& stopping);

}  // namespace vexo::sandbox

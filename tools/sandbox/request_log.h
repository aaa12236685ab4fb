// Every request the sandbox receives, in order of arrival, for tests to read.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::sandbox {

struct RecordedRequest {
  std::string service;  // the service's name, e.g. "passport"
  std::string method;
  std::string target;   // as received: path and query (absolute through a proxy)
  std::string headers;  // "Name: value" lines joined by CR LF
  std::string body;
};

class RequestLog {
 public:
  // Keeps the request in its place of arrival; the number names it for SetBody.
  std::uint64_t Add(RecordedRequest request);
  // The server reads a body only after the request has been routed, so the
  // body comes later than the rest; a request cleared away since is skipped.
  void SetBody(std::uint64_t number, std::string body);
  std::vector<RecordedRequest> All() const;
  // How many requests have `needle` in their target.
  int Count(std::string_view needle) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::uint64_t> numbers_;  // beside requests_, ascending
  std::uint64_t next_ = 0;
};

}  // namespace vexo::sandbox

// Every request the sandbox receives, in order of arrival, for tests to read.
#pragma once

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
  void Add(RecordedRequest request);
  std::vector<RecordedRequest> All() const;
  // How many requests have `needle` in their target.
  int Count(std::string_view needle) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace vexo::sandbox

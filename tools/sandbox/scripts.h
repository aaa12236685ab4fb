// Answers a test scripts in advance for one path of one service: served in
// place of the service's own answer, a given number of times or always.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexo::sandbox {

struct ScriptedAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string contentType = "text/html";
  int times = -1;  // -1: always
};

class Scripts {
 public:
  void Add(std::string service, std::string path, ScriptedAnswer answer);
  // The answer scripted for this request path, used up by one.
  std::optional<ScriptedAnswer> Take(std::string_view service, std::string_view path);
  void Clear();

 private:
  struct Entry {
    std::string service, path;
    ScriptedAnswer answer;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace vexo::sandbox

// The cloud's offline-download service and its file service with state: the
// account's offline tasks and the video files in its folder.
//
// Settings (Set, or /admin/set?service=cloud-api&key=...&value=...):
//   login_cookie     the cookie that proves a login (BDUSS) when its value is a
//                    session the passport signed in (a login, or its "sign_in")
//   finish_delay_ms  how long a new task runs before it finishes (3000; -1: never by itself)
//   add_task_error   an error text every add_task answers with until cleared
//   add_task_answer  a body every add_task answers with as it is, until cleared
//   add_task_status  the HTTP status of every add_task answer (with
//                    add_task_answer or an empty body), until cleared
//   vcode            "1": the next add_task needs a captcha (answered once, then no more)
//   vcode_answer     the captcha's text ("2046", as the captcha host draws it)
//   name.<HASH>      the file name a task for that info-hash produces (UTF-8)
//   size.<HASH>      its size in bytes (1610612736)
// Commands, through the same call:
//   finish           "all" or a task id: that task finishes now
//   add_file         "name|size|md5": a video file appears in the folder
//                    (a name starting with "/" is a whole path elsewhere)
//   add_task_record  a JSON object listed among the tasks as it is written (a
//                    record the service would never write: a field missing)
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sandbox/play_service.h"
#include "sandbox/service.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace vexo::sandbox {

class CloudService : public Service {
 public:
  CloudService();
  void AddRoutes(httplib::Server& server) override;
  void Reset() override;
  void Set(std::string_view key, std::string_view value) override;

  struct Task {
    std::string id, name, sourceUrl, status;  // status "1" running, "0" finished, "7" cancelled
    std::int64_t size = 0;
    long long createTime = 0;
    std::int64_t startedMs = 0;  // monotonic clock
    std::string record;          // listed as it is when not empty
  };
  struct File {
    std::string name, path, md5;
    std::int64_t size = 0;
    long long fsId = 0;
  };
  std::vector<Task> Tasks();
  std::vector<File> Files();

  // The requests this service has answered, bodies included, in order.
  struct Call {
    std::string method, target, cookie, body;
  };
  std::vector<Call> Calls();
  void ClearCalls();
  // The path and md5 given to the player page, "path md5", decoded.
  PlayedLinks played;

 private:
  void OfflineRequest(const httplib::Request& req, httplib::Response& res);
  void CategoryList(const httplib::Request& req, httplib::Response& res);
  void FileManager(const httplib::Request& req, httplib::Response& res);
  std::string AddTask(const std::string& sourceUrl, const std::string& input, const std::string& vcode);
  bool LoggedIn(const httplib::Request& req) const;
  // Finishes the tasks whose time has come; mutex_ held.
  void FinishDueTasks();
  void FinishTask(Task& task);
  void AddFile(std::string name, std::int64_t size, std::string md5);
  std::string NextRequestId();
  void Record(const httplib::Request& req);

  std::mutex mutex_;
  std::vector<Task> tasks_;  // in order of creation
  std::vector<File> files_;
  std::vector<Call> calls_;
  long long nextTaskId_ = 0, nextFsId_ = 0, requestCount_ = 0;
  bool captchaDemanded_ = false;
  std::string pendingVcode_;
};

}  // namespace vexo::sandbox

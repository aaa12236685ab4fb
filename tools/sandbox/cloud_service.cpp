/*
 * Acts as a cloud account held in memory: HTTP handlers answer from one list of tasks and one list
 * of files, and tests change both through Set. No timer runs. The handlers and the Tasks and Files
 * readers first call FinishDueTasks, which turns a running task whose time is up into a file just
 * before anyone looks. One mutex guards the lists, counters and captcha state; entry points take
 * it, while helpers such as AddTask, AddFile and NextRequestId expect it held and must not lock it
 * again. JSON answers are put together by hand as strings.
 */
#include "sandbox/cloud_service.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "sandbox/passport_service.h"
#include "sandbox/services.h"

namespace vexo::sandbox {
namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kFolder = "/Vexo";
constexpr std::int64_t kDefaultSize = 1610612736;  // 1.5 GiB
constexpr int kDefaultFinishDelayMs = 3000;

// A route also matches the absolute target a client sends to a proxy.
std::string Route(const char* path) { return std::string("(?:https?://[^/]+)?") + path; }

// The text has to be a number from its first character to its last: "12a", an empty text, a
// leading space and a value out of range all give the fallback, while "-1" is read as -1.
std::int64_t ToInt64(std::string_view text, std::int64_t fallback) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// The info-hash of a magnet link in upper case; empty for another link, and
// "?" for a magnet link whose hash is not 40 hexadecimal or 32 base-32 digits.
std::string MagnetHash(const std::string& link) {
  const std::string prefix = "magnet:?xt=urn:btih:";
  // The comparison is exact, so the xt field must come first and in lower case; otherwise the link
  // counts as an ordinary one.
  if (link.compare(0, prefix.size(), prefix) != 0) return {};
  std::string hash = link.substr(prefix.size());
  // With no "&" find gives npos and substr keeps the whole rest.
  hash = hash.substr(0, hash.find('&'));
  std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return std::toupper(c); });
  // Upper-casing came first, which is why the two digit sets hold no lower-case letters.
  const bool hex = hash.size() == 40 && hash.find_first_not_of("0123456789ABCDEF") == std::string::npos;
  const bool base32 = hash.size() == 32 && hash.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567") == std::string::npos;
  return hex || base32 ? hash : "?";
}

// Gives 32 hexadecimal digits that depend on the seed alone, so the same link or name has the same
// value in each run. The hash carries on from the first round into the second, which makes the two
// halves differ.
std::string Md5Like(const std::string& seed) {
  std::uint64_t h = 1469598103934665603ull;
  std::string out;
  for (int round = 0; round < 2; ++round) {
    for (unsigned char c : seed) h = (h ^ c) * 1099511628211ull;
    h = (h ^ static_cast<unsigned>(round)) * 1099511628211ull;
    // Sixteen digits and the terminating zero.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(h));
    out += digits;
  }
  return out;
}

// JSON-shaped texts as the real service writes them: every character outside
// ASCII as a \u escape (UTF-16 units), and "/" escaped too.
std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  const auto unit = [&out](unsigned u) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "\\u%04x", u);
    out += digits;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\' || c == '/') out += '\\';
      if (c < 0x20)
        unit(c);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The number of bytes that follow the lead byte; a stray continuation byte (0x80 to 0xBF)
    // gives 0 and is replaced below.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned code = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : c & 0x1Fu;
    // A sequence cut off by the end of the text becomes U+FFFD. Stepping one byte instead of the
    // announced length keeps the loop from skipping past what is left.
    if (extra == 0 || i + extra >= utf8.size()) {
      unit(0xFFFD);
      ++i;
      continue;
    }
    for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    i += static_cast<std::size_t>(extra) + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out + "\"";
}

// The request id goes in without quotes, so it must be text that is a valid JSON number, as
// NextRequestId returns.
std::string ErrorAnswer(int code, std::string_view message, const std::string& requestId) {
  return "{\"error_code\":" + std::to_string(code) + ",\"error_msg\":" + JsonString(message) +
         ",\"request_id\":" + requestId + "}";
}

// Splits at semicolons and drops leading spaces: "a=1; b=2" gives "a=1" and "b=2". An empty header
// gives one empty entry, which LoggedIn passes over because it has no "=".
std::vector<std::string> CookieEntries(const std::string& header) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start <= header.size()) {
    // min turns npos into the header's length, so the last entry needs no semicolon; start then
    // moves past the length and ends the loop.
    const auto end = std::min(header.find(';', start), header.size());
    std::string entry = header.substr(start, end - start);
    const auto first = entry.find_first_not_of(' ');
    entries.push_back(first == std::string::npos ? "" : entry.substr(first));
    start = end + 1;
  }
  return entries;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist and be hexadecimal, otherwise the percent sign is kept as it is:
    // "%2Fa+b%" becomes "/a b%".
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

// The fields of a form body (or a query), percent-decoded; the first of a name wins.
struct FormFields {
  std::vector<std::pair<std::string, std::string>> fields;
  // A missing field and an empty one look the same to the caller: both give an empty string.
  std::string Get(std::string_view name) const {
    for (const auto& [n, v] : fields)
      if (n == name) return v;
    return {};
  }
};

// Splits first and decodes afterwards, so an encoded "%26" or "%3D" inside a value does not end
// it.
FormFields ParseForm(std::string_view body) {
  FormFields form;
  std::size_t start = 0;
  while (start < body.size()) {
    const auto end = std::min(body.find('&', start), body.size());
    const std::string_view pair = body.substr(start, end - start);
    // The first "=" divides the pair and later ones belong to the value; a pair without one is a
    // name with an empty value.
    const auto eq = pair.find('=');
    form.fields.emplace_back(PercentDecode(pair.substr(0, eq)),
                             eq == std::string_view::npos ? "" : PercentDecode(pair.substr(eq + 1)));
    start = end + 1;
  }
  return form;
}

// The strings of a JSON array of strings: ["/a","/b"].
std::vector<std::string> JsonStrings(std::string_view array) {
  std::vector<std::string> strings;
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (array[i] != '"') continue;
    std::string s;
    // Starts behind the opening quote and stops on the closing one, which the outer loop then
    // steps over; otherwise that quote would open another string.
    for (++i; i < array.size() && array[i] != '"'; ++i) {
      // Drops the backslash and takes the next character literally, so "\/a" is read as "/a" and
      // an escaped quote does not end the string.
      if (array[i] == '\\' && i + 1 < array.size()) ++i;
      s += array[i];
    }
    strings.push_back(s);
  }
  return strings;
}

long long UnixNow() { return static_cast<long long>(std::time(nullptr)); }

// <chrono> cannot be read under the GBK execution character set; the sandbox
// runs on Linux only, so the monotonic clock comes from POSIX.
std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

CloudService::CloudService() : Service("cloud-api", "CloudApiHost", false) {}

// Each handler captures this service, which therefore has to outlive the server's routes. Record
// runs first, so refused requests are logged too, and it releases the mutex before the handler
// locks it for itself.
void CloudService::AddRoutes(httplib::Server& server) {
  const auto offline = [this](const httplib::Request& req, httplib::Response& res) {
    Record(req);
    OfflineRequest(req, res);
  };
  server.Post(Route("/rest/2.0/services/cloud_dl"), offline);
  server.Get(Route("/rest/2.0/services/cloud_dl"), offline);
  server.Get(Route("/api/categorylist"), [this](const httplib::Request& req, httplib::Response& res) {
    Record(req);
    CategoryList(req, res);
  });
  server.Post(Route("/api/filemanager"), [this](const httplib::Request& req, httplib::Response& res) {
    Record(req);
    FileManager(req, res);
  });
  AddCloudPlayerRoute(server, *this, played);
}

void CloudService::Record(const httplib::Request& req) {
  std::lock_guard lock(mutex_);
  calls_.push_back({req.method, req.target, req.get_header_value("Cookie"), req.body});
}

// Returns a copy made under the lock, so a test can walk it while server threads go on recording.
std::vector<CloudService::Call> CloudService::Calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

void CloudService::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void CloudService::Reset() {
  Service::Reset();
  played.Clear();
  std::lock_guard lock(mutex_);
  tasks_.clear();
  files_.clear();
  calls_.clear();
  // Ids start over with the counters: the first task after a reset is 1900000001 again.
  nextTaskId_ = nextFsId_ = requestCount_ = 0;
  captchaDemanded_ = false;
  pendingVcode_.clear();
}

// The commands finish, add_file and add_task_record act at once and return, so they are not passed
// on as settings. The key vcode does both: it switches the captcha flag and goes on to
// Service::Set.
void CloudService::Set(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  if (key == "finish") {
    for (Task& t : tasks_)
      if (t.status == "1" && (value == "all" || t.id == value)) FinishTask(t);
    return;
  }
  if (key == "add_file") {
    const std::string v(value);
    const auto bar1 = v.find('|');
    // For "a.mp4|5|abc" the bars are at 5 and 7, giving size "5" and md5 "abc". Without a second
    // bar the size runs to the end and the md5 is derived from the name; an empty size falls back
    // to the default.
    const auto bar2 = bar1 == std::string::npos ? std::string::npos : v.find('|', bar1 + 1);
    const std::string name = v.substr(0, bar1);
    const std::string size = bar1 == std::string::npos ? "" : v.substr(bar1 + 1, bar2 - bar1 - 1);
    const std::string md5 = bar2 == std::string::npos ? Md5Like(name) : v.substr(bar2 + 1);
    AddFile(name, ToInt64(size, kDefaultSize), md5);
    return;
  }
  if (key == "add_task_record") {
    // Only the record is filled in. The empty status keeps FinishDueTasks and "finish" from ever
    // turning this entry into a file.
    Task task;
    task.record = value;
    tasks_.push_back(std::move(task));
    return;
  }
  if (key == "vcode") captchaDemanded_ = value == "1";
  Service::Set(key, value);
}

std::vector<CloudService::Task> CloudService::Tasks() {
  std::lock_guard lock(mutex_);
  FinishDueTasks();
  return tasks_;
}

std::vector<CloudService::File> CloudService::Files() {
  std::lock_guard lock(mutex_);
  FinishDueTasks();
  return files_;
}

// Looks through all cookies of the configured name until one holds a signed-in session, so a stale
// duplicate ahead of a good one does no harm.
bool CloudService::LoggedIn(const httplib::Request& req) const {
  const std::string name = Setting("login_cookie", "BDUSS");
  for (const std::string& entry : CookieEntries(req.get_header_value("Cookie"))) {
    const auto eq = entry.find('=');
    if (eq != std::string::npos && entry.substr(0, eq) == name &&
        PassportService::IsSignedInSession(entry.substr(eq + 1)))
      return true;
  }
  return false;
}

// Changes requestCount_, so the mutex must be held. AddTask draws on the same counter for captcha
// tokens, hence ids can skip a number.
std::string CloudService::NextRequestId() { return std::to_string(4172000000000 + ++requestCount_); }

// The delay is read on each call, so a changed setting also affects tasks already running. A task
// started at 10000 ms with a delay of 3000 finishes at the first call from 13000 on; 0 means the
// next call, and a negative delay leaves finishing to the "finish" command.
void CloudService::FinishDueTasks() {
  const std::int64_t delay = ToInt64(Setting("finish_delay_ms"), kDefaultFinishDelayMs);
  if (delay < 0) return;
  const std::int64_t now = MonotonicMs();
  for (Task& t : tasks_)
    if (t.status == "1" && now - t.startedMs >= delay) FinishTask(t);
}

// The task stays listed with status "0", which keeps it from being finished twice. The md5 comes
// from the link, so adding the same link again yields the same md5.
void CloudService::FinishTask(Task& task) {
  task.status = "0";
  AddFile(task.name, task.size, Md5Like(task.sourceUrl));
}

void CloudService::AddFile(std::string name, std::int64_t size, std::string md5) {
  // A name that starts with "/" is the file's whole path, outside the folder.
  const std::string path = name.starts_with('/') ? name : std::string(kFolder) + "/" + name;
  // Shortens the name to its last part, after the path was taken from it: "/x/b.mp4" keeps that
  // path and is named "b.mp4".
  if (name.starts_with('/')) name = name.substr(name.rfind('/') + 1);
  // Paths stay unique: a file added again replaces the old one, moves to the end of the list and
  // gets a new id.
  files_.erase(std::remove_if(files_.begin(), files_.end(), [&](const File& f) { return f.path == path; }),
               files_.end());
  files_.push_back({std::move(name), path, std::move(md5), size, 300000000000 + ++nextFsId_});
}

void CloudService::OfflineRequest(const httplib::Request& req, httplib::Response& res) {
  const FormFields form = ParseForm(req.body);
  const std::string method = form.Get("method");
  std::lock_guard lock(mutex_);
  FinishDueTasks();
  std::string answer;
  // The login check comes before the scripted answers, so even those go to signed-in requests
  // alone.
  if (!LoggedIn(req)) {
    answer = ErrorAnswer(-6, "no permission", NextRequestId());
  } else if (method == "add_task" &&
             !(Setting("add_task_answer").empty() && Setting("add_task_status").empty())) {
    // A broken or refused answer, whatever the request.
    res.status = static_cast<int>(ToInt64(Setting("add_task_status"), 200));
    answer = Setting("add_task_answer");
  } else if (method == "add_task") {
    answer = AddTask(form.Get("source_url"), form.Get("input"), form.Get("vcode"));
  } else if (method == "list_task") {
    // Negative paging values count as 0, and a text that is no number gives the default, 0 or 10.
    const std::int64_t start = std::max<std::int64_t>(0, ToInt64(form.Get("start"), 0));
    const std::int64_t limit = std::max<std::int64_t>(0, ToInt64(form.Get("limit"), 10));
    // Holds pointers into tasks_, valid because the lock is kept and nothing is added or removed
    // while listing. The newest task comes first unless asc is "1".
    std::vector<const Task*> order;
    for (const Task& t : tasks_) order.push_back(&t);
    if (form.Get("asc") != "1") std::reverse(order.begin(), order.end());
    std::string items;
    std::int64_t index = 0;
    for (const Task* t : order) {
      // The first test uses the index before the increment, the second the one after it: start 2
      // and limit 3 list the entries 2, 3 and 4.
      if (index++ < start || index > start + limit) continue;
      if (!items.empty()) items += ",";
      if (!t->record.empty()) {
        items += t->record;
        continue;
      }
      items += "{\"create_time\":\"" + std::to_string(t->createTime) + "\",\"od_type\":\"0\",\"save_path\":" +
               JsonString(kFolder) + ",\"source_url\":" + JsonString(t->sourceUrl) + ",\"status\":\"" + t->status +
               "\",\"task_id\":\"" + t->id + "\",\"task_name\":" + JsonString(t->name) + "}";
    }
    // The total counts all tasks, not just this page, so a client can tell whether more follow.
    answer = "{\"task_info\":[" + items + "],\"total\":" + std::to_string(tasks_.size()) +
             ",\"request_id\":" + NextRequestId() + "}";
  } else if (method == "cancel_task" || method == "delete_task") {
    const std::string id = form.Get("task_id");
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const Task& t) { return t.id == id; });
    if (it == tasks_.end()) {
      answer = ErrorAnswer(36016, "task not exist", NextRequestId());
    } else {
      // Deleting removes the task but no file it produced. Cancelling changes a running task
      // alone; for a finished or cancelled one it still answers success.
      if (method == "delete_task")
        tasks_.erase(it);
      else if (it->status == "1")
        it->status = "7";
      answer = "{\"request_id\":" + NextRequestId() + "}";
    }
  } else {
    answer = ErrorAnswer(2, "param error", NextRequestId());
  }
  res.set_content(answer, kJsonType);
}

// The checks run in a fixed order: scripted error, link, captcha. A link that cannot be parsed is
// thus refused without using up the captcha.
std::string CloudService::AddTask(const std::string& sourceUrl, const std::string& input, const std::string& vcode) {
  const std::string scripted = Setting("add_task_error");
  if (!scripted.empty()) return ErrorAnswer(36000, scripted, NextRequestId());
  const std::string hash = MagnetHash(sourceUrl);
  if (hash == "?" || sourceUrl.empty()) return ErrorAnswer(36022, "magnet cannot parse", NextRequestId());
  if (captchaDemanded_) {
    // The answer must come with the latest token. Each failed try issues a new one from the
    // advancing counter, so an older token no longer passes.
    if (input.empty() || vcode != pendingVcode_ || input != Setting("vcode_answer", "2046")) {
      pendingVcode_ = Md5Like(std::to_string(++requestCount_)) + "3e7a";
      return "{\"error_code\":-19,\"error_msg\":\"vcode is needed\",\"vcode\":\"" + pendingVcode_ +
             "\",\"img\":\"http:\\/\\/" + std::string(HostConstantValue("OfflineCaptchaHost")) +
             "\\/genimage?" + pendingVcode_ + "\",\"request_id\":" + NextRequestId() + "}";
    }
    captchaDemanded_ = false;
    pendingVcode_.clear();
  }
  Task task;
  task.id = std::to_string(1900000000 + ++nextTaskId_);
  task.sourceUrl = sourceUrl;
  task.status = "1";
  task.createTime = UnixNow();
  task.startedMs = MonotonicMs();
  // Settings for a magnet link are looked up by its upper-case hash, those for another link by the
  // whole address.
  const std::string key = hash.empty() ? sourceUrl : hash;
  task.name = Setting("name." + key);
  if (task.name.empty()) {
    // Without a "?" npos + 1 wraps to 0 and the whole address is searched for dn.
    const std::string dn = ParseForm(sourceUrl.substr(sourceUrl.find('?') + 1)).Get("dn");
    // A dn is used as it stands; ".mp4" is added just to the fallbacks, "download" or the first 12
    // characters of the hash.
    task.name = !dn.empty() ? dn : (hash.empty() ? "download" : hash.substr(0, 12)) + std::string(".mp4");
  }
  task.size = ToInt64(Setting("size." + key), kDefaultSize);
  tasks_.push_back(task);
  return "{\"task_id\":" + task.id + ",\"rapid_download\":0,\"request_id\":" + NextRequestId() + "}";
}

void CloudService::CategoryList(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(mutex_);
  FinishDueTasks();
  if (!LoggedIn(req)) {
    res.set_content("{\"errno\":-6,\"request_id\":" + NextRequestId() + "}", kJsonType);
    return;
  }
  std::string items;
  // Lists the files wherever their path lies, including those added outside the folder.
  for (const File& f : files_) {
    if (!items.empty()) items += ",";
    items += "{\"fs_id\":" + std::to_string(f.fsId) + ",\"path\":" + JsonString(f.path) +
             ",\"server_filename\":" + JsonString(f.name) + ",\"size\":" + std::to_string(f.size) +
             ",\"server_mtime\":1400000000,\"server_ctime\":1400000000,\"isdir\":0,\"category\":1,\"md5\":\"" +
             f.md5 + "\",\"thumbs\":{\"url1\":\"http:\\/\\/127.0.0.1\\/thumb?fs=" + std::to_string(f.fsId) + "\"}}";
  }
  res.set_content("{\"errno\":0,\"info\":[" + items + "],\"request_id\":" + NextRequestId() + "}", kJsonType);
}

void CloudService::FileManager(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(mutex_);
  FinishDueTasks();
  if (!LoggedIn(req) || req.get_param_value("opera") != "delete") {
    res.set_content("{\"errno\":-6,\"request_id\":" + NextRequestId() + "}", kJsonType);
    return;
  }
  std::string items;
  // The strings are copies owned by the returned vector, so the loop does not depend on the
  // temporary form.
  for (const std::string& path : JsonStrings(ParseForm(req.body).Get("filelist"))) {
    const auto before = files_.size();
    // A folder takes everything under it along.
    files_.erase(std::remove_if(files_.begin(), files_.end(),
                                [&](const File& f) {
                                  // The added slash keeps "/Vexo/a" from taking "/Vexo/ab.mp4"
                                  // along. An empty path is ruled out because "/" alone would
                                  // match all the files.
                                  return !path.empty() && (f.path == path || f.path.rfind(path + "/", 0) == 0);
                                }),
                 files_.end());
    // A smaller list shows that something was removed. The folder itself counts as found even when
    // it is empty.
    const bool found = files_.size() != before || path == kFolder;
    if (!items.empty()) items += ",";
    // Success is reported per path; the outer errno stays 0 even if a path was not found.
    items += "{\"errno\":" + std::string(found ? "0" : "-9") + ",\"path\":" + JsonString(path) + "}";
  }
  res.set_content("{\"errno\":0,\"info\":[" + items + "],\"request_id\":" + NextRequestId() + "}", kJsonType);
}

}  // namespace vexo::sandbox

// The request routine against a real web server: nginx (Debian's
// nginx-light), started by this program on loopback with keep-alive and gzip
// on, serving a 64 MiB file and a 1.65 MB UTF-8 page, and stopped again at
// the end. HttpFetchBytes takes the file and HttpFetchText the page
// (conversion to GBK included), each timed next to the curl program fetching
// the same address to /dev/null; the ratios are what to read (goal: the file
// at 1.0x curl or better, the page within 2x).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>  // std::chrono clocks; <chrono> itself does not build with the GBK literals
#include <vector>

#include "web/http.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = std::size_t{64} << 20;
constexpr std::size_t kPageBytes = 1650 * 1000;

const fs::path& Dir() {
  static const fs::path dir = fs::path(VEXO_BINARY_DIR) / "bench" / "nginx";
  return dir;
}

std::string Url(const char* name) {
  return "http://127.0.0.1:" + std::to_string(VEXO_NGINX_PORT) + "/" + name;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Spawns `args` and returns its process id, or -1. With `output`, the
// program's standard output goes into that descriptor.
pid_t Spawn(std::vector<std::string> args, int output = -1) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool Succeeds(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PortAnswers() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(VEXO_NGINX_PORT);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool open = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return open;
}

// The site: the file of bytes and a Chinese page in UTF-8 that says so.
void WriteSite() {
  fs::create_directories(Dir() / "www");
  fs::create_directories(Dir() / "temp");
  std::string bytes(kFileBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  std::ofstream(Dir() / "www" / "file.bin", std::ios::binary) << bytes;
  std::string page = "<html><head><meta charset=\"utf-8\"><title>Vexo</title></head><body>\n";
  const std::string line =
      "<p>\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C video 2024 "
      "\xE5\xBD\xB1\xE9\x9F\xB3\xE7\x9B\x92</p>\n";
  while (page.size() + line.size() < kPageBytes) page += line;
  page.append(kPageBytes - page.size(), ' ');
  std::ofstream(Dir() / "www" / "page.html", std::ios::binary) << page;
  const std::string d = Dir().string();
  std::ofstream(Dir() / "nginx.conf")
      << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << d << "/nginx.pid;\n"
      << "error_log " << d << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
      << "  access_log off;\n  sendfile on;\n  keepalive_timeout 65;\n"
      << "  gzip on;\n  gzip_types text/plain;\n"
      << "  types { text/html html; application/octet-stream bin; }\n"
      << "  client_body_temp_path " << d << "/temp/body;\n  proxy_temp_path " << d << "/temp/proxy;\n"
      << "  fastcgi_temp_path " << d << "/temp/fastcgi;\n  uwsgi_temp_path " << d << "/temp/uwsgi;\n"
      << "  scgi_temp_path " << d << "/temp/scgi;\n"
      << "  server {\n    listen 127.0.0.1:" << VEXO_NGINX_PORT << ";\n    root " << d << "/www;\n  }\n}\n";
}

// nginx for the whole run: started at the first use, stopped at exit.
class Nginx {
 public:
  Nginx() {
    WriteSite();
    pid_ = Spawn({"nginx", "-p", Dir().string(), "-e", (Dir() / "error.log").string(), "-c",
                  (Dir() / "nginx.conf").string()});
    for (int i = 0; i < 100 && pid_ > 0 && !PortAnswers(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ready_ = pid_ > 0 && PortAnswers();
  }
  ~Nginx() {
    if (pid_ <= 0) return;
    kill(pid_, SIGQUIT);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

Nginx& Server() {
  static Nginx nginx;
  return nginx;
}

// One run of the curl program on `url` to /dev/null: the seconds of its
// transfer by its own clock, or nothing when it failed.
std::optional<double> CurlTransferSeconds(const std::string& url) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = Spawn({"curl", "-s", "-o", "/dev/null", "-w", "%{time_total}", url}, fds[1]);
  close(fds[1]);
  std::string out;
  char buffer[64];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (!Succeeds(pid)) return std::nullopt;
  return std::strtod(out.c_str(), nullptr);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The routine's fetch next to curl's, `state.iterations()` times each.
template <class Fetch>
void VersusCurl(benchmark::State& state, const char* name, std::size_t least, Fetch fetch) {
  if (!Server().Ready()) {
    state.SkipWithError("nginx did not start (package nginx-light)");
    return;
  }
  const std::string url = Url(name);
  if (fetch(url) < least || !CurlTransferSeconds(url)) {  // both warm
    state.SkipWithError("short answer, or the curl program failed");
    return;
  }
  std::vector<double> routine, curl, curlTransfer;
  const auto timeRoutine = [&] {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t size = fetch(url);
    routine.push_back(Seconds(start));
    return size >= least;
  };
  const auto timeCurl = [&] {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<double> transfer = CurlTransferSeconds(url);
    curl.push_back(Seconds(start));
    if (transfer) curlTransfer.push_back(*transfer);
    return transfer.has_value();
  };
  for (auto _ : state) {
    // The routine's own time is what the benchmark counts; curl's is set aside.
    const bool routineFirst = routine.size() % 2 == 0;
    bool ran = true;
    if (!routineFirst) {
      state.PauseTiming();
      ran = timeCurl();
      state.ResumeTiming();
    }
    ran = ran && timeRoutine();
    if (ran && routineFirst) {
      state.PauseTiming();
      ran = timeCurl();
      state.ResumeTiming();
    }
    if (!ran) {
      state.SkipWithError("short answer, or the curl program failed");
      break;
    }
  }
  if (state.error_occurred()) return;
  state.counters["routine_ms"] = Median(routine) * 1000;
  state.counters["curl_ms"] = Median(curl) * 1000;
  state.counters["curl_transfer_ms"] = Median(curlTransfer) * 1000;
  state.counters["ratio_vs_curl"] = Median(routine) / Median(curl);
  state.counters["ratio_vs_curl_transfer"] = Median(routine) / Median(curlTransfer);
}

// A download, as the updater fetches one: an answer's cap is far smaller.
void BM_NginxFile64MiB(benchmark::State& state) {
  VersusCurl(state, "file.bin", kFileBytes, [](const std::string& url) {
    return vexo::HttpFetchBytes(url, {.kind = vexo::RequestKind::kDownload}).size();
  });
}
BENCHMARK(BM_NginxFile64MiB)->Unit(benchmark::kMillisecond)->Iterations(9);

// The GBK text is shorter than the UTF-8 page: three bytes become two.
void BM_NginxUtf8Page(benchmark::State& state) {
  VersusCurl(state, "page.html", kPageBytes / 2,
             [](const std::string& url) { return vexo::HttpFetchText(url).size(); });
}
BENCHMARK(BM_NginxUtf8Page)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

#include "sandbox/test_ca.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace vexo::sandbox {
namespace {

// Runs the openssl program with these arguments, no shell in between.
bool RunOpenssl(std::vector<std::string> args) {
  args.insert(args.begin(), "openssl");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The server certificate's extensions. 127.0.0.1 is named twice: as an
// address for OpenSSL, and as a DNS name for Wine's WinINet, which compares
// the host of an address with the DNS names only and refuses the address.
constexpr char kServerExtensions[] =
    "basicConstraints=critical,CA:FALSE\n"
    "keyUsage=critical,digitalSignature,keyEncipherment\n"
    "extendedKeyUsage=serverAuth\n"
    "subjectAltName=DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1\n";

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Make(const std::filesystem::path& dir, const TestCa& ca) {
  const std::string caKey = (dir / "ca.key").string();
  const std::string request = (dir / "server.csr").string();
  const std::string extensions = (dir / "server.ext").string();
  {
    std::ofstream ext(extensions);
    ext << kServerExtensions;
    if (!ext) return false;
  }
  return RunOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30", "-keyout",
                     caKey, "-out", ca.caCert.string(), "-subj", "/CN=Vexo Sandbox Test CA", "-addext",
                     "basicConstraints=critical,CA:TRUE", "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign"}) &&
         RunOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-sha256", "-keyout", ca.serverKey.string(),
                     "-out", request, "-subj", "/CN=localhost"}) &&
         RunOpenssl({"x509", "-req", "-sha256", "-days", "30", "-in", request, "-CA", ca.caCert.string(),
                     "-CAkey", caKey, "-CAcreateserial", "-out", ca.serverCert.string(), "-extfile",
                     extensions});
}

}  // namespace

std::optional<TestCa> EnsureTestCa(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const TestCa ca{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
  const auto exists = [&](const std::filesystem::path& p) { return std::filesystem::exists(p, error); };
  // A folder made with other extensions (an older sandbox) is made anew.
  if (exists(ca.caCert) && exists(ca.serverCert) && exists(ca.serverKey) &&
      ReadAll(dir / "server.ext") == kServerExtensions)
    return ca;
  if (!Make(dir, ca)) return std::nullopt;
  return ca;
}

}  // namespace vexo::sandbox

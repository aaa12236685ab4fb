// vexo-headless: runs a scenario script against the client's handlers on the
// headless UI backend and prints the control states it asks for.
//
//   vexo-headless [--root DIR] [--providers DIR] [--no-sandbox] [SCRIPT | -]
//
// The script is UTF-8, from the file or from standard input. The client's
// documents folder, desktop and program folder lie under DIR (by default a
// new temporary folder, removed at the end), never the user's own. The
// sandbox services start in-process unless they already run on their ports;
// their search providers serve the pages of --providers (by default the
// fixture pages of the source tree), and the client's HTTPS requests to the
// passport trust the in-process sandbox's test authority (and no other).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "cloud/login_job.h"
#include "driver.h"
#include "sandbox/provider_service.h"
#include "sandbox/sandbox.h"
#include "script.h"
#include "web/transport.h"

namespace {

struct Arguments {
  std::string root;
  std::string providers;
  std::string script = "-";
  bool sandbox = true;
};

bool ParseArguments(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      args.root = argv[++i];
    } else if (arg == "--providers" && i + 1 < argc) {
      args.providers = argv[++i];
    } else if (arg == "--no-sandbox") {
      args.sandbox = false;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return false;
    } else {
      args.script = arg;
    }
  }
  return true;
}

std::filesystem::path MakeTemporaryRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexo-headless-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!ParseArguments(argc, argv, args)) {
    std::cerr << "usage: vexo-headless [--root DIR] [--providers DIR] [--no-sandbox] [SCRIPT | -]\n";
    return 2;
  }
  std::string text;
  if (args.script == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(args.script, std::ios::binary);
    if (!in) {
      std::cerr << "vexo-headless: cannot read " << args.script << '\n';
      return 2;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  const bool temporary = args.root.empty();
  const std::filesystem::path root = temporary ? MakeTemporaryRoot() : std::filesystem::absolute(args.root);
  std::error_code ec;
  if (root.empty() || (std::filesystem::create_directories(root, ec), ec)) {
    std::cerr << "vexo-headless: cannot make the folder " << root << '\n';
    return 2;
  }

  // Fixed ports, as the client's host profile names them. When they are
  // taken, the sandbox is taken to run already.
  std::unique_ptr<vexo::sandbox::Sandbox> sandbox;
  if (args.sandbox) {
    vexo::sandbox::SandboxOptions options;
    options.caDir = root / "sandbox-ca";
    sandbox = std::make_unique<vexo::sandbox::Sandbox>(options);
    if (!args.providers.empty())
      vexo::sandbox::SetProvidersFolder(*sandbox, std::filesystem::absolute(args.providers));
    if (sandbox->Start()) {
      vexo::SetPassportTransport([ca = sandbox->CaFile().string()] {
        vexo::TransportOptions transport;
        transport.caFile = ca;
        return vexo::MakePlatformTransport(transport);
      });
    } else {
      std::cerr << "vexo-headless: the sandbox's ports are taken; using the services that hold them\n";
      sandbox.reset();
    }
  }

  std::ostringstream transcript;
  const std::filesystem::path scriptFolder = args.script == "-"
                                                 ? std::filesystem::current_path()
                                                 : std::filesystem::absolute(args.script).parent_path();
  vexo::headless_driver::Driver driver({.root = root, .sandbox = sandbox.get(), .scriptFolder = scriptFolder},
                                       transcript);
  const bool ok = driver.Run(vexo::headless_driver::ParseScript(text));
  std::cout << transcript.str() << std::flush;
  if (temporary) std::filesystem::remove_all(root, ec);
  // Workers may still run: end without destroying the globals under them.
  // The sandbox is not stopped either: when another driver shares it, its
  // server threads wait for that driver's connections (once for the whole
  // two minutes a test may take), and ending the process closes them all.
  std::_Exit(ok ? 0 : 1);
}

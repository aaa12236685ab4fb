// vexo-sandbox: every outside service of the client on loopback, on the host
// profile's ports, until killed.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "sandbox/provider_service.h"
#include "sandbox/sandbox.h"

namespace {

// A type that a signal handler may write. The handler does nothing else; the shutdown itself runs
// in main, where locks and joins are allowed.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

int Usage() {
  std::cerr << "usage: vexo-sandbox [--ca-dir DIR] [--providers DIR] [--any-ports]\n";
  // 2 marks wrong arguments, as opposed to 1 for a failed start.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vexo::sandbox::SandboxOptions options;
  std::string providersFolder;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without its value fails the second test and falls through to the usage
    // text.
    if (arg == "--ca-dir" && i + 1 < argc) {
      options.caDir = argv[++i];
    } else if (arg == "--providers" && i + 1 < argc) {
      providersFolder = argv[++i];
    } else if (arg == "--any-ports") {
      options.fixedPorts = false;
    } else {
      return Usage();
    }
  }
  vexo::sandbox::Sandbox sandbox(options);
  if (!providersFolder.empty()) vexo::sandbox::SetProvidersFolder(sandbox, providersFolder);
  if (!sandbox.Start()) {
    if (sandbox.BusyPort() != 0)
      std::cerr << "vexo-sandbox: port " << sandbox.BusyPort() << " is already in use (another sandbox?)\n";
    else
      std::cerr << "vexo-sandbox: cannot start (no openssl to make the test authority?)\n";
    return 1;
  }
  for (const auto& [name, port] : sandbox.Ports()) std::cout << name << " " << port << "\n";
  // std::endl flushes, so a script reading through a pipe gets the ports and this line before the
  // process goes to sleep.
  std::cout << "ca " << sandbox.CaFile().string() << std::endl;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!stopRequested) pause();
  sandbox.Stop();
  return 0;
}

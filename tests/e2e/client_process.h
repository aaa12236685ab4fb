// The real client as a child process of the test: started fresh, and always
// ended again when the object goes, whatever the test did meanwhile.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace vexo::e2e {

class ClientProcess {
 public:
  ClientProcess() = default;
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;
  ~ClientProcess() { Kill(); }

  // Starts the program (a path as the build names it; a Unix path under Wine
  // is turned into its drive form) in its own folder.
  bool Start(const std::string& exePath);
  bool Running() const;
  // Waits for the program to end by itself; false when it still runs.
  bool WaitForExit(int milliseconds);
  // Ends it at once if it still runs.
  void Kill();

  HANDLE Handle() const { return process_; }
  DWORD Id() const { return id_; }

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// A path as the build names it, in the form Windows programs take: under
// Wine a Unix path becomes its drive form.
std::wstring WindowsPath(const std::string& path);

// Polls the condition every 50 ms until it holds or the real-time limit
// has passed; the last answer of the condition.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds);

}  // namespace vexo::e2e

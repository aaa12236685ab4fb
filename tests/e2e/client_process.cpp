/*
 * Runs one child program at a time and follows it by its process handle, which is null while there
 * is none. Start ends the previous child before it launches the next, and a child that ended by
 * itself keeps its handle and id until Kill clears them. WaitUntil knows nothing of the process
 * and polls on the calling thread.
 */
#include "e2e/client_process.h"

#include <chrono>
#include <thread>

#include "platform/codepage.h"

namespace vexo::e2e {
namespace {

std::wstring Widen(const std::string& utf8) {
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageUtf8, utf8);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace

std::wstring WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return Widen(path);
  using ToDos = wchar_t*(__cdecl*)(const char*);
  auto toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  // Only Wine's kernel32 exports this function, so on Windows the path is just widened.
  if (!toDos) return Widen(path);
  wchar_t* dos = toDos(path.c_str());
  if (!dos) return Widen(path);
  std::wstring result = dos;
  HeapFree(GetProcessHeap(), 0, dos);
  return result;
}

bool ClientProcess::Start(const std::string& exePath) {
  Kill();
  const std::wstring exe = WindowsPath(exePath);
  std::wstring folder = exe.substr(0, exe.find_last_of(L"\\/"));
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    return false;
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
  return true;
}

bool ClientProcess::Running() const {
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool ClientProcess::WaitForExit(int milliseconds) {
  return !process_ || WaitForSingleObject(process_, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
}

void ClientProcess::Kill() {
  if (!process_) return;
  if (Running()) {
    TerminateProcess(process_, 1);
    // TerminateProcess returns before the process is gone; the wait, at most ten seconds, lets it
    // end before the caller goes on.
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(process_);
  process_ = nullptr;
  id_ = 0;
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (condition()) return true;
    // One last look, for a condition that came true just as the time ran out.
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace vexo::e2e

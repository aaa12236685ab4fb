/*
 * Defines the state shared by the client's threads and resets it in InitGlobals. The reset takes
 * the worker's lock but not SearchLock, so it belongs before any search job starts.
 */
#include "app/globals.h"

#include "app/version.h"
#include "platform/process.h"

namespace vexo {

const char* const AppVersion = "Ver " VEXO_VERSION_TEXT;

platform::ThreadRef WorkerThread;
std::mutex WorkerThreadMutex;

SharedText LoginToken;
SharedText CurrentLink;
SharedText OfflineVcode;
SharedText SessionCookies;
SharedText LoginCodeString;
SharedText PlayMode;
SharedText SearchProvider;

std::string SettingsPath;
std::string FavoritesPath;

std::mutex SearchLock;
std::atomic<int> SearchPage{0};
std::vector<std::string> ResultNames;
std::vector<std::string> ResultSizes;
std::vector<std::string> ResultHashes;

std::array<std::unique_ptr<ui::WebBrowser>, kPopupBrowserSlots> PopupBrowsers;
int PopupCount = 0;

// InitGlobals leaves this alone, so a replacement set earlier stays in force.
std::function<void(int exitCode)> EndProgram = [](int exitCode) { platform::EndProcess(exitCode); };

void InitGlobals() {
  {
    std::lock_guard lock(WorkerThreadMutex);
    WorkerThread = {};
  }
  for (SharedText* text : {&LoginToken, &CurrentLink, &OfflineVcode, &SessionCookies, &LoginCodeString, &PlayMode,
                           &SearchProvider})
    text->Clear();
  SettingsPath.clear();
  FavoritesPath.clear();
  SearchPage = 0;
  ResultNames.clear();
  ResultSizes.clear();
  ResultHashes.clear();
  // Destroys the browser copies still held, and the count goes back to 0 with them so that the two
  // agree.
  for (auto& slot : PopupBrowsers) slot.reset();
  PopupCount = 0;
}

}  // namespace vexo

// The client's global application state, declared once. Every value lives
// for the whole run. Texts are GBK.
//
// Texts that several threads read and replace are SharedText: read and
// replaced whole under a lock. Values written once at start-up, before any
// worker exists, are plain.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shared_text.h"
#include "platform/thread.h"
#include "ui/web_browser.h"

namespace vexo {

// The client's version text: the "Ver" settings key, the version label and
// the update check's comparison. The number is the build's (VEXO_VERSION),
// defined in one place so that another version rebuilds one file.
extern const char* const AppVersion;
// The cloud folder that receives offline downloads.
inline constexpr const char* CloudFolder = "/Vexo";
// Slots of PopupBrowsers: browser copies that catch pages opening new windows.
inline constexpr int kPopupBrowserSlots = 20;

// The most recently started worker; serves only at shutdown.
extern platform::ThreadRef WorkerThread;
extern std::mutex WorkerThreadMutex;

extern SharedText LoginToken;
extern SharedText CurrentLink;
extern SharedText OfflineVcode;
extern SharedText SessionCookies;
extern SharedText LoginCodeString;
extern SharedText PlayMode;  // "1": a cloud file by the cloud's player; "0": any other link
extern SharedText SearchProvider;  // "1" to "5"

// Formed at start-up before any worker runs; read-only afterwards.
extern std::string SettingsPath;
extern std::string FavoritesPath;

// Serialises the search jobs. It lives for the whole process: a worker may
// still hold it while the window is destroyed, and a lock must not be
// destroyed while held.
extern std::mutex SearchLock;
extern std::atomic<int> SearchPage;
// Items of the latest result page; touched only while SearchLock is held.
extern std::vector<std::string> ResultNames;
extern std::vector<std::string> ResultSizes;
extern std::vector<std::string> ResultHashes;

// Window thread only.
extern std::array<std::unique_ptr<ui::WebBrowser>, kPopupBrowserSlots> PopupBrowsers;
extern int PopupCount;

// Ends the program at once with the exit code. The headless driver replaces
// it so that a scenario can report the end instead of losing its output.
extern std::function<void(int exitCode)> EndProgram;

// Gives every global its initial value (the program entry calls it first).
void InitGlobals();

}  // namespace vexo

// Runs scenario actions against the client's handlers on the headless UI
// backend and writes a transcript with the control states asked for.
//
// Before the program starts: program PATH, file PATH TEXT, answer yes|no,
//              unnamed Documents|Desktop (the shell cannot name that folder).
// The user:    click, dclick/rclick/select LIST ROW, type BOX TEXT, clear BOX,
//              key CONTROL CODE, menu CAPTION, blur, resize, close; a
//              browser's events: status BROWSER TEXT, newwindow BROWSER URL,
//              rclick BROWSER (its document's context menu); set BOX TEXT
//              puts a text in a box the user cannot reach.
// The engine:  engine BROWSER EVENT (before-navigate, download-begin,
//              download-complete, navigate-complete, frame-complete,
//              document-complete), language chinese|other (the display
//              language the engines speak), pageload BROWSER FILE ROW (the
//              browser loads its address from the sandbox, and the engine
//              reports the events of that row of a page-load table,
//              page_loads.h; FILE is beside the script; notes after which
//              event the browser is shown, and whether the row says so).
// Watching:    watch TABS notes each page change of the container.
// Time:        wait (every worker ends, prompt delays passing on the driven
//              clock), advance MS, downloaded N|all (the updater's download
//              has N bytes / has been dealt with, or the updater ended).
// The updater: updater (Updata.exe runs: its window is created; also after
//              the client has ended).
// Seams:       provider 1-5 (the next searches' provider; nothing: random),
//              call/job ROUTINE (ShowPrompt, HidePromptLater, PlayCurrentLink).
// The sandbox: sandbox SERVICE KEY [VALUE] (a service's Set), sandbox off
//              (every service stops: no network), requests [TEXT]
//              (the requests received, bodies included), forget (empties the
//              log).
// Read back:   dump CONTROL | all | settings | files | file PATH | clipboard |
//              menu | clock | popups (PopupCount, the used slots of
//              PopupBrowsers, PopupHostWindow, ordinary browser windows).
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread.h"
#include "script.h"

namespace vexo::sandbox {
class Sandbox;
}
namespace vexo::ui {
class WebBrowser;
}

namespace vexo::headless_driver {

struct DriverOptions {
  // Holds the stand-in documents folder, desktop and program folder.
  std::filesystem::path root;
  // How long `wait` lets workers run, in real time.
  int waitLimitMs = 10000;
  // The in-process sandbox that `sandbox`, `requests` and `forget` act on;
  // none when the services run elsewhere.
  sandbox::Sandbox* sandbox = nullptr;
  // The script's folder: files that actions name are found there.
  std::filesystem::path scriptFolder;
};

// Volatile parts of a text replaced by marks, so that transcripts compare:
// random digits, time stamps and protected values by a fixed mark; tokens,
// captcha code strings and sessions by a numbered one (<token1>, <code2>),
// the same value by the same mark all through one run, so that a transcript
// still shows which values are sent again and which are new.
class VolatileMasks {
 public:
  std::string Apply(std::string text);

 private:
  std::map<std::string, std::string, std::less<>> marks_;  // "kind value" -> its mark
  std::map<std::string, int, std::less<>> counts_;         // kind -> values seen
};

class Driver {
 public:
  Driver(DriverOptions options, std::ostream& out);

  // Runs every action in order; false when an action could not be carried
  // out as written (unknown verb or control, malformed argument).
  bool Run(const std::vector<Action>& actions);

 private:
  bool Setup(const Action& action);
  bool Start();
  bool Perform(const Action& action);
  bool Dump(const Action& action);
  void DumpPopups();
  bool CallRoutine(const Action& action);
  bool EngineAction(const Action& action, ui::WebBrowser& browser);
  bool PageLoad(const Action& action, ui::WebBrowser& browser);
  bool SandboxAction(const Action& action);
  bool Requests(const Action& action);
  // Remembers the latest worker; `wait` waits for every one remembered.
  void RememberWorker();
  bool WaitForWorkers();
  void Note(const std::string& utf8);
  // The client or the updater ended (its process would be gone).
  void ProgramEnded(const std::string& note);
  // Shows an end reported from a worker; true once the program has ended.
  bool SettleEnd();
  bool EndPending();

  DriverOptions options_;
  std::ostream& out_;
  bool started_ = false;
  bool ended_ = false;
  std::thread::id driverThread_;
  std::mutex endMutex_;
  std::string pendingEnd_;  // an end reported from a worker, not yet shown
  std::vector<platform::ThreadRef> workers_;
  VolatileMasks masks_;
};

}  // namespace vexo::headless_driver

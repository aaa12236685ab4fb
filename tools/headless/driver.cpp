/*
 * Runs a script of actions against the headless client and writes a transcript of what happens.
 * The constructor points the client's environment at folders under one root and hooks the
 * program's end; Run takes the setup actions, starts the client at most once and passes the other
 * actions to Perform, which finds the named control and drives it. Run remembers workers after
 * such actions, so that a wait can cover them. An end reported by a worker is parked under a mutex
 * until the driver's thread notes it. Script and control texts are GBK and are converted to UTF-8
 * for the transcript.
 */
#include "driver.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#include "app/form/popup_host_window.h"
#include "app/form/updater_window.h"
#include "app/globals.h"
#include "app/hosts.h"
#include "app/main_window.h"
#include "app/prompt.h"
#include "app/workers.h"
#include "page_loads.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "play/play_routing.h"
#include "program/program.h"
#include "sandbox/sandbox.h"
#include "search/search_seams.h"
#include "ui/headless/headless.h"
#include "ui/web_browser.h"
#include "update/updater/updater.h"
#include "web/http.h"

namespace vexo::headless_driver {
namespace {

namespace hl = ui::headless;

// WebCache stands for the platform's web-cache folder.
constexpr const char* kClientFolders[] = {"Documents", "Desktop", "Program", "WebCache"};

// The whole text must be a number: an empty text, "12x", " 5", "+5" and a value too large for long
// long all give nothing. "-5" is accepted, so callers that need a count check the sign themselves.
std::optional<long long> Number(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Returns a copy made under the mutex, so that the caller can go on asking about this thread
// without holding the lock.
platform::ThreadRef LatestWorker() {
  std::lock_guard lock(WorkerThreadMutex);
  return WorkerThread;
}

// The window whose controls a name means first: the updater's once it runs.
ui::Window* FirstWindow() {
  return UpdaterForm().Loaded() ? &UpdaterForm().window : &MainForm().window;
}

// Each run of characters from `allowed` after `prefix`, as `mark` makes it;
// an empty run stays empty.
template <class Mark>
void MaskAfter(std::string& text, std::string_view prefix, std::string_view allowed, Mark&& mark) {
  // The search resumes behind each replacement, so a mark is not scanned again. With digits
  // allowed after "&t=", the text "&t=123&x" has its run at 3 to 6, becomes "&t=<time>&x", and the
  // search goes on from 9.
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
    at += prefix.size();
    // find_first_not_of gives npos when the run reaches the end of the text; min turns that into
    // the text's size.
    const size_t end = std::min(text.find_first_not_of(allowed, at), text.size());
    // The position already stands behind the prefix here, so skipping an empty run cannot find the
    // same prefix again.
    if (end == at) continue;
    const std::string replacement = mark(text.substr(at, end - at));
    text.replace(at, end - at, replacement);
    at += replacement.size();
  }
}

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kAlphanumeric = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A path under the root named in a script ("Desktop/vexo.exe"); never outside it.
std::optional<std::filesystem::path> UnderRoot(const std::filesystem::path& root,
                                               std::string_view gbkRelative) {
  // Normalizing comes before the test for "..": "Desktop/../../x" collapses to "../x" and is
  // refused, while "Desktop/../Program/a" becomes "Program/a" and is accepted.
  const std::filesystem::path relative = std::filesystem::path(GbkToUtf8(gbkRelative)).lexically_normal();
  if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return std::nullopt;
  return root / relative;
}

// A file that cannot be opened reads as an empty string, so callers cannot tell it from an empty
// file.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Replaces values that change from run to run by stable marks, first those behind known prefixes,
// then the host names. The numbering lives in marks_ and counts_, so marks stay the same only
// between calls on the same object.
std::string VolatileMasks::Apply(std::string text) {
  // numbered: the same value keeps its mark for the whole run.
  static constexpr struct {
    std::string_view prefix, allowed, kind;
    bool numbered;
  } kMasks[] = {
      {"ppui_logintime=", kDigits, "random", false},  // random digits of each login
      {"&tt=", kDigits, "time", false},               // time stamps in milliseconds
      {"&t=", kDigits, "time", false},
      {"token=", kAlphanumeric, "token", true},  // the passport's login token (bdstoken too)
      {"captchaservice", kAlphanumeric, "code", true},
      {"BDUSS=", kAlphanumeric, "session", true},
      {"{protected}", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/=", "protected",
       false},
  };
  for (const auto& mask : kMasks) {
    MaskAfter(text, mask.prefix, mask.allowed, [&](const std::string& value) {
      if (!mask.numbered) return "<" + std::string(mask.kind) + ">";
      // The kind is part of the key, so one value seen both as a token and as a session gets a
      // mark of each kind.
      const std::string key = std::string(mask.kind) + " " + value;
      auto it = marks_.find(key);
      if (it == marks_.end()) {
        // A new count starts at zero, so the first value of a kind gets 1. Two different tokens
        // become <token1> and <token2>; when the first comes again, it is found in marks_ and is
        // <token1> once more.
        const int number = ++counts_[std::string(mask.kind)];
        it = marks_.emplace(key, "<" + std::string(mask.kind) + std::to_string(number) + ">").first;
      }
      return it->second;
    });
  }
  // The hosts by name, as written and percent-encoded: the transcripts do
  // not depend on the host profile's ports.
  static const std::pair<const char*, const char*> kHosts[] = {
      {"CloudApiHost", hosts::CloudApiHost},
      {"PassportHost", hosts::PassportHost},
      {"OfflineCaptchaHost", hosts::OfflineCaptchaHost},
      {"PortalHost", hosts::PortalHost},
      {"PlayApiHost", hosts::PlayApiHost},
      {"NoticeHost", hosts::NoticeHost},
      {"TvHost", hosts::TvHost},
  };
  for (const auto& [name, value] : kHosts) {
    std::string encoded = value;
    // A host such as "localhost:8080" also gets the form "localhost%3A8080", as it stands inside a
    // query. Without a colon both forms are equal, and the second pass finds nothing left to
    // replace.
    for (size_t at; (at = encoded.find(':')) != std::string::npos;) encoded.replace(at, 1, "%3A");
    for (const std::string& form : {std::string(value), encoded})
      for (size_t at; (at = text.find(form)) != std::string::npos;)
        text.replace(at, form.size(), std::string("<") + name + ">");
  }
  return text;
}

// Must be constructed on the thread that later calls Run, because driverThread_ is taken here and
// decides which ends are noted at once.
Driver::Driver(DriverOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out), driverThread_(std::this_thread::get_id()) {
  std::error_code ec;
  for (const char* folder : kClientFolders) std::filesystem::create_directories(options_.root / folder, ec);
  // Existing values are overwritten, so nothing inherited from the shell takes effect. The
  // variables belong to the whole process and are set before Start initializes the globals; the
  // setup actions "program" and "unnamed" may still change some of them in between.
  const auto set = [](const char* name, const std::filesystem::path& value) {
    ::setenv(name, value.string().c_str(), 1);
  };
  set("VEXO_DOCUMENTS_DIR", options_.root / "Documents");
  set("VEXO_DESKTOP_DIR", options_.root / "Desktop");
  set("VEXO_PROGRAM_PATH", options_.root / "Program" / "vexo.exe");
  set("VEXO_OPENED_LOG", options_.root / "opened.txt");
  set("VEXO_WEB_CACHE_DIR", options_.root / "WebCache");
  // The key that protects a remembered password: the driver's, never the user's.
  set("VEXO_USER_KEY_FILE", options_.root / "key" / "user.key");
  // Programs are recorded, not started; the client's updater image is this file.
  set("VEXO_STARTED_LOG", options_.root / "started.txt");
  set("VEXO_QUESTIONS_LOG", options_.root / "questions.txt");
  set("VEXO_UPDATER_IMAGE", options_.root / "Updater" / "Updata.exe");
  // Both hooks capture this driver, so it must outlive whatever may still call them, workers
  // included.
  EndProgram = [this](int exitCode) { ProgramEnded("program ended with exit code " + std::to_string(exitCode)); };
  UpdaterEnd = [this](int exitCode) { ProgramEnded("updater ended with exit code " + std::to_string(exitCode)); };
}

// An end on the driver's thread (a click) shows at once; one from a worker
// shows when the driver next waits, so that the transcript does not depend
// on how fast the worker was.
void Driver::ProgramEnded(const std::string& note) {
  {
    // A second end that arrives before the first has been settled replaces its note; only the last
    // one reaches the transcript.
    std::lock_guard lock(endMutex_);
    pendingEnd_ = note;
  }
  // The lock's scope has closed by now, because SettleEnd takes the same mutex.
  if (std::this_thread::get_id() == driverThread_) SettleEnd();
}

// Tells whether the program has ended, now or earlier, and writes a parked note on the way. Called
// on the driver's thread, as it writes to the transcript and sets ended_ without a lock.
bool Driver::SettleEnd() {
  std::string note;
  {
    std::lock_guard lock(endMutex_);
    // The swap takes the note and empties the parked one in a single locked step, so each note is
    // written once.
    note.swap(pendingEnd_);
  }
  if (note.empty()) return ended_;
  ended_ = true;
  Note(note);
  return true;
}

// Only looks and leaves the note parked, which suits a condition that is evaluated again and
// again; SettleEnd writes the note afterwards.
bool Driver::EndPending() {
  std::lock_guard lock(endMutex_);
  return !pendingEnd_.empty();
}

void Driver::Note(const std::string& utf8) {
  out_ << utf8 << '\n';
}

// A failed action makes the result false but does not stop the script. Only an action that needs
// the running program after its end breaks off the run.
bool Driver::Run(const std::vector<Action>& actions) {
  bool allDone = true;
  for (const Action& action : actions) {
    // The updater runs after the client has ended, as Updata.exe would; what
    // the ended program left can still be read back.
    const bool afterEnd = action.verb == "updater" || action.verb == "dump" || action.verb == "requests" ||
                          action.verb == "downloaded" || action.verb == "wait";
    // An end parked by a worker has not set ended_ yet. Actions therefore go on until "wait",
    // "downloaded", an end on the driver's thread or the end of the script settles it.
    if (ended_ && !afterEnd) {
      Note("! line " + std::to_string(action.line) + ": the program has ended");
      return false;
    }
    // Without this reset, the clicks meant for the updater's window would be refused as coming
    // after the end.
    if (action.verb == "updater") ended_ = false;
    out_ << "> " << action.source << '\n';
    const bool setupVerb = action.verb == "program" || action.verb == "file" || action.verb == "answer" ||
                           action.verb == "unnamed";
    bool done = false;
    if (setupVerb) {
      // The test of started_ comes first, so a late setup action changes neither the environment
      // nor a file; it is noted and counts as failed.
      done = !started_ && Setup(action);
      if (started_) Note("! setup actions come before the program starts");
    } else if (action.verb == "start") {
      // A second "start", or one after another action has already started the client, does nothing
      // and counts as failed.
      done = !started_ && Start();
    } else {
      // The first action that is neither setup nor "start" starts the client by itself, so a
      // script may leave "start" out.
      done = (started_ || Start()) && Perform(action);
      // The program's reference holds just the latest worker. Collecting after each action keeps
      // an earlier one known to "wait" when a later action starts another.
      RememberWorker();
    }
    if (!done) allDone = false;
  }
  // A script that holds nothing but setup actions still starts the client, so that its start can
  // show effects.
  if (!started_ && !ended_) Start();
  // Catches an end that a worker reported after the last action that waited.
  SettleEnd();
  return allDone;
}

// Changes the environment or the files the client will find when it starts. Run calls it only
// before Start.
bool Driver::Setup(const Action& action) {
  if (action.verb == "answer") {
    ::setenv("VEXO_ANSWER", action.target == "yes" ? "yes" : "no", 1);
    return true;
  }
  if (action.verb == "unnamed") {
    // The shell cannot name the documents or desktop folder (no stand-in,
    // no home to fall back on).
    const char* variable = action.target == "Documents" ? "VEXO_DOCUMENTS_DIR"
                           : action.target == "Desktop" ? "VEXO_DESKTOP_DIR"
                                                        : nullptr;
    // The comma operator writes the note and then yields false for the return; the same pattern
    // serves the argument checks further down.
    if (!variable) return Note("! unnamed takes Documents or Desktop"), false;
    ::unsetenv(variable);
    ::setenv("HOME", "", 1);
    return true;
  }
  const auto path = UnderRoot(options_.root, action.target);
  if (!path) {
    Note("! not a path under the driver's folder");
    return false;
  }
  std::error_code ec;
  // The script may name folders that do not exist yet. A failure here is not reported by itself;
  // for "file" it shows when the file cannot be opened.
  std::filesystem::create_directories(path->parent_path(), ec);
  // Sets the path alone. The program's file is not created; a script that needs it there adds a
  // "file" action.
  if (action.verb == "program") {
    ::setenv("VEXO_PROGRAM_PATH", path->string().c_str(), 1);
    return true;
  }
  // "\n" in the script stands for a line break of the file.
  std::string content = action.rest;
  // Searches for the two characters backslash and n and puts CR LF in their place. The replacement
  // holds no backslash, so the loop comes to an end.
  for (size_t at; (at = content.find("\\n")) != std::string::npos;) content.replace(at, 2, "\r\n");
  // Replaces an existing file. Binary mode keeps the script's GBK bytes and the CR LF pairs as
  // they are.
  std::ofstream file(*path, std::ios::binary);
  file << content;
  return static_cast<bool>(file);
}

bool Driver::Start() {
  // Set before the attempt, so a start that fails is not tried a second time by a later action.
  started_ = true;
  if (!ui::InitWindowThread()) {
    Note("! the window thread cannot be set up");
    return false;
  }
  // The order matters: the window thread comes first, then the globals and the handlers, so that
  // they are in place when the main window loads.
  InitGlobals();
  BindMainWindowHandlers();
  if (!MainForm().Load()) {
    Note("! the main window cannot be loaded");
    return false;
  }
  return true;
}

// Handles first the verbs that need no control or look one up themselves, then finds the named
// control and picks the action by verb and kind. False means that the action could not be carried
// out as written, such as a bad argument or an unknown name.
bool Driver::Perform(const Action& action) {
  const std::string& verb = action.verb;
  if (verb == "dump") return Dump(action);
  if (verb == "advance") {
    const auto ms = Number(GbkToUtf8(action.target));
    if (!ms || *ms < 0) return Note("! advance takes milliseconds"), false;
    hl::Advance(*ms);
    return true;
  }
  if (verb == "wait") return WaitForWorkers();
  if (verb == "updater") {
    // A new start of the updater: its window goes and comes again.
    if (UpdaterForm().Loaded()) UpdaterForm().window.Destroy();
    BindUpdater(UpdaterForm());
    if (!UpdaterForm().Load()) return Note("! the updater's window cannot be loaded"), false;
    return true;
  }
  if (verb == "downloaded") {
    // `downloaded all`: until the download has been dealt with to its end.
    const bool all = GbkToUtf8(action.target) == "all";
    const auto bytes = Number(GbkToUtf8(action.target));
    // "all" is not a number and leaves bytes empty. The test for it comes first here and in the
    // condition below, so bytes is read only when it holds a value.
    if (!all && (!bytes || *bytes < 0)) return Note("! downloaded takes a number of bytes or all"), false;
    // A parked end also satisfies the condition. Otherwise an updater that ends before the wanted
    // byte count would keep the driver waiting until the limit.
    const bool reached = hl::RunUntil(
        [&] {
          return EndPending() ||
                 (all ? UpdaterDownloadOver() : UpdaterBytesReceived() >= static_cast<std::uint64_t>(*bytes));
        },
        options_.waitLimitMs);
    SettleEnd();
    if (!reached) Note("! the download has not come that far");
    return reached;
  }
  if (verb == "provider") {
    const std::string number = GbkToUtf8(action.target);
    // An empty text and "3" pass; "6" and "12" are refused.
    if (number.size() > 1 || (number.size() == 1 && (number[0] < '1' || number[0] > '5')))
      return Note("! provider takes 1 to 5, or nothing for random draws"), false;
    PinSearchProvider(number);
    return true;
  }
  if (verb == "sandbox" || verb == "forget") return SandboxAction(action);
  if (verb == "requests") return Requests(action);
  if (verb == "call" || verb == "job") return CallRoutine(action);
  if (verb == "resize") {
    ui::Control* control = hl::Find(action.target);
    const std::string size = GbkToUtf8(action.rest);
    const size_t x = size.find('x');
    // For "640x480" the x is at 3, which gives 640 and 480. For "640" there is no x: the width
    // still reads as 640, but the height stays empty and the action is refused.
    const auto width = Number(size.substr(0, x));
    const auto height = x == std::string::npos ? std::nullopt : Number(size.substr(x + 1));
    if (!control || !width || !height) return Note("! resize takes a control and WIDTHxHEIGHT"), false;
    control->Resize(static_cast<int>(*width), static_cast<int>(*height));
    return true;
  }
  if (verb == "language") {
    const std::string language = GbkToUtf8(action.target);
    if (language != "chinese" && language != "other") return Note("! language takes chinese or other"), false;
    hl::SetChineseDisplay(language == "chinese");
    return true;
  }
  if (verb == "blur") {
    hl::ClearFocus();
    return true;
  }
  if (verb == "menu") {
    // A caption with spaces arrives divided between target and rest, and is joined again here.
    const std::string caption = action.rest.empty() ? action.target : action.target + " " + action.rest;
    if (!hl::PickMenuItem(caption)) Note("! no open menu has that item");
    return true;
  }
  // The front window is searched first, so that once the updater runs, a name found in its window
  // means that control; the second search covers the rest.
  ui::Control* control = hl::Find(action.target, FirstWindow());
  if (!control) control = hl::Find(action.target);
  if (!control) {
    Note("! no control named so");
    return false;
  }
  bool accepted = false;
  if (verb == "click") {
    accepted = hl::Click(*control);
  } else if (verb == "type" && control->GetKind() == ui::Kind::TextBox) {
    accepted = hl::Type(static_cast<ui::TextBox&>(*control), action.rest);
  } else if (verb == "set" && control->GetKind() == ui::Kind::TextBox) {
    // Puts a text in a box the user cannot reach (a hidden one), as the
    // program itself would; no focus moves and no handler runs.
    static_cast<ui::TextBox&>(*control).SetText(action.rest);
    accepted = true;
  } else if (verb == "clear" && control->GetKind() == ui::Kind::TextBox) {
    // Select all and delete: the focus goes to the box, its text goes away.
    auto& box = static_cast<ui::TextBox&>(*control);
    // Typing nothing tells whether the box takes input now. Its text is emptied only if it does,
    // so a refused "clear" changes nothing.
    accepted = hl::Type(box, "");
    if (accepted) box.SetText("");
  } else if (verb == "key") {
    const auto key = Number(GbkToUtf8(action.rest));
    if (!key) return Note("! key takes a key code"), false;
    accepted = hl::PressKey(*control, static_cast<int>(*key));
  } else if ((verb == "rclick" || verb == "dclick" || verb == "select") &&
             control->GetKind() == ui::Kind::ListView) {
    const auto row = Number(GbkToUtf8(action.rest));
    if (!row) return Note("! a row number is needed"), false;
    auto& list = static_cast<ui::ListView&>(*control);
    const int r = static_cast<int>(*row);
    accepted = verb == "rclick"   ? hl::RightClickRow(list, r)
               : verb == "dclick" ? hl::DoubleClickRow(list, r)
                                  : hl::SelectRow(list, r);
  } else if (verb == "status" && control->GetKind() == ui::Kind::WebBrowser) {
    accepted = hl::ReportStatusText(static_cast<ui::WebBrowser&>(*control), action.rest);
  } else if ((verb == "engine" || verb == "pageload") && control->GetKind() == ui::Kind::WebBrowser) {
    auto& browser = static_cast<ui::WebBrowser&>(*control);
    // Returns directly, so these two verbs decide the action's result themselves and never get the
    // refusal note below.
    return verb == "engine" ? EngineAction(action, browser) : PageLoad(action, browser);
  } else if (verb == "rclick" && control->GetKind() == ui::Kind::WebBrowser) {
    const bool shown = hl::ReportContextMenu(static_cast<ui::WebBrowser&>(*control));
    Note(shown ? "the browser shows its context menu" : "no browser context menu");
    // Whether a menu appears is a finding for the transcript, not a refusal, so the action is
    // accepted either way.
    accepted = true;
  } else if (verb == "newwindow" && control->GetKind() == ui::Kind::WebBrowser) {
    const auto outcome = hl::ReportNewWindow(static_cast<ui::WebBrowser&>(*control), action.rest);
    accepted = outcome.handled;
    if (outcome.cancelled) Note("new window cancelled");
    if (outcome.target) Note("new window shown in " + GbkToUtf8(outcome.target->Name()));
    if (outcome.shownBeforeGiven) Note("! the new window's browser was shown before the engine had it");
    if (outcome.defaultCourse) Note("new window opened as an ordinary browser window");
  } else if (verb == "watch" && control->GetKind() == ui::Kind::TabControl) {
    // From now on each page change of the container is noted where it happens.
    auto* tabs = static_cast<ui::TabControl*>(control);
    // Wraps the handler that was set before and keeps a copy of it. The note is written first, so
    // that whatever that handler causes follows it in the transcript. A second "watch" on the same
    // container wraps the first, and each change is then noted twice.
    tabs->onPageChanged = [this, tabs, name = GbkToUtf8(action.target), before = tabs->onPageChanged] {
      Note(name + " page changed to " + std::to_string(tabs->CurrentPage()));
      if (before) before();
    };
    accepted = true;
  } else if (verb == "close" && control->GetKind() == ui::Kind::Window) {
    static_cast<ui::Window&>(*control).Close();
    accepted = true;
  } else {
    Note("! unknown action for this control");
    return false;
  }
  // A refusal is a result worth recording, not an error of the script, so the action still counts
  // as done.
  if (!accepted) Note("(refused: the control does not take it now)");
  return true;
}

// Drops the workers that have finished, then adds the latest ones that run. A worker that runs
// through several actions is entered more than once; all its entries go when it ends.
void Driver::RememberWorker() {
  workers_.erase(std::remove_if(workers_.begin(), workers_.end(),
                                [](const platform::ThreadRef& w) { return !w.Running(); }),
                 workers_.end());
  for (platform::ThreadRef latest : {LatestWorker(), UpdaterWorker()})
    if (latest.Running()) workers_.push_back(std::move(latest));
}

// Every worker started so far, and those they lead to (a page entry started
// from a job), until none runs; their prompt delays pass on the driven clock.
bool Driver::WaitForWorkers() {
  const bool done = hl::RunUntil(
      [this] {
        // Collecting inside the condition picks up a worker that another worker started during the
        // wait. The list is empty only when no remembered worker and neither latest one runs.
        RememberWorker();
        return workers_.empty();
      },
      options_.waitLimitMs);
  // Settled even when the limit was reached, so an end reported meanwhile is noted before the
  // complaint about a running worker.
  SettleEnd();
  if (!done) Note("! a worker is still running");
  return done;
}

// `sandbox SERVICE KEY [VALUE]` sets a value of a service's state (or gives
// it a command such as "finish"); `forget` empties the request log.
bool Driver::SandboxAction(const Action& action) {
  if (!options_.sandbox) return Note("! the sandbox does not run in this driver"), false;
  if (action.verb == "forget") {
    options_.sandbox->Log().Clear();
    return true;
  }
  // `sandbox off`: every service stops; the client finds no network.
  if (GbkToUtf8(action.target) == "off" && action.rest.empty()) {
    options_.sandbox->Stop();
    return true;
  }
  sandbox::Service* service = options_.sandbox->Find(GbkToUtf8(action.target));
  const std::string setting = GbkToUtf8(action.rest);
  const size_t space = setting.find(' ');
  if (!service || setting.empty()) return Note("! sandbox takes a service, a key and a value"), false;
  // Divides at the first space only: "delay 5 s" sets the key "delay" to "5 s", and a lone
  // "finish" is passed as a key with an empty value.
  service->Set(setting.substr(0, space), space == std::string::npos ? "" : setting.substr(space + 1));
  return true;
}

// `requests [TEXT]`: the requests received, in order of arrival, with their
// bodies: those of the services whose name starts with TEXT ("provider",
// "cloud-api") and those whose target holds it.
bool Driver::Requests(const Action& action) {
  if (!options_.sandbox) return Note("! the sandbox does not run in this driver"), false;
  const std::string needle =
      GbkToUtf8(action.rest.empty() ? action.target : action.target + " " + action.rest);
  int shown = 0;
  for (const sandbox::RecordedRequest& r : options_.sandbox->Log().All()) {
    // rfind with position 0 tests for a prefix. An empty needle is a prefix of every name, so a
    // plain "requests" shows the whole log.
    if (r.service.rfind(needle, 0) != 0 && r.target.find(needle) == std::string::npos) continue;
    ++shown;
    // masks_ belongs to the driver and is shared with the settings dump, so a token seen in both
    // carries the same mark.
    Note(masks_.Apply(r.method + " " + r.service + " " + r.target));
    if (!r.body.empty()) Note("  body " + masks_.Apply(r.body));
  }
  if (shown == 0) Note("no request");
  return true;
}

// Shell routines that no control of the shell starts by itself yet; `job`
// runs one on a worker, as the jobs that report through the prompt box do.
namespace {

// The engine's event of a page-load step; nothing for a status text.
std::optional<hl::EngineEvent> EngineEventOf(page_loads::StepKind kind) {
  using page_loads::StepKind;
  // There is no default label, so the compiler can point out a step kind that has no case here.
  switch (kind) {
    case StepKind::BeforeNavigate:
      return hl::EngineEvent::BeforeNavigate;
    case StepKind::DownloadBegin:
      return hl::EngineEvent::DownloadBegin;
    case StepKind::DownloadComplete:
      return hl::EngineEvent::DownloadComplete;
    case StepKind::NavigateComplete:
      return hl::EngineEvent::NavigateComplete;
    case StepKind::FrameComplete:
      return hl::EngineEvent::FrameComplete;
    case StepKind::DocumentComplete:
      return hl::EngineEvent::DocumentComplete;
    case StepKind::Status:
      break;
  }
  return std::nullopt;
}

}  // namespace

bool Driver::EngineAction(const Action& action, ui::WebBrowser& browser) {
  const auto kind = page_loads::StepKindNamed(GbkToUtf8(action.rest));
  const auto event = kind ? EngineEventOf(*kind) : std::nullopt;
  // An unknown name and the status step both end here, since neither stands for an engine event.
  if (!event) return Note("! engine takes one of the events of page_loads.h"), false;
  hl::ReportEngineEvent(browser, *event);
  return true;
}

// `pageload BROWSER FILE ROW`: the browser's page is fetched as the engine
// would fetch it, then the engine reports the row's events, with the engine
// started afresh in the row's display language.
bool Driver::PageLoad(const Action& action, ui::WebBrowser& browser) {
  const std::string args = GbkToUtf8(action.rest);
  // The first space divides file from row, so the file's name cannot hold a space while the row's
  // name can.
  const size_t space = args.find(' ');
  if (space == std::string::npos) return Note("! pageload takes a browser, a file and a row"), false;
  std::string error;
  const auto rows = page_loads::ReadPageLoads(options_.scriptFolder / args.substr(0, space), &error);
  if (!rows) return Note("! " + error), false;
  const std::string name = args.substr(space + 1);
  const auto row = std::find_if(rows->begin(), rows->end(), [&](const auto& r) { return r.name == name; });
  if (row == rows->end()) return Note("! no row " + name), false;

  const std::string address = browser.Address();
  if (address.rfind("http://", 0) == 0) {
    const Bytes page = HttpFetchBytes(address);
    Note("the page of " + GbkToUtf8(address) + ": " + std::to_string(page.size()) + " bytes");
  }
  // The language is set before the restart, so that the engine comes up with it already in force.
  hl::SetChineseDisplay(row->Chinese());
  hl::RestartEngine(browser);
  // 0 means not shown yet, and a positive number is the step that showed it, counted from 1: a
  // browser that appears during steps[2] gets 3. The -1 keeps a browser visible from the start
  // apart from both.
  int shownAfter = browser.Visible() ? -1 : 0;  // -1: shown before the load
  for (size_t i = 0; i < row->steps.size(); ++i) {
    const page_loads::Step& step = row->steps[i];
    if (const auto event = EngineEventOf(step.kind)) {
      hl::ReportEngineEvent(browser, *event);
    } else {
      hl::ReportStatusText(browser, Utf8ToGbk(page_loads::WithAddress(step.text, GbkToUtf8(address))));
    }
    // Only the first appearance counts. Hiding and showing the browser again in later steps does
    // not change the number.
    if (shownAfter == 0 && browser.Visible()) {
      shownAfter = static_cast<int>(i) + 1;
      Note("shown after step " + std::to_string(shownAfter) + ": " + step.line);
    }
  }
  if (shownAfter == 0) Note("not shown after its " + std::to_string(row->steps.size()) + " steps");
  // The row carries its own expectation, with 0 for never shown. A difference fails the action, so
  // Run returns false in the end.
  if (shownAfter != row->revealAfter) {
    Note("! the row says " + (row->revealAfter == 0
                                  ? std::string("never shown")
                                  : "shown after step " + std::to_string(row->revealAfter)));
    return false;
  }
  return true;
}

bool Driver::CallRoutine(const Action& action) {
  static const std::pair<const char*, void (*)()> kRoutines[] = {
      {"ShowPrompt", ShowPrompt},
      {"HidePromptLater", HidePromptLater},
      {"PlayCurrentLink", PlayCurrentLink},
  };
  const std::string name = GbkToUtf8(action.target);
  for (const auto& [routineName, routine] : kRoutines) {
    if (name != routineName) continue;
    // "job" hands the routine to a worker and does not wait for it here; "call" runs it on the
    // driver's thread, to its end before the next action.
    if (action.verb == "job") {
      StartWorker(routine);
    } else {
      routine();
    }
    return true;
  }
  Note("! no routine named so");
  return false;
}

void Driver::DumpPopups() {
  Note("PopupCount " + std::to_string(PopupCount));
  std::string slots;
  for (int i = 0; i < kPopupBrowserSlots; ++i) {
    const auto& slot = PopupBrowsers[static_cast<size_t>(i)];
    if (!slot) continue;
    // Slots are numbered from 1 in the transcript. An entry whose browser no longer exists is
    // marked: with the first and third filled and the third one destroyed, the line reads "slots 1
    // 3(gone)".
    slots += " " + std::to_string(i + 1) + (slot->Exists() ? "" : "(gone)");
  }
  Note("slots" + (slots.empty() ? std::string(" none") : slots));
  const PopupHostWindow& host = PopupHostForm();
  if (!host.Loaded()) {
    Note("PopupHostWindow closed");
  } else {
    int copies = 0;
    // Adds 1 for each browser that still exists and sits directly in the host window. The null
    // test comes first because slots may be empty.
    for (const auto& slot : PopupBrowsers) copies += slot && slot->Exists() && slot->Parent() == &host.window;
    Note(GbkToUtf8(std::string("PopupHostWindow open") + (host.window.Visible() ? " visible" : " hidden") +
                   ", " + std::to_string(copies) + " copies, 时钟1 " + std::to_string(host.时钟1.Interval()) +
                   " ms"));
  }
  Note("ordinary browser windows " + std::to_string(hl::DefaultBrowserWindowsOpened()));
}

// The fixed words are tried before control names, so a control that bears one of them is not
// reached by its name here.
bool Driver::Dump(const Action& action) {
  const std::string what = GbkToUtf8(action.target);
  if (what == "all") {
    for (ui::Control* control : hl::AllControls()) out_ << GbkToUtf8(hl::Describe(*control)) << '\n';
    return true;
  }
  if (what == "settings") {
    std::string text = platform::ReadFileBytes(SettingsPath).value_or("");
    // The carriage returns go, so that the transcript has plain line feeds throughout.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // A last line without a break would otherwise run into the next entry of the transcript. An
    // empty text stays empty and prints nothing.
    if (!text.empty() && text.back() != '\n') text += '\n';
    out_ << masks_.Apply(GbkToUtf8(text));
    return true;
  }
  if (what == "files") {
    // The client's own folders; the sandbox keeps its authority beside them.
    std::vector<std::string> lines;
    for (const char* folder : kClientFolders) {
      std::error_code ec;
      // With the error code, a folder that is missing or cannot be read ends its own listing
      // instead of throwing; the other folders are still listed.
      for (auto it = std::filesystem::recursive_directory_iterator(options_.root / folder, ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        lines.push_back(std::filesystem::relative(it->path(), options_.root).generic_string() + " " +
                        std::to_string(it->file_size()));
      }
    }
    // The directory iterator gives entries in no specified order; sorting makes the listing the
    // same on each run.
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) Note(line);
    return true;
  }
  if (what == "file") {
    const auto path = UnderRoot(options_.root, action.rest);
    if (!path) return Note("! not a path under the driver's folder"), false;
    // A file that is missing prints nothing, just as an empty one does.
    std::string text = ReadAll(*path);
    // Stand-in files name paths under the temporary root: print them relative.
    for (size_t at; (at = text.find(options_.root.string())) != std::string::npos;)
      text.replace(at, options_.root.string().size(), "<root>");
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    if (!text.empty() && text.back() != '\n') text += '\n';
    out_ << GbkToUtf8(text);
    return true;
  }
  if (what == "clipboard") {
    Note(GbkToUtf8(platform::GetClipboardText()));
    return true;
  }
  if (what == "menu") {
    ui::PopupMenu* menu = hl::OpenMenu();
    Note(menu ? "menu " + GbkToUtf8(menu->Title()) + " open" : "no menu open");
    return true;
  }
  if (what == "popups") {
    DumpPopups();
    return true;
  }
  if (what == "clock") {
    Note("clock " + std::to_string(hl::Now()) + " ms");
    return true;
  }
  // The same order of search as in Perform, so a name means the same control in a dump as in an
  // action.
  ui::Control* control = hl::Find(action.target, FirstWindow());
  if (!control) control = hl::Find(action.target);
  if (!control) {
    Note("! no control named so");
    return false;
  }
  out_ << GbkToUtf8(hl::Describe(*control)) << '\n';
  return true;
}

}  // namespace vexo::headless_driver

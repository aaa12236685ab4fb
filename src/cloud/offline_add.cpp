#include "cloud/offline_add.h"

#include <algorithm>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/now_stamp.h"
#include "app/pages.h"
#include "app/prompt.h"
#include "app/workers.h"
#include "cloud/offline_request.h"
#include "cloud/offline_session.h"
#include "web/http.h"

namespace vexo {
namespace {

// The link of the add whose answer asked for the captcha: the one the typed
// captcha answers for. CurrentLink may have moved on since (a play writes
// its player address there).
SharedText CaptchaLink;

void ShowCaptchaRow(MainWindow& form, const Text& answer, std::string_view message) {
  form.提示框.SetHeight(kPromptCaptchaHeight);
  form.提示框提示标签.SetText(message);
  // A picture that cannot be fetched leaves the canvas empty; the user can
  // still type and submit.
  form.画板1.SetBackgroundImage(HttpFetchBytes(OfflineCaptchaUrl(answer), {.kind = RequestKind::kPicture}));
}

// Taken on the window thread, before the worker starts: a second add right
// after this one must not change the link this job sends.
void StartAddTaskJobFor(Text link) {
  StartWorker([link = std::move(link)] { AddTaskJob(link); });
}

}  // namespace

void AddTaskJob(const Text& link) {
  MainWindow& form = MainForm();
  const Text url = AddTaskUrl(LoginToken.Get());
  const Text body = AddTaskBody(link, form.提交验证码.Text(), OfflineVcode.Get(), NowStamp());
  Text answer = PostWithSessionCookies(url, body);
  const AddTaskAnswer read = ReadAddTaskAnswer(answer);
  answer.erase(std::remove(answer.begin(), answer.end(), '"'), answer.end());
  OfflineVcode.Set(read.vcode);
  const AddTaskOutcome& outcome = AddTaskOutcomeFor(read);
  switch (outcome.step) {
    case AddTaskStep::ShowLoginPage:
      form.提示框提示标签.SetText(outcome.message);
      form.A高级选择夹.SetCurrentPage(kPageMyMovies);
      form.B我的影片选择夹.SetCurrentPage(kPageLogin);
      HidePromptLater();
      break;
    case AddTaskStep::HideLater:
      form.提示框提示标签.SetText(outcome.message);
      HidePromptLater();
      break;
    case AddTaskStep::ShowCaptcha:
      CaptchaLink.Set(link);
      ShowCaptchaRow(form, answer, outcome.message);
      break;
    case AddTaskStep::ShowVideoPage:
      form.A高级选择夹.SetCurrentPage(kPageMyMovies);
      form.B我的影片选择夹.SetCurrentPage(kPageCloudVideos);
      HidePromptLater();
      break;
    case AddTaskStep::ReportFailure:
      // The page stays: the task is not in the list to show.
      form.提示框提示标签.SetText(outcome.message);
      HidePromptLater();
      break;
  }
}

void StartAddTaskJob() { StartAddTaskJobFor(CurrentLink.Get()); }

void SubmitOfflineCaptcha() {
  MainForm().提示框提示标签.SetText("正在提交数据,请稍后......");
  Text link = CaptchaLink.Get();
  if (link.empty()) link = CurrentLink.Get();
  StartAddTaskJobFor(std::move(link));
}

void StartAddTask(std::string_view link, std::string_view waitingText) {
  CurrentLink.Set(link);
  ShowPrompt();
  MainForm().提示框提示标签.SetText(waitingText);
  StartAddTaskJob();
}

}  // namespace vexo

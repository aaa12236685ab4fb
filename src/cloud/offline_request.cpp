/*
 * Builds the add_task request and turns its answer into the step AddTaskJob carries out.
 * ReadAddTaskAnswer reduces the JSON to an error text, a captcha id and whether a task was made;
 * AddTaskOutcomeFor looks that up in a fixed table. A captcha id read from one answer goes back
 * through AddTaskBody with the typed text.
 */
#include "cloud/offline_request.h"

#include "app/globals.h"
#include "app/hosts.h"
#include "cloud/answer_records.h"
#include "web/encoding.h"
#include "web/extract.h"

namespace vexo {
namespace {

// The offline service's application id for web clients.
constexpr std::string_view kAppId = "250528";

// Plain mode: the text's own GBK bytes, not its UTF-8 form.
Text EncodePlain(std::string_view text) { return UrlEncode(text, true, false); }

// The last row, with an empty error text, stands for an accepted task and also needs a task id to
// be chosen.
constexpr AddTaskOutcome kOutcomes[] = {
    {"no permission", "你没有登录百度帐号，请重新登录！！", AddTaskStep::ShowLoginPage},
    {"user is not vip and exceed quota", "百度内测资格过了，请右键下载种子。", AddTaskStep::HideLater},
    {"user is vip and exceed concurrency", "请删除部分离线文件！", AddTaskStep::HideLater},
    {"magnet cannot parse", "磁力链地址无法解析。", AddTaskStep::HideLater},
    {"vcode is needed", "请输入验证码！", AddTaskStep::ShowCaptcha},
    {"", "", AddTaskStep::ShowVideoPage},
};
// Kept out of the table because its empty error text would match there like the accepted row.
constexpr AddTaskOutcome kFailedOutcome = {"", kAddTaskFailedText, AddTaskStep::ReportFailure};

// A task id as the service writes it, a number or a string of digits.
bool NamesATask(std::string_view taskId) {
  // "12a" and "-1" fail here; "000" passes this test and fails the next, while "007" passes both.
  if (taskId.empty() || taskId.find_first_not_of("0123456789") != std::string_view::npos) return false;
  // The service numbers its tasks from 1: a zero names none.
  return taskId.find_first_not_of('0') != std::string_view::npos;
}

}  // namespace

Text AddTaskUrl(std::string_view loginToken) {
  return "http://" + std::string(hosts::CloudApiHost) + "/rest/2.0/services/cloud_dl?bdstoken=" +
         std::string(loginToken) + "&channel=chunlei&clienttype=0&web=1";
}

Text AddTaskBody(std::string_view link, std::string_view typedCaptcha, std::string_view vcode,
                 std::string_view stamp) {
  const Text folder = EncodePlain(CloudFolder);
  const Text source = EncodePlain(link);
  const Text head = "method=add_task&app_id=" + std::string(kAppId);
  // Without typed text neither the captcha id nor the stamp is sent, so a caller may pass whatever
  // it holds.
  if (typedCaptcha.empty()) return head + "&save_path=" + folder + "&source_url=" + source;
  return head + "&file_sha1=&save_path=" + folder + "&task_from=0&t=" + std::string(stamp) + "&source_url=" +
         source + "&type=4&input=" + EncodePlain(typedCaptcha) + "&vcode=" + std::string(vcode);
}

AddTaskAnswer ReadAddTaskAnswer(std::string_view answer) {
  // Indexes into the record, in the order of the names asked for on the next line; change both
  // together.
  enum { kError, kVcode, kTaskId };
  const std::optional<AnswerRecord> fields = GbkAnswerObject(answer, {"error_msg", "vcode", "task_id"});
  // The default answer has no error text and no task id, which AddTaskOutcomeFor turns into the
  // failure.
  if (!fields) return {};
  return {(*fields)[kError].text, (*fields)[kVcode].text, NamesATask((*fields)[kTaskId].text)};
}

// Expects the answer with its quotes removed: the cut runs to the next comma, so a closing quote
// would end up in the address.
Text OfflineCaptchaUrl(std::string_view answer) {
  return "http://" + std::string(hosts::OfflineCaptchaHost) + "/genimage?" + TextBetween(answer, "genimage?", ",");
}

const AddTaskOutcome& AddTaskOutcomeFor(const AddTaskAnswer& answer) {
  for (const AddTaskOutcome& o : kOutcomes)
    if (o.errorText == answer.errorText) {
      // Leaves the loop for the failure below, since an empty error text alone does not prove that
      // a task was made.
      if (o.step == AddTaskStep::ShowVideoPage && !answer.hasTaskId) break;
      return o;
    }
  return kFailedOutcome;
}

}  // namespace vexo

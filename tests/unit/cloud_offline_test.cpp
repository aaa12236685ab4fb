// The add_task request and the table of its answers.
#include <gtest/gtest.h>

#include "app/hosts.h"
#include "cloud/offline_request.h"
#include "cloud/offline_rows.h"

namespace vexo {
namespace {

const std::string kLink = "magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567";
const std::string kEncodedLink = "magnet%3A%3Fxt%3Durn%3Abtih%3A0123456789ABCDEF0123456789ABCDEF01234567";

TEST(AddTaskRequest, AddressCarriesTheToken) {
  EXPECT_EQ(AddTaskUrl("tok"), std::string("http://") + hosts::CloudApiHost +
                                   "/rest/2.0/services/cloud_dl?bdstoken=tok&channel=chunlei&clienttype=0&web=1");
  EXPECT_NE(AddTaskUrl("").find("bdstoken=&channel"), std::string::npos);
}

TEST(AddTaskRequest, FirstFormHasExactlyFourFields) {
  EXPECT_EQ(AddTaskBody(kLink, "", "vc", "123"),
            "method=add_task&app_id=250528&save_path=%2FVexo&source_url=" + kEncodedLink);
}

TEST(AddTaskRequest, CaptchaFormEndsWithTypedTextAndVcode) {
  EXPECT_EQ(AddTaskBody(kLink, "Ab3d", "3f2e", "1400000000123"),
            "method=add_task&app_id=250528&file_sha1=&save_path=%2FVexo&task_from=0&t=1400000000123&source_url=" +
                kEncodedLink + "&type=4&input=Ab3d&vcode=3f2e");
  // Typed "&", "=", "%" and spaces stay inside the input field.
  EXPECT_NE(AddTaskBody(kLink, "a B&vcode=1%", "3f2e", "1").find("&type=4&input=a%20B%26vcode%3D1%25&vcode=3f2e"),
            std::string::npos);
  // After an answer without a captcha id the vcode is empty but still named.
  const std::string body = AddTaskBody(kLink, "x", "", "1");
  EXPECT_EQ(body.substr(body.size() - 22), "&type=4&input=x&vcode=");
}

TEST(AddTaskRequest, LinkWithAmpersandAndEqualsReachesTheServiceWhole) {
  const std::string body = AddTaskBody("http://a.b/c?d=1&e=2 f", "", "", "");
  EXPECT_NE(body.find("&source_url=http%3A%2F%2Fa.b%2Fc%3Fd%3D1%26e%3D2%20f"), std::string::npos) << body;
  // GBK bytes go out as they are, not as UTF-8.
  EXPECT_NE(AddTaskBody("你", "", "", "").find("source_url=%C4%E3"), std::string::npos);
}

TEST(AddTaskAnswer, ErrorTextVcodeAndTaskReadAsJson) {
  struct Case {
    std::string answer, error, vcode;
    bool task;
  } cases[] = {
      {R"({"error_code":36031,"error_msg":"user is not vip and exceed quota","request_id":1})",
       "user is not vip and exceed quota", "", false},
      {R"({"error_code":-19,"error_msg":"vcode is needed","vcode":"3332abcd","img":"http:\/\/h\/genimage?3332abcd"})",
       "vcode is needed", "3332abcd", false},
      // The members in either order: the last one has no comma after it.
      {R"({"task_id":77,"rapid_download":0,"request_id":5})", "", "", true},
      {R"({"request_id":1,"task_id":5})", "", "", true},
      {R"({"request_id":1,"error_msg":"no permission"})", "no permission", "", false},
      {R"({"vcode":"zz9","error_msg":"vcode is needed"})", "vcode is needed", "zz9", false},
      // The task id as a string of digits, zero, null, or no number at all.
      {R"({"request_id":1,"task_id":"1900000001"})", "", "", true},
      {R"({"request_id":1,"task_id":0})", "", "", false},
      {R"({"request_id":1,"task_id":"0"})", "", "", false},
      {R"({"request_id":1,"task_id":null})", "", "", false},
      {R"({"request_id":1,"task_id":"abc"})", "", "", false},
      {R"({"request_id":1,"task_id":""})", "", "", false},
      {R"({"request_id":1,"task_id":-5})", "", "", false},
      // A task named in a nested record is not this answer's task.
      {R"({"request_id":1,"info":{"task_id":5}})", "", "", false},
      // Error texts compare exactly, so markers in other places must not count.
      {R"({"request_id":1,"note":"error_msg:no permission,"})", "", "", false},
      {"", "", "", false},
      {"<html>502 Bad Gateway</html>", "", "", false},
      {R"({"task_id":5,"request_id":)", "", "", false},  // cut short: not JSON
      {R"([{"task_id":5}])", "", "", false},
  };
  for (const Case& c : cases) {
    const AddTaskAnswer a = ReadAddTaskAnswer(c.answer);
    EXPECT_EQ(a.errorText, c.error) << c.answer;
    EXPECT_EQ(a.vcode, c.vcode) << c.answer;
    EXPECT_EQ(a.hasTaskId, c.task) << c.answer;
  }
}

TEST(AddTaskAnswer, CaptchaImageAddress) {
  EXPECT_EQ(OfflineCaptchaUrl("error_msg:vcode is needed,vcode:ab12,img:http:\\/\\/x\\/genimage?ab12,request_id:9"),
            std::string("http://") + hosts::OfflineCaptchaHost + "/genimage?ab12");
}

TEST(AddTaskAnswer, TableInItsOrder) {
  struct Case {
    std::string answer;
    std::string message;
    AddTaskStep step;
  } cases[] = {
      {R"({"error_code":-6,"error_msg":"no permission","request_id":1})", "你没有登录百度帐号，请重新登录！！",
       AddTaskStep::ShowLoginPage},
      {R"({"error_code":36000,"error_msg":"user is not vip and exceed quota","request_id":1})",
       "百度内测资格过了，请右键下载种子。", AddTaskStep::HideLater},
      {R"({"error_msg":"user is vip and exceed concurrency","request_id":1})", "请删除部分离线文件！",
       AddTaskStep::HideLater},
      {R"({"error_msg":"magnet cannot parse","request_id":1})", "磁力链地址无法解析。", AddTaskStep::HideLater},
      {R"({"error_msg":"vcode is needed","vcode":"ab12","request_id":1})", "请输入验证码！", AddTaskStep::ShowCaptcha},
      {R"({"task_id":1900000001,"rapid_download":0,"request_id":1})", "", AddTaskStep::ShowVideoPage},
      // Failures: told as such, the page stays.
      {"", kAddTaskFailedText, AddTaskStep::ReportFailure},  // no answer
      {R"({"error_msg":"No permission","request_id":1})", kAddTaskFailedText, AddTaskStep::ReportFailure},  // exact
      {R"({"error_msg":"task exists","request_id":1})", kAddTaskFailedText, AddTaskStep::ReportFailure},
      {"<html>502 Bad Gateway</html>", kAddTaskFailedText, AddTaskStep::ReportFailure},
      {R"({"request_id":1})", kAddTaskFailedText, AddTaskStep::ReportFailure},
      {R"({"task_id":null,"request_id":1})", kAddTaskFailedText, AddTaskStep::ReportFailure},
      {R"({"request_id":1,"error_msg":"busy"})", kAddTaskFailedText, AddTaskStep::ReportFailure},
      // Accepted whatever the order of the members.
      {R"({"request_id":1,"task_id":5})", "", AddTaskStep::ShowVideoPage},
      {R"({"request_id":1,"error_msg":"no permission"})", "你没有登录百度帐号，请重新登录！！",
       AddTaskStep::ShowLoginPage},
  };
  for (const Case& c : cases) {
    const AddTaskOutcome& o = AddTaskOutcomeFor(ReadAddTaskAnswer(c.answer));
    EXPECT_EQ(o.message, c.message) << c.answer;
    EXPECT_EQ(o.step, c.step) << c.answer;
  }
}

TEST(ListFillOrder, NewestStartedRunWinsWhateverOrderTheyFinish) {
  ListFillOrder order;
  const auto first = order.Start();
  const auto second = order.Start();
  const auto third = order.Start();
  EXPECT_TRUE(order.MayFill(second));
  EXPECT_FALSE(order.MayFill(first));  // overtaken: its rows would be older
  EXPECT_TRUE(order.MayFill(third));
  EXPECT_FALSE(order.MayFill(third));  // once only
  EXPECT_TRUE(order.MayFill(order.Start()));
}

}  // namespace
}  // namespace vexo

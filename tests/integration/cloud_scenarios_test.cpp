// Scenarios of offline tasks and the cloud video list: the user's actions on
// the headless main window against the sandbox's cloud, with the requests
// the client sends read back from the sandbox's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "app/globals.h"
#include "app/hosts.h"
#include "app/main_window.h"
#include "cloud/account.h"
#include "cloud/offline_add.h"
#include "cloud/offline_bind.h"
#include "cloud/offline_request.h"
#include "cloud/tasks_request.h"
#include "platform/profile.h"
#include "program/navigation.h"
#include "program/page_entry.h"
#include "sandbox/cloud_service.h"
#include "sandbox/sandbox.h"
#include "test_text.h"
#include "ui/headless/headless.h"
#include "ui/window_thread.h"
#include "web/http.h"

namespace vexo {
namespace {

namespace hl = ui::headless;
using test::U8;

constexpr int kLimitMs = 20000;
const std::string kHashA = "0123456789ABCDEF0123456789ABCDEF01234567";
const std::string kHashB = "89ABCDEF0123456789ABCDEF0123456789ABCDEF";
const std::string kHashC = "FEDCBA9876543210FEDCBA9876543210FEDCBA98";
std::string Magnet(const std::string& hash) { return "magnet:?xt=urn:btih:" + hash; }

class CloudScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(ui::InitWindowThread());
    sandbox_ = new sandbox::Sandbox({.fixedPorts = true, .caDir = std::filesystem::temp_directory_path() /
                                                                     "vexo-cloud-test-ca"});
    ASSERT_TRUE(sandbox_->Start()) << "the sandbox's ports are in use";
  }
  static void TearDownTestSuite() {
    delete sandbox_;
    sandbox_ = nullptr;
  }

  void SetUp() override {
    hl::Reset();
    sandbox_->Reset();
    InitGlobals();
    MainWindow& form = MainForm();
    // Entering a page loads it, as MoviePageChanged does at its end.
    form.B我的影片选择夹.onPageChanged = [] { LoadMoviePageOnEntry(MainForm().B我的影片选择夹.CurrentPage()); };
    BindOfflineHandlers(form);
    ASSERT_TRUE(form.Load());
    Cloud().Set("finish_delay_ms", "-1");
    LogIn();
  }

  // Lets the jobs still running end (their prompt delays included), so that
  // none of them acts on the next scenario's window.
  void TearDown() override {
    for (int round = 0; round < 6; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      hl::Advance(2000);
    }
  }

  static sandbox::CloudService& Cloud() {
    return *static_cast<sandbox::CloudService*>(sandbox_->Find("cloud-api"));
  }

  // What a login leaves behind: the cookie text the cloud requests send, and
  // the same cookie in the platform's store for the video listing. The cloud
  // takes only a session its passport signed in.
  void LogIn() {
    sandbox_->Find("passport")->Set("sign_in", "sandbox-login");
    SessionCookies.Set("BDUSS=sandbox-login; STOKEN=s1");
    sandbox::ScriptedAnswer setCookie;
    setCookie.headers = {{"Set-Cookie", "BDUSS=sandbox-login; path=/"}};
    setCookie.times = 1;
    sandbox_->Scripted().Add("cloud-api", "/test/login-cookie", setCookie);
    HttpFetchText(std::string("http://") + hosts::CloudApiHost + "/test/login-cookie");
    ClearLog();
  }

  // Bodies of the cloud requests whose target holds `needle`, in order.
  static std::vector<std::string> Bodies(const std::string& needle) {
    std::vector<std::string> bodies;
    for (const auto& r : Cloud().Calls())
      if (r.target.find(needle) != std::string::npos) bodies.push_back(r.body);
    return bodies;
  }
  static void ClearLog() {
    sandbox_->Log().Clear();
    Cloud().ClearCalls();
  }
  static int Requests(const std::string& needle) { return static_cast<int>(Bodies(needle).size()); }

  static bool PromptHidden() { return !MainForm().提示框.Visible(); }
  static void WaitFor(const std::function<bool()>& done) { ASSERT_TRUE(hl::RunUntil(done, kLimitMs)); }
  // Waits until the prompt box has been hidden again after an outcome.
  static void WaitPromptHidden() { WaitFor(PromptHidden); }

  static std::string Caption() { return MainForm().提示框提示标签.Text(); }

  // A task straight through the service, as another client would add it.
  static void AddTaskDirectly(const std::string& hash) {
    Text jar = SessionCookies.Get();
    HttpFetchText(std::string("http://") + hosts::CloudApiHost + "/rest/2.0/services/cloud_dl",
                  {.method = 1, .formBody = "method=add_task&source_url=" + Magnet(hash), .cookies = &jar});
  }

  static std::vector<std::string> Row(ui::ListView& list, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < list.ColumnCount(); ++c) cells.push_back(list.Cell(row, c));
    return cells;
  }

  static sandbox::Sandbox* sandbox_;
};

sandbox::Sandbox* CloudScenario::sandbox_ = nullptr;

TEST_F(CloudScenario, FromAResultToAFinishedVideoAndBothDeleted) {
  MainWindow& form = MainForm();
  Cloud().Set("name." + kHashA, U8(u8"星际穿越.mkv"));
  Cloud().Set("size." + kHashA, "3758096384");
  form.A高级选择夹.SetCurrentPage(kPageSearch);
  StartAddTask(Magnet(kHashA), "正在添加到百度云,请稍后......");
  EXPECT_EQ(Caption(), "正在添加到百度云,请稍后......");
  WaitFor([] { return Requests("categorylist") == 1 && PromptHidden(); });
  ASSERT_EQ(Bodies("cloud_dl").size(), 1u);
  EXPECT_EQ(Bodies("cloud_dl")[0], "method=add_task&app_id=250528&save_path=%2FVexo&source_url=magnet%3A%3Fxt%3Durn%3Abtih%3A" + kHashA);
  // Success shows the cloud video page, whose entry loads the list.
  EXPECT_EQ(form.A高级选择夹.CurrentPage(), kPageMyMovies);
  EXPECT_EQ(form.B我的影片选择夹.CurrentPage(), kPageCloudVideos);
  EXPECT_EQ(form.视频列表框.RowCount(), 0);

  // Still running in the offline list.
  form.B我的影片选择夹.SetCurrentPage(kPageOffline);
  WaitFor([&] { return form.离线列表框.RowCount() == 1 && PromptHidden(); });
  EXPECT_EQ(form.离线列表框.Cell(0, 1), "星际穿越.mkv");
  EXPECT_EQ(form.离线列表框.Cell(0, 2), "未完成");

  Cloud().Set("finish", "all");
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("刷新列表"));
  WaitFor([&] { return form.离线列表框.Cell(0, 2) == "已完成"; });

  form.B我的影片选择夹.SetCurrentPage(kPageCloudVideos);
  WaitFor([&] { return form.视频列表框.RowCount() == 1 && PromptHidden(); });
  EXPECT_EQ(Row(form.视频列表框, 0),
            (std::vector<std::string>{"10001", "星际穿越.mkv", "3.5GB", "/Vexo/星际穿越.mkv",
                                      Cloud().Files()[0].md5}));

  // Delete the file, then the finished task.
  ASSERT_TRUE(hl::RightClickRow(form.视频列表框, 0));
  ClearLog();
  ASSERT_TRUE(hl::PickMenuItem("删除文件"));
  WaitFor([&] { return form.视频列表框.RowCount() == 0; });
  EXPECT_EQ(Bodies("filemanager"),
            std::vector<std::string>{"filelist=[\"%2FVexo%2F%E6%98%9F%E9%99%85%E7%A9%BF%E8%B6%8A.mkv\"]"});
  EXPECT_TRUE(Cloud().Files().empty());

  form.B我的影片选择夹.SetCurrentPage(kPageOffline);
  WaitFor([&] { return form.离线列表框.RowCount() == 1 && PromptHidden(); });
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, 0));
  ASSERT_TRUE(hl::PickMenuItem("删除此文件"));
  WaitFor([&] { return form.离线列表框.RowCount() == 0; });
  EXPECT_TRUE(Cloud().Tasks().empty());
}

TEST_F(CloudScenario, EveryRowOfTheAddTaskAnswerTable) {
  MainWindow& form = MainForm();
  struct Case {
    std::string error;
    std::string caption;
    int moviePage;
  } cases[] = {
      {"user is not vip and exceed quota", "百度内测资格过了，请右键下载种子。", kPageHome},
      {"user is vip and exceed concurrency", "请删除部分离线文件！", kPageHome},
      {"magnet cannot parse", "磁力链地址无法解析。", kPageHome},
  };
  for (const Case& c : cases) {
    Cloud().Set("add_task_error", c.error);
    StartAddTask(Magnet(kHashA), "waiting");
    WaitFor([&] { return Caption() == c.caption && PromptHidden(); });
    EXPECT_EQ(form.B我的影片选择夹.CurrentPage(), c.moviePage) << c.error;
  }

  // An error text outside the table is a failure, told as such; the page stays.
  Cloud().Set("add_task_error", "task already exists");
  form.A高级选择夹.SetCurrentPage(kPageSearch);
  StartAddTask(Magnet(kHashA), "waiting");
  WaitFor([] { return Requests("cloud_dl") == 4 && PromptHidden(); });
  EXPECT_EQ(Caption(), kAddTaskFailedText);
  EXPECT_EQ(form.A高级选择夹.CurrentPage(), kPageSearch);

  // A real malformed magnet link, with no scripted error.
  Cloud().Set("add_task_error", "");
  StartAddTask("magnet:?xt=urn:btih:XYZ", "waiting");
  WaitPromptHidden();
  EXPECT_EQ(Caption(), "磁力链地址无法解析。");

  // Not logged in: the login page.
  SessionCookies.Set("");
  form.A高级选择夹.SetCurrentPage(kPageSearch);
  StartAddTask(Magnet(kHashA), "waiting");
  WaitPromptHidden();
  EXPECT_EQ(Caption(), "你没有登录百度帐号，请重新登录！！");
  EXPECT_EQ(form.A高级选择夹.CurrentPage(), kPageMyMovies);
  EXPECT_EQ(form.B我的影片选择夹.CurrentPage(), kPageLogin);
  EXPECT_TRUE(Cloud().Tasks().empty());
}

TEST_F(CloudScenario, NoAnswerOrAnErrorStatusIsAFailureAndThePageStays) {
  MainWindow& form = MainForm();
  for (int status : {200, 500, 503}) {
    sandbox::ScriptedAnswer empty;
    empty.status = status;
    empty.body = "";
    empty.times = 1;
    sandbox_->Scripted().Add("cloud-api", "/rest/2.0/services/cloud_dl", empty);
    form.A高级选择夹.SetCurrentPage(kPageSearch);
    StartAddTask(Magnet(kHashA), "waiting");
    WaitPromptHidden();
    EXPECT_EQ(Caption(), kAddTaskFailedText) << status;
    EXPECT_EQ(form.A高级选择夹.CurrentPage(), kPageSearch) << status;
  }
  EXPECT_EQ(Requests("categorylist"), 0);
  EXPECT_TRUE(Cloud().Tasks().empty());
}

TEST_F(CloudScenario, CaptchaExchangeWithEnterAndTheSecondFormAfterIt) {
  MainWindow& form = MainForm();
  Cloud().Set("vcode", "1");
  StartAddTask(Magnet(kHashA), "waiting");
  WaitFor([] { return Caption() == "请输入验证码！"; });
  WaitFor([&] { return hl::Describe(form.画板1).find("image=bytes:") != std::string::npos; });
  EXPECT_EQ(form.提示框.Height(), 79);
  EXPECT_TRUE(form.提示框.Visible());
  const std::string vcode = OfflineVcode.Get();
  ASSERT_FALSE(vcode.empty());
  EXPECT_EQ(Requests("genimage"), 0);  // the picture comes from the captcha host
  EXPECT_EQ(sandbox_->Log().Count("/genimage?" + vcode), 1);

  // Other keys are the box's own; Enter submits.
  ASSERT_TRUE(hl::Type(form.提交验证码, "2046"));
  ASSERT_TRUE(hl::PressKey(form.提交验证码, 'A'));
  EXPECT_EQ(Requests("cloud_dl"), 1);
  ASSERT_TRUE(hl::PressKey(form.提交验证码, 13));
  EXPECT_EQ(Caption(), "正在提交数据,请稍后......");
  WaitFor([] { return Requests("categorylist") == 1 && PromptHidden(); });
  const std::string second = Bodies("cloud_dl")[1];
  EXPECT_EQ(second.rfind("method=add_task&app_id=250528&file_sha1=&save_path=%2FVexo&task_from=0&t=", 0), 0u);
  EXPECT_NE(second.find("&source_url=magnet%3A%3Fxt%3Durn%3Abtih%3A" + kHashA + "&type=4&input=2046&vcode=" + vcode),
            std::string::npos);
  EXPECT_EQ(second.substr(second.size() - vcode.size() - 7), "&vcode=" + vcode);
  EXPECT_EQ(form.提示框.Height(), 40);
  EXPECT_EQ(Cloud().Tasks().size(), 1u);
  EXPECT_TRUE(OfflineVcode.Get().empty());

  // The typed text stays: the next add goes out in the second form, with an empty vcode.
  StartAddTask(Magnet(kHashB), "waiting");
  WaitFor([] { return Requests("cloud_dl") == 3 && PromptHidden(); });
  const std::string third = Bodies("cloud_dl")[2];
  EXPECT_NE(third.find("btih%3A" + kHashB + "&type=4&input=2046&vcode="), std::string::npos);
  EXPECT_EQ(third.substr(third.size() - 7), "&vcode=");
  EXPECT_EQ(Cloud().Tasks().size(), 2u);
}

TEST_F(CloudScenario, CaptchaSubmitSendsTheLinkOfTheAddThatAskedForIt) {
  MainWindow& form = MainForm();
  Cloud().Set("vcode", "1");
  StartAddTask(Magnet(kHashA), "waiting");
  WaitFor([] { return Caption() == "请输入验证码！"; });
  // A play between the captcha and the submit writes its player address
  // into CurrentLink.
  CurrentLink.Set(std::string("http://") + hosts::CloudApiHost + "/play/video?path=%2FVexo%2Fa.mp4");
  ASSERT_TRUE(hl::Type(form.提交验证码, "2046"));
  ASSERT_TRUE(hl::Click(form.提交BN));
  WaitFor([] { return Requests("cloud_dl") == 2 && PromptHidden(); });
  EXPECT_NE(Bodies("cloud_dl")[1].find("&source_url=magnet%3A%3Fxt%3Durn%3Abtih%3A" + kHashA + "&type=4&input=2046"),
            std::string::npos)
      << Bodies("cloud_dl")[1];
  ASSERT_EQ(Cloud().Tasks().size(), 1u);
  EXPECT_EQ(form.B我的影片选择夹.CurrentPage(), kPageCloudVideos);
}

TEST_F(CloudScenario, AnAnswerNamingItsTaskLastIsASuccess) {
  MainWindow& form = MainForm();
  struct Case {
    std::string body;
    bool added;
  } cases[] = {
      {R"({"request_id":1,"task_id":5})", true},
      {R"({"request_id":1,"rapid_download":0,"task_id":"1900000007"})", true},
      {R"({"request_id":1,"task_id":0})", false},
      {R"({"request_id":1,"task_id":null})", false},
  };
  int sent = 0;
  for (const Case& c : cases) {
    sandbox::ScriptedAnswer answer;
    answer.body = c.body;
    answer.times = 1;
    sandbox_->Scripted().Add("cloud-api", "/rest/2.0/services/cloud_dl", answer);
    form.A高级选择夹.SetCurrentPage(kPageSearch);
    StartAddTask(Magnet(kHashA), "waiting");
    ++sent;
    // Scripted answers pass the cloud by: its request log counts them.
    WaitFor([&] { return sandbox_->Log().Count("/services/cloud_dl") == sent && PromptHidden(); });
    // The video list that a success loads ends too, before the next add.
    TearDown();
    if (c.added) {
      EXPECT_EQ(form.A高级选择夹.CurrentPage(), kPageMyMovies) << c.body;
      EXPECT_EQ(form.B我的影片选择夹.CurrentPage(), kPageCloudVideos) << c.body;
      EXPECT_NE(Caption(), kAddTaskFailedText) << c.body;
    } else {
      EXPECT_EQ(form.A高级选择夹.CurrentPage(), kPageSearch) << c.body;
      EXPECT_EQ(Caption(), kAddTaskFailedText) << c.body;
    }
  }
}

TEST_F(CloudScenario, TwoAddsInQuickSuccessionEachSendTheirOwnLink) {
  // The second add sets CurrentLink before the first job has had the window
  // thread; each job still sends the link it was started with.
  StartAddTask(Magnet(kHashA), "waiting");
  StartAddTask(Magnet(kHashB), "waiting");
  WaitFor([] { return Requests("cloud_dl") == 2 && PromptHidden(); });
  std::vector<std::string> links;
  for (const std::string& body : Bodies("cloud_dl")) links.push_back(body.substr(body.find("&source_url=")));
  std::sort(links.begin(), links.end());
  std::vector<std::string> expected{"&source_url=magnet%3A%3Fxt%3Durn%3Abtih%3A" + kHashA,
                                    "&source_url=magnet%3A%3Fxt%3Durn%3Abtih%3A" + kHashB};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(links, expected);
  EXPECT_EQ(Cloud().Tasks().size(), 2u);
}

TEST_F(CloudScenario, CaptchaSubmitButtonAndAWrongAnswer) {
  MainWindow& form = MainForm();
  Cloud().Set("vcode", "1");
  StartAddTask(Magnet(kHashA), "waiting");
  WaitFor([] { return Caption() == "请输入验证码！"; });
  const std::string first = OfflineVcode.Get();
  ASSERT_TRUE(hl::Type(form.提交验证码, "9999"));
  ASSERT_TRUE(hl::Click(form.提交BN));
  WaitFor([&] { return Requests("cloud_dl") == 2 && Caption() == "请输入验证码！"; });
  WaitFor([&] { return OfflineVcode.Get() != first; });
  EXPECT_NE(Bodies("cloud_dl")[1].find("&input=9999&vcode=" + first), std::string::npos);
  EXPECT_TRUE(Cloud().Tasks().empty());
}

TEST_F(CloudScenario, TaskListOrderStatusesAndTheThreeDeletions) {
  MainWindow& form = MainForm();
  Cloud().Set("name." + kHashA, "first.mkv");
  Cloud().Set("name." + kHashB, U8(u8"第二.mp4"));
  Cloud().Set("name." + kHashC, "third/part.avi");
  for (const std::string& hash : {kHashA, kHashB, kHashC}) AddTaskDirectly(hash);
  const std::vector<sandbox::CloudService::Task> tasks = Cloud().Tasks();
  ASSERT_EQ(tasks.size(), 3u);
  Cloud().Set("finish", tasks[1].id);
  ClearLog();

  form.B我的影片选择夹.SetCurrentPage(kPageOffline);
  EXPECT_TRUE(form.提示框.Visible());
  EXPECT_EQ(Caption(), "离线列表载入中,请稍后......");
  WaitFor([&] { return form.离线列表框.RowCount() == 3 && PromptHidden(); });
  EXPECT_EQ(Bodies("cloud_dl"),
            std::vector<std::string>{"method=list_task&start=0&limit=100&asc=0&need_task_info=1&status=255"});
  // The service answers newest first; every row goes on top.
  EXPECT_EQ(Row(form.离线列表框, 0), (std::vector<std::string>{"10003", "first.mkv", "未完成", tasks[0].id}));
  EXPECT_EQ(Row(form.离线列表框, 1), (std::vector<std::string>{"10002", "第二.mp4", "已完成", tasks[1].id}));
  EXPECT_EQ(Row(form.离线列表框, 2), (std::vector<std::string>{"10001", "third/part.avi", "未完成", tasks[2].id}));

  // No row selected: nothing sent, no reload.
  ClearLog();
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("删除此文件"));
  hl::Advance(2000);
  EXPECT_EQ(Requests("cloud_dl"), 0);

  // An unfinished task: cancel, then delete, then the reload.
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, 0));
  ASSERT_TRUE(hl::PickMenuItem("删除此文件"));
  WaitFor([&] { return form.离线列表框.RowCount() == 2; });
  EXPECT_EQ(Bodies("cloud_dl"), (std::vector<std::string>{"method=cancel_task&task_id=" + tasks[0].id,
                                                          "method=delete_task&task_id=" + tasks[0].id,
                                                          std::string(kTaskListBody)}));

  // "删除已完成": only the finished one, delete alone.
  ClearLog();
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("删除已完成"));
  WaitFor([&] { return form.离线列表框.RowCount() == 1; });
  EXPECT_EQ(Bodies("cloud_dl"), (std::vector<std::string>{"method=delete_task&task_id=" + tasks[1].id,
                                                          std::string(kTaskListBody)}));
  // With none finished it sends nothing but the reload.
  ClearLog();
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("删除已完成"));
  WaitFor([] { return Requests("cloud_dl") == 1; });
  EXPECT_EQ(Bodies("cloud_dl"), std::vector<std::string>{std::string(kTaskListBody)});

  // "删除未完成": cancel and delete each.
  ClearLog();
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("删除未完成"));
  WaitFor([&] { return form.离线列表框.RowCount() == 0; });
  EXPECT_EQ(Bodies("cloud_dl"), (std::vector<std::string>{"method=cancel_task&task_id=" + tasks[2].id,
                                                          "method=delete_task&task_id=" + tasks[2].id,
                                                          std::string(kTaskListBody)}));
  EXPECT_TRUE(Cloud().Tasks().empty());
}

TEST_F(CloudScenario, TasksWithoutAStatusAreFinishedAndDeletedWithThem) {
  MainWindow& form = MainForm();
  Cloud().Set("add_task_record", R"({"status":"","task_id":"801","task_name":"empty.mkv"})");
  Cloud().Set("add_task_record", R"({"status":null,"task_id":"802","task_name":"null.mkv"})");
  Cloud().Set("add_task_record", R"({"task_id":"803","task_name":"missing.mkv"})");
  Cloud().Set("add_task_record", R"({"status":1,"task_id":"804","task_name":"running.mkv"})");
  form.B我的影片选择夹.SetCurrentPage(kPageOffline);
  WaitFor([&] { return form.离线列表框.RowCount() == 4 && PromptHidden(); });
  std::vector<std::string> statuses;
  for (int row = 0; row < 4; ++row) statuses.push_back(form.离线列表框.Cell(row, 2));
  // The service answers newest first; every row goes on top.
  EXPECT_EQ(statuses, (std::vector<std::string>{"已完成", "已完成", "已完成", "未完成"}));

  ClearLog();
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("删除已完成"));
  WaitFor([] { return Requests("cloud_dl") == 4; });
  EXPECT_EQ(Bodies("cloud_dl"), (std::vector<std::string>{"method=delete_task&task_id=801",
                                                          "method=delete_task&task_id=802",
                                                          "method=delete_task&task_id=803",
                                                          std::string(kTaskListBody)}));
}

TEST_F(CloudScenario, DeletionsRunOffTheWindowThreadOneBatchAfterAnother) {
  MainWindow& form = MainForm();
  const std::string hashes[] = {kHashA, kHashB, kHashC, "1111111111111111111111111111111111111111",
                                "2222222222222222222222222222222222222222"};
  for (const std::string& hash : hashes) AddTaskDirectly(hash);
  Cloud().Set("finish", "all");
  form.B我的影片选择夹.SetCurrentPage(kPageOffline);
  WaitFor([&] { return form.离线列表框.RowCount() == 5 && PromptHidden(); });
  std::vector<std::string> ids;
  for (int row = 0; row < 5; ++row) ids.push_back(form.离线列表框.Cell(row, 3));

  // Every answer of the service now takes 300 ms: the handler returns before
  // the first of them, and the prompt box tells how far the batch is.
  ClearLog();
  Cloud().Set("delay_ms", "300");
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("删除已完成"));
  EXPECT_LE(sandbox_->Log().Count("delete_task"), 1);
  WaitFor([] { return Caption() == "正在删除 1/5" || Caption() == "正在删除 2/5"; });
  EXPECT_TRUE(form.提示框.Visible());
  // A deletion picked meanwhile waits for the batch: never interleaved.
  ASSERT_TRUE(hl::RightClickRow(form.离线列表框, 4));
  ASSERT_TRUE(hl::PickMenuItem("删除此文件"));
  WaitFor([&] { return Requests("cloud_dl") >= 8 && PromptHidden(); });
  const std::vector<std::string> bodies = Bodies("cloud_dl");
  for (int row = 0; row < 5; ++row) EXPECT_EQ(bodies[row], "method=delete_task&task_id=" + ids[row]) << row;
  // The single deletion's request comes after all five of the batch.
  const std::string single = "method=delete_task&task_id=" + ids[4];
  EXPECT_EQ(std::count(bodies.begin(), bodies.end(), single), 2);
  const auto last = std::find(bodies.rbegin(), bodies.rend(), single);
  EXPECT_GE(bodies.rend() - last - 1, 5);
  EXPECT_EQ(std::count(bodies.begin(), bodies.end(), std::string(kTaskListBody)), 2);
  EXPECT_EQ(form.离线列表框.RowCount(), 0);
  Cloud().Set("delay_ms", "0");
}

TEST_F(CloudScenario, NoPermissionLeadsToTheLoginPageAndKeepsTheRows) {
  MainWindow& form = MainForm();
  AddTaskDirectly(kHashA);
  // A remembered account shows that entering the login page filled it in.
  const std::filesystem::path settings = std::filesystem::temp_directory_path() / "vexo-cloud-test-settings.vxb";
  std::filesystem::remove(settings);
  SettingsPath = settings.string();
  ASSERT_TRUE(platform::WriteProfileText(SettingsPath, hosts::VendorSite, kAccountLockKey, "1"));
  ASSERT_TRUE(platform::WriteProfileText(SettingsPath, hosts::VendorSite, kAccountNameKey, "remembered"));
  form.B我的影片选择夹.SetCurrentPage(kPageOffline);
  WaitFor([&] { return form.离线列表框.RowCount() == 1 && PromptHidden(); });

  SessionCookies.Set("");
  form.B我的影片选择夹.SetCurrentPage(kPageHome);
  form.B我的影片选择夹.SetCurrentPage(kPageOffline);
  WaitFor([&] { return Caption() == "请先登录百度账号！" && form.B我的影片选择夹.CurrentPage() == kPageLogin; });
  EXPECT_EQ(form.用户名.Text(), "remembered");
  EXPECT_EQ(form.离线列表框.RowCount(), 1);
  WaitPromptHidden();
  SettingsPath.clear();
  std::filesystem::remove(settings);
}

TEST_F(CloudScenario, VideoListSizesNamesAndDeletions) {
  MainWindow& form = MainForm();
  Cloud().Set("add_file", "a.mp4|1610612736");
  Cloud().Set("add_file", U8(u8"你好 世界.mkv|734003200"));
  Cloud().Set("add_file", "small.avi|5242880");
  Cloud().Set("add_file", "huge.mkv|3758096384");
  form.B我的影片选择夹.SetCurrentPage(kPageCloudVideos);
  EXPECT_EQ(Caption(), "百度云视频列表载入中,请稍后......");
  EXPECT_TRUE(form.提示框.Visible());
  WaitFor([&] { return form.视频列表框.RowCount() == 4 && PromptHidden(); });
  const auto files = Cloud().Files();
  EXPECT_EQ(Row(form.视频列表框, 0), (std::vector<std::string>{"10004", "huge.mkv", "3.5GB", "/Vexo/huge.mkv", files[3].md5}));
  EXPECT_EQ(Row(form.视频列表框, 1), (std::vector<std::string>{"10003", "small.avi", "0GB", "/Vexo/small.avi", files[2].md5}));
  EXPECT_EQ(Row(form.视频列表框, 2),
            (std::vector<std::string>{"10002", "你好 世界.mkv", "0.68GB", "/Vexo/你好 世界.mkv", files[1].md5}));
  EXPECT_EQ(Row(form.视频列表框, 3), (std::vector<std::string>{"10001", "a.mp4", "1.5GB", "/Vexo/a.mp4", files[0].md5}));
  // The listing goes through the platform's store, not SessionCookies.
  for (const auto& r : Cloud().Calls()) {
    if (r.target.find("categorylist") != std::string::npos) {
      EXPECT_EQ(r.method, "GET");
    }
  }

  // No row selected: nothing sent.
  ClearLog();
  ASSERT_TRUE(hl::RightClickRow(form.视频列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("删除文件"));
  EXPECT_EQ(Requests("filemanager"), 0);

  ASSERT_TRUE(hl::RightClickRow(form.视频列表框, 2));
  ASSERT_TRUE(hl::PickMenuItem("删除文件"));
  WaitFor([&] { return form.视频列表框.RowCount() == 3; });
  EXPECT_EQ(Bodies("filemanager"),
            std::vector<std::string>{"filelist=[\"%2FVexo%2F%E4%BD%A0%E5%A5%BD%20%E4%B8%96%E7%95%8C.mkv\"]"});
  for (const auto& r : Cloud().Calls()) {
    if (r.target.find("filemanager") == std::string::npos) continue;
    EXPECT_EQ(r.method, "POST");
    EXPECT_NE(r.target.find("opera=delete&clienttype=8&devuid=B&channel=000&version=4.4.0.6"), std::string::npos);
    EXPECT_NE(r.cookie.find("BDUSS=sandbox-login"), std::string::npos);
  }

  // "清空所有" asks first, with the number of files shown; No (the default) sends nothing.
  ClearLog();
  const std::filesystem::path questions = std::filesystem::temp_directory_path() / "vexo-cloud-questions.txt";
  std::filesystem::remove(questions);
  ::setenv("VEXO_QUESTIONS_LOG", questions.string().c_str(), 1);
  ::unsetenv("VEXO_ANSWER");
  ASSERT_TRUE(hl::RightClickRow(form.视频列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("清空所有"));
  hl::Advance(2000);
  EXPECT_EQ(Requests("filemanager"), 0);
  EXPECT_EQ(Requests("categorylist"), 0);
  EXPECT_EQ(form.视频列表框.RowCount(), 3);
  std::ifstream asked(questions, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(asked), {}),
            "提示: 确定要删除云端全部 3 个文件吗？此操作不可恢复。\n");

  ::setenv("VEXO_ANSWER", "yes", 1);
  ASSERT_TRUE(hl::RightClickRow(form.视频列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("清空所有"));
  ::unsetenv("VEXO_ANSWER");
  ::unsetenv("VEXO_QUESTIONS_LOG");
  WaitFor([&] { return form.视频列表框.RowCount() == 0; });
  EXPECT_EQ(Bodies("filemanager"), std::vector<std::string>{"filelist=[\"/Vexo\"]"});
  EXPECT_EQ(Requests("categorylist"), 1);
  EXPECT_TRUE(Cloud().Files().empty());
}

TEST_F(CloudScenario, VideoListWithoutTheLoginIsEmptyWithoutAMessage) {
  MainWindow& form = MainForm();
  Cloud().Set("add_file", "a.mp4|1");
  form.B我的影片选择夹.SetCurrentPage(kPageCloudVideos);
  WaitFor([&] { return form.视频列表框.RowCount() == 1 && PromptHidden(); });
  // Another cookie name proves a login now: the store's cookie no longer does.
  Cloud().Set("login_cookie", "PTOKEN");
  ASSERT_TRUE(hl::RightClickRow(form.视频列表框, -1));
  ASSERT_TRUE(hl::PickMenuItem("刷新列表"));
  WaitFor([&] { return form.视频列表框.RowCount() == 0; });
  EXPECT_FALSE(form.提示框.Visible());
}

TEST_F(CloudScenario, PageEntryLoadsEachPageWithItsPrompt) {
  MainWindow& form = MainForm();
  // Without a favourites file the list is emptied: a stale row shows the load ran.
  form.收藏列表框.InsertRow(0, "10001");
  form.B我的影片选择夹.SetCurrentPage(kPageFavorites);
  EXPECT_EQ(Caption(), "正在读取收藏数据,请稍后......");
  EXPECT_EQ(form.收藏列表框.RowCount(), 0);
  WaitPromptHidden();

  // Re-entering reloads each time.
  for (int round = 1; round <= 2; ++round) {
    form.B我的影片选择夹.SetCurrentPage(kPageCloudVideos);
    EXPECT_EQ(Caption(), "百度云视频列表载入中,请稍后......");
    WaitFor([&] { return Requests("categorylist") == round && PromptHidden(); });
    form.B我的影片选择夹.SetCurrentPage(kPageOffline);
    EXPECT_EQ(Caption(), "离线列表载入中,请稍后......");
    EXPECT_TRUE(form.提示框.Visible());
    WaitFor([&] { return Requests("cloud_dl") == round && PromptHidden(); });
  }
  // The home page loads nothing.
  ClearLog();
  form.B我的影片选择夹.SetCurrentPage(kPageHome);
  hl::Advance(2000);
  EXPECT_TRUE(Cloud().Calls().empty());
  EXPECT_FALSE(form.提示框.Visible());
}

TEST_F(CloudScenario, OverlappingListRunsShowTheRowsOfOneAnswer) {
  MainWindow& form = MainForm();
  for (int i = 0; i < 30; ++i) Cloud().Set("add_file", "f" + std::to_string(i) + ".mp4|1073741824");
  form.B我的影片选择夹.SetCurrentPage(kPageCloudVideos);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(hl::RightClickRow(form.视频列表框, -1));
    ASSERT_TRUE(hl::PickMenuItem("刷新列表"));
  }
  WaitFor([] { return Requests("categorylist") == 6; });
  // Each fill empties and refills the list in one step on the window thread,
  // so the list never shows a mix: it is empty until the first fill, then
  // the 30 rows of one answer from there on.
  WaitFor([&] { return form.视频列表框.RowCount() == 30; });
  hl::Advance(5000);
  ASSERT_EQ(form.视频列表框.RowCount(), 30);
  for (int row = 0; row < 30; ++row) EXPECT_EQ(form.视频列表框.Cell(row, 0), std::to_string(10030 - row));
}

}  // namespace
}  // namespace vexo

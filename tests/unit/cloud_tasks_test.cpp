// The task service's bodies and the rows of a list_task answer.
#include <gtest/gtest.h>

#include "app/hosts.h"
#include "cloud/tasks_request.h"

namespace vexo {
namespace {

TEST(TaskRequests, AddressAndBodies) {
  EXPECT_EQ(TaskServiceUrl(),
            std::string("http://") + hosts::CloudApiHost + "/rest/2.0/services/cloud_dl?app_id=250528&clienttype=8");
  EXPECT_EQ(kTaskListBody, "method=list_task&start=0&limit=100&asc=0&need_task_info=1&status=255");
  EXPECT_EQ(CancelTaskBody("42"), "method=cancel_task&task_id=42");
  EXPECT_EQ(DeleteTaskBody("42"), "method=delete_task&task_id=42");
}

TEST(TaskList, RowsInAnswerOrderWithKeysStatusesAndDecodedNames) {
  const std::string answer =
      R"({"task_info":[{"create_time":"1","od_type":"0","save_path":"\/Vexo","source_url":"magnet:?xt=urn:btih:AA",)"
      R"("status":"0","task_id":"101","task_name":"\u4f60\u597d.mkv"},)"
      R"({"create_time":"2","status":"1","task_id":"102","task_name":"b\/c.mp4"},)"
      R"({"create_time":"3","status":"2","task_id":"103","task_name":"it's"}],"total":3,"request_id":9})";
  const TaskListAnswer a = ParseTaskList(answer);
  EXPECT_FALSE(a.noPermission);
  ASSERT_EQ(a.rows.size(), 3u);
  struct Expected {
    const char *key, *name, *status, *id;
  } expected[] = {
      {"10001", "你好.mkv", "已完成", "101"},
      {"10002", "b/c.mp4", "未完成", "102"},
      // An apostrophe is part of the name.
      {"10003", "it's", "已完成", "103"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a.rows[i].key, expected[i].key);
    EXPECT_EQ(a.rows[i].name, expected[i].name);
    EXPECT_EQ(a.rows[i].status, expected[i].status);
    EXPECT_EQ(a.rows[i].id, expected[i].id);
  }
}

TEST(TaskList, NoPermissionAndEmptyAnswers) {
  EXPECT_TRUE(ParseTaskList(R"({"error_code":-6,"error_msg":"no permission","request_id":1})").noPermission);
  const TaskListAnswer other = ParseTaskList(R"({"error_code":-1,"error_msg":"system busy","request_id":1})");
  EXPECT_FALSE(other.noPermission);
  EXPECT_TRUE(other.rows.empty());
  const TaskListAnswer none = ParseTaskList("");
  EXPECT_FALSE(none.noPermission);
  EXPECT_TRUE(none.rows.empty());
}

TEST(TaskList, EachRowTakesItsValuesFromItsOwnRecord) {
  // The task in the middle has no status and no id: it must not take the
  // next task's, or "删除此文件" on it would cancel and delete that task.
  const TaskListAnswer a =
      ParseTaskList(R"({"task_info":[{"task_name":"a","status":"1","task_id":"7"},{"task_name":"b"},)"
                    R"({"status":"0","task_id":"9","task_name":"c"},{"task_id":"10","task_name":"d"}]})");
  ASSERT_EQ(a.rows.size(), 4u);
  struct Expected {
    const char *name, *status, *id;
  } expected[] = {{"a", "未完成", "7"}, {"b", "已完成", ""}, {"c", "已完成", "9"}, {"d", "已完成", "10"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(a.rows[i].name, expected[i].name) << i;
    EXPECT_EQ(a.rows[i].status, expected[i].status) << i;
    EXPECT_EQ(a.rows[i].id, expected[i].id) << i;
  }
}

TEST(TaskList, OnlyStatusOneIsUnfinished) {
  // Every status shows one of the two texts, so that "删除已完成" or
  // "删除未完成" reaches every task.
  struct Case {
    const char* status;  // as the answer writes it; empty: no status member
    const char* shown;
  } cases[] = {{R"("1")", "未完成"}, {"1", "未完成"},  {R"("0")", "已完成"}, {"0", "已完成"},
               {R"("2")", "已完成"}, {R"("")", "已完成"}, {"null", "已完成"}, {"", "已完成"},
               {R"(" 1")", "已完成"}, {"1.5", "已完成"}};
  for (const Case& c : cases) {
    const std::string status = *c.status ? std::string(R"(,"status":)") + c.status : "";
    const TaskListAnswer a = ParseTaskList(R"({"task_info":[{"task_name":"a","task_id":"7")" + status + "}]}");
    ASSERT_EQ(a.rows.size(), 1u) << c.status;
    EXPECT_EQ(a.rows[0].status, c.shown) << c.status;
  }
}

TEST(TaskList, ValuesAreTheExactStringsOfTheAnswer) {
  // GBK as HttpFetchText gives it, "%" and quotes left alone, JSON escapes decoded.
  const TaskListAnswer a = ParseTaskList(
      "{\"task_info\":[{\"task_name\":\"100%25 \\\"真\\\" it's\",\"status\":\"1\",\"task_id\":\"5\"},"
      "{\"task_name\":\"\\u0434\",\"status\":1,\"task_id\":\"\\uac00\"}]}");
  ASSERT_EQ(a.rows.size(), 2u);
  EXPECT_EQ(a.rows[0].name, "100%25 \"真\" it's");
  EXPECT_EQ(a.rows[0].id, "5");
  // A number is taken as its digits; an id that GBK cannot carry is no id.
  EXPECT_EQ(a.rows[1].status, "未完成");
  EXPECT_EQ(a.rows[1].id, "");
}

TEST(TaskList, AnAnswerThatIsNotJsonGivesNoRows) {
  EXPECT_TRUE(ParseTaskList(R"({"task_info":[{"task_name":"a","status":"1","task_id":"7"})").rows.empty());
  EXPECT_TRUE(ParseTaskList("<html>busy</html>").rows.empty());
}

}  // namespace
}  // namespace vexo

// The cloud and login answers, cut at their markers: the passport's token
// page and login answer, the add_task answer, the task and video lists, and
// the escapes of names and paths inside them. Answers are built from JSON-ish
// pieces so that the markers occur; no crash, no hang, lists within bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "cloud/login_answer.h"
#include "cloud/login_token.h"
#include "cloud/offline_request.h"
#include "cloud/tasks_request.h"
#include "cloud/videos_list.h"
#include "web/encoding.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

const char* const kPieces[] = {
    "{", "}", "[", "]", ",", ":", "'", "\"", "\\", "\\u4f60", "\\/", "\\'", "%u", "%41", "\r\n", "\n",
    "token", "=\"", "error=", "error_msg:", "vcode:", "genimage?", "captchaservice",
    "task_name':'", "status':'", "task_id':'", "server_filename':'", "size':", "path':'", "'md5':'",
    "no permission", "error_msg':'", "99999999999999999999", "-1", "2147483648", "\xC4\xE3", "\xA1\xAF", "’"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexo;
  FuzzedDataProvider in(data, size);
  std::string answer;
  while (in.remaining_bytes() > 0 && answer.size() < 8192) {
    if (in.ConsumeBool())
      answer += in.PickValueInArray(kPieces);
    else
      answer += in.ConsumeRandomLengthString(16);
  }
  const std::string_view text = answer;

  (void)FindLoginAnswer(LoginErrorCode(text));
  Check(ExtractLoginToken(text).size() <= text.size());
  const AddTaskAnswer added = ReadAddTaskAnswer(text);
  Check(added.vcode.size() <= text.size());
  (void)OfflineCaptchaUrl(text);
  (void)ParseTaskList(text);
  for (const VideoRow& row : ParseVideoList(text)) Check(row.name.size() <= 4 * text.size() + 8);
  (void)FormatSizeGb(text);
  (void)ReadSizeBytes(text);
  (void)UnescapeUnicode(text);
  return 0;
}

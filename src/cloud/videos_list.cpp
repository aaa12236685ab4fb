#include "cloud/videos_list.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/globals.h"
#include "app/hosts.h"
#include "cloud/answer_records.h"
#include "cloud/offline_rows.h"
#include "web/encoding.h"

namespace vexo {
namespace {

constexpr double kBytesPerGb = 1073741824.0;  // 2^30
// Lifts values such as 0.285 * 100, stored a hair below 28.5, over the half.
constexpr double kRoundingNudge = 0.000000000001;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

Text VideoListUrl() {
  return "http://" + std::string(hosts::CloudApiHost) + "/api/categorylist?category=1&page=1&num=1000&clienttype=8";
}

Text FileDeleteUrl() {
  return "http://" + std::string(hosts::CloudApiHost) +
         "/api/filemanager?opera=delete&clienttype=8&devuid=B&channel=000&version=4.4.0.6";
}

Text FileDeleteBody(std::string_view path) { return "filelist=[\"" + UrlEncode(path, true, true) + "\"]"; }

Text ClearFolderQuestion(int files) {
  return "确定要删除云端全部 " + std::to_string(files) + " 个文件吗？此操作不可恢复。";
}

Text ClearFolderBody() { return "filelist=[\"" + std::string(CloudFolder) + "\"]"; }

std::int64_t ReadSizeBytes(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated as a negative number, whose range reaches one further.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (value < (kMin + digit) / 10) {
      value = kMin;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

Text FormatSizeGb(std::string_view sizeText) {
  const double gb = static_cast<double>(ReadSizeBytes(sizeText)) / kBytesPerGb;
  const double scaled = std::fabs(gb) * 100 + kRoundingNudge;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  double rounded = whole / 100;
  if (gb < 0 && rounded != 0) rounded = -rounded;
  char digits[40];
  std::snprintf(digits, sizeof digits, "%.13g", rounded);
  return std::string(digits) + "GB";
}

std::vector<VideoRow> ParseVideoList(std::string_view answer) {
  enum { kName, kSize, kPath, kMd5 };
  const std::vector<std::string_view> fields{"server_filename", "size", "path", "md5"};
  // The service writes UTF-8; an answer that is not UTF-8 is read as GBK.
  std::optional<std::vector<AnswerRecord>> records = AnswerRecords(answer, fields);
  if (!records) records = GbkAnswerRecords(answer, fields);
  std::vector<VideoRow> rows;
  rows.reserve(records->size());
  for (const AnswerRecord& record : *records) {
    VideoRow row;
    row.key = RowKey(rows.size() + 1);
    row.name = record[kName].text;
    // An empty, null or missing size reads as 0 bytes, like any size without digits.
    row.size = FormatSizeGb(record[kSize].text);
    // The path names the file to delete: only an exact one is kept.
    if (record[kPath].exact) row.path = record[kPath].text;
    row.md5 = record[kMd5].text;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vexo

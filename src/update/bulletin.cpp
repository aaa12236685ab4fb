#include "update/bulletin.h"

#include "app/hosts.h"
#include "platform/process.h"
#include "web/encoding.h"
#include "web/extract.h"
#include "web/http.h"

namespace vexo {

Text FetchBulletinText() {
  return Utf8BytesToGbkText(HttpFetchBytes(hosts::BulletinUrl));
}

Bulletin ParseBulletin(std::string_view text) {
  Bulletin b;
  static constexpr struct {
    Text Bulletin::*field;
    const char* left;
    const char* right;
  } kFields[] = {
      {&Bulletin::name, "名称：[", "]"},
      {&Bulletin::version, "版本：[", "]"},
      {&Bulletin::status, "状态：[", "]"},
      {&Bulletin::address, "地址：[", "]"},
      {&Bulletin::notes, "更新内容：[", "</p><p style"},
  };
  for (const auto& f : kFields) b.*f.field = TextBetween(text, f.left, f.right);
  return b;
}

bool IsPlainProgramName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  // Windows drops trailing dots and spaces: "Updata.exe." is the updater too.
  std::string_view trimmed = name;
  while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' ')) trimmed.remove_suffix(1);
  return ToLowerAscii(trimmed) != ToLowerAscii(kUpdaterFileName);
}

Text RunDirectoryFile(std::string_view fileName) {
  return platform::ProgramFolder() + "\\" + std::string(fileName);
}

}  // namespace vexo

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

namespace {

// Names Windows opens as devices in every folder, with or without an
// extension ("CON", "con.exe", "LPT1 .txt").
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const Text lower = ToLowerAscii(base);
  static constexpr std::string_view kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const std::string_view device : kDevices)
    if (lower == device) return true;
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1' &&
         lower[3] <= '9';
}

// "~" and a digit: the form of a generated 8.3 short name ("VEXO~1.EXE"),
// which may be the short name of another file of the folder.
bool HasShortNameMark(std::string_view name) {
  for (std::size_t i = 0; i + 1 < name.size(); ++i)
    if (name[i] == '~' && name[i + 1] >= '0' && name[i + 1] <= '9') return true;
  return false;
}

}  // namespace

// The checks are on GBK bytes: a character whose trail byte is '\\' or '~'
// may be refused with the rest, never a bad name let through.
bool IsPlainProgramName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const unsigned char c : name)
    if (c < 0x20 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  if (HasShortNameMark(name) || IsDeviceName(name)) return false;
  return ToLowerAscii(name) != ToLowerAscii(kUpdaterFileName);
}

Text RunDirectoryFile(std::string_view fileName) {
  return platform::ProgramFolder() + "\\" + std::string(fileName);
}

}  // namespace vexo

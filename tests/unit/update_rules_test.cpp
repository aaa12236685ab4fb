// The rules of the update check and the updater that need no network: the
// bulletin's fields, the plain program names, the progress percent.
#include <gtest/gtest.h>

#include "update/bulletin.h"
#include "update/updater/updater.h"

namespace vexo {
namespace {

TEST(Bulletin, FieldsAreCutAtTheirMarkers) {
  const Bulletin b = ParseBulletin(
      "<p>名称：[vexo2]</p><p>版本：[ Ver 1.3.6]</p><p>状态：[1]</p><p>地址：[http://h/x.exe]</p>"
      "<p>更新内容：[一</p><p>二</p><p style=\"c\">]</p>");
  EXPECT_EQ(b.name, "vexo2");
  EXPECT_EQ(b.version, " Ver 1.3.6");
  EXPECT_EQ(b.status, "1");
  EXPECT_EQ(b.address, "http://h/x.exe");
  EXPECT_EQ(b.notes, "一</p><p>二");
  const Bulletin empty = ParseBulletin("no fields here");
  EXPECT_EQ(empty.version, "");
  EXPECT_EQ(empty.notes, "");
}

// The names a bulletin (or the settings) can hand the updater, from an
// attacker's side. The Windows facts behind the refusals, from Microsoft's
// "Naming Files, Paths, and Namespaces" (learn.microsoft.com, Win32 file
// I/O): "Do not use the following reserved names for the name of a file:
// CON, PRN, AUX, NUL, COM1 ... COM9, LPT1 ... LPT9. Also avoid these names
// followed immediately by an extension; for example, NUL.txt"; "Do not end a
// file or directory name with a space or a period"; the characters
// < > : " / \ | ? * and 0-31 are reserved; "file.txt:stream" names an
// alternate stream. And from "Generating Short Names" (NTFS 8.3 names): a
// long name's short name is its first letters, "~" and a digit
// ("VEXO~1.EXE", with hashed forms such as "VE2QH~1" after four collisions),
// and opening the short name opens the long-named file.
TEST(Bulletin, OnlyPlainProgramNamesInTheRunDirectory) {
  static const struct {
    const char* name;
    bool plain;
  } kCases[] = {
      {"vexo.exe", true},
      {"Vexo影音盒.exe", true},
      {"Vexo云播放影音盒.exe", true},
      {"a.b.exe", true},
      {"vexo..2.exe", true},  // ".." inside a name is an ordinary name
      {"vexo~a.exe", true},
      {"Updata.exe2", true},
      {"", false},
      {".", false},
      {"..", false},
      {"..exe", true},  // a name of its own, not the parent folder
      {"..\\vexo.exe", false},
      {"sub\\vexo.exe", false},
      {"sub/vexo.exe", false},
      {"C:vexo.exe", false},
      {"C:\\vexo.exe", false},
      {"\\\\host\\share\\v.exe", false},
      {"vexo.exe:evil.exe", false},  // an alternate stream of vexo.exe
      {"vexo.exe::$DATA", false},
      {"VEXO~2QH.exe", false},  // may be the short name of the client itself
      {"VEXO~1.EXE", false},
      {"VEXO云~1.EXE", false},
      {"UPDATA~1.EXE", false},
      {"CON.exe", false},
      {"con.exe", false},
      {"NUL.exe", false},
      {"aux.exe", false},
      {"PRN.exe", false},
      {"COM1.exe", false},
      {"com9.exe", false},
      {"LPT1.exe", false},
      {"lpt9.exe", false},
      {"CON .exe", false},
      {"CON.tar.exe", false},
      {"CONIN$.exe", false},
      {"COM0.exe", true},
      {"COM10.exe", true},
      {"CONSOLE.exe", true},
      {"vexo.exe.", false},
      {"vexo.exe ", false},
      {"vexo.exe . .", false},
      {"vexo*.exe", false},
      {"vexo?.exe", false},
      {"a<b.exe", false},
      {"a\"b.exe", false},
      {"a|b.exe", false},
      {"a\tb.exe", false},
      {"Updata.exe", false},
      {"UPDATA.EXE", false},
      {"uPdAtA.eXe", false},
      {"Updata.exe.", false},
      {"Updata.exe ", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsPlainProgramName(c.name), c.plain) << c.name;
}

TEST(UpdaterProgress, WholePercentWithTheNearlyWholeRule) {
  static const struct {
    double received, total;
    int percent;
  } kCases[] = {
      {999, 2000, 49}, {1000, 2000, 50}, {0, 2000, 0},  {2000, 2000, 100},
      {1, 3, 33},      {2, 3, 66},       {29, 100, 29},  // 29/100*100 is 28.999999999999996
      {57, 100, 57},   {1, 0, 0},        {5, -1, 0},    {3000, 2000, 100},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ProgressPercent(c.received, c.total), c.percent) << c.received << " of " << c.total;
}

}  // namespace
}  // namespace vexo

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

TEST(Bulletin, OnlyPlainProgramNamesInTheRunDirectory) {
  static const struct {
    const char* name;
    bool plain;
  } kCases[] = {
      {"vexo.exe", true},      {"Vexo影音盒.exe", true},
      {"a.b.exe", true},       {"", false},
      {"..", false},           {"..exe", false},
      {"..\\vexo.exe", false}, {"sub\\vexo.exe", false},
      {"sub/vexo.exe", false}, {"C:vexo.exe", false},
      {"C:\\vexo.exe", false}, {"\\\\host\\share\\v.exe", false},
      {"Updata.exe", false},   {"UPDATA.EXE", false},
      {"Updata.exe.", false},  {"Updata.exe ", false},
      {"Updata.exe2", true},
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

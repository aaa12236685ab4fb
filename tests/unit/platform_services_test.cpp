// Profile files and file operations, run natively and under Wine: both builds
// must give the same answers for the same calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/live_objects.h"
#include "platform/process.h"
#include "platform/profile.h"

namespace vexo::platform {
namespace {

// A fresh folder with a GBK name, to show that non-ASCII paths survive the edge.
class PlatformFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = std::filesystem::temp_directory_path() /
            ("vexo_platform_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left under the same name.
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_);
    // The temp folder's own name is ASCII on both builds.
    folder_ = base_.string() + "\\" + "影音";
    // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
    // folder.
    ASSERT_TRUE(CreateFolder(folder_));
  }
  void TearDown() override { std::filesystem::remove_all(base_); }

  std::filesystem::path base_;
  // Path text as the platform functions take it, in GBK bytes with backslashes, whereas base_ is
  // for the direct std::filesystem calls. It lies inside base_, so removing base_ removes both.
  std::string folder_;
};

TEST_F(PlatformFilesTest, FolderCreationIsIdempotentAndFilesRoundTrip) {
  EXPECT_TRUE(CreateFolder(folder_));
  const std::string file = folder_ + "\\数据.bin";
  EXPECT_FALSE(FileExists(file));
  // The length is given because the text would otherwise end at the zero byte after "a".
  const std::string bytes("a\0b\xff\x80", 5);
  ASSERT_TRUE(WriteFileBytes(file, bytes));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_FALSE(FileExists(folder_)) << "a folder is not a file";
  EXPECT_TRUE(DeleteFileAt(file));
  EXPECT_FALSE(FileExists(file));
  // A missing file gives nullopt, which differs from the empty text of an empty file.
  EXPECT_EQ(ReadFileBytes(file), std::nullopt);
}

// A u8 literal has the type char8_t, which does not convert to std::string; the cast reads the
// same bytes as char.
std::string Utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

// Path texts: GBK's bytes where GBK holds the character, GB18030's four-byte
// codes elsewhere, and back to the same characters.
TEST(PathTexts, GbkStaysAndTheRestTakesTheFourByteCodes) {
  // Worked for "ä", U+00E4: it lies 100 places after U+0080, and GBK already holds nine of the
  // characters between, which leaves index 91. That is 9 tens and 1, so the third byte is 81+9 =
  // 8A and the fourth 30+1 = 31. The literal for "Über" is split because "b" and "e" would be read
  // as further hex digits of \x35.
  struct Case {
    std::string utf8, bytes;
  } cases[] = {
      {Utf8(u8"C:\\users\\影音"), "C:\\users\\影音"},  // GBK: unchanged
      {Utf8(u8"Gäste"), "G\x81\x30\x8A\x31ste"},
      {Utf8(u8"Programme\\Über"),
       "Programme\\\x81\x30\x89\x35"
       "ber"},
      {Utf8(u8"사용자"), "\x83\x31\xE8\x37\x83\x33\x86\x30\x83\x33\x9D\x31"},
      {Utf8(u8"\U0001F600"), "\x94\x39\xFC\x36"},
      {Utf8(u8"\u00FF"), "\x81\x30\x8B\x37"},
  };
  for (const Case& c : cases) {
    // UTF-16 is the middle step in both directions. The emoji takes two units there, a surrogate
    // pair, and must still become one four-byte code.
    const std::u16string wide = MultiByteToWide(kCodePageUtf8, c.utf8);
    EXPECT_EQ(WideToMultiByte(kCodePageGb18030, wide), c.bytes) << c.utf8;
    EXPECT_EQ(MultiByteToWide(kCodePageGb18030, c.bytes), wide) << c.utf8;
  }
  // A four-byte code that names no character, and a GBK trail byte "\".
  EXPECT_EQ(MultiByteToWide(kCodePageGb18030, "\xFE\x39\xFE\x39"), u"\uFFFD");
  // The second byte has the value of a backslash but belongs to the character; read alone it would
  // split a path in two.
  EXPECT_EQ(MultiByteToWide(kCodePageGb18030, "\x81\x5C"), MultiByteToWide(kCodePageGbk, "\x81\x5C"));
}

TEST_F(PlatformFilesTest, FoldersOutsideGbkAreTheFoldersTheirNamesSay) {
  for (const char8_t* name : {u8"Gäste", u8"사용자", u8"Über"}) {
    const std::string folder =
        folder_ + "\\" + WideToMultiByte(kCodePageGb18030, MultiByteToWide(kCodePageUtf8, Utf8(name)));
    ASSERT_TRUE(CreateFolder(folder)) << Utf8(name);
    ASSERT_TRUE(WriteFileBytes(folder + "\\my.vxb", "x"));
    EXPECT_TRUE(FileExists(folder + "\\my.vxb"));
    // Looks the file up by its Unicode name through std::filesystem. The platform calls above
    // could agree with each other on a wrongly converted name; this check would not.
    EXPECT_TRUE(std::filesystem::is_regular_file(base_ / u8"影音" / name / "my.vxb")) << Utf8(name);
  }
}

TEST_F(PlatformFilesTest, EmptyPathsFailQuietly) {
  EXPECT_FALSE(CreateFolder(""));
  EXPECT_FALSE(WriteFileBytes("", "x"));
  EXPECT_EQ(ReadFileBytes(""), std::nullopt);
  EXPECT_FALSE(FileExists(""));
}

// Writing does not create missing folders, and the failed attempt must leave neither the folder
// nor a temporary file behind.
TEST_F(PlatformFilesTest, WriteIntoMissingFolderFailsWithoutLeavingFiles) {
  EXPECT_FALSE(WriteFileBytes(folder_ + "\\缺少\\x.bin", "data"));
  EXPECT_TRUE(std::filesystem::is_empty(ToFsPath(folder_)));
}

TEST_F(PlatformFilesTest, ProfileKeysAreWrittenReadAndReplaced) {
  const std::string ini = folder_ + "\\my.vxb";
  EXPECT_EQ(ReadProfileText(ini, "Updata", "Ver", "none"), "none") << "missing file";
  ASSERT_TRUE(WriteProfileText(ini, "Updata", "Ver", "Ver 1.3.5"));
  ASSERT_TRUE(WriteProfileText(ini, "Updata", "Exe", "vexo.exe"));
  ASSERT_TRUE(WriteProfileText(ini, "Vexo", "Name", "用户甲"));
  ASSERT_TRUE(WriteProfileText(ini, "Updata", "Ver", "Ver 1.3.6"));

  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // Section and key are matched without regard to case, as "updata" and "EXE" show. A key counts
  // only inside its own section: Ver exists under Updata, yet asking for it under Vexo gives the
  // fallback.
  const Case cases[] = {
      {"Updata", "Ver", "Ver 1.3.6"}, {"Updata", "Exe", "vexo.exe"},  {"updata", "EXE", "vexo.exe"},
      {"Vexo", "Name", "用户甲"},     {"Vexo", "Ver", "fallback"},    {"Missing", "Ver", "fallback"},
      {"Updata", "Pass", "fallback"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadProfileText(ini, c.section, c.key, "fallback"), c.expected) << c.section << "/" << c.key;
  }
}

// Three rounds of the same two writes must leave one header and two lines in the order of the
// first round, so a repeated write replaces its line instead of adding one.
TEST_F(PlatformFilesTest, ProfileKeepsOneLinePerKeyInItsSection) {
  const std::string ini = folder_ + "\\my.vxb";
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WriteProfileText(ini, "Updata", "Ver", "Ver 1.3.5"));
    ASSERT_TRUE(WriteProfileText(ini, "Updata", "Exe", "vexo.exe"));
  }
  const auto text = ReadFileBytes(ini);
  ASSERT_TRUE(text);
  // Windows keeps the file as UTF-16 (with its byte-order mark), Linux as bytes.
  std::string decoded = *text;
  if (decoded.rfind("\xFF\xFE", 0) == 0) {
    std::u16string wide;
    // Starts behind the two mark bytes and joins pairs with the low byte first: 5B 00 becomes
    // 005B, "[". Without the unsigned casts a byte from 80 up would be sign-extended and spoil the
    // upper half.
    for (size_t i = 2; i + 1 < decoded.size(); i += 2)
      wide += static_cast<char16_t>(static_cast<unsigned char>(decoded[i]) |
                                    static_cast<unsigned char>(decoded[i + 1]) << 8);
    decoded = WideToMultiByte(kCodePageGbk, wide);
  }
  // Line breaks are dropped so that CR LF and a bare LF compare equal.
  std::string compact;
  for (char c : decoded)
    if (c != '\r' && c != '\n') compact += c;
  EXPECT_EQ(compact, "[Updata]Ver=Ver 1.3.5Exe=vexo.exe");
}

TEST(PlatformProcess, ProgramFileIsNamedWithoutFolder) {
  const std::string name = ProgramFileName();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.find('\\'), std::string::npos);
  EXPECT_EQ(name.find('/'), std::string::npos);
  // Folder and name are checked together: joined by a backslash they must lead to a file that
  // exists.
  EXPECT_TRUE(std::filesystem::exists(ToFsPath(ProgramFolder() + "\\" + name)));
}

// Frees by counting: how often each object was freed.
int freedTimes[4];
struct CountFree {
  // The object's value is its index in freedTimes. The deleter is handed over as a type and has no
  // state, so the counts are global.
  void operator()(int* object) const { ++freedTimes[*object]; }
};
using Owned = platform::LiveHandle<platform::LiveKind::InternetHandle, int*, CountFree>;

TEST(LiveHandles, EachObjectIsCountedWhileHeldAndFreedOnce) {
  int objects[] = {0, 1, 2, 3};
  // The counts are global and would carry over when the test is repeated in one process.
  std::fill(std::begin(freedTimes), std::end(freedTimes), 0);
  // Counted from here on, so handles held elsewhere in the process do not disturb the numbers.
  const long before = platform::LiveCount(platform::LiveKind::InternetHandle);
  const auto live = [&] { return platform::LiveCount(platform::LiveKind::InternetHandle) - before; };
  {
    Owned a(&objects[0]);
    Owned none;
    EXPECT_EQ(live(), 1);
    a.Reset(&objects[0]);  // the same object again: nothing freed, counted once
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(freedTimes[0], 0);
    a.Reset(&objects[1]);  // replaced: the old one freed
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(freedTimes[0], 1);
    Owned b(std::move(a));  // moved: still one
    // The source of a move must be empty, or both handles would free the object at the end of the
    // block.
    EXPECT_FALSE(a);
    EXPECT_EQ(live(), 1);
    none = std::move(b);
    EXPECT_EQ(live(), 1);
    Owned c(&objects[2]);
    EXPECT_EQ(live(), 2);
    int* handedOver = c.Release();  // no longer ours: not counted, not freed
    EXPECT_EQ(handedOver, &objects[2]);
    EXPECT_EQ(live(), 1);
    Owned d(&objects[3]);
    EXPECT_EQ(live(), 2);
  }
  // At the end of the block none still held object 1 and d held object 3, so those two are freed
  // there. Object 0 went at the Reset, and object 2 was released and stays unfreed.
  EXPECT_EQ(live(), 0);
  EXPECT_EQ(freedTimes[0], 1);
  EXPECT_EQ(freedTimes[1], 1);
  EXPECT_EQ(freedTimes[2], 0);
  EXPECT_EQ(freedTimes[3], 1);
}

}  // namespace
}  // namespace vexo::platform

// What the updater reads of a program's headers: its kind and the version
// of its version resource, and the version text of the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "update/updater/pe_image.h"

namespace vexo {
namespace {

// Tests the version text parser on literals, and the header readers on sample programs that must
// already exist in this folder. Both sources yield a FileVersion, and the tests rely on its
// ordering as well as its equality.
const std::filesystem::path kSigned = VEXO_SIGNED_TEST_DIR;

std::string ReadAll(const std::filesystem::path& path) {
  // Binary mode keeps Windows from translating line ends, which would shift offsets in a program.
  // A missing file reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(VersionText, NumbersAfterVerOrNothing) {
  // Missing trailing parts count as 0, and a fifth part is refused rather than dropped. The prefix
  // must match exactly, in case and with its single space.
  const struct {
    const char* text;
    std::optional<FileVersion> version;
  } kCases[] = {
      {"Ver 1.3.5", FileVersion{{1, 3, 5, 0}}},
      {"Ver 1.3.5.7", FileVersion{{1, 3, 5, 7}}},
      {"Ver 2", FileVersion{{2, 0, 0, 0}}},
      {"Ver 1.3.5.7.9", std::nullopt},
      {"ver 1.3.5", std::nullopt},
      {"Ver  1.3.5", std::nullopt},
      {"Ver 1..3", std::nullopt},
      {"Ver 1.3.", std::nullopt},
      {"Ver 1.3.5 ", std::nullopt},
      {"Ver 70000.1", std::nullopt},
      {"Ver -1.3", std::nullopt},
      {"Ver ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(ParseVersionText(c.text), c.version) << c.text;
  EXPECT_LT(*ParseVersionText("Ver 1.3.4"), *ParseVersionText("Ver 1.3.5"));
  // Parts compare as numbers: 10 is above 3, though as text "1.10.0" would sort before "1.3.5".
  EXPECT_LT(*ParseVersionText("Ver 1.3.5"), *ParseVersionText("Ver 1.10.0"));
}

TEST(PeImage, KindAndVersionOfTheSignedSamples) {
  const std::string program = ReadAll(kSigned / "sample-signed.exe");
  ASSERT_FALSE(program.empty()) << "the signed test programs were not made";
  const struct {
    const char* file;
    bool x64Gui;
  } kKinds[] = {{"sample-signed.exe", true},
                {"sample-unsigned.exe", true},
                {"sample-dll.exe", false},
                {"sample-console.exe", false},
                {"sample-pe32.exe", false}};
  // Every sample is named .exe, so the answer has to come from the headers.
  for (const auto& c : kKinds) EXPECT_EQ(IsX64GuiProgram(ReadAll(kSigned / c.file)), c.x64Gui) << c.file;
  const auto version = ReadPeFileVersion(program);
  const auto older = ReadPeFileVersion(ReadAll(kSigned / "sample-older.exe"));
  // Both must hold a value before the comparison below dereferences them.
  ASSERT_TRUE(version && older);
  EXPECT_LT(*older, *version);
  EXPECT_EQ(ReadPeFileVersion(ReadAll(kSigned / "sample-pe32.exe")), std::nullopt)
      << "a PE32 file is not read";
  // A cut-off file has neither kind nor version, and is read within its end.
  for (std::size_t size = 0; size < program.size(); size += 97) {
    // The view shares the program's bytes, so no cut copies them. Steps of 97 sample the lengths
    // instead of trying each one.
    const std::string_view cut = std::string_view(program).substr(0, size);
    const auto cutVersion = ReadPeFileVersion(cut);
    // A cut may still yield a version, but only the whole program's, never a different one.
    EXPECT_TRUE(!cutVersion || *cutVersion == *version) << size;
  }
  // The two magic bytes alone, with no header behind them, are not enough.
  EXPECT_FALSE(IsX64GuiProgram("MZ"));
}

}  // namespace
}  // namespace vexo

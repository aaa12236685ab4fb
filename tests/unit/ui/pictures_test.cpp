// The picture roles: sizes as the window's design fixes them, every picture
// of the skin distinct, the artwork files made at those sizes at every drawn
// scale, and the drawing a screen of some DPI shows.
#include "ui/pictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace vexo::ui {
namespace {

// Checks the picture table from both ends: ids against literal sizes and resource names, and table
// rows against the headers of the GIF files on disk. The tests share no state and can run in any
// order. The file test takes its expected sizes from ScaledPictureSize, so the literal numbers in
// the last test are what pin the rounding down.
TEST(Pictures, SkinSizesFollowTheControls) {
  struct Size {
    PictureId id;
    int width, height;
  };
  const Size cases[] = {
      {PictureId::MainBackground, 700, 455},   {PictureId::MinimizeHover, 32, 23},
      {PictureId::CloseNormal, 32, 23},        {PictureId::MyMoviesDisabled, 160, 40},
      {PictureId::SearchTabHover, 120, 40},    {PictureId::LiveTvDisabled, 120, 40},
      {PictureId::NowPlayingNormal, 120, 40},  {PictureId::CloudPlayerDisabled, 174, 39},
      {PictureId::FavoritesHover, 174, 39},    {PictureId::CloudPlayBackground, 697, 373},
      {PictureId::LoginBackground, 697, 373},  {PictureId::ListBackground, 697, 373},
      {PictureId::SearchBackground, 698, 374}, {PictureId::SearchHover, 82, 34},
      {PictureId::RegisterNormal, 98, 40},     {PictureId::SubmitHover, 82, 30},
      {PictureId::LoadMoreNormal, 80, 28},
  };
  for (const Size& c : cases) {
    const PictureInfo* info = FindPicture(c.id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, c.width) << info->stem;
    EXPECT_EQ(info->height, c.height) << info->stem;
  }
  // None and Count are not pictures. The lookup answers null for them, so a caller has to check
  // before reading the result.
  EXPECT_EQ(FindPicture(PictureId::None), nullptr);
  EXPECT_EQ(FindPicture(PictureId::Count), nullptr);
  EXPECT_EQ(PictureResourceName(PictureId::MainBackground), "MAIN_WINDOW");
}

TEST(Pictures, EverySkinPictureIsDistinct) {
  // Only the two small tab-close buttons share their pictures.
  std::map<std::string, int> uses;
  // Counts table rows per stem, so two roles that name the same file show up as a count of 2.
  for (const PictureInfo& info : PictureTable()) ++uses[info.stem];
  for (const auto& [stem, count] : uses) {
    const bool shared = stem == "close_small_normal" || stem == "close_small_hover";
    EXPECT_EQ(count, shared ? 2 : 1) << stem;
  }
}

// Width and height of a GIF file's logical screen, or {-1, -1}.
std::pair<int, int> GifSize(const std::string& path) {
  // A missing file leaves the string empty, which the length check turns into {-1, -1}. The test
  // then fails with the path instead of reading out of bounds.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The highest byte read below is index 9, so ten bytes are the least that will do.
  if (bytes.size() < 10 || bytes.compare(0, 3, "GIF") != 0) return {-1, -1};
  // Plain char may be signed. Without the step through unsigned char, a byte of 0x80 or more would
  // turn negative and spoil the result.
  auto u8 = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
  // Both sizes are 16-bit, low byte first: a width of 697 is stored as B9 02, which gives 185 + 2
  // * 256.
  return {u8(6) | u8(7) << 8, u8(8) | u8(9) << 8};
}

TEST(Pictures, ArtworkFilesHaveTheirRolesSizesAtEveryScale) {
  for (int scale : kPictureScales) {
    SCOPED_TRACE(scale);
    // Scale 100 lives in the pictures folder itself, the other scales in a subfolder named by the
    // number, such as 150/.
    const std::string folder = std::string(VEXO_SOURCE_DIR) + "/assets/pictures/" +
                               (scale == 100 ? std::string() : std::to_string(scale) + "/");
    std::set<std::string> seen;
    for (const PictureInfo& info : PictureTable()) {
      // Roles that share a stem share one file, which is checked once.
      if (!seen.insert(info.stem).second) continue;
      const std::string path = folder + info.stem + ".gif";
      EXPECT_EQ(GifSize(path),
                std::make_pair(ScaledPictureSize(info.width, scale), ScaledPictureSize(info.height, scale)))
          << path;
    }
  }
}

TEST(Pictures, AScreenShowsTheDrawingNearestAtOrAboveItsScale) {
  struct Case {
    int dpi;
    int scale;
  };
  // 96 DPI is scale 100, so 144 is exactly 150 and 192 exactly 200. One DPI more moves up a step:
  // 97 takes 150 and 145 takes 200.
  const Case cases[] = {
      {96, 100},  {72, 100},  {97, 150},  {120, 150}, {144, 150},
      {145, 200}, {168, 200}, {192, 200}, {240, 200}, {288, 200},  // none above: the largest
  };
  for (const Case& c : cases) EXPECT_EQ(PictureScaleFor(c.dpi), c.scale) << c.dpi;
}

TEST(Pictures, ScaledSizesAndResourceNames) {
  // Half a pixel rounds up, as the Win32 backend scales its controls.
  EXPECT_EQ(ScaledPictureSize(697, 150), 1046);
  // 23 * 1.5 is 34.5, which becomes 35; cutting off the fraction would give 34.
  EXPECT_EQ(ScaledPictureSize(23, 150), 35);
  EXPECT_EQ(ScaledPictureSize(455, 200), 910);
  EXPECT_EQ(ScaledPictureSize(40, 100), 40);
  // Scale 100 adds no suffix, so the name equals the one the call without a scale gives.
  EXPECT_EQ(PictureResourceName(PictureId::MainBackground, 100), "MAIN_WINDOW");
  EXPECT_EQ(PictureResourceName(PictureId::MainBackground, 150), "MAIN_WINDOW_150");
  EXPECT_EQ(PictureResourceName(PictureId::CloseNowPlayingHover, 200), "CLOSE_SMALL_HOVER_200");
  // The suffix is not added to an empty name: the result is "", not "_200".
  EXPECT_EQ(PictureResourceName(PictureId::None, 200), "");
}

}  // namespace
}  // namespace vexo::ui

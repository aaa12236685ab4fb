// The carried pictures as our own GIF reader reads them, against GDI+: the
// same size and the same bits, every picture at every drawn scale.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/pictures.h"
#include "ui/win32/bitmap.h"

namespace vexo {
namespace {

// The bitmap's pixels as 32-bit values, the top row first.
std::vector<std::uint32_t> Bits(const ui::win32::Bitmap& bitmap) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = bitmap.Width();
  info.bmiHeader.biHeight = -bitmap.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> bits(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()));
  HDC dc = GetDC(nullptr);
  const int rows = GetDIBits(dc, bitmap.Handle(), 0, static_cast<UINT>(bitmap.Height()), bits.data(), &info,
                             DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (rows != bitmap.Height()) bits.clear();
  return bits;
}

TEST(CarriedPictures, OurReaderGivesWhatGdiPlusGives) {
  int compared = 0;
  for (const ui::PictureInfo& info : ui::PictureTable()) {
    for (int scale : ui::kPictureScales) {
      SCOPED_TRACE(std::string(info.stem) + " at " + std::to_string(scale) + " %");
      const std::string_view bytes = ui::win32::PictureResourceBytes(info.id, scale);
      ASSERT_FALSE(bytes.empty());
      const int width = ui::ScaledPictureSize(info.width, scale);
      const int height = ui::ScaledPictureSize(info.height, scale);
      // Every carried drawing is one that our reader takes: none needs GDI+ to be shown.
      const auto ours = ui::win32::ReadPlainPicture(bytes, width, height);
      ASSERT_NE(ours, nullptr);
      const auto theirs = ui::win32::DecodePicture(bytes);
      ASSERT_NE(theirs, nullptr);
      ASSERT_EQ(theirs->Width(), width);
      ASSERT_EQ(theirs->Height(), height);
      const std::vector<std::uint32_t> ourBits = Bits(*ours);
      const std::vector<std::uint32_t> theirBits = Bits(*theirs);
      ASSERT_EQ(ourBits.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
      size_t differing = 0;
      for (size_t i = 0; i < ourBits.size(); ++i) differing += ourBits[i] != theirBits[i];
      EXPECT_EQ(differing, 0u);
      ++compared;
    }
  }
  EXPECT_EQ(compared, static_cast<int>(ui::PictureTable().size() * ui::kPictureScales.size()));
}

TEST(CarriedPictures, OurReaderTakesOnlyItsSize) {
  const std::string_view bytes = ui::win32::PictureResourceBytes(ui::PictureId::CloseNormal);
  EXPECT_NE(ui::win32::ReadPlainPicture(bytes, 32, 23), nullptr);
  EXPECT_EQ(ui::win32::ReadPlainPicture(bytes, 48, 35), nullptr) << "a scaled picture is GDI+'s";
  EXPECT_EQ(ui::win32::ReadPlainPicture("not a picture", 32, 23), nullptr);
}

}  // namespace
}  // namespace vexo

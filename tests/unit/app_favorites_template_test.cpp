// Start-up's favourites step: the template is written when no database is at
// FavoritesPath, and nothing at all is touched when the path is empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "app/favorites_template.h"
#include "jet/favorites_template.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

class FavoritesTemplateStep : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vexo-template-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    folder_ = platform::WideToMultiByte(platform::kCodePageGbk, root_.u16string()) + "\\Vexo影音";
    ASSERT_TRUE(platform::CreateFolder(folder_));
    path_ = folder_ + "\\Favorites.mdb";
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(startFolder_, ec);
    fs::remove_all(root_, ec);
  }
  std::string Read(const std::string& path) { return platform::ReadFileBytes(path).value_or("<missing>"); }

  fs::path startFolder_ = fs::current_path();
  fs::path root_;
  std::string folder_, path_;
};

TEST_F(FavoritesTemplateStep, WritesTheTemplateWhereNoDatabaseIs) {
  struct Case {
    const char* what;
    std::optional<std::string> onDisk;
    bool replaced;
  };
  const Case cases[] = {
      {"no file", std::nullopt, true},
      {"an empty file left by a write cut short", std::string(), true},
      {"a file shorter than one page", std::string(4095, 'x'), true},
      {"a database with favourites", std::string(4096, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::DeleteFileAt(path_);
    if (c.onDisk) {
      ASSERT_TRUE(platform::WriteFileBytes(path_, *c.onDisk));
    }
    WriteFavoritesTemplateWhenMissing(path_);
    EXPECT_TRUE(Read(path_) == (c.replaced ? jet::FavoritesTemplate() : *c.onDisk));
  }
}

// A documents folder the shell cannot name gives an empty path: the files the
// step would name then lie in the current folder, and none may be touched.
TEST_F(FavoritesTemplateStep, AnEmptyPathTouchesNoFile) {
  fs::current_path(root_);
  for (const char* name : {".undo", ".new", "Favorites.mdb.undo"})
    ASSERT_TRUE(platform::WriteFileBytes(name, name));
  WriteFavoritesTemplateWhenMissing("");
  for (const char* name : {".undo", ".new", "Favorites.mdb.undo"}) EXPECT_EQ(Read(name), name);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 4)
      << "the data folder and the three";
}

}  // namespace
}  // namespace vexo

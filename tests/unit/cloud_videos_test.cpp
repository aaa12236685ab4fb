// Video listing addresses, deletion bodies, sizes and rows.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/hosts.h"
#include "cloud/videos_list.h"

namespace vexo {
namespace {

TEST(VideoRequests, AddressesAndBodies) {
  EXPECT_EQ(VideoListUrl(),
            std::string("http://") + hosts::CloudApiHost + "/api/categorylist?category=1&page=1&num=1000&clienttype=8");
  EXPECT_EQ(FileDeleteUrl(), std::string("http://") + hosts::CloudApiHost +
                                 "/api/filemanager?opera=delete&clienttype=8&devuid=B&channel=000&version=4.4.0.6");
  EXPECT_EQ(FileDeleteBody("/Vexo/a b.mp4"), "filelist=[\"%2FVexo%2Fa%20b.mp4\"]");
  EXPECT_EQ(FileDeleteBody("/Vexo/你.mkv"), "filelist=[\"%2FVexo%2F%E4%BD%A0.mkv\"]");
  EXPECT_EQ(ClearFolderBody(), "filelist=[\"/Vexo\"]");
}

TEST(FormatSizeGb, Table) {
  struct Case {
    const char* size;
    const char* shown;
  } cases[] = {
      {"1610612736", "1.5GB"},
      {"734003200", "0.68GB"},
      {"1073741824", "1GB"},
      {"5242880", "0GB"},
      {"", "0GB"},
      {"abc", "0GB"},
      {"3758096384", "3.5GB"},    // 3.5 GiB: beyond 32 bits
      {"2147483648", "2GB"},      // the first size a 32-bit count cannot hold
      {"4294967296", "4GB"},
      {"  1610612736,", "1.5GB"},  // blanks before, other characters after
      {"-1610612736", "-1.5GB"},
      {"-1", "0GB"},              // rounds to zero: no "-0GB"
      {"16106127360", "15GB"},
      {"5905580032", "5.5GB"},
      {"9223372036854775807", "8589934592GB"},
      {"99999999999999999999999", "8589934592GB"},  // out of range: the largest size
      {"10737418", "0.01GB"},                        // 0.0099999... rounds up
      {"5368709", "0GB"},                            // 0.0049999...
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSizeGb(c.size), c.shown) << c.size;
}

TEST(FormatSizeGb, ReadsSixtyFourBits) {
  EXPECT_EQ(ReadSizeBytes("3758096384"), INT64_C(3758096384));
  EXPECT_EQ(ReadSizeBytes("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ReadSizeBytes("-99999999999999999999"), INT64_MIN);
  EXPECT_EQ(ReadSizeBytes("+12x3"), 12);
}

TEST(VideoList, RowsInAnswerOrder) {
  const std::string answer =
      R"({"errno":0,"info":[)"
      R"({"fs_id":1,"path":"\/Vexo\/\u4f60\u597d.mkv","server_filename":"\u4f60\u597d.mkv","size":1610612736,"isdir":0,"category":1,"md5":"aa11"},)"
      R"({"fs_id":2,"path":"\/Vexo\/b.mp4","server_filename":"b.mp4","size":734003200,"isdir":0,"category":1,"md5":"bb22"},)"
      R"({"fs_id":3,"path":"\/Vexo\/big.mkv","server_filename":"big.mkv","size":3758096384,"isdir":0,"category":1,"md5":"cc33"}],)"
      R"("request_id":7})";
  const std::vector<VideoRow> rows = ParseVideoList(answer);
  ASSERT_EQ(rows.size(), 3u);
  struct Expected {
    const char *key, *name, *size, *path, *md5;
  } expected[] = {
      {"10001", "你好.mkv", "1.5GB", "/Vexo/你好.mkv", "aa11"},
      {"10002", "b.mp4", "0.68GB", "/Vexo/b.mp4", "bb22"},
      {"10003", "big.mkv", "3.5GB", "/Vexo/big.mkv", "cc33"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].key, expected[i].key);
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_EQ(rows[i].size, expected[i].size);
    EXPECT_EQ(rows[i].path, expected[i].path);
    EXPECT_EQ(rows[i].md5, expected[i].md5);
  }
}

TEST(VideoList, ErrorAnswerOrNothingGivesNoRows) {
  EXPECT_TRUE(ParseVideoList(R"({"errno":-6,"request_id":1,"error_msg":"no permission"})").empty());
  EXPECT_TRUE(ParseVideoList("").empty());
}

TEST(VideoList, FewerSizesPathsOrMd5sThanNamesLeaveCellsEmpty) {
  const std::vector<VideoRow> rows = ParseVideoList(
      R"([{"path":"\/Vexo\/a","server_filename":"a","size":1073741824,"md5":"m1"},)"
      R"({"server_filename":"b","size":0},{"server_filename":"c"}])");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].path, "/Vexo/a");
  EXPECT_EQ(rows[1].size, "0GB");
  EXPECT_EQ(rows[1].path, "");
  EXPECT_EQ(rows[1].md5, "");
  EXPECT_EQ(rows[2].size, "");  // no size given: nothing shown rather than "0GB"
  EXPECT_EQ(rows[2].path, "");
}

}  // namespace
}  // namespace vexo

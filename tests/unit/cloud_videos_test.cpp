// Video listing addresses, deletion bodies, sizes and rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "app/hosts.h"
#include "cloud/videos_list.h"
#include "web/encoding.h"
#include "web/extract.h"

namespace vexo {
namespace {

// Pins the exact request texts for listing and deleting videos, then follows a listing answer
// through ParseVideoList into the cells of its rows. Size cells are expected in the form
// FormatSizeGb gives, which has its own table here along with ReadSizeBytes. The later tests feed
// in incomplete, oddly typed, unconvertible and broken answers. The last one compares the parser
// with an older way of reading, kept here as a reference, on answers that both can read.
TEST(VideoRequests, AddressesAndBodies) {
  EXPECT_EQ(VideoListUrl(),
            std::string("http://") + hosts::CloudApiHost + "/api/categorylist?category=1&page=1&num=1000&clienttype=8");
  EXPECT_EQ(FileDeleteUrl(), std::string("http://") + hosts::CloudApiHost +
                                 "/api/filemanager?opera=delete&clienttype=8&devuid=B&channel=000&version=4.4.0.6");
  EXPECT_EQ(FileDeleteBody("/Vexo/a b.mp4"), "filelist=[\"%2FVexo%2Fa%20b.mp4\"]");
  // The GBK path becomes UTF-8 before it is percent-encoded, so 你, two bytes in GBK, goes out as
  // three escapes.
  EXPECT_EQ(FileDeleteBody("/Vexo/你.mkv"), "filelist=[\"%2FVexo%2F%E4%BD%A0.mkv\"]");
  // The folder itself is the single entry, and its slash stays unescaped, unlike those in the file
  // paths above.
  EXPECT_EQ(ClearFolderBody(), "filelist=[\"/Vexo\"]");
}

// The count is divided by 2^30, rounded to two decimals and stripped of trailing zeros: 734003200
// / 1073741824 = 0.6836 shows as 0.68GB, and 5242880 gives 0.0049, shown as 0GB.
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
  // Below the range the value stops at the minimum instead of wrapping round to some other size.
  EXPECT_EQ(ReadSizeBytes("-99999999999999999999"), INT64_MIN);
  // A leading plus is accepted and reading ends at the first other character, so the 3 after the x
  // is not joined on.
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

// The first answer is valid JSON without a list, the second is no JSON at all; both end as an
// empty vector.
TEST(VideoList, ErrorAnswerOrNothingGivesNoRows) {
  EXPECT_TRUE(ParseVideoList(R"({"errno":-6,"request_id":1,"error_msg":"no permission"})").empty());
  EXPECT_TRUE(ParseVideoList("").empty());
}

TEST(VideoList, AFieldMissingFromARecordLeavesItsCellEmpty) {
  // The list is a bare array here, not a member of "info", and is read just the same. The last
  // size is a quoted number, 5 * 2^30, and must count like an unquoted one.
  const std::vector<VideoRow> rows =
      ParseVideoList(R"([{"path":"\/Vexo\/a","server_filename":"a","size":1073741824,"md5":"m1"},)"
                     R"({"server_filename":"b","size":0},{"server_filename":"c"},)"
                     R"({"path":"\/Vexo\/d","server_filename":"d","size":"5368709120","md5":"m4"}])");
  // Records with missing fields still get a row; dropping one would move the later files to other
  // keys.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].path, "/Vexo/a");
  EXPECT_EQ(rows[1].size, "0GB");
  EXPECT_EQ(rows[1].path, "");
  EXPECT_EQ(rows[1].md5, "");
  EXPECT_EQ(rows[2].size, "0GB");  // no size given: read as no digits
  EXPECT_EQ(rows[2].path, "");
  // The last file keeps its own path and md5, not taken by the ones before.
  EXPECT_EQ(rows[3].size, "5GB");
  EXPECT_EQ(rows[3].path, "/Vexo/d");
  EXPECT_EQ(rows[3].md5, "m4");
}

// A value of another JSON type reads as no digits and the row is kept, while digits inside quotes
// still count as a size.
TEST(VideoList, AnEmptyNullOrOddSizeShowsZero) {
  struct Case {
    const char* size;  // as the answer writes it
    const char* shown;
  } cases[] = {{R"("")", "0GB"}, {"null", "0GB"}, {"true", "0GB"}, {R"("abc")", "0GB"},
               {"{}", "0GB"},    {"0", "0GB"},    {R"("1610612736")", "1.5GB"}};
  for (const Case& c : cases) {
    const std::vector<VideoRow> rows =
        ParseVideoList(std::string(R"([{"server_filename":"a","size":)") + c.size + "}]");
    ASSERT_EQ(rows.size(), 1u) << c.size;
    EXPECT_EQ(rows[0].size, c.shown) << c.size;
  }
}

TEST(VideoList, NamesAndPathsAreTheExactStringsOfTheAnswer) {
  struct Case {
    const char* json;  // the name as the answer writes it inside quotes
    const char* name;  // the cell, GBK
  } cases[] = {
      {"Ocean's Eleven.mkv", "Ocean's Eleven.mkv"},
      {"100%25 real.mkv", "100%25 real.mkv"},
      {"a%2F..%2F..%2Fb.mkv", "a%2F..%2F..%2Fb.mkv"},
      {"%u4f60\\u4f60.mkv", "%u4f60你.mkv"},
      {"say \\\"hi\\\".mkv", "say \"hi\".mkv"},
      {"\\u4f60'\\u597d.mkv", "你'好.mkv"},
      {reinterpret_cast<const char*>(u8"你好.mkv"), "你好.mkv"},  // UTF-8 as the service writes
      {"你好.mkv", "你好.mkv"},                                   // GBK: an answer that is not UTF-8
  };
  for (const Case& c : cases) {
    const std::string name = c.json;
    // The same text goes into both path and name, so each case checks that the two cells are
    // decoded alike.
    const std::vector<VideoRow> rows =
        ParseVideoList("{\"info\":[{\"path\":\"\\/Vexo\\/" + name + "\",\"server_filename\":\"" + name +
                       "\",\"size\":1,\"md5\":\"m\"}]}");
    ASSERT_EQ(rows.size(), 1u) << c.json;
    EXPECT_EQ(rows[0].name, c.name) << c.json;
    EXPECT_EQ(rows[0].path, "/Vexo/" + std::string(c.name)) << c.json;
  }
}

TEST(VideoList, APathThatGbkCannotCarryIsNotKept) {
  // "/Vexo/가.mkv" would be shown as "/Vexo/?.mkv": a path that names no file.
  const std::vector<VideoRow> rows =
      ParseVideoList(R"([{"path":"\/Vexo\/\uac00.mkv","server_filename":"\uac00.mkv","size":1,"md5":"m"}])");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "?.mkv");
  // The name is kept with its question mark because it can still be shown, but the path is
  // emptied; the row and its md5 remain.
  EXPECT_EQ(rows[0].path, "");
  EXPECT_EQ(rows[0].md5, "m");
}

TEST(VideoList, AnAnswerThatIsNotJsonGivesNoRows) {
  // The record itself is complete, but the closing "]}" is absent, so nothing is taken from a
  // listing that was cut short.
  EXPECT_TRUE(ParseVideoList(R"({"info":[{"server_filename":"a","path":"\/Vexo\/a"})").empty());
  // Nesting this deep could exhaust the stack of a parser that recurses without a limit; the
  // result must be an ordinary empty list.
  EXPECT_TRUE(ParseVideoList(std::string(100000, '[')).empty());
}

// The rows as the list was read before, by cutting the answer at markers
// after every double quote became an apostrophe.
std::vector<VideoRow> RowsCutAtMarkers(const std::string& answer) {
  std::string text = answer;
  // The markers below are spelled with apostrophes. An apostrophe inside a name would therefore
  // end it early, which is why the comparison leaves such names out.
  std::replace(text.begin(), text.end(), '"', '\'');
  TextList names, sizes, paths, md5s;
  TextBetweenAll(text, "server_filename':'", "'", names);
  // This marker has no opening quote and the value runs to the next comma, so the size must be an
  // unquoted number with another member after it.
  TextBetweenAll(text, "size':", ",", sizes);
  TextBetweenAll(text, "path':'", "'", paths);
  TextBetweenAll(text, "'md5':'", "'", md5s);
  std::vector<VideoRow> rows;
  // The four lists are matched by position alone, which holds only when every record has all four
  // fields; one missing size would shift the later ones up a row.
  for (std::size_t i = 0; i < names.size(); ++i)
    rows.push_back({std::to_string(10001 + i), UnescapeUnicode(names[i]), FormatSizeGb(sizes.at(i)),
                    UnescapeUnicode(paths.at(i)), md5s.at(i)});
  return rows;
}

TEST(VideoList, AnswersWithoutApostrophesPercentsOrMissingFieldsShowWhatTheyShowedBefore) {
  const char* names[] = {"a.mp4",
                         "\\u4f60\\u597d \\u4e16\\u754c.mkv",
                         "x\\/y.avi",
                         "\\u661f\\u9645 4K.mkv",
                         "A-B_c (2014) [1080p].mkv",
                         "\\u00e9t\\u00e9.mkv"};
  const char* sizes[] = {"1610612736", "734003200", "0", "3758096384", "5242880", "1073741824"};
  std::string answer = "{\"errno\":0,\"info\":[";
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const std::string name = names[i];
    if (i) answer += ",";
    // The size is followed by another member, as the marker reader needs, and the nested thumbs
    // record must disturb neither reader. The md5 values differ, 0, 7919, 15838 and so on, so a
    // value taken from another row would show.
    answer += "{\"fs_id\":" + std::to_string(i) + ",\"path\":\"\\/Vexo\\/" + name +
              "\",\"server_filename\":\"" + name + "\",\"size\":" + sizes[i] + ",\"isdir\":0,\"md5\":\"" +
              std::to_string(i * 7919) + "\",\"thumbs\":{\"url1\":\"http:\\/\\/h\\/t\"}}";
  }
  answer += "],\"request_id\":5}";
  const std::vector<VideoRow> now = ParseVideoList(answer), before = RowsCutAtMarkers(answer);
  // Stops here on unequal counts, since the loop indexes both lists by the length of one.
  ASSERT_EQ(now.size(), before.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    EXPECT_EQ(now[i].key, before[i].key);
    EXPECT_EQ(now[i].name, before[i].name);
    EXPECT_EQ(now[i].size, before[i].size);
    EXPECT_EQ(now[i].path, before[i].path);
    EXPECT_EQ(now[i].md5, before[i].md5);
  }
}

}  // namespace
}  // namespace vexo

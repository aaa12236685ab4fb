// The cloud's video category listing and file deletion: addresses, bodies,
// sizes in gigabytes and the rows cut out of a listing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "web/text.h"

namespace vexo {

// The first page of at most 1000 video files.
Text VideoListUrl();
Text FileDeleteUrl();
// "filelist=" and a JSON array of the path, percent-encoded over UTF-8.
Text FileDeleteBody(std::string_view path);
// The whole cloud folder, written out as it is.
Text ClearFolderBody();
// The question asked before the whole folder goes, with the number of files
// the list shows.
Text ClearFolderQuestion(int files);
inline constexpr const char* kClearFolderCaption = "提示:";

// The decimal integer at the start of a size text (blanks skipped, optional
// sign, digits up to the first other character), 64 bits wide: video files
// of 2 GiB and more are common. Out of range reads as the nearest limit.
std::int64_t ReadSizeBytes(std::string_view sizeText);
// Bytes as gigabytes (2^30), rounded to two decimals with halves upwards,
// without trailing zeros, and "GB": 1610612736 gives "1.5GB".
Text FormatSizeGb(std::string_view sizeText);

// One row of 视频列表框, in column order.
struct VideoRow {
  Text key;   // RowKey
  Text name;  // the JSON string's value
  Text size;  // FormatSizeGb of the answer's size ("0GB" when it gave none)
  Text path;  // "/" separators; empty when the answer gave none or one GBK cannot carry
  Text md5;   // as the answer gives it; empty when none
};

// The answer's bytes, read as JSON record by record: a row per file record
// (one with a name), each cell from that record. A field the record lacks is
// an empty cell rather than a value of another file.
std::vector<VideoRow> ParseVideoList(std::string_view answer);

}  // namespace vexo

// jet_fill FILE COUNT: adds COUNT favourites one at a time, opening and
// closing the file for each as the client does, for the reader tests.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jet/database.h"

int main(int argc, char** argv) {
  using namespace vexo::jet;
  if (argc != 3) {
    std::fputs("usage: jet_fill FILE COUNT\n", stderr);
    return 2;
  }
  const int count = std::atoi(argv[2]);
  for (int i = 1; i <= count; ++i) {
    std::string error;
    auto db = Database::Open(argv[1], true, &error);
    auto sc = db ? db->FindTable(u"sc") : std::nullopt;
    if (!sc) {
      std::fprintf(stderr, "jet_fill: %s\n", db ? db->Error().c_str() : error.c_str());
      return 1;
    }
    // Every fifth name is Chinese, so that compressed and plain texts mix on the pages.
    const std::string number = std::to_string(i);
    const std::u16string digits(number.begin(), number.end());
    const std::u16string name = i % 5 == 0 ? u"电影" + digits : u"Movie." + digits + u".1080p.x264";
    Row row{Value::Null(), Value::Text(name), Value::Text(u"1.5 GB"), Value::Text(u"HASH" + digits)};
    if (!db->Insert(*sc, std::move(row)) || !db->Commit()) {
      std::fprintf(stderr, "jet_fill: %s\n", db->Error().c_str());
      return 1;
    }
  }
  return 0;
}

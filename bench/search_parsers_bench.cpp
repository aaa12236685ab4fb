// Each provider's three parsers over a result page of 2,000 items (about
// 2 MB) and of 4,000 items (about 4 MB): the time should grow linearly.
#include <benchmark/benchmark.h>

#include <string>

#include "app/hosts.h"
#include "search/result_parsers.h"

namespace {

// Exact size of one item in bytes, closing tag included. Page length thus follows from the item
// count: 2,000 items give 2,048,000 bytes plus the fixed head and tail.
constexpr size_t kBytesPerItem = 1024;

// Gives 40 hex digits: 8 for i, 8 for i * 7919 and 24 fixed ones. i = 1 starts with
// 0000000100001EEF. The leading index keeps every item's hash distinct, and the product stays
// within int for the 4,000 items used here.
std::string Hash(int i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%08X%08XABCDEF0123456789ABCDEF01", i, i * 7919);
  return std::string(buf, 40);
}

// One item of the provider's layout, as the search job hands it on
// (apostrophes, GBK), padded with text no marker matches.
std::string Item(int provider, int i) {
  const std::string h = Hash(i);
  const std::string n = "流浪地球 The Wandering Earth " + std::to_string(i) + " 1080p";
  std::string row;
  switch (provider) {
    case 1:
      row = "<tr><td class='name'>" + n +
            "</td><td class='size'>2.35 GB</td><td class='date'>2019-05-01</td>"
            "<td class='link'><a href='/information/" +
            h + "' title='查看详情'>详情</a></td></tr>\n";
      break;
    case 2:
      // The hash stands in two links and the name in both the text and a title attribute, so a
      // parser that took every occurrence would fail the count check in BM_ParseResultPage.
      row = "<tr><td class='file-name'><a class='title' href='/magnet/detail/hash/" + h + "'>" + n +
            "</a></td><td class='files-size'>3.62 GB</td><td><a href='http://" + vexo::hosts::ProviderHost2 +
            "/magnet/detail/hash/" + h + "' title='x'>查看</a></td><td><a class='download-btn' title='" + n +
            "' target='_blank'>Detail</a></td></tr>\n";
      break;
    case 3:
      row = "<tr><td class='name'><span class='ico'><em>视频</em></span><a href='/detail/" + h + ".html'>" +
            n +
            "</a></td><td>2.6 GB</td><td class='time'>2019-08-01</td><td class='dl'><a "
            "href='magnet:?xt=urn:btih:" +
            h + "&dn=%E5%93%AA%E5%90%92%20" + std::to_string(i) + "%20HD1080P'>磁力链接</a></td></tr>\n";
      break;
    case 4:
      // Here an em tag splits the name, and the login link puts a bracketed strong text ahead of
      // the one holding the size.
      row = "<div class='result'><a href='/h/" + h + ".html' target='_blank'><h4><em>流浪</em>地球 " +
            std::to_string(i) +
            "</h4></a><p class='meta'><a href='/u/login.php'><strong>[登录帐号]</strong></a> "
            "文件大小：<strong>[6.8 GB]</strong> 创建时间：<strong>[2014-11-10]</strong></p>"
            "<p class='hash'><strong>hash:</strong>" +
            h + "</p></div>\n";
      break;
    default:
      // Provider 5 lands here. Its name appears only inside the alt text, after a prefix.
      row = "<div class='item'><div class='title'><img src='/img/dl.gif' alt='下载 " + n +
            "'></div>"
            "<div class='info'><span>大小: 4.37 GB&nbsp;&nbsp;文件数: 3</span><a class='magnet' "
            "href='magnet:?xt=urn:btih:" +
            h + "&dn=x'>磁力链接</a></div></div>\n";
      break;
  }
  row += "<div class='desc'>";
  while (row.size() + 7 < kBytesPerItem) row += (row.size() % 3 == 0) ? "影片 " : "clip ";
  // The loop adds 5 GBK bytes at a time and can overshoot by up to 4. Cutting to 1017 leaves room
  // for the 7 bytes of the closing tag and newline, 1024 in all. The markup before the padding
  // must stay shorter than that or it would be cut too.
  row.resize(kBytesPerItem - 7, ' ');
  return row + "</div>\n";
}

std::string Page(int provider, int items) {
  std::string page =
      "<html><head><title>搜索</title><script>var a = 1;</script></head><body>"
      "<div class='nav'><a href='/'>首页</a></div><table><thead><tr><th>名称</th></tr></thead>\n";
  // The extra 1024 bytes cover the head and tail, so appending never reallocates.
  page.reserve(static_cast<size_t>(items) * kBytesPerItem + 1024);
  for (int i = 0; i < items; ++i) page += Item(provider, i);
  page +=
      "</table><div class='pager'><span class='current'>1</span> Next 下一页</div>"
      "<div id='recommend'></div></body></html>";
  return page;
}

void BM_ParseResultPage(benchmark::State& state) {
  const std::string provider = std::to_string(state.range(0));
  const std::string page = Page(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  vexo::TextList names, sizes, hashes;
  for (auto _ : state) {
    // This copy is inside the timed region, so its cost is part of each round.
    vexo::Text text = page;  // provider "3" cuts its own copy down
    vexo::ParseResultNames(provider, text, names);
    vexo::ParseResultSizes(provider, text, sizes);
    vexo::ParseResultHashes(provider, text, hashes);
    benchmark::DoNotOptimize(hashes.data());
  }
  // Checks the lists left by the last round. They are declared outside the loop, so the counts
  // match only if each call replaces the earlier entries.
  if (names.size() != static_cast<size_t>(state.range(1)) || sizes.size() != names.size() ||
      hashes.size() != names.size())
    state.SkipWithError("the synthetic page did not parse into its items");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["items"] = static_cast<double>(names.size());
}
// Ten runs, five providers at two sizes. With linear parsing, doubling the items doubles the time
// and leaves the bytes per second about level.
BENCHMARK(BM_ParseResultPage)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {2000, 4000}})
    ->ArgNames({"provider", "items"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

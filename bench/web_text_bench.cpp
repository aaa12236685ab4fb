// Linear-time text routines over answer-sized inputs.
#include <benchmark/benchmark.h>

#include <string>

#include "web/encoding.h"
#include "web/extract.h"

namespace {

std::string Repeat(const std::string& piece, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += piece;
  return s;
}

void BM_UnescapeUnicode(benchmark::State& state) {
  const std::string text = Repeat("{\"server_filename\":\"\\u4f60\\u597d\\/a.mp4\"},", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(vexo::UnescapeUnicode(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UnescapeUnicode)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

void BM_TextBetweenAll(benchmark::State& state) {
  const std::string page = Repeat("<tr><td class='name'>影片 名字 1080p</td><td>1.2 GB</td></tr>\n", state.range(0));
  vexo::TextList list;
  for (auto _ : state) {
    vexo::TextBetweenAll(page, "<td class='name'>", "</td>", list, true);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TextBetweenAll)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_TextBetweenIgnoringCase(benchmark::State& state) {
  const std::string page = Repeat("<div>abcdefghij KLMNOP 影音</div>", state.range(0)) + "<END>x</end>";
  for (auto _ : state) benchmark::DoNotOptimize(vexo::TextBetween(page, "<end>", "</END>"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TextBetweenIgnoringCase)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

// A marker whose first letter is common in one case and absent in the other:
// each case's next occurrence is searched once, not once per candidate.
void BM_FindIgnoringCaseOneCaseOnly(benchmark::State& state) {
  const std::string page = Repeat("<a href='x'>a</a> ", state.range(0)) + "<A HREF='END'>";
  for (auto _ : state) benchmark::DoNotOptimize(vexo::Find(page, "a href='end'", 1, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_FindIgnoringCaseOneCaseOnly)->Arg(256 << 10)->Arg(512 << 10)->Unit(benchmark::kMillisecond);

}  // namespace

// The worst inputs for a loop of finds from rising starts: no byte that
// closes a character (every byte ASCII above 0x40, or every byte a GBK lead
// byte), so finding a character boundary from scratch would walk back to
// the beginning on every call. Each doubling of the input must double the
// time, not quadruple it; the 4 MB case shows it.
void WorstCaseSizes(benchmark::internal::Benchmark* b) {
  b->Arg(256 << 10)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
}

void TextBetweenAllOver(benchmark::State& state, const std::string& piece, const char* left, const char* right) {
  const std::string page = Repeat(piece, state.range(0));
  vexo::TextList list;
  for (auto _ : state) {
    vexo::TextBetweenAll(page, left, right, list, true);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
void BM_TextBetweenAllAsciiNoBoundary(benchmark::State& state) { TextBetweenAllOver(state, "[x]", "[", "]"); }
BENCHMARK(BM_TextBetweenAllAsciiNoBoundary)->Apply(WorstCaseSizes);
void BM_TextBetweenAllGbkOnly(benchmark::State& state) { TextBetweenAllOver(state, "【你好】", "【", "】"); }
BENCHMARK(BM_TextBetweenAllGbkOnly)->Apply(WorstCaseSizes);

void BM_SplitGbkOnly(benchmark::State& state) {
  const std::string text = Repeat("影音，", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(vexo::Split(text, "，"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitGbkOnly)->Apply(WorstCaseSizes);

void BM_UnescapeUnicodeQuotes(benchmark::State& state) {
  const std::string text = Repeat("’", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(vexo::UnescapeUnicode(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UnescapeUnicodeQuotes)->Apply(WorstCaseSizes);

// A sought text that grows with the text and nearly matches everywhere: each
// doubling of both must double the time, not quadruple it.
void BM_FindLongSoughtText(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::string text(size, 'a');
  const std::string sought = std::string(size / 8, 'a') + "b";
  for (auto _ : state) benchmark::DoNotOptimize(vexo::Find(text, sought, 1, state.range(1) != 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindLongSoughtText)
    ->ArgsProduct({{256 << 10, 1 << 20, 4 << 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same over GBK characters whose second byte is a letter.
void BM_FindLongSoughtGbkText(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::string text;
  while (text.size() < size) text += "\x81\x41";
  std::string sought;
  while (sought.size() < size / 8) sought += "\x81\x41";
  sought += "\x81\x42";
  for (auto _ : state) benchmark::DoNotOptimize(vexo::Find(text, sought, 1, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindLongSoughtGbkText)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);

// The code-page conversions of an answer over every class of input a server
// may send: each must run at hundreds of MB/s, whatever GBK can or cannot
// hold, so that converting a capped answer fits well inside its deadline.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/codepage.h"
#include "web/encoding.h"

namespace {

std::string Repeat(const std::string& piece, size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  return s;
}

constexpr size_t kSize = 4 << 20;

// The UTF-8 classes: plain ASCII, Chinese, emoji (no GBK code), invalid bytes,
// 0xFF, a letter with a combining mark (composed), the same with a mark GBK
// lacks composed.
const std::string& Utf8Class(int which) {
  static const std::string classes[] = {
      Repeat("plain ascii text, ", kSize), Repeat("\xE4\xBD\xA0\xE5\xA5\xBD\xE5\xBD\xB1\xE9\x9F\xB3", kSize),
      Repeat("\xF0\x9F\x98\x80", kSize),   Repeat("\xC0\xAF\xE4\xBD\x80\x80", kSize),
      std::string(kSize, '\xFF'),          Repeat("a\xCC\x81", kSize),
      Repeat("A\xCC\x81", kSize),
  };
  return classes[which];
}

void Label(benchmark::State& state) {
  static const char* names[] = {"ascii", "chinese", "emoji", "invalid", "0xFF", "composed", "combining"};
  state.SetLabel(names[state.range(0)]);
}

// One conversion of a UTF-8 class, at the class's rate.
template <class Convert>
void OverUtf8Class(benchmark::State& state, Convert convert) {
  const std::string& input = Utf8Class(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(convert(input));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  Label(state);
}

void BM_Utf8BytesToGbk(benchmark::State& state) {
  OverUtf8Class(state, [](const std::string& in) { return vexo::Utf8BytesToGbk(in); });
}
BENCHMARK(BM_Utf8BytesToGbk)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_Utf8TextToGbk(benchmark::State& state) {
  OverUtf8Class(state, [](const std::string& in) { return vexo::Utf8TextToGbk(in); });
}
BENCHMARK(BM_Utf8TextToGbk)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_Utf8ToWide(benchmark::State& state) {
  OverUtf8Class(state, [](const std::string& in) { return vexo::Utf8ToWide(in); });
}
BENCHMARK(BM_Utf8ToWide)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// GBK texts both ways: valid text, 0xFF, lead bytes without a trail, 0x80.
const std::string& GbkClass(int which) {
  static const std::string classes[] = {
      Repeat("\xC4\xE3\xBA\xC3 abc ", kSize),
      std::string(kSize, '\xFF'),
      Repeat("\x81\x20", kSize),
      std::string(kSize, '\x80'),
  };
  return classes[which];
}

void BM_GbkRoundTrip(benchmark::State& state) {
  const std::string& input = GbkClass(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(vexo::platform::WideToMultiByte(
        vexo::platform::kCodePageGbk, vexo::platform::MultiByteToWide(vexo::platform::kCodePageGbk, input)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  static const char* names[] = {"text", "0xFF", "lone leads", "0x80"};
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_GbkRoundTrip)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// UnescapeUnicode over the inputs that cost a converter call per byte before.
void BM_UnescapeUnicodeClasses(benchmark::State& state) {
  static const std::string classes[] = {
      std::string(kSize, '\xFF'),
      Repeat("\\ud83d\\ude00", kSize),
      Repeat("\\u4f60\\u597d\\/a.mp4 ", kSize),
      Repeat("%u00e9%41", kSize),
  };
  static const char* names[] = {"0xFF", "escaped emoji", "escaped names", "percent escapes"};
  const std::string& input = classes[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(vexo::UnescapeUnicode(input));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_UnescapeUnicodeClasses)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

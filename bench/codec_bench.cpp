// The code-page conversions of an answer over every class of input a server
// may send: each must run at hundreds of MB/s, whatever GBK can or cannot
// hold, so that converting a capped answer fits well inside its deadline.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// An answer is converted once, cold: one call on a fresh input of 1 MB and
// of 16 MB, for every routine and class of input, run before anything else
// has warmed the converters. Each row is one call.
struct ColdClass {
  const char* name;
  std::string piece;  // repeated to the size
};

// The routines an answer goes through, each with the classes it meets.
struct ColdRoutine {
  const char* name;
  std::string (*convert)(const std::string&);
  std::vector<ColdClass> classes;
};

const std::vector<ColdRoutine>& ColdRoutines() {
  static const std::vector<ColdClass> utf8 = {
      {"ascii", "plain ascii text, "},
      {"chinese", "\xE4\xBD\xA0\xE5\xA5\xBD\xE5\xBD\xB1\xE9\x9F\xB3"},
      {"emoji", "\xF0\x9F\x98\x80"},
      {"invalid", "\xC0\xAF\xE4\xBD\x80\x80"},
      {"0xFF", "\xFF"},
      {"combining", "A\xCC\x81"},
  };
  static const std::vector<ColdClass> gbk = {
      {"text", "\xC4\xE3\xBA\xC3 abc "}, {"0xFF", "\xFF"}, {"lone leads", "\x81\x20"}, {"0x80", "\x80"}};
  static const std::vector<ColdClass> escaped = {
      {"0xFF", "\xFF"},
      {"ascii", "plain ascii text, "},
      {"gbk text", "\xC4\xE3\xBA\xC3 abc "},
      {"escaped emoji", "\\ud83d\\ude00"},
      {"escaped names", "\\u4f60\\u597d\\/a.mp4 "},
      {"percent escapes", "%u00e9%41"},
  };
  static const std::vector<ColdRoutine> routines = {
      {"UnescapeUnicode", [](const std::string& in) { return vexo::UnescapeUnicode(in); }, escaped},
      {"GbkToUtf8", [](const std::string& in) { return vexo::GbkToUtf8(in); }, gbk},
      {"Utf8BytesToGbk", [](const std::string& in) { return vexo::Utf8BytesToGbk(in); }, utf8},
      {"Utf8TextToGbk", [](const std::string& in) { return vexo::Utf8TextToGbk(in); }, utf8},
  };
  return routines;
}

// range(0): routine, range(1): class, range(2): megabytes.
void BM_ColdCall(benchmark::State& state) {
  const ColdRoutine& routine = ColdRoutines()[static_cast<size_t>(state.range(0))];
  const ColdClass& kind = routine.classes[static_cast<size_t>(state.range(1))];
  const size_t bytes = static_cast<size_t>(state.range(2)) << 20;
  // The input outlives the timed call: freeing it is the caller's, not the
  // conversion's. The result is freed inside, as its size is the routine's.
  std::string input;
  for (auto _ : state) {
    state.PauseTiming();
    input = Repeat(kind.piece, bytes);
    input.resize(bytes);
    state.ResumeTiming();
    benchmark::DoNotOptimize(routine.convert(input));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(std::string(routine.name) + " " + kind.name + " " + std::to_string(state.range(2)) + " MB");
}

void ColdArguments(benchmark::internal::Benchmark* b) {
  for (int mb : {1, 16}) {
    for (size_t r = 0; r < ColdRoutines().size(); ++r) {
      for (size_t k = 0; k < ColdRoutines()[r].classes.size(); ++k)
        b->Args({static_cast<int64_t>(r), static_cast<int64_t>(k), mb});
    }
  }
}
BENCHMARK(BM_ColdCall)->Apply(ColdArguments)->Iterations(1)->Unit(benchmark::kMillisecond);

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

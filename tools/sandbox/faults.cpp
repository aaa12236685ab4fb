/*
 * Decides which fault an answer gets and makes the spoiled bodies. FaultFor depends on nothing but
 * its arguments, so a run with the same seed repeats its faults. FaultPlan adds the state: under
 * its mutex it numbers the answers of each service, passes that number to FaultFor and counts what
 * was injected for the report.
 */
#include "sandbox/faults.h"

#include <numeric>

namespace vexo::sandbox {

namespace {

// splitmix64: every bit of the input reaches every bit of the output, so
// neighbouring answers draw unrelated faults.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return hash;
}

// Silence and the oversize body cost the client its whole deadline or a
// large read: drawn less often than the quick faults.
struct Weight {
  FaultKind kind;
  int weight;
};
// The weights add up to 12, so a reset is drawn for 2 of 12 faults and a silence for 1 of 12.
constexpr Weight kWeights[] = {
    {FaultKind::kReset, 2},         {FaultKind::kSilence, 1},  {FaultKind::kStatus500, 1},
    {FaultKind::kStatus503, 1},     {FaultKind::kCutHalf, 2},  {FaultKind::kGarbage, 1},
    {FaultKind::kOtherEncoding, 1}, {FaultKind::kOversize, 1}, {FaultKind::kDelay, 2},
};

}  // namespace

int SilenceMs(std::string_view service) {
  return service.starts_with("provider") ? 46'000 : 31'000;
}

Fault FaultFor(std::uint64_t seed, std::string_view service, std::uint64_t index, int percent) {
  // Mixing in the name gives each service its own sequence, independent of how requests to
  // different services interleave.
  const std::uint64_t base = Mix(Mix(seed ^ NameHash(service)) + index);
  // With 5 percent the remainders 0 to 4 are hit. The percentage does not enter the hash, so
  // raising it keeps the earlier faults and adds others.
  if (percent <= 0 || static_cast<int>(base % 100) >= percent) return {};
  const int total = std::accumulate(std::begin(kWeights), std::end(kWeights), 0,
                                    [](int sum, const Weight& w) { return sum + w.weight; });
  const std::uint64_t pick = Mix(base + 1);
  int at = static_cast<int>(pick % static_cast<std::uint64_t>(total));
  Fault fault;
  // Walks the table, taking off each weight: 4 becomes 2, 1 and 0, and then falls in the fourth
  // entry, kStatus503.
  for (const Weight& w : kWeights) {
    if (at < w.weight) {
      fault.kind = w.kind;
      break;
    }
    at -= w.weight;
  }
  fault.draw = Mix(base + 2);
  // The remainder is 0 to 2500, so the delay is 500 to 3000 ms.
  if (fault.kind == FaultKind::kDelay) fault.delayMs = 500 + static_cast<int>(fault.draw % 2501);
  if (fault.kind == FaultKind::kSilence) fault.delayMs = SilenceMs(service);
  return fault;
}

std::string_view FaultName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kNone:
      return "none";
    case FaultKind::kReset:
      return "reset";
    case FaultKind::kSilence:
      return "silence";
    case FaultKind::kStatus500:
      return "status500";
    case FaultKind::kStatus503:
      return "status503";
    case FaultKind::kCutHalf:
      return "cut";
    case FaultKind::kGarbage:
      return "garbage";
    case FaultKind::kOtherEncoding:
      return "encoding";
    case FaultKind::kOversize:
      return "oversize";
    case FaultKind::kDelay:
      return "delay";
  }
  return "none";
}

std::string GarbageBytes(std::size_t size, std::uint64_t draw) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    // One mixed value supplies eight bytes, lowest first; the same draw always gives the same
    // bytes.
    if (i % 8 == 0) draw = Mix(draw);
    bytes[i] = static_cast<char>(draw >> (8 * (i % 8)));
  }
  return bytes;
}

// Writes a UTF-16 little-endian mark and widens each byte on its own: "a" becomes FF FE 61 00.
std::string InOtherEncoding(std::string_view body) {
  std::string wide = "\xFF\xFE";
  wide.reserve(2 + body.size() * 2);
  for (const char c : body) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

Fault FaultPlan::Next(std::string_view service, std::uint64_t seed, int percent) {
  std::lock_guard lock(mutex_);
  auto it = answers_.find(service);
  if (it == answers_.end()) it = answers_.emplace(std::string(service), 0).first;
  // The number goes up even when no fault is drawn, so it stays the answer's position within its
  // service.
  const Fault fault = FaultFor(seed, service, it->second++, percent);
  if (fault.kind != FaultKind::kNone) ++counts_[static_cast<int>(fault.kind)];
  return fault;
}

std::uint64_t FaultPlan::Injected() const {
  std::lock_guard lock(mutex_);
  // Starts at 1 because index 0 stands for kNone, which is not a fault.
  return std::accumulate(counts_.begin() + 1, counts_.end(), std::uint64_t{0});
}

std::string FaultPlan::Report() const {
  // Injected takes the mutex itself, so it is called before the lock below.
  std::string text = std::to_string(Injected()) + "\n";
  std::lock_guard lock(mutex_);
  for (int k = 1; k < kFaultKinds; ++k)
    if (counts_[k] > 0)
      text += std::string(FaultName(static_cast<FaultKind>(k))) + " " + std::to_string(counts_[k]) + "\n";
  return text;
}

void FaultPlan::Reset() {
  std::lock_guard lock(mutex_);
  // Numbering starts at 0 again, so the next test with the same seed meets the same faults.
  answers_.clear();
  counts_.fill(0);
}

}  // namespace vexo::sandbox

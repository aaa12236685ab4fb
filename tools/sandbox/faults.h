// Faults put into a seeded share of a service's answers, as a poor network
// and a failing server give them: the connection reset, silence past the
// client's deadline, a "500" or "503", an answer cut in half, garbage bytes
// or the page in another encoding, a body far over the client's cap, or a
// delay of 0.5 to 3 s. The same seed gives every service the same faults at
// the same answers, run after run.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vexo::sandbox {

enum class FaultKind {
  kNone,
  kReset,
  kSilence,
  kStatus500,
  kStatus503,
  kCutHalf,
  kGarbage,
  kOtherEncoding,
  kOversize,
  kDelay,
};
inline constexpr int kFaultKinds = static_cast<int>(FaultKind::kDelay) + 1;

// The service settings that turn faults on ("/admin/set", or for every
// service at once "/admin/faults?seed=S&percent=P").
inline constexpr std::string_view kFaultSeedKey = "fault_seed";
inline constexpr std::string_view kFaultPercentKey = "fault_percent";

// A silence lasts a second past the deadline the client gives the service's
// requests (a provider's result page 45 s, every other answer 30 s); longer
// would cost a run's time and show nothing more.
int SilenceMs(std::string_view service);
// Far over the client's cap of an answer or a page (8 MB).
inline constexpr std::uint64_t kOversizeBytes = 40ull * 1024 * 1024;

struct Fault {
  FaultKind kind = FaultKind::kNone;
  int delayMs = 0;         // kDelay: 500 to 3000; kSilence: SilenceMs
  std::uint64_t draw = 0;  // the bytes of kGarbage come from it
};

// The fault of the `index`-th answer (from 0) of `service`: one in
// `percent` of 100 answers is one, the kinds drawn with fixed weights.
Fault FaultFor(std::uint64_t seed, std::string_view service, std::uint64_t index, int percent);
std::string_view FaultName(FaultKind kind);

// `size` bytes that are neither text nor any format, from `draw`.
std::string GarbageBytes(std::size_t size, std::uint64_t draw);
// The page with each byte widened to two, UTF-16LE behind its byte-order
// mark: what a server that answers in another encoding sends.
std::string InOtherEncoding(std::string_view body);

// Numbers each service's answers and counts the faults given.
class FaultPlan {
 public:
  Fault Next(std::string_view service, std::uint64_t seed, int percent);
  std::uint64_t Injected() const;
  // The total on the first line, then "kind count" for each kind given.
  std::string Report() const;
  // Every service's answers are numbered from 0 again, the counts cleared.
  void Reset();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::uint64_t, std::less<>> answers_;
  std::array<std::uint64_t, kFaultKinds> counts_{};
};

}  // namespace vexo::sandbox

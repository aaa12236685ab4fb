// How long, how far and how much one call of the request routine may go. The
// servers are outside input: a trickling, stalling or endless one must give
// the calling worker (or the window) back within a known time.
#pragma once

#include <chrono>
#include <cstdint>

namespace vexo {

using RequestClock = std::chrono::steady_clock;

// What a request is for; each kind has its deadline in CallDeadline.
enum class RequestKind {
  kAnswer,      // cloud, passport and notice answers: a few KB
  kSearchPage,  // a provider's result page: up to a few MB, and SearchLock is held meanwhile
  kPicture,     // a captcha picture: refreshed on the window thread, which waits
  kDownload,    // a program download: many MB on a poor line
};

// The whole call: connect, TLS, headers and body of every request of it
// ("301" follow-ups and followed redirects included). Kept here only.
std::chrono::milliseconds CallDeadline(RequestKind kind);

// Redirects of one call, the transport's following and the routine's "301"
// follow-ups together: an endless chain costs this many requests at most.
inline constexpr int kMaxRedirects = 10;

// A body beyond this is not an answer the client can use: the call fails
// instead of taking all memory. Also the most reserved for an announced size.
// The bound of a transport whose user names none (the updater's download,
// which streams to its file and has a cap of its own).
inline constexpr std::uint64_t kMaxBodyBytes = 256ull * 1024 * 1024;

// The body cap of one kind of request, what its answers need with room to
// spare: a search page or a list answer is a few MB, a captcha picture a few
// KB. The routine holds at most about three times the body at once.
std::uint64_t MaxBodyBytes(RequestKind kind);

// The answer's header block; a login answer's cookies take a few KB.
inline constexpr std::uint64_t kMaxRawHeaderBytes = 1024 * 1024;

}  // namespace vexo

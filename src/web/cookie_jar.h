// The cookie store of the requests that bring no cookie text of their own.
// Cookies are sent per address and kept only from an answer that came whole:
// a failed or abandoned answer leaves the store as it was. Its bounds are a
// browser's, so that a server cannot fill memory or the next request's header.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "web/redirect.h"
#include "web/text.h"

namespace vexo::http {

// Name and value together; a longer cookie is dropped.
inline constexpr std::size_t kMaxCookieBytes = 4096;
// Per domain and in all: beyond them the oldest cookie makes room.
inline constexpr std::size_t kMaxCookiesPerHost = 50;
inline constexpr std::size_t kMaxCookies = 3000;

// The values of the answer's Set-Cookie lines (name and value, then the
// attributes), in header order.
std::vector<Text> SetCookieValues(std::string_view rawHeaders);

// Whether a cookie set by `host` may be for `domain` (its Domain attribute,
// lower case, without a leading dot): the host itself, or a domain above it
// that is not a public suffix.
bool DomainAllowed(std::string_view host, std::string_view domain);
// The Domain attribute of a Set-Cookie value, lower case without its leading
// dot; empty when there is none.
Text DomainAttribute(std::string_view setCookie);

// The seconds since 1970 of a cookie date ("Thu, 01-Jan-1970 00:00:01 GMT"
// and its usual variants); -1 when it cannot be read.
std::int64_t CookieDate(std::string_view date);

class CookieJar {
 public:
  using Clock = std::chrono::system_clock;

  // "name=value; ..." of the cookies for `to`, longest path first.
  Text CookieLine(const Address& to, Clock::time_point now = Clock::now());
  // Keeps (or, when expired, removes) each cookie an answer from `from` set.
  void Keep(const Address& from, const std::vector<Text>& setCookies, Clock::time_point now = Clock::now());
  std::size_t Count() const;
  std::size_t CountFor(std::string_view domain) const;

 private:
  struct Cookie {
    Text value;
    bool hostOnly = true, secure = false;
    std::optional<Clock::time_point> expires;
    std::uint64_t age = 0;  // creation order
  };
  using Key = std::tuple<Text, Text, Text>;  // domain, path, name
  void KeepOne(const Address& from, std::string_view setCookie, Clock::time_point now);
  void Remove(std::map<Key, Cookie>::iterator at);

  mutable std::mutex mutex_;
  std::map<Key, Cookie> cookies_;
  std::map<std::uint64_t, Key> byAge_;
  std::map<Text, std::set<std::uint64_t>> byDomain_;
  std::uint64_t nextAge_ = 0;
};

// The process's store: the routine's requests without a cookie text of their
// own send from it and keep into it (on Windows WinINet's own store, used
// within the same bounds).
Text StoredCookieLine(const Address& to);
void KeepCookies(const Address& from, const std::vector<Text>& setCookies);

}  // namespace vexo::http

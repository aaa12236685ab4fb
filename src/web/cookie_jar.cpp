/*
 * Keeps the cookies that servers set and builds the cookie line for a later request.
 * SetCookieValues takes the raw values out of a response, Keep parses and stores them, and
 * CookieLine picks the unexpired ones whose host, path and secure flag fit. A cookie is filed by
 * domain, path and name; two indexes by age, one for the whole jar and one per domain, choose what
 * to evict, and Remove must keep all three in step. Keep, CookieLine and the counts lock the
 * mutex, while KeepOne and Remove rely on their caller holding it.
 */
#include "web/cookie_jar.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "web/public_suffix.h"

namespace vexo::http {
namespace {

// Tab is let through. CR and LF must not be, since CookieLine puts names and values into a header
// line, which they would end.
bool HasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7F;
  });
}

bool IsAddressLiteral(std::string_view host) {
  return host.find_first_not_of("0123456789.") == std::string_view::npos || host.find(':') != host.npos;
}

std::string_view PathOf(std::string_view object) {
  // "/a?x=1" gives "/a" and "?x=1" gives "/", so the result is never empty and DefaultPath may
  // read its front.
  object = object.substr(0, object.find_first_of("?#"));
  return object.empty() ? std::string_view("/") : object;
}

// "/a/b" and "/a/" give "/a"; "/a" gives "/".
std::string_view DefaultPath(std::string_view object) {
  const std::string_view path = PathOf(object);
  const std::size_t slash = path.rfind('/');
  if (path.front() != '/' || slash == 0 || slash == std::string_view::npos) return "/";
  return path.substr(0, slash);
}

// The prefix must end at a slash: "/a" covers "/a" and "/a/b", not "/ab".
bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (!requestPath.starts_with(cookiePath)) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
         requestPath[cookiePath.size()] == '/';
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

// Days since 1970-01-01 of a date of the Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

Text DomainAttributeValue(std::string_view value) {
  return ToLowerAscii(value.starts_with('.') ? value.substr(1) : value);
}

}  // namespace

bool DomainAllowed(std::string_view host, std::string_view domain) {
  // The host itself comes first, so that an address, a single-label name or a public suffix may
  // still name itself.
  if (domain == host) return true;
  // Only a domain above the host, never a bare top-level name, nor a public
  // suffix ("co.uk", "github.io"), under which every other site lives too.
  return !IsAddressLiteral(host) && domain.find('.') != std::string_view::npos &&
         DomainMatches(host, domain) && !IsPublicSuffix(domain);
}

Text DomainAttribute(std::string_view setCookie) {
  Text domain;
  for (const Text& attribute :
       Split(setCookie.substr(std::min(setCookie.find(';'), setCookie.size())), ";")) {
    const std::string_view a = TrimView(attribute);
    const std::size_t eq = a.find('=');
    if (eq == std::string_view::npos || ToLowerAscii(TrimView(a.substr(0, eq))) != "domain") continue;
    const std::string_view v = TrimView(a.substr(eq + 1));
    if (!v.empty()) domain = DomainAttributeValue(v);  // the last one counts
  }
  return domain;
}

std::vector<Text> SetCookieValues(std::string_view rawHeaders) {
  std::vector<Text> values;
  for (const std::string_view line : HeaderLines(rawHeaders)) {
    const auto value = HeaderValueOf(line, "set-cookie:");
    if (value && !value->empty()) values.emplace_back(TrimView(*value));
  }
  return values;
}

std::int64_t CookieDate(std::string_view date) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  int day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
  std::size_t at = 0;
  // Fields are known by shape, not position, and each is set once: in "Wed, 21 Oct 2015 07:28:00
  // GMT" Wed matches no month and leaves it open, 21 is the day, and 2015, too long for a day, is
  // the year.
  while (at < date.size()) {
    const std::size_t end = date.find_first_of(" \t,-/", at);
    const std::string_view token = date.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? date.size() : end + 1;
    if (token.empty()) continue;
    if (hour < 0 && token.size() == 8 && token[2] == ':' && token[5] == ':' &&
        AllDigits(token.substr(0, 2)) && AllDigits(token.substr(3, 2)) && AllDigits(token.substr(6, 2))) {
      hour = Number(token.substr(0, 2));
      minute = Number(token.substr(3, 2));
      second = Number(token.substr(6, 2));
    } else if (day < 0 && token.size() <= 2 && AllDigits(token)) {
      day = Number(token);
    } else if (month < 0 && token.size() >= 3 && !AllDigits(token)) {
      const Text name = ToLowerAscii(token.substr(0, 3));
      for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (name == kMonths[i]) month = static_cast<int>(i) + 1;
    } else if (year < 0 && token.size() >= 2 && token.size() <= 4 && AllDigits(token)) {
      year = Number(token);
      // 94 becomes 1994 and 37 becomes 2037.
      if (token.size() == 2) year += year < 70 ? 2000 : 1900;
    }
  }
  // minute and second are set together with hour, so the test of hour also covers a missing time.
  if (day < 1 || day > 31 || month < 1 || year < 1601 || hour < 0 || hour > 23 || minute > 59 || second > 59)
    return -1;
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
         minute * 60 + second;
}

Text CookieJar::CookieLine(const Address& to, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const std::string_view path = PathOf(to.object);
  std::vector<std::pair<const Key*, const Cookie*>> sent;
  std::vector<std::map<Key, Cookie>::iterator> expired;
  for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
    const auto& [domain, cookiePath, name] = it->first;
    const Cookie& cookie = it->second;
    if (cookie.expires && *cookie.expires <= now) {
      // Only noted here: Remove erases the node the loop stands on, and ++it would then use a dead
      // iterator.
      expired.push_back(it);
      continue;
    }
    if (cookie.hostOnly ? to.host != domain : !DomainMatches(to.host, domain)) continue;
    if (!PathMatches(path, cookiePath) || (cookie.secure && !to.secure)) continue;
    sent.emplace_back(&it->first, &cookie);
  }
  // Longer paths go first, and among equal lengths the cookie stored earlier.
  std::sort(sent.begin(), sent.end(), [](const auto& a, const auto& b) {
    const std::size_t la = std::get<1>(*a.first).size(), lb = std::get<1>(*b.first).size();
    return la != lb ? la > lb : a.second->age < b.second->age;
  });
  Text line;
  for (const auto& [key, cookie] : sent) {
    if (!line.empty()) line += "; ";
    line += std::get<2>(*key);
    line += '=';
    line += cookie->value;
  }
  for (auto it : expired) Remove(it);
  return line;
}

void CookieJar::Keep(const Address& from, const std::vector<Text>& setCookies, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Taken in order under one lock, so a later value with the same key replaces an earlier one.
  for (const Text& setCookie : setCookies) KeepOne(from, setCookie, now);
}

void CookieJar::KeepOne(const Address& from, std::string_view setCookie, Clock::time_point now) {
  const std::size_t semicolon = setCookie.find(';');
  const std::string_view pair = setCookie.substr(0, semicolon);
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view name = TrimView(pair.substr(0, equals)), value = TrimView(pair.substr(equals + 1));
  if (name.empty() || name.size() + value.size() > kMaxCookieBytes || HasControl(name) || HasControl(value))
    return;

  Text domain = from.host, path(DefaultPath(from.object));
  bool hostOnly = true, secure = false, hasMaxAge = false;
  std::optional<Clock::time_point> expires;
  std::string_view rest =
      semicolon == std::string_view::npos ? std::string_view() : setCookie.substr(semicolon + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view attribute = TrimView(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t eq = attribute.find('=');
    // Without '=' eq is npos and the whole attribute becomes the key, as with a bare "Secure".
    const Text key = ToLowerAscii(TrimView(attribute.substr(0, eq)));
    const std::string_view v =
        eq == std::string_view::npos ? std::string_view() : TrimView(attribute.substr(eq + 1));
    if (key == "secure") {
      secure = true;
    } else if (key == "path" && v.starts_with('/') && !HasControl(v)) {
      path = Text(v);
    } else if (key == "domain" && !v.empty()) {
      Text d = DomainAttributeValue(v);
      // A refused domain drops the whole cookie instead of falling back to the host.
      if (!DomainAllowed(from.host, d)) return;
      // An address literal has no names below it, and a public suffix no
      // site: such a cookie stays the host's own.
      hostOnly = IsAddressLiteral(from.host) || IsPublicSuffix(d);
      domain = std::move(d);
    } else if (key == "max-age" && !v.empty()) {
      std::int64_t seconds = 0;
      // The number must use up the whole text: "60s" is ignored and leaves any Expires in force.
      // One too large for 64 bits still ends at its last digit and is replaced below by a bound
      // chosen by its sign.
      const auto [ptr, error] = std::from_chars(v.data(), v.data() + v.size(), seconds);
      if (ptr != v.data() + v.size() || (error != std::errc() && error != std::errc::result_out_of_range))
        continue;
      hasMaxAge = true;
      seconds = std::clamp<std::int64_t>(
          error == std::errc() ? seconds : (v.starts_with('-') ? -1 : 1LL << 40), -1, 1LL << 40);
      // Replaces an Expires read before it, while hasMaxAge keeps a later one out.
      expires = now + std::chrono::seconds(seconds);
    } else if (key == "expires" && !hasMaxAge) {
      const std::int64_t at = CookieDate(v);
      if (at >= 0) expires = Clock::time_point(std::chrono::seconds(std::min<std::int64_t>(at, 1LL << 40)));
    }
  }

  Key key{domain, path, Text(name)};
  const auto existing = cookies_.find(key);
  // Max-Age=0 gives exactly now, hence <=: a server deletes a cookie by sending it already
  // expired.
  if (expires && *expires <= now) {
    if (existing != cookies_.end()) Remove(existing);
    return;
  }
  // The age stays, so a rewritten cookie keeps its place in the sending order and in the queue for
  // eviction.
  if (existing != cookies_.end()) {
    existing->second.value = value;
    existing->second.hostOnly = hostOnly;
    existing->second.secure = secure;
    existing->second.expires = expires;
    return;
  }
  // The domain's limit goes first: the cookie it removes may already make the room the jar's limit
  // asks for.
  if (const auto d = byDomain_.find(domain); d != byDomain_.end() && d->second.size() >= kMaxCookiesPerHost)
    Remove(cookies_.find(byAge_.at(*d->second.begin())));
  if (cookies_.size() >= kMaxCookies) Remove(cookies_.find(byAge_.begin()->second));
  const std::uint64_t age = nextAge_++;
  cookies_.emplace(
      key,
      Cookie{.value = Text(value), .hostOnly = hostOnly, .secure = secure, .expires = expires, .age = age});
  byAge_.emplace(age, key);
  byDomain_[domain].insert(age);
}

void CookieJar::Remove(std::map<Key, Cookie>::iterator at) {
  // Age and domain are read from the entry itself, so it leaves cookies_ last. A set left empty
  // goes too, or byDomain_ would keep growing with domains that hold no cookie.
  const std::uint64_t age = at->second.age;
  const auto d = byDomain_.find(std::get<0>(at->first));
  if (d != byDomain_.end()) {
    d->second.erase(age);
    if (d->second.empty()) byDomain_.erase(d);
  }
  byAge_.erase(age);
  cookies_.erase(at);
}

std::size_t CookieJar::Count() const {
  std::lock_guard lock(mutex_);
  // Expired cookies still count until they are removed.
  return cookies_.size();
}

std::size_t CookieJar::CountFor(std::string_view domain) const {
  std::lock_guard lock(mutex_);
  const auto d = byDomain_.find(Text(domain));
  return d == byDomain_.end() ? 0 : d->second.size();
}

}  // namespace vexo::http

/*
 * Fills in a request's header text before it is sent and reads facts out of an answer's raw
 * headers and body afterwards. The functions share no state; each works only on the text it is
 * handed. Two ways of searching are used: Find looks anywhere in the text, with positions counted
 * from 1 and -1 for no match, while AnnouncedLength goes line by line and accepts a name only at
 * the start of a line.
 */
#include "web/http_request_text.h"

#include <algorithm>

#include "web/extract.h"
#include "web/redirect.h"

namespace vexo::http {

Text AgentFrom(std::string_view headers, std::string_view fallback) {
  constexpr std::string_view kName = "User-Agent:";
  const int at = Find(headers, kName, 1, true);
  if (at == -1) return Text(fallback);
  const int valueStart = at + static_cast<int>(kName.size());
  const int lineEnd = Find(headers, "\r\n", valueStart);
  const int length = lineEnd == -1 ? static_cast<int>(headers.size()) : lineEnd - valueStart;
  return Trim(Middle(headers, valueStart, length));
}

CompletedHeaders CompleteHeaders(std::string_view headers, std::string_view url, std::string_view cookies,
                                 bool withReferer) {
  Text text(headers);
  if (withReferer && Find(text, "Referer:") == -1) {
    text += text.empty() ? "Referer: " : "\r\nReferer: ";
    text += url;
  }
  if (Find(text, "Accept:") == -1) text += text.empty() ? "Accept: */*" : "\r\nAccept: */*";
  if (Find(text, "Accept-Language:") == -1) text += "\r\nAccept-Language: zh-cn";
  if (Find(text, "Content-Type:") == -1) text += "\r\nContent-Type: application/x-www-form-urlencoded";
  // Both copies are taken before the Cookie line is added, so `cookies` reaches only `sent`; a
  // Cookie line already in `headers` stays in both.
  CompletedHeaders completed{text, text};
  if (!cookies.empty()) {
    completed.sent += "\r\nCookie: ";
    completed.sent += cookies;
  }
  return completed;
}

AnswerHeaders ScanAnswerHeaders(std::string_view rawHeaders) {
  AnswerHeaders answer;
  for (const Text& line : Split(rawHeaders, "\r\n")) {
    // Matched anywhere in the line: a Content-Location line counts too.
    if (Find(line, "Location:") != -1) answer.location = HeaderValue(line);
    if (Find(line, "Set-Cookie") != -1) {
      answer.newCookies += Trim(TextBetween(line, "Set-Cookie:", ";"));
      answer.newCookies += "; ";
    }
  }
  // Each cookie brought its own separator, so the last one is cut: "a=1; b=2; " becomes "a=1;
  // b=2".
  if (answer.newCookies.size() >= 2) answer.newCookies.resize(answer.newCookies.size() - 2);
  return answer;
}

bool IsMovedPermanently(std::string_view rawHeaders) {
  return TextBetween(rawHeaders, "HTTP/1.1 ", " Moved") == "301";
}

std::optional<std::uint64_t> AnnouncedLength(std::string_view rawHeaders) {
  std::optional<std::uint64_t> announced;
  for (const std::string_view line : HeaderLines(rawHeaders)) {
    // Chunked coding on any line overrides a length already found, because the chunks then mark
    // the body's end.
    if (const auto coding = HeaderValueOf(line, "transfer-encoding:");
        coding && ToLowerAscii(*coding).find("chunked") != Text::npos)
      return std::nullopt;
    const auto length = HeaderValueOf(line, "content-length:");
    if (!length) continue;
    const std::string_view value = *length;
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos || value[first] < '0' || value[first] > '9') continue;
    std::uint64_t n = 0;
    for (std::size_t i = first; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
      const auto digit = static_cast<std::uint64_t>(value[i] - '0');
      // The test comes before the multiplication, so n cannot wrap round to a small length; once
      // at the maximum it stays there for all further digits.
      n = n > (UINT64_MAX - digit) / 10 ? UINT64_MAX : n * 10 + digit;
    }
    announced = std::max(announced.value_or(0), n);
  }
  return announced;
}

bool IsUtf8Answer(std::string_view body, std::string_view rawHeaders) {
  constexpr std::string_view kHint = "utf-8";
  constexpr int kLastHintStart = 499;
  // Cut at 498 + 5 = 503 bytes, just enough for a hint starting at byte 499 to fit whole.
  const std::string_view head = body.substr(0, std::min(body.size(), kLastHintStart - 1 + kHint.size()));
  const int at = FindBytes(head, kHint);
  if (at != -1 && at <= kLastHintStart) return true;
  return Find(rawHeaders, kHint, 1, true) != -1;
}

}  // namespace vexo::http

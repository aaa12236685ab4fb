#include "web/http_request_text.h"

#include <algorithm>

#include "web/extract.h"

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

CompletedHeaders CompleteHeaders(std::string_view headers, std::string_view url, std::string_view cookies) {
  Text text(headers);
  if (Find(text, "Referer:") == -1) {
    text += text.empty() ? "Referer: " : "\r\nReferer: ";
    text += url;
  }
  if (Find(text, "Accept:") == -1) text += "\r\nAccept: */*";
  if (Find(text, "Accept-Language:") == -1) text += "\r\nAccept-Language: zh-cn";
  if (Find(text, "Content-Type:") == -1) text += "\r\nContent-Type: application/x-www-form-urlencoded";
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
  if (answer.newCookies.size() >= 2) answer.newCookies.resize(answer.newCookies.size() - 2);
  return answer;
}

bool IsMovedPermanently(std::string_view rawHeaders) {
  return TextBetween(rawHeaders, "HTTP/1.1 ", " Moved") == "301";
}

bool IsUtf8Answer(std::string_view body, std::string_view rawHeaders) {
  constexpr std::string_view kHint = "utf-8";
  constexpr int kLastHintStart = 499;
  const std::string_view head = body.substr(0, std::min(body.size(), kLastHintStart - 1 + kHint.size()));
  const int at = FindBytes(head, kHint);
  if (at != -1 && at <= kLastHintStart) return true;
  return Find(rawHeaders, kHint, 1, true) != -1;
}

}  // namespace vexo::http

/*
 * Peels DER elements off the front of a byte view, one at a time. ReadDerItem checks a header
 * against the bytes present and splits the view; ReadTimeStampInfo goes down a level through an
 * element's content and on to its sibling through its rest. Apart from the dotted OID text nothing
 * is copied, so the caller's buffer must outlive the items and the imprint.
 */
#include "update/updater/der_reader.h"

#include <cstdint>

namespace vexo {
namespace {

constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kOctetString = 0x04;
constexpr unsigned char kObjectIdentifier = 0x06;
constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kGeneralizedTime = 0x18;

std::optional<DerItem> ReadTagged(std::string_view in, unsigned char tag) {
  auto item = ReadDerItem(in);
  if (!item || item->tag != tag) return std::nullopt;
  return item;
}

// Fixed width and digits only, so a sign, a space or a short text gives nullopt.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<DerItem> ReadDerItem(std::string_view in) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  if (in.size() < 2 || (p[0] & 0x1f) == 0x1f) return std::nullopt;
  std::size_t header = 2;
  std::size_t length = p[1];
  // Long form: the low seven bits count the length octets. 82 01 00 gives two octets, length 256
  // and header 4. At most four octets keep the shifts within 32 bits.
  if (length & 0x80) {
    const std::size_t octets = length & 0x7f;
    if (octets == 0 || octets > 4 || in.size() < 2 + octets) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < octets; ++i) length = length << 8 | p[2 + i];
    header += octets;
  }
  // The header is known to fit by now, so this subtraction cannot wrap, while header + length
  // might where size_t has 32 bits.
  if (length > in.size() - header) return std::nullopt;
  return DerItem{p[0], in.substr(header, length), in.substr(header + length), header + length};
}

std::string DerOidText(std::string_view content) {
  std::string text;
  std::uint64_t value = 0;
  bool first = true;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const auto byte = static_cast<unsigned char>(content[i]);
    // Tested before the shift, which would otherwise push the top bits out and yield a different,
    // valid-looking number.
    if (value > (UINT64_MAX >> 7)) return {};
    value = value << 7 | (byte & 0x7f);
    if (byte & 0x80) {
      if (i + 1 == content.size()) return {};
      continue;
    }
    if (first) {
      // The first number packs two arcs as 40 * first + second: 0x2a (42) gives 1.2, and 0x60 (96)
      // gives 2.16, since from 80 on the first arc is 2.
      const std::uint64_t arc = value < 80 ? value / 40 : 2;
      text.append(std::to_string(arc));
      value -= arc * 40;
      first = false;
    }
    text.push_back('.');
    text.append(std::to_string(value));
    value = 0;
  }
  return text;
}

std::optional<TimeStampInfo> ReadTimeStampInfo(std::string_view der) {
  const auto info = ReadTagged(der, kSequence);
  const auto version = info ? ReadTagged(info->content, kInteger) : std::nullopt;
  const auto policy = version ? ReadTagged(version->rest, kObjectIdentifier) : std::nullopt;
  const auto imprint = policy ? ReadTagged(policy->rest, kSequence) : std::nullopt;
  const auto algorithm = imprint ? ReadTagged(imprint->content, kSequence) : std::nullopt;
  const auto algorithmOid = algorithm ? ReadTagged(algorithm->content, kObjectIdentifier) : std::nullopt;
  const auto hashed = algorithm ? ReadTagged(algorithm->rest, kOctetString) : std::nullopt;
  const auto serial = imprint ? ReadTagged(imprint->rest, kInteger) : std::nullopt;
  const auto time = serial ? ReadTagged(serial->rest, kGeneralizedTime) : std::nullopt;
  // A failed step empties those that depend on it, so these three ends of the walk vouch for
  // version, policy and serial too.
  if (!algorithmOid || !hashed || !time) return std::nullopt;
  // YYYYMMDDHHMMSS, then optional fractions, then "Z": UTC only.
  const std::string_view t = time->content;
  TimeStampInfo stamp;
  const auto year = Digits(t, 0, 4), month = Digits(t, 4, 2), day = Digits(t, 6, 2), hour = Digits(t, 8, 2),
             minute = Digits(t, 10, 2), second = Digits(t, 12, 2);
  if (!year || !month || !day || !hour || !minute || !second || t.empty() || t.back() != 'Z')
    return std::nullopt;
  // Second 60 admits a leap second. Days are not matched to months: 30 February passes here and is
  // left to the caller's time conversion.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
    return std::nullopt;
  stamp.imprintAlgorithm = DerOidText(algorithmOid->content);
  stamp.imprint = hashed->content;
  stamp.year = *year, stamp.month = *month, stamp.day = *day;
  stamp.hour = *hour, stamp.minute = *minute, stamp.second = *second;
  if (stamp.imprintAlgorithm.empty()) return std::nullopt;
  return stamp;
}

}  // namespace vexo

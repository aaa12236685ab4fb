// The little DER the signature check reads itself (the time stamp's
// TSTInfo on Windows, the certificate table's signature length on both):
// good structures read, bad ones refused without reading past the end.
#include <gtest/gtest.h>

#include <string>

#include "update/updater/der_reader.h"

namespace vexo {
namespace {

std::string Tlv(unsigned char tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  if (content.size() < 0x80) {
    out += static_cast<char>(content.size());
  } else {
    out += '\x82';
    out += static_cast<char>(content.size() >> 8);
    out += static_cast<char>(content.size() & 0xff);
  }
  return out + content;
}

const std::string kSha256Oid("\x60\x86\x48\x01\x65\x03\x04\x02\x01", 9);

std::string TstInfo(const std::string& time, const std::string& oid = kSha256Oid) {
  const std::string imprint =
      Tlv(0x30, Tlv(0x30, Tlv(0x06, oid) + Tlv(0x05, "")) + Tlv(0x04, std::string(32, '\x5a')));
  return Tlv(0x30, Tlv(0x02, "\x01") + Tlv(0x06, "\x2a\x03") + imprint + Tlv(0x02, "\x07") + Tlv(0x18, time) +
                       Tlv(0x01, "\xff"));
}

TEST(DerReader, OidsAsDottedText) {
  EXPECT_EQ(DerOidText(kSha256Oid), "2.16.840.1.101.3.4.2.1");
  EXPECT_EQ(DerOidText(std::string("\x2b\x06\x01\x04\x01\x82\x37\x03\x03\x01", 10)), "1.3.6.1.4.1.311.3.3.1");
  EXPECT_EQ(DerOidText(std::string("\x60\x86", 2)), "");  // the last arc never ends
  EXPECT_EQ(DerOidText(""), "");
}

TEST(DerReader, TimeStampInfoReadAndRefused) {
  // The imprint is a view into the bytes read: they must outlive it.
  const std::string good = TstInfo("20170101123456Z");
  const auto stamp = ReadTimeStampInfo(good);
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->imprintAlgorithm, "2.16.840.1.101.3.4.2.1");
  EXPECT_EQ(stamp->imprint, std::string(32, '\x5a'));
  EXPECT_EQ(stamp->year, 2017);
  EXPECT_EQ(stamp->month, 1);
  EXPECT_EQ(stamp->day, 1);
  EXPECT_EQ(stamp->hour, 12);
  EXPECT_EQ(stamp->minute, 34);
  EXPECT_EQ(stamp->second, 56);
  EXPECT_TRUE(ReadTimeStampInfo(TstInfo("20170101123456.123Z")).has_value());
  static const char* const kBadTimes[] = {
      "20170101123456",   // no "Z": a local time means nothing here
      "2017010112345Z",   // a digit short
      "20171301123456Z",  // month 13
      "20170100123456Z",  // day 0
      "2017010125345 Z",  // not digits
      "",
  };
  for (const char* time : kBadTimes) EXPECT_FALSE(ReadTimeStampInfo(TstInfo(time)).has_value()) << time;
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(ReadTimeStampInfo(good.substr(0, size)).has_value()) << size;
  std::string lying = good;
  lying[1] = '\x7f';  // the outer length runs past the end
  EXPECT_FALSE(ReadTimeStampInfo(lying).has_value());
  EXPECT_FALSE(ReadDerItem(std::string("\x30\x80\x00\x00", 4)).has_value());  // indefinite length
  EXPECT_FALSE(ReadDerItem(std::string("\x1f\x81\x01\x00", 4)).has_value());  // multi-byte tag
  EXPECT_FALSE(ReadDerItem(std::string("\x30\x85\x01\x00\x00\x00\x00", 7)).has_value());
}

}  // namespace
}  // namespace vexo

// The Linux build's own GBK and UTF-8 converters against iconv (CP936), the
// reference this build follows: every character both define, random texts,
// and the input classes a hostile answer is made of.
#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>

#include "platform/codepage.h"
#include "web/encoding.h"

namespace vexo::platform {
namespace {

// iconv over the whole input; nothing when it stops anywhere.
std::optional<std::string> Iconv(const char* to, const char* from, std::string_view in) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size(), room = out.size();
  char* dst = out.data();
  const size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || left != 0) return std::nullopt;
  out.resize(out.size() - room);
  return out;
}

std::u16string FromUtf16Le(const std::string& bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return out;
}

std::string ToUtf16Le(std::u16string_view wide) {
  std::string out;
  for (const char16_t c : wide) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Every one- and two-byte code iconv reads, and every unit it writes.
TEST(CodePageAgainstIconv, EveryCharacterBothDefine) {
  int decoded = 0, encoded = 0;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = -1; trail < 256; ++trail) {
      std::string bytes(1, static_cast<char>(lead));
      if (trail >= 0) bytes.push_back(static_cast<char>(trail));
      const auto reference = Iconv("UTF-16LE", "CP936", bytes);
      if (!reference) continue;
      ++decoded;
      ASSERT_EQ(MultiByteToWide(kCodePageGbk, bytes), FromUtf16Le(*reference)) << lead << " " << trail;
    }
  }
  for (std::uint32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::u16string unit(1, static_cast<char16_t>(c));
    const auto reference = Iconv("CP936", "UTF-16LE", ToUtf16Le(unit));
    if (!reference) continue;
    ++encoded;
    ASSERT_EQ(WideToMultiByte(kCodePageGbk, unit), *reference) << c;
    const auto utf8 = Iconv("UTF-8", "UTF-16LE", ToUtf16Le(unit));
    ASSERT_TRUE(utf8);
    ASSERT_EQ(Utf8BytesToGbk(*utf8), *reference) << c;
  }
  EXPECT_GT(decoded, 21000);
  EXPECT_GT(encoded, 21000);
}

// Random texts of characters GBK holds, as iconv converts them whole.
TEST(CodePageAgainstIconv, RandomTexts) {
  std::mt19937 random(20261216);
  std::vector<std::u16string> held;
  for (std::uint32_t c = 1; c < 0x10000; c += 7) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::u16string unit(1, static_cast<char16_t>(c));
    if (Iconv("CP936", "UTF-16LE", ToUtf16Le(unit))) held.push_back(unit);
  }
  for (int round = 0; round < 300; ++round) {
    std::u16string wide;
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i)
      wide += random() % 3 == 0 ? std::u16string(1, static_cast<char16_t>(0x20 + random() % 95))
                                : held[random() % held.size()];
    const auto gbk = Iconv("CP936", "UTF-16LE", ToUtf16Le(wide));
    const auto utf8 = Iconv("UTF-8", "UTF-16LE", ToUtf16Le(wide));
    ASSERT_TRUE(gbk && utf8);
    ASSERT_EQ(WideToMultiByte(kCodePageGbk, wide), *gbk);
    ASSERT_EQ(MultiByteToWide(kCodePageGbk, *gbk), wide);
    ASSERT_EQ(Utf8BytesToGbk(*utf8), *gbk);
    ASSERT_EQ(Utf8TextToGbk(*utf8), *gbk);
  }
}

// Random bytes, UTF-8 or not: the one-pass conversion gives what decoding to
// UTF-16 and encoding that gives, with and without the composite check.
TEST(CodePageAgainstIconv, OnePassEqualsTwoPassesOnAnyBytes) {
  std::mt19937 random(61216);
  const std::string pieces[] = {"a",
                                "e",
                                "A",
                                "\xCC\x81",
                                "\xCC\x80",
                                "\xCD\xAF",
                                "\xCC",
                                "\xF0\x9F\x98\x80",
                                "\xFF",
                                "\x80",
                                "\xE4\xBD\xA0",
                                "\xED\xA0\x80",
                                "\xC0\xAF",
                                "\xF4\x90\x80\x80",
                                "\xE0\x80",
                                "\x00",
                                "\xC3\xA9",
                                "\xEF\xBF\xBD"};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i)
      bytes += random() % 4 == 0 ? std::string(1, static_cast<char>(random() % 256))
                                 : pieces[random() % std::size(pieces)];
    for (const bool composite : {false, true}) {
      ASSERT_EQ(Utf8ToMultiByte(kCodePageGbk, bytes, composite),
                WideToMultiByte(kCodePageGbk, MultiByteToWide(kCodePageUtf8, bytes), composite))
          << composite << " " << testing::PrintToString(bytes);
    }
  }
}

// The classes of a hostile answer, each with what the Windows converter makes of it.
TEST(CodePageAgainstIconv, HostileInputClasses) {
  const struct {
    const char* name;
    std::string utf8, gbk;
  } cases[] = {
      {"emoji: each unit of the pair a default character",
       "\xF0\x9F\x98\x80"
       "a",
       "??a"},
      {"0xFF: one replacement each", "\xFF\xFF", "??"},
      {"invalid: a maximal invalid subsequence is one replacement",
       "\xE4\xBD"
       "a\xC0\xAF",
       "?a??"},
      {"a letter and a combining acute that GBK holds composed", "a\xCC\x81", "\xA8\xA2"},
      {"a letter GBK lacks composed: letter and mark apart", "A\xCC\x81", "A?"},
      {"a mark alone", "\xCC\x81", "?"},
      {"a mark after a composed letter", "a\xCC\x81\xCC\x81", "\xA8\xA2?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8BytesToGbk(c.utf8), c.gbk) << c.name;
  // 0xFF in GBK text reads as U+F8F5 and goes back to 0xFF.
  EXPECT_EQ(WideToMultiByte(kCodePageGbk, MultiByteToWide(kCodePageGbk, "\xFF\xFF")), "\xFF\xFF");
}

}  // namespace
}  // namespace vexo::platform

// Code pages on the Linux build: the same results as the Windows converters
// for the client's code pages. GBK is table-driven: the tables are filled
// once, at first use, from iconv (CP936) with the Windows code page's extra
// mappings (the user-defined areas and 0xFF), so that a conversion costs a
// look-up per character whatever the input (invalid bytes, characters GBK
// cannot hold) instead of a converter call per character. UTF-8 is our own
// codec, replacing each maximal invalid subsequence by U+FFFD as the Windows
// converter does; UTF-8 to GBK goes in one pass without a UTF-16 copy.
#include <iconv.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/codepage.h"
#include "platform/gb18030.h"

namespace vexo::platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kDefaultChar = '?';

// ---- UTF-8 ----

// The next character of UTF-8 at `i`: U+FFFD for a maximal invalid
// subsequence; `i` moves past what it used.
inline char32_t NextUtf8(const unsigned char* s, size_t n, size_t& i) {
  const unsigned char b = s[i++];
  if (b < 0x80) return b;
  int need = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2, cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3, cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < need; ++k) {
    if (i >= n || s[i] < lo || s[i] > hi) return kReplacement;
    cp = (cp << 6) | (s[i++] & 0x3F);
    lo = 0x80, hi = 0xBF;
  }
  return cp;
}

// Each byte gives at most one unit (four give two): the result is written
// into room of the input's size through a pointer, not unit by unit with
// push_back, whose length and capacity checks cost more than the decoding.
std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  char16_t* o = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      *o++ = s[i++];
      continue;
    }
    char32_t cp = NextUtf8(s, n, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

// The code point of the unit at `i`, a surrogate pair taken whole (`i` moves
// to its second unit); a lone surrogate is U+FFFD.
inline uint32_t CodePointAt(std::u16string_view wide, size_t& i) {
  uint32_t cp = wide[i];
  if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
    cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
    ++i;
  } else if (cp >= 0xD800 && cp <= 0xDFFF) {
    cp = kReplacement;
  }
  return cp;
}

inline size_t Utf8Length(uint32_t cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Sized exactly first, then written through a pointer (see DecodeUtf8).
std::string EncodeUtf8(std::u16string_view wide) {
  size_t size = 0;
  for (size_t i = 0; i < wide.size(); ++i) size += Utf8Length(CodePointAt(wide, i));
  std::string out(size, '\0');
  char* o = out.data();
  for (size_t i = 0; i < wide.size(); ++i) {
    const uint32_t cp = CodePointAt(wide, i);
    if (cp < 0x80) {
      *o++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *o++ = static_cast<char>(0xC0 | (cp >> 6));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (cp >> 12));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (cp >> 18));
      *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// ---- GBK (code page 936) ----

// The Windows code page maps its user-defined areas to the private use area,
// which iconv's CP936 leaves out.
struct UserArea {
  unsigned char leadFirst, leadLast, trailFirst, trailLast;
  char16_t puaFirst;
};
constexpr std::array<UserArea, 3> kUserAreas{{
    {0xAA, 0xAF, 0xA1, 0xFE, 0xE000},
    {0xF8, 0xFE, 0xA1, 0xFE, 0xE234},
    {0xA1, 0xA7, 0x40, 0xA0, 0xE4C6},
}};
constexpr char16_t kByteFF = 0xF8F5;

int TrailIndex(const UserArea& a, unsigned char trail) {
  // Trail bytes skip 0x7F.
  int index = trail - a.trailFirst;
  if (a.trailFirst < 0x7F && trail > 0x7F) --index;
  return index;
}
int TrailsPerLead(const UserArea& a) { return TrailIndex(a, a.trailLast) + 1; }

// Fills the user areas' pairs of the table of pairs (lead 0x81 first).
void DecodeUserAreas(char16_t* pair) {
  for (const auto& a : kUserAreas) {
    for (int lead = a.leadFirst; lead <= a.leadLast; ++lead) {
      for (int trail = a.trailFirst; trail <= a.trailLast; ++trail) {
        if (trail == 0x7F) continue;
        pair[(lead - 0x81) * 256 + trail] =
            static_cast<char16_t>(a.puaFirst + (lead - a.leadFirst) * TrailsPerLead(a) +
                                  TrailIndex(a, static_cast<unsigned char>(trail)));
      }
    }
  }
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  void Reset() {
    if (ok()) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  // Converts as much as it can; returns false at an input it cannot convert,
  // with `in` left at that input.
  bool Convert(const char*& in, size_t& inLeft, std::string& out) {
    char buffer[4096];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t room = sizeof buffer;
      char* src = const_cast<char*>(in);
      const size_t r = iconv(cd_, &src, &inLeft, &dst, &room);
      in = src;
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

// Whether iconv converts `in` whole into exactly one UTF-16 unit, or one
// unit into one or two bytes.
bool ConvertOne(Iconv& cv, std::string_view in, std::string& out) {
  cv.Reset();
  out.clear();
  const char* src = in.data();
  size_t left = in.size();
  return cv.Convert(src, left, out) && left == 0;
}

// The whole code page as tables: one look-up a character either way.
struct GbkTables {
  static constexpr std::uint16_t kNone = 0xFFFF;  // no GBK bytes for the unit
  char16_t single[256];                           // a byte that is no lead, or a final lead
  char16_t pair[126 * 256];                       // lead 0x81..0xFE, any second byte
  // A single byte b as b, two bytes as lead * 256 + trail (lead >= 0x81).
  std::uint16_t encode[0x10000];

  void DecodeLead(Iconv& decoder, int lead);

  GbkTables() {
    Iconv decoder("UTF-16LE", "CP936");
    std::string out;
    const auto unit = [&out] {
      return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                   (static_cast<unsigned char>(out[1]) << 8));
    };
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      single[b] = b == 0xFF ? kByteFF
                  : decoder.ok() && ConvertOne(decoder, std::string_view(&byte, 1), out) && out.size() == 2
                      ? unit()
                  : b < 0x80 ? static_cast<char16_t>(b)
                             : kDefaultChar;
      if (b >= 0x81 && b <= 0xFE) single[b] = kDefaultChar;  // a lead with nothing after it
    }
    std::fill(std::begin(pair), std::end(pair), static_cast<char16_t>(kDefaultChar));
    DecodeUserAreas(pair);
    if (decoder.ok()) {
      for (int lead = 0x81; lead <= 0xFE; ++lead) DecodeLead(decoder, lead);
    }
    // Encoding is decoding inverted, the first bytes to give a unit winning
    // (single bytes before pairs): the same table iconv's encoder gives unit
    // by unit, user areas and 0xFF included, without 65,536 converter calls.
    std::fill(std::begin(encode), std::end(encode), kNone);
    for (int b = 0; b < 256; ++b)
      if (encode[single[b]] == kNone) encode[single[b]] = static_cast<std::uint16_t>(b);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0; trail < 256; ++trail) {
        const char16_t c = pair[(lead - 0x81) * 256 + trail];
        if (encode[c] == kNone) encode[c] = static_cast<std::uint16_t>(lead << 8 | trail);
      }
    }
  }
};

// The pairs of one lead byte whose second byte can follow a lead (0x40 to
// 0xFE but 0x7F; iconv takes no other), converted in as few calls as there
// are pairs it refuses: each valid pair gives one unit. The user areas'
// pairs, filled already, are left out: iconv refuses them one by one, and
// the thousands of calls that took were most of the tables' cost on a
// first conversion.
void GbkTables::DecodeLead(Iconv& decoder, int lead) {
  std::string in;
  std::vector<int> trails;
  for (int trail = 0x40; trail <= 0xFE; ++trail) {
    if (trail == 0x7F || pair[(lead - 0x81) * 256 + trail] != kDefaultChar) continue;
    in += static_cast<char>(lead);
    in += static_cast<char>(trail);
    trails.push_back(trail);
  }
  size_t done = 0;  // pairs taken
  while (done < trails.size()) {
    decoder.Reset();
    std::string out;
    const char* src = in.data() + done * 2;
    size_t left = in.size() - done * 2;
    const bool whole = decoder.Convert(src, left, out);
    const size_t converted = out.size() / 2;
    for (size_t k = 0; k < converted && done + k < trails.size(); ++k)
      pair[(lead - 0x81) * 256 + trails[done + k]] = static_cast<char16_t>(
          static_cast<unsigned char>(out[2 * k]) | (static_cast<unsigned char>(out[2 * k + 1]) << 8));
    done += converted;
    if (!whole) ++done;  // refused: the user area's unit or the default character stays
  }
}

const GbkTables& Gbk() {
  static const auto* tables = new GbkTables();  // lives for the process: converters run on any thread
  return *tables;
}

// Writes the GBK bytes of one unit at `out`, "?" for a unit GBK lacks; returns the end.
inline char* PutGbk(const GbkTables& t, char16_t c, char* out) {
  const std::uint16_t code = t.encode[c];
  if (code == GbkTables::kNone) {
    *out++ = kDefaultChar;
  } else if (code < 0x100) {
    *out++ = static_cast<char>(code);
  } else {
    *out++ = static_cast<char>(code >> 8);
    *out++ = static_cast<char>(code & 0xFF);
  }
  return out;
}

// Room of many megabytes is faulted in 2 MB pages instead of 4 KB ones: a
// fault costs far more than the bytes it maps.
void AdviseHugePages(char* data, std::size_t size) {
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  if (size < 4 * kHugePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
}

// A conversion written a block at a time into room on the stack and
// appended to the result from there: the result is reserved once, for the
// most it can take, and only the bytes written are ever touched. Sizing it
// exactly first took a second walk over the text, and filling a zeroed
// string wrote each of its bytes twice; on a big answer, fresh memory
// written costs more than the look-ups. `run` converts the characters that
// start at `i` before `stop`, at most `perUnit` units of the result an
// input unit (a character or a run started before `stop` at most kMostPut
// units past it), moves `i` past them and returns the end of what it wrote:
// the loop over a block's characters is its own, with no test of the room
// left.
constexpr std::size_t kMostPut = 512;

template <class Out = std::string, class Unit, class Run>
Out ByBlocks(const Unit* s, size_t n, std::size_t perUnit, Run run) {
  constexpr std::size_t kBlock = 16 * 1024;
  Out out;
  out.reserve(n * perUnit);
  AdviseHugePages(reinterpret_cast<char*>(out.data()), out.capacity() * sizeof(out[0]));
  typename Out::value_type block[kBlock + kMostPut];
  for (size_t i = 0; i < n;) {
    const size_t stop = std::min(n, i + kBlock / perUnit);
    const auto* const end = run(s, n, i, stop, block);
    out.append(block, static_cast<size_t>(end - block));
  }
  return out;
}

// A run made of a conversion of one character (or a short run) at a time.
template <class Put>
auto EachCharacter(Put put) {
  return [put](const auto* s, size_t n, size_t& i, size_t stop, char* o) {
    while (i < stop) o = put(s, n, i, o);
    return o;
  };
}

// What GBK lacks becomes "?": never more than two bytes a unit.
std::string EncodeGbk(std::u16string_view wide) {
  const GbkTables& t = Gbk();
  return ByBlocks(wide.data(), wide.size(), 2,
                  EachCharacter([&t](const char16_t* s, size_t, size_t& i, char* o) {
                    const char16_t c = s[i++];
                    if (c < 0x80) {
                      *o = static_cast<char>(c);
                      return o + 1;
                    }
                    return PutGbk(t, c, o);
                  }));
}

// How many of the eight bytes at `at` are ASCII before the first that is
// not (ASCII stands for itself in GBK), the eight in `eight`; 0 where fewer
// than eight are left before `stop`. A run of ASCII is copied eight bytes at
// a time, and a short run between characters in one step, the bytes after
// it written over by what follows (little-endian: the first byte lowest).
inline size_t AsciiRun(const unsigned char* s, size_t at, size_t stop, std::uint64_t& eight) {
  if (at + 8 > stop) return 0;
  std::memcpy(&eight, s + at, 8);
  const std::uint64_t high = eight & 0x8080808080808080u;
  return high == 0 ? 8 : static_cast<size_t>(std::countr_zero(high)) / 8;
}

// GBK to UTF-16, never more units than bytes. The result is reserved and
// written a block at a time as the conversions below are: sized exactly
// first, it took a walk over the text to count the characters and a fill
// with zeros before the units went in.
std::u16string DecodeGbk(std::string_view bytes) {
  const GbkTables& t = Gbk();
  const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
  return ByBlocks<std::u16string>(
      text, bytes.size(), 1, [&t](const unsigned char* s, size_t n, size_t& i, size_t stop, char16_t* o) {
        size_t at = i;  // kept in a local: each unit written might have moved it through the reference
        while (at < stop) {
          const unsigned char b = s[at];
          std::uint64_t eight;
          size_t run;
          if (b < 0x80 && (run = AsciiRun(s, at, stop, eight)) > 0) {
            for (int k = 0; k < 8; ++k) o[k] = static_cast<char16_t>((eight >> (8 * k)) & 0xFF);
            at += run;
            o += run;
          } else if (b < 0x80) {
            *o++ = b;
            ++at;
          } else if (b >= 0x81 && b <= 0xFE && at + 1 < n) {
            *o++ = t.pair[(b - 0x81) * 256 + s[at + 1]];
            at += 2;
          } else {
            *o++ = t.single[b];
            ++at;
          }
        }
        i = at;
        return o;
      });
}

// What each GBK character becomes, as DecodeGbk reads characters: made
// once from the unit of each table entry, then looked up per character of a
// text. An entry holds the bytes to write, lowest first, in its low three
// bytes and how many in its high byte: a character is one load, one
// four-byte store and an addition. Which table, and how far the text moves,
// is a test of the first byte alone, never of the entry loaded, so that the
// next character's look-up need not wait for this one's.
struct GbkSteps {
  std::uint32_t single[256];
  std::uint32_t pair[126 * 256];
  static constexpr std::uint32_t Entry(std::uint32_t bytes, std::uint32_t count) {
    return bytes | count << 24;
  }
  // `of` gives a unit's entry.
  template <class Of>
  GbkSteps(const GbkTables& t, Of of) {
    for (int b = 0; b < 256; ++b) single[b] = of(t.single[b]);
    for (int k = 0; k < 126 * 256; ++k) pair[k] = of(t.pair[k]);
  }
  // Converts the characters from `i` before `stop`. The position is kept in
  // a local: through the reference, every byte written might have moved it.
  char* Run(const unsigned char* s, size_t n, size_t& i, size_t stop, char* o) const {
    size_t at = i;
    while (at < stop) {
      const unsigned char b = s[at];
      if (b < 0x80) {
        std::uint64_t eight;
        if (const size_t run = AsciiRun(s, at, stop, eight); run > 0) {
          std::memcpy(o, &eight, 8);
          at += run;
          o += run;
        } else {
          *o++ = static_cast<char>(b);
          ++at;
        }
        continue;
      }
      std::uint32_t e;
      if (b >= 0x81 && b <= 0xFE && at + 1 < n) {
        e = pair[(b - 0x81) * 256 + s[at + 1]];
        at += 2;
      } else {
        e = single[b];
        ++at;
      }
      // Little-endian: the first byte lowest; what lies past the count is written over.
      std::memcpy(o, &e, 4);
      o += e >> 24;
    }
    i = at;
    return o;
  }
};

// GBK straight to UTF-8, without the UTF-16 copy: GBK's units are all of
// the basic plane and none a surrogate, so each one is a code point.
std::string GbkToUtf8(std::string_view bytes) {
  static const auto* const steps = new GbkSteps(Gbk(), [](char16_t u) -> std::uint32_t {
    if (u < 0x80) return GbkSteps::Entry(u, 1);
    if (u < 0x800) return GbkSteps::Entry((0x80u | (u & 0x3F)) << 8 | (0xC0u | (u >> 6)), 2);
    return GbkSteps::Entry(
        (0x80u | (u & 0x3F)) << 16 | (0x80u | ((u >> 6) & 0x3F)) << 8 | (0xE0u | (u >> 12)), 3);
  });  // lives for the process, as the tables do
  // A byte gives at most three: one alone gives the most (0x80, 0xFF).
  const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
  return ByBlocks(text, bytes.size(), 3,
                  [](const unsigned char* s, size_t n, size_t& i, size_t stop, char* o) {
                    return steps->Run(s, n, i, stop, o);
                  });
}

// GBK through UTF-16 and back in one pass: what each character comes back
// as is looked up once per table entry, not per character of the text.
std::string GbkRoundTrip(std::string_view bytes) {
  const GbkTables& t = Gbk();
  // As GbkTables::encode holds codes, the lead byte first; what GBK lacks
  // comes back as "?".
  static const auto* const steps = new GbkSteps(t, [&t](char16_t u) -> std::uint32_t {
    const std::uint16_t code = t.encode[u];
    if (code == GbkTables::kNone) return GbkSteps::Entry(static_cast<std::uint32_t>(kDefaultChar), 1);
    if (code < 0x100) return GbkSteps::Entry(code, 1);
    return GbkSteps::Entry(static_cast<std::uint32_t>(code >> 8) | (code & 0xFFu) << 8, 2);
  });  // lives for the process, as the tables do
  // Never longer: a character comes back as one or two bytes, a pair as at most two.
  const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
  return ByBlocks(text, bytes.size(), 1,
                  [](const unsigned char* s, size_t n, size_t& i, size_t stop, char* o) {
                    return steps->Run(s, n, i, stop, o);
                  });
}

// ---- composite check ----

struct Composite {
  char16_t base, mark, composed;
};
// Latin letters whose canonical form is a base letter and one combining mark.
constexpr Composite kComposites[] = {
    {0x0041, 0x0300, 0x00C0}, {0x0041, 0x0301, 0x00C1}, {0x0041, 0x0302, 0x00C2}, {0x0041, 0x0303, 0x00C3},
    {0x0041, 0x0304, 0x0100}, {0x0041, 0x0306, 0x0102}, {0x0041, 0x0307, 0x0226}, {0x0041, 0x0308, 0x00C4},
    {0x0041, 0x0309, 0x1EA2}, {0x0041, 0x030A, 0x00C5}, {0x0041, 0x030C, 0x01CD}, {0x0041, 0x030F, 0x0200},
    {0x0041, 0x0311, 0x0202}, {0x0041, 0x0323, 0x1EA0}, {0x0041, 0x0325, 0x1E00}, {0x0041, 0x0328, 0x0104},
    {0x0042, 0x0307, 0x1E02}, {0x0042, 0x0323, 0x1E04}, {0x0042, 0x0331, 0x1E06}, {0x0043, 0x0301, 0x0106},
    {0x0043, 0x0302, 0x0108}, {0x0043, 0x0307, 0x010A}, {0x0043, 0x030C, 0x010C}, {0x0043, 0x0327, 0x00C7},
    {0x0044, 0x0307, 0x1E0A}, {0x0044, 0x030C, 0x010E}, {0x0044, 0x0323, 0x1E0C}, {0x0044, 0x0327, 0x1E10},
    {0x0044, 0x032D, 0x1E12}, {0x0044, 0x0331, 0x1E0E}, {0x0045, 0x0300, 0x00C8}, {0x0045, 0x0301, 0x00C9},
    {0x0045, 0x0302, 0x00CA}, {0x0045, 0x0303, 0x1EBC}, {0x0045, 0x0304, 0x0112}, {0x0045, 0x0306, 0x0114},
    {0x0045, 0x0307, 0x0116}, {0x0045, 0x0308, 0x00CB}, {0x0045, 0x0309, 0x1EBA}, {0x0045, 0x030C, 0x011A},
    {0x0045, 0x030F, 0x0204}, {0x0045, 0x0311, 0x0206}, {0x0045, 0x0323, 0x1EB8}, {0x0045, 0x0327, 0x0228},
    {0x0045, 0x0328, 0x0118}, {0x0045, 0x032D, 0x1E18}, {0x0045, 0x0330, 0x1E1A}, {0x0046, 0x0307, 0x1E1E},
    {0x0047, 0x0301, 0x01F4}, {0x0047, 0x0302, 0x011C}, {0x0047, 0x0304, 0x1E20}, {0x0047, 0x0306, 0x011E},
    {0x0047, 0x0307, 0x0120}, {0x0047, 0x030C, 0x01E6}, {0x0047, 0x0327, 0x0122}, {0x0048, 0x0302, 0x0124},
    {0x0048, 0x0307, 0x1E22}, {0x0048, 0x0308, 0x1E26}, {0x0048, 0x030C, 0x021E}, {0x0048, 0x0323, 0x1E24},
    {0x0048, 0x0327, 0x1E28}, {0x0048, 0x032E, 0x1E2A}, {0x0049, 0x0300, 0x00CC}, {0x0049, 0x0301, 0x00CD},
    {0x0049, 0x0302, 0x00CE}, {0x0049, 0x0303, 0x0128}, {0x0049, 0x0304, 0x012A}, {0x0049, 0x0306, 0x012C},
    {0x0049, 0x0307, 0x0130}, {0x0049, 0x0308, 0x00CF}, {0x0049, 0x0309, 0x1EC8}, {0x0049, 0x030C, 0x01CF},
    {0x0049, 0x030F, 0x0208}, {0x0049, 0x0311, 0x020A}, {0x0049, 0x0323, 0x1ECA}, {0x0049, 0x0328, 0x012E},
    {0x0049, 0x0330, 0x1E2C}, {0x004A, 0x0302, 0x0134}, {0x004B, 0x0301, 0x1E30}, {0x004B, 0x030C, 0x01E8},
    {0x004B, 0x0323, 0x1E32}, {0x004B, 0x0327, 0x0136}, {0x004B, 0x0331, 0x1E34}, {0x004C, 0x0301, 0x0139},
    {0x004C, 0x030C, 0x013D}, {0x004C, 0x0323, 0x1E36}, {0x004C, 0x0327, 0x013B}, {0x004C, 0x032D, 0x1E3C},
    {0x004C, 0x0331, 0x1E3A}, {0x004D, 0x0301, 0x1E3E}, {0x004D, 0x0307, 0x1E40}, {0x004D, 0x0323, 0x1E42},
    {0x004E, 0x0300, 0x01F8}, {0x004E, 0x0301, 0x0143}, {0x004E, 0x0303, 0x00D1}, {0x004E, 0x0307, 0x1E44},
    {0x004E, 0x030C, 0x0147}, {0x004E, 0x0323, 0x1E46}, {0x004E, 0x0327, 0x0145}, {0x004E, 0x032D, 0x1E4A},
    {0x004E, 0x0331, 0x1E48}, {0x004F, 0x0300, 0x00D2}, {0x004F, 0x0301, 0x00D3}, {0x004F, 0x0302, 0x00D4},
    {0x004F, 0x0303, 0x00D5}, {0x004F, 0x0304, 0x014C}, {0x004F, 0x0306, 0x014E}, {0x004F, 0x0307, 0x022E},
    {0x004F, 0x0308, 0x00D6}, {0x004F, 0x0309, 0x1ECE}, {0x004F, 0x030B, 0x0150}, {0x004F, 0x030C, 0x01D1},
    {0x004F, 0x030F, 0x020C}, {0x004F, 0x0311, 0x020E}, {0x004F, 0x031B, 0x01A0}, {0x004F, 0x0323, 0x1ECC},
    {0x004F, 0x0328, 0x01EA}, {0x0050, 0x0301, 0x1E54}, {0x0050, 0x0307, 0x1E56}, {0x0052, 0x0301, 0x0154},
    {0x0052, 0x0307, 0x1E58}, {0x0052, 0x030C, 0x0158}, {0x0052, 0x030F, 0x0210}, {0x0052, 0x0311, 0x0212},
    {0x0052, 0x0323, 0x1E5A}, {0x0052, 0x0327, 0x0156}, {0x0052, 0x0331, 0x1E5E}, {0x0053, 0x0301, 0x015A},
    {0x0053, 0x0302, 0x015C}, {0x0053, 0x0307, 0x1E60}, {0x0053, 0x030C, 0x0160}, {0x0053, 0x0323, 0x1E62},
    {0x0053, 0x0326, 0x0218}, {0x0053, 0x0327, 0x015E}, {0x0054, 0x0307, 0x1E6A}, {0x0054, 0x030C, 0x0164},
    {0x0054, 0x0323, 0x1E6C}, {0x0054, 0x0326, 0x021A}, {0x0054, 0x0327, 0x0162}, {0x0054, 0x032D, 0x1E70},
    {0x0054, 0x0331, 0x1E6E}, {0x0055, 0x0300, 0x00D9}, {0x0055, 0x0301, 0x00DA}, {0x0055, 0x0302, 0x00DB},
    {0x0055, 0x0303, 0x0168}, {0x0055, 0x0304, 0x016A}, {0x0055, 0x0306, 0x016C}, {0x0055, 0x0308, 0x00DC},
    {0x0055, 0x0309, 0x1EE6}, {0x0055, 0x030A, 0x016E}, {0x0055, 0x030B, 0x0170}, {0x0055, 0x030C, 0x01D3},
    {0x0055, 0x030F, 0x0214}, {0x0055, 0x0311, 0x0216}, {0x0055, 0x031B, 0x01AF}, {0x0055, 0x0323, 0x1EE4},
    {0x0055, 0x0324, 0x1E72}, {0x0055, 0x0328, 0x0172}, {0x0055, 0x032D, 0x1E76}, {0x0055, 0x0330, 0x1E74},
    {0x0056, 0x0303, 0x1E7C}, {0x0056, 0x0323, 0x1E7E}, {0x0057, 0x0300, 0x1E80}, {0x0057, 0x0301, 0x1E82},
    {0x0057, 0x0302, 0x0174}, {0x0057, 0x0307, 0x1E86}, {0x0057, 0x0308, 0x1E84}, {0x0057, 0x0323, 0x1E88},
    {0x0058, 0x0307, 0x1E8A}, {0x0058, 0x0308, 0x1E8C}, {0x0059, 0x0300, 0x1EF2}, {0x0059, 0x0301, 0x00DD},
    {0x0059, 0x0302, 0x0176}, {0x0059, 0x0303, 0x1EF8}, {0x0059, 0x0304, 0x0232}, {0x0059, 0x0307, 0x1E8E},
    {0x0059, 0x0308, 0x0178}, {0x0059, 0x0309, 0x1EF6}, {0x0059, 0x0323, 0x1EF4}, {0x005A, 0x0301, 0x0179},
    {0x005A, 0x0302, 0x1E90}, {0x005A, 0x0307, 0x017B}, {0x005A, 0x030C, 0x017D}, {0x005A, 0x0323, 0x1E92},
    {0x005A, 0x0331, 0x1E94}, {0x0061, 0x0300, 0x00E0}, {0x0061, 0x0301, 0x00E1}, {0x0061, 0x0302, 0x00E2},
    {0x0061, 0x0303, 0x00E3}, {0x0061, 0x0304, 0x0101}, {0x0061, 0x0306, 0x0103}, {0x0061, 0x0307, 0x0227},
    {0x0061, 0x0308, 0x00E4}, {0x0061, 0x0309, 0x1EA3}, {0x0061, 0x030A, 0x00E5}, {0x0061, 0x030C, 0x01CE},
    {0x0061, 0x030F, 0x0201}, {0x0061, 0x0311, 0x0203}, {0x0061, 0x0323, 0x1EA1}, {0x0061, 0x0325, 0x1E01},
    {0x0061, 0x0328, 0x0105}, {0x0062, 0x0307, 0x1E03}, {0x0062, 0x0323, 0x1E05}, {0x0062, 0x0331, 0x1E07},
    {0x0063, 0x0301, 0x0107}, {0x0063, 0x0302, 0x0109}, {0x0063, 0x0307, 0x010B}, {0x0063, 0x030C, 0x010D},
    {0x0063, 0x0327, 0x00E7}, {0x0064, 0x0307, 0x1E0B}, {0x0064, 0x030C, 0x010F}, {0x0064, 0x0323, 0x1E0D},
    {0x0064, 0x0327, 0x1E11}, {0x0064, 0x032D, 0x1E13}, {0x0064, 0x0331, 0x1E0F}, {0x0065, 0x0300, 0x00E8},
    {0x0065, 0x0301, 0x00E9}, {0x0065, 0x0302, 0x00EA}, {0x0065, 0x0303, 0x1EBD}, {0x0065, 0x0304, 0x0113},
    {0x0065, 0x0306, 0x0115}, {0x0065, 0x0307, 0x0117}, {0x0065, 0x0308, 0x00EB}, {0x0065, 0x0309, 0x1EBB},
    {0x0065, 0x030C, 0x011B}, {0x0065, 0x030F, 0x0205}, {0x0065, 0x0311, 0x0207}, {0x0065, 0x0323, 0x1EB9},
    {0x0065, 0x0327, 0x0229}, {0x0065, 0x0328, 0x0119}, {0x0065, 0x032D, 0x1E19}, {0x0065, 0x0330, 0x1E1B},
    {0x0066, 0x0307, 0x1E1F}, {0x0067, 0x0301, 0x01F5}, {0x0067, 0x0302, 0x011D}, {0x0067, 0x0304, 0x1E21},
    {0x0067, 0x0306, 0x011F}, {0x0067, 0x0307, 0x0121}, {0x0067, 0x030C, 0x01E7}, {0x0067, 0x0327, 0x0123},
    {0x0068, 0x0302, 0x0125}, {0x0068, 0x0307, 0x1E23}, {0x0068, 0x0308, 0x1E27}, {0x0068, 0x030C, 0x021F},
    {0x0068, 0x0323, 0x1E25}, {0x0068, 0x0327, 0x1E29}, {0x0068, 0x032E, 0x1E2B}, {0x0068, 0x0331, 0x1E96},
    {0x0069, 0x0300, 0x00EC}, {0x0069, 0x0301, 0x00ED}, {0x0069, 0x0302, 0x00EE}, {0x0069, 0x0303, 0x0129},
    {0x0069, 0x0304, 0x012B}, {0x0069, 0x0306, 0x012D}, {0x0069, 0x0308, 0x00EF}, {0x0069, 0x0309, 0x1EC9},
    {0x0069, 0x030C, 0x01D0}, {0x0069, 0x030F, 0x0209}, {0x0069, 0x0311, 0x020B}, {0x0069, 0x0323, 0x1ECB},
    {0x0069, 0x0328, 0x012F}, {0x0069, 0x0330, 0x1E2D}, {0x006A, 0x0302, 0x0135}, {0x006A, 0x030C, 0x01F0},
    {0x006B, 0x0301, 0x1E31}, {0x006B, 0x030C, 0x01E9}, {0x006B, 0x0323, 0x1E33}, {0x006B, 0x0327, 0x0137},
    {0x006B, 0x0331, 0x1E35}, {0x006C, 0x0301, 0x013A}, {0x006C, 0x030C, 0x013E}, {0x006C, 0x0323, 0x1E37},
    {0x006C, 0x0327, 0x013C}, {0x006C, 0x032D, 0x1E3D}, {0x006C, 0x0331, 0x1E3B}, {0x006D, 0x0301, 0x1E3F},
    {0x006D, 0x0307, 0x1E41}, {0x006D, 0x0323, 0x1E43}, {0x006E, 0x0300, 0x01F9}, {0x006E, 0x0301, 0x0144},
    {0x006E, 0x0303, 0x00F1}, {0x006E, 0x0307, 0x1E45}, {0x006E, 0x030C, 0x0148}, {0x006E, 0x0323, 0x1E47},
    {0x006E, 0x0327, 0x0146}, {0x006E, 0x032D, 0x1E4B}, {0x006E, 0x0331, 0x1E49}, {0x006F, 0x0300, 0x00F2},
    {0x006F, 0x0301, 0x00F3}, {0x006F, 0x0302, 0x00F4}, {0x006F, 0x0303, 0x00F5}, {0x006F, 0x0304, 0x014D},
    {0x006F, 0x0306, 0x014F}, {0x006F, 0x0307, 0x022F}, {0x006F, 0x0308, 0x00F6}, {0x006F, 0x0309, 0x1ECF},
    {0x006F, 0x030B, 0x0151}, {0x006F, 0x030C, 0x01D2}, {0x006F, 0x030F, 0x020D}, {0x006F, 0x0311, 0x020F},
    {0x006F, 0x031B, 0x01A1}, {0x006F, 0x0323, 0x1ECD}, {0x006F, 0x0328, 0x01EB}, {0x0070, 0x0301, 0x1E55},
    {0x0070, 0x0307, 0x1E57}, {0x0072, 0x0301, 0x0155}, {0x0072, 0x0307, 0x1E59}, {0x0072, 0x030C, 0x0159},
    {0x0072, 0x030F, 0x0211}, {0x0072, 0x0311, 0x0213}, {0x0072, 0x0323, 0x1E5B}, {0x0072, 0x0327, 0x0157},
    {0x0072, 0x0331, 0x1E5F}, {0x0073, 0x0301, 0x015B}, {0x0073, 0x0302, 0x015D}, {0x0073, 0x0307, 0x1E61},
    {0x0073, 0x030C, 0x0161}, {0x0073, 0x0323, 0x1E63}, {0x0073, 0x0326, 0x0219}, {0x0073, 0x0327, 0x015F},
    {0x0074, 0x0307, 0x1E6B}, {0x0074, 0x0308, 0x1E97}, {0x0074, 0x030C, 0x0165}, {0x0074, 0x0323, 0x1E6D},
    {0x0074, 0x0326, 0x021B}, {0x0074, 0x0327, 0x0163}, {0x0074, 0x032D, 0x1E71}, {0x0074, 0x0331, 0x1E6F},
    {0x0075, 0x0300, 0x00F9}, {0x0075, 0x0301, 0x00FA}, {0x0075, 0x0302, 0x00FB}, {0x0075, 0x0303, 0x0169},
    {0x0075, 0x0304, 0x016B}, {0x0075, 0x0306, 0x016D}, {0x0075, 0x0308, 0x00FC}, {0x0075, 0x0309, 0x1EE7},
    {0x0075, 0x030A, 0x016F}, {0x0075, 0x030B, 0x0171}, {0x0075, 0x030C, 0x01D4}, {0x0075, 0x030F, 0x0215},
    {0x0075, 0x0311, 0x0217}, {0x0075, 0x031B, 0x01B0}, {0x0075, 0x0323, 0x1EE5}, {0x0075, 0x0324, 0x1E73},
    {0x0075, 0x0328, 0x0173}, {0x0075, 0x032D, 0x1E77}, {0x0075, 0x0330, 0x1E75}, {0x0076, 0x0303, 0x1E7D},
    {0x0076, 0x0323, 0x1E7F}, {0x0077, 0x0300, 0x1E81}, {0x0077, 0x0301, 0x1E83}, {0x0077, 0x0302, 0x0175},
    {0x0077, 0x0307, 0x1E87}, {0x0077, 0x0308, 0x1E85}, {0x0077, 0x030A, 0x1E98}, {0x0077, 0x0323, 0x1E89},
    {0x0078, 0x0307, 0x1E8B}, {0x0078, 0x0308, 0x1E8D}, {0x0079, 0x0300, 0x1EF3}, {0x0079, 0x0301, 0x00FD},
    {0x0079, 0x0302, 0x0177}, {0x0079, 0x0303, 0x1EF9}, {0x0079, 0x0304, 0x0233}, {0x0079, 0x0307, 0x1E8F},
    {0x0079, 0x0308, 0x00FF}, {0x0079, 0x0309, 0x1EF7}, {0x0079, 0x030A, 0x1E99}, {0x0079, 0x0323, 0x1EF5},
    {0x007A, 0x0301, 0x017A}, {0x007A, 0x0302, 0x1E91}, {0x007A, 0x0307, 0x017C}, {0x007A, 0x030C, 0x017E},
    {0x007A, 0x0323, 0x1E93}, {0x007A, 0x0331, 0x1E95}, {0x00C2, 0x0300, 0x1EA6}, {0x00C2, 0x0301, 0x1EA4},
    {0x00C2, 0x0303, 0x1EAA}, {0x00C2, 0x0309, 0x1EA8}, {0x00C4, 0x0304, 0x01DE}, {0x00C5, 0x0301, 0x01FA},
    {0x00C6, 0x0301, 0x01FC}, {0x00C6, 0x0304, 0x01E2}, {0x00C7, 0x0301, 0x1E08}, {0x00CA, 0x0300, 0x1EC0},
    {0x00CA, 0x0301, 0x1EBE}, {0x00CA, 0x0303, 0x1EC4}, {0x00CA, 0x0309, 0x1EC2}, {0x00CF, 0x0301, 0x1E2E},
    {0x00D4, 0x0300, 0x1ED2}, {0x00D4, 0x0301, 0x1ED0}, {0x00D4, 0x0303, 0x1ED6}, {0x00D4, 0x0309, 0x1ED4},
    {0x00D5, 0x0301, 0x1E4C}, {0x00D5, 0x0304, 0x022C}, {0x00D5, 0x0308, 0x1E4E}, {0x00D6, 0x0304, 0x022A},
    {0x00D8, 0x0301, 0x01FE}, {0x00DC, 0x0300, 0x01DB}, {0x00DC, 0x0301, 0x01D7}, {0x00DC, 0x0304, 0x01D5},
    {0x00DC, 0x030C, 0x01D9}, {0x00E2, 0x0300, 0x1EA7}, {0x00E2, 0x0301, 0x1EA5}, {0x00E2, 0x0303, 0x1EAB},
    {0x00E2, 0x0309, 0x1EA9}, {0x00E4, 0x0304, 0x01DF}, {0x00E5, 0x0301, 0x01FB}, {0x00E6, 0x0301, 0x01FD},
    {0x00E6, 0x0304, 0x01E3}, {0x00E7, 0x0301, 0x1E09}, {0x00EA, 0x0300, 0x1EC1}, {0x00EA, 0x0301, 0x1EBF},
    {0x00EA, 0x0303, 0x1EC5}, {0x00EA, 0x0309, 0x1EC3}, {0x00EF, 0x0301, 0x1E2F}, {0x00F4, 0x0300, 0x1ED3},
    {0x00F4, 0x0301, 0x1ED1}, {0x00F4, 0x0303, 0x1ED7}, {0x00F4, 0x0309, 0x1ED5}, {0x00F5, 0x0301, 0x1E4D},
    {0x00F5, 0x0304, 0x022D}, {0x00F5, 0x0308, 0x1E4F}, {0x00F6, 0x0304, 0x022B}, {0x00F8, 0x0301, 0x01FF},
    {0x00FC, 0x0300, 0x01DC}, {0x00FC, 0x0301, 0x01D8}, {0x00FC, 0x0304, 0x01D6}, {0x00FC, 0x030C, 0x01DA},
    {0x0102, 0x0300, 0x1EB0}, {0x0102, 0x0301, 0x1EAE}, {0x0102, 0x0303, 0x1EB4}, {0x0102, 0x0309, 0x1EB2},
    {0x0103, 0x0300, 0x1EB1}, {0x0103, 0x0301, 0x1EAF}, {0x0103, 0x0303, 0x1EB5}, {0x0103, 0x0309, 0x1EB3},
    {0x0112, 0x0300, 0x1E14}, {0x0112, 0x0301, 0x1E16}, {0x0113, 0x0300, 0x1E15}, {0x0113, 0x0301, 0x1E17},
    {0x014C, 0x0300, 0x1E50}, {0x014C, 0x0301, 0x1E52}, {0x014D, 0x0300, 0x1E51}, {0x014D, 0x0301, 0x1E53},
    {0x015A, 0x0307, 0x1E64}, {0x015B, 0x0307, 0x1E65}, {0x0160, 0x0307, 0x1E66}, {0x0161, 0x0307, 0x1E67},
    {0x0168, 0x0301, 0x1E78}, {0x0169, 0x0301, 0x1E79}, {0x016A, 0x0308, 0x1E7A}, {0x016B, 0x0308, 0x1E7B},
    {0x017F, 0x0307, 0x1E9B}, {0x01A0, 0x0300, 0x1EDC}, {0x01A0, 0x0301, 0x1EDA}, {0x01A0, 0x0303, 0x1EE0},
    {0x01A0, 0x0309, 0x1EDE}, {0x01A0, 0x0323, 0x1EE2}, {0x01A1, 0x0300, 0x1EDD}, {0x01A1, 0x0301, 0x1EDB},
    {0x01A1, 0x0303, 0x1EE1}, {0x01A1, 0x0309, 0x1EDF}, {0x01A1, 0x0323, 0x1EE3}, {0x01AF, 0x0300, 0x1EEA},
    {0x01AF, 0x0301, 0x1EE8}, {0x01AF, 0x0303, 0x1EEE}, {0x01AF, 0x0309, 0x1EEC}, {0x01AF, 0x0323, 0x1EF0},
    {0x01B0, 0x0300, 0x1EEB}, {0x01B0, 0x0301, 0x1EE9}, {0x01B0, 0x0303, 0x1EEF}, {0x01B0, 0x0309, 0x1EED},
    {0x01B0, 0x0323, 0x1EF1}, {0x01B7, 0x030C, 0x01EE}, {0x01EA, 0x0304, 0x01EC}, {0x01EB, 0x0304, 0x01ED},
    {0x0226, 0x0304, 0x01E0}, {0x0227, 0x0304, 0x01E1}, {0x0228, 0x0306, 0x1E1C}, {0x0229, 0x0306, 0x1E1D},
    {0x022E, 0x0304, 0x0230}, {0x022F, 0x0304, 0x0231}, {0x0292, 0x030C, 0x01EF}, {0x1E36, 0x0304, 0x1E38},
    {0x1E37, 0x0304, 0x1E39}, {0x1E5A, 0x0304, 0x1E5C}, {0x1E5B, 0x0304, 0x1E5D}, {0x1E62, 0x0307, 0x1E68},
    {0x1E63, 0x0307, 0x1E69}, {0x1EA0, 0x0302, 0x1EAC}, {0x1EA0, 0x0306, 0x1EB6}, {0x1EA1, 0x0302, 0x1EAD},
    {0x1EA1, 0x0306, 0x1EB7}, {0x1EB8, 0x0302, 0x1EC6}, {0x1EB9, 0x0302, 0x1EC7}, {0x1ECC, 0x0302, 0x1ED8},
    {0x1ECD, 0x0302, 0x1ED9},
};

bool IsCombiningMark(char32_t c) {
  return c >= 0x0300 && c <= 0x036F;
}

// The composites by mark, then base: a mark's letters are a short sorted run.
struct CompositeIndex {
  std::array<Composite, std::size(kComposites)> sorted;
  std::array<std::uint16_t, 0x71> start;  // per mark 0x300..0x36F, and the end
  CompositeIndex() {
    std::copy(std::begin(kComposites), std::end(kComposites), sorted.begin());
    std::sort(sorted.begin(), sorted.end(), [](const Composite& a, const Composite& b) {
      return a.mark != b.mark ? a.mark < b.mark : a.base < b.base;
    });
    std::size_t at = 0;
    for (std::size_t m = 0; m < start.size(); ++m) {
      while (at < sorted.size() && sorted[at].mark < 0x300 + m) ++at;
      start[m] = static_cast<std::uint16_t>(at);
    }
  }
};

char16_t Compose(char32_t base, char32_t mark) {
  static const CompositeIndex index;
  if (!IsCombiningMark(mark) || base > 0xFFFF) return 0;
  const auto first = index.sorted.begin() + index.start[mark - 0x300];
  const auto last = index.sorted.begin() + index.start[mark - 0x300 + 1];
  const auto at =
      std::lower_bound(first, last, base, [](const Composite& c, char32_t b) { return c.base < b; });
  return at != last && at->base == base ? at->composed : 0;
}

// The precomposed letter for a base and a mark where GBK holds it, else 0.
// Letters below U+0100 (all GBK's composed pinyin letters but a few) from a
// table of their own, so that a run of marks costs a look-up each.
char16_t ComposedForGbk(char32_t base, char32_t mark) {
  struct Latin {
    char16_t composed[0x70][0x100] = {};
    Latin() {
      for (const Composite& c : kComposites)
        if (c.base < 0x100 && Gbk().encode[c.composed] != GbkTables::kNone)
          composed[c.mark - 0x300][c.base] = c.composed;
    }
  };
  static const Latin* latin = new Latin();
  if (!IsCombiningMark(mark)) return 0;
  if (base < 0x100) return latin->composed[mark - 0x300][base];
  const char16_t composed = Compose(base, mark);
  return composed != 0 && Gbk().encode[composed] != GbkTables::kNone ? composed : 0;
}

// Composes a letter and the mark after it where the code page holds the
// precomposed letter; otherwise both stay separate characters.
std::u16string ComposeForGbk(std::u16string_view wide) {
  std::u16string out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    if (i + 1 < wide.size() && IsCombiningMark(wide[i + 1])) {
      const char16_t composed = ComposedForGbk(wide[i], wide[i + 1]);
      if (composed != 0) {
        out.push_back(composed);
        ++i;
        continue;
      }
    }
    out.push_back(wide[i]);
  }
  return out;
}

bool IsGbk(unsigned codePage) { return codePage == kCodePageGbk || codePage == kCodePageSystem; }

// UTF-8 straight to GBK: the same bytes as decoding to UTF-16 and encoding
// that, in one pass and without the UTF-16 copy. The result is never longer
// than the input (every character takes at least as many UTF-8 bytes).
std::string Utf8ToGbk(std::string_view bytes, bool compositeCheck) {
  const GbkTables& t = Gbk();
  const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
  return ByBlocks(text, bytes.size(), 1,
                  EachCharacter([&t, compositeCheck](const unsigned char* s, size_t n, size_t& i, char* o) {
                    // A run of ASCII, except a last letter that a mark may follow.
                    if (s[i] < 0x80 && (i + 1 >= n || s[i + 1] < 0x80)) {
                      const size_t stop = std::min(n, i + kMostPut);
                      while (i < stop && s[i] < 0x80 && (i + 1 >= n || s[i + 1] < 0x80))
                        *o++ = static_cast<char>(s[i++]);
                      return o;
                    }
                    if (s[i] >= 0xF5 || (s[i] >= 0x80 && s[i] < 0xC2)) {  // a byte that starts nothing
                      *o = kDefaultChar;
                      ++i;
                      return o + 1;
                    }
                    const char32_t cp = NextUtf8(s, n, i);
                    if (cp == kReplacement) {  // an invalid byte or sequence
                      *o = kDefaultChar;
                      return o + 1;
                    }
                    if (cp >= 0x10000) {  // a surrogate pair: two units GBK lacks
                      *o++ = kDefaultChar;
                      *o = kDefaultChar;
                      return o + 1;
                    }
                    if (compositeCheck && i + 1 < n && (s[i] == 0xCC || s[i] == 0xCD)) {
                      size_t j = i;
                      const char32_t mark = NextUtf8(s, n, j);
                      const char16_t composed = ComposedForGbk(cp, mark);
                      if (composed != 0) {
                        i = j;
                        return PutGbk(t, composed, o);
                      }
                      if (IsCombiningMark(mark)) {  // a mark is never a base: both go as they are
                        i = j;
                        return PutGbk(t, static_cast<char16_t>(mark),
                                      PutGbk(t, static_cast<char16_t>(cp), o));
                      }
                    }
                    return PutGbk(t, static_cast<char16_t>(cp), o);
                  }));
}

}  // namespace

std::u16string MultiByteToWide(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  if (codePage == kCodePageGb18030) return Gb18030ToWide(bytes);
  if (codePage == kCodePageUtf8) return DecodeUtf8(bytes);
  if (IsGbk(codePage)) return DecodeGbk(bytes);
  return {};
}

std::string Utf8ToMultiByte(unsigned codePage, std::string_view utf8, bool compositeCheck) {
  if (utf8.empty()) return {};
  if (IsGbk(codePage)) return Utf8ToGbk(utf8, compositeCheck);
  return WideToMultiByte(codePage, MultiByteToWide(kCodePageUtf8, utf8), compositeCheck);
}

std::string MultiByteToUtf8(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  if (IsGbk(codePage)) return GbkToUtf8(bytes);
  return EncodeUtf8(MultiByteToWide(codePage, bytes));
}

std::string MultiByteRoundTrip(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  if (IsGbk(codePage)) return GbkRoundTrip(bytes);
  return WideToMultiByte(codePage, MultiByteToWide(codePage, bytes));
}

std::string WideToMultiByte(unsigned codePage, std::u16string_view wide, bool compositeCheck) {
  if (wide.empty()) return {};
  if (codePage == kCodePageGb18030) return WideToGb18030(wide);
  if (codePage == kCodePageUtf8) return EncodeUtf8(wide);
  if (IsGbk(codePage)) return compositeCheck ? EncodeGbk(ComposeForGbk(wide)) : EncodeGbk(wide);
  return {};
}

}  // namespace vexo::platform

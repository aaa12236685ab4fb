/*
 * Builds the first page of a Jet 4 database and recognizes one by its leading bytes.
 * BuildHeaderPage fills in the fields as plain values and masks a stretch of them last, while
 * IsJet4Header looks only at bytes outside that stretch and so needs no unmasking.
 */
#include "jet/header.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace vexo::jet {

namespace {

constexpr char kMagic[] = "Standard Jet DB";
constexpr unsigned kMagicOffset = 4, kVersionOffset = 0x14, kMaskedOffset = 0x18, kMaskedSize = 128;
constexpr uint8_t kVersionJet4 = 1;
constexpr unsigned kCodePageOffset = 0x3C, kPasswordOffset = 0x42, kPasswordSize = 40, kSortOrderOffset = 0x6E,
                   kCreatedOffset = 0x72;
constexpr uint16_t kCodePageWestern = 1252;
constexpr uint16_t kSortGeneral = 1033;
// The masked part of the header is XORed with the RC4 stream of this key.
constexpr unsigned char kMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};

// Works in place by XOR, so a second call with the same key restores the data. The key must not be
// empty, as its length is a divisor.
void Rc4(const unsigned char* key, unsigned keyLength, unsigned char* data, unsigned size) {
  unsigned char s[256];
  for (unsigned i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (unsigned i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % keyLength]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  for (unsigned n = 0, i = 0, j = 0; n < size; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    data[n] ^= s[(s[i] + s[j]) & 0xFF];
  }
}

}  // namespace

Bytes BuildHeaderPage(double created) {
  Bytes page(kPageSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(page.data());
  p[1] = 1;
  std::memcpy(p + kMagicOffset, kMagic, sizeof kMagic - 1);
  p[kVersionOffset] = kVersionJet4;
  Put16(p + kCodePageOffset, kCodePageWestern);
  // No password: the field holds only the mask derived from the creation date.
  const uint32_t dateMask = static_cast<uint32_t>(static_cast<int64_t>(std::floor(created)));
  // The whole days of the date, 46023 for 46023.0, fill the 40 bytes ten times over.
  for (unsigned i = 0; i < kPasswordSize; i += 4) Put32(p + kPasswordOffset + i, dateMask);
  Put16(p + kSortOrderOffset, kSortGeneral);
  uint64_t bits;
  std::memcpy(&bits, &created, 8);
  Put64(p + kCreatedOffset, bits);
  // Must come last: bytes 0x18 to 0x97 hold the code page, password, sort order and date written
  // above. The version at 0x14 stays readable.
  Rc4(kMaskKey, sizeof kMaskKey, p + kMaskedOffset, kMaskedSize);
  return page;
}

// Reads up to offset 0x14, so the caller must supply at least 21 bytes.
bool IsJet4Header(const unsigned char* p) {
  return p[0] == 0 && std::memcmp(p + kMagicOffset, kMagic, sizeof kMagic - 1) == 0 &&
         p[kVersionOffset] == kVersionJet4;
}

}  // namespace vexo::jet

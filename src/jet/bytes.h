// Little- and big-endian access to page bytes. Every read is bounds-checked by
// the caller through Page / span sizes; these helpers only assemble values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexo::jet {

using Bytes = std::string;  // raw file or page bytes; may hold zero bytes

inline constexpr std::size_t kPageSize = 4096;

inline uint8_t U8(const unsigned char* p) { return p[0]; }
// Lowest byte first: the bytes 09 04 give 0x0409, which is 1033.
inline uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U24(const unsigned char* p) { return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16); }
// The upper bytes are widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
// more would run into the sign bit.
inline uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t U64(const unsigned char* p) { return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32); }
inline uint32_t BE24(const unsigned char* p) { return (p[0] << 16) | (p[1] << 8) | p[2]; }
inline uint32_t BE32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Bits above the low 16 are ignored, and Put24 and Put32 rely on that when they pass the whole
// value. Put32 of 0x12345678 writes 78 56 34 12.
inline void Put16(unsigned char* p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
inline void Put24(unsigned char* p, uint32_t v) {
  Put16(p, v);
  p[2] = (v >> 16) & 0xFF;
}
inline void Put32(unsigned char* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}
inline void Put64(unsigned char* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}
inline void PutBE24(unsigned char* p, uint32_t v) {
  p[0] = (v >> 16) & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = v & 0xFF;
}
// Highest byte first: 0x12345678 becomes 12 34 56 78, so comparing such bytes from the left orders
// them as the unsigned numbers.
inline void PutBE32(unsigned char* p, uint32_t v) {
  p[0] = (v >> 24) & 0xFF;
  PutBE24(p + 1, v);
}

// Like Put16 it drops the higher bits, so Append32 can hand over the value unmasked.
inline void Append16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Append32(Bytes& b, uint32_t v) {
  Append16(b, v);
  Append16(b, v >> 16);
}

}  // namespace vexo::jet

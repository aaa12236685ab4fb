#include "jet/undo_record.h"

#include <cstring>

namespace vexo::jet {

namespace {

constexpr char kMagic[8] = {'V', 'x', 'J', 'e', 't', 'U', 'n', 'd'};
constexpr std::size_t kHeadSize = sizeof kMagic + 8 + 4;  // magic, old size, page count
constexpr std::size_t kEntrySize = 4 + kPageSize;
constexpr std::size_t kCheckSize = 8;
// A database has fewer pages than this; a larger count is a damaged record.
constexpr uint32_t kMaxPages = 1u << 20;

// FNV-1a: any torn or cut-off write changes it.
uint64_t Checksum(const char* data, std::size_t size) {
  uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

void Append64(Bytes& b, uint64_t v) {
  Append32(b, static_cast<uint32_t>(v));
  Append32(b, static_cast<uint32_t>(v >> 32));
}

}  // namespace

std::filesystem::path UndoPath(const std::filesystem::path& database) {
  std::filesystem::path p = database;
  p += ".undo";
  return p;
}

Bytes MakeUndoRecord(const Bytes& before, const std::vector<uint32_t>& pages) {
  Bytes out(kMagic, sizeof kMagic);
  Append64(out, before.size());
  Append32(out, static_cast<uint32_t>(pages.size()));
  for (uint32_t n : pages) {
    Append32(out, n);
    out.append(before, static_cast<std::size_t>(n) * kPageSize, kPageSize);
  }
  Append64(out, Checksum(out.data(), out.size()));
  return out;
}

bool ApplyUndoRecord(const Bytes& record, Bytes& file, std::vector<uint32_t>& restored, uint64_t& oldSize) {
  if (record.size() < kHeadSize + kCheckSize || std::memcmp(record.data(), kMagic, sizeof kMagic) != 0)
    return false;
  const auto* r = reinterpret_cast<const unsigned char*>(record.data());
  const uint64_t size = U64(r + sizeof kMagic);
  const uint32_t count = U32(r + sizeof kMagic + 8);
  if (count > kMaxPages || record.size() != kHeadSize + count * kEntrySize + kCheckSize) return false;
  if (U64(r + record.size() - kCheckSize) != Checksum(record.data(), record.size() - kCheckSize))
    return false;
  if (size % kPageSize != 0 || size > (static_cast<uint64_t>(kMaxPages) * kPageSize)) return false;
  std::vector<uint32_t> pages;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = U32(r + kHeadSize + i * kEntrySize);
    if ((static_cast<uint64_t>(n) + 1) * kPageSize > size) return false;
    pages.push_back(n);
  }
  file.resize(static_cast<std::size_t>(size), '\0');
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(file.data() + static_cast<std::size_t>(pages[i]) * kPageSize,
                record.data() + kHeadSize + i * kEntrySize + 4, kPageSize);
  }
  restored = std::move(pages);
  oldSize = size;
  return true;
}

}  // namespace vexo::jet

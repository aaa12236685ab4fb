#include "jet/undo_record.h"

#include <cstring>

#include "jet/header.h"

namespace vexo::jet {

namespace {

constexpr char kMagic[8] = {'V', 'x', 'J', 'e', 't', 'U', 'n', '2'};
// Writes are torn no finer than a disk sector.
constexpr std::size_t kSector = 512, kSectors = kPageSize / kSector;
constexpr std::size_t kHeadSize = sizeof kMagic + 8 + 8 + 8 + 4;  // magic, sizes, header print, page count
constexpr std::size_t kEntrySize = 4 + 8 * kSectors + kPageSize;  // number, new prints, old bytes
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

// Every sector of the page on disk holds the old bytes or the new ones.
bool HoldsOldOrNew(const char* disk, const char* before, const unsigned char* newPrints) {
  for (std::size_t s = 0; s < kSectors; ++s) {
    const char* d = disk + s * kSector;
    if (std::memcmp(d, before + s * kSector, kSector) != 0 && Checksum(d, kSector) != U64(newPrints + 8 * s))
      return false;
  }
  return true;
}

}  // namespace

std::filesystem::path UndoPath(const std::filesystem::path& database) {
  std::filesystem::path p = database;
  p += kUndoSuffix;
  return p;
}

std::filesystem::path StaleUndoPath(const std::filesystem::path& database) {
  std::filesystem::path p = UndoPath(database);
  p += ".stale";
  return p;
}

Bytes MakeUndoRecord(uint64_t oldSize, uint64_t newSize, const char* header,
                     const std::vector<UndoPage>& pages) {
  Bytes out(kMagic, sizeof kMagic);
  Append64(out, oldSize);
  Append64(out, newSize);
  Append64(out, Checksum(header, kPageSize));
  Append32(out, static_cast<uint32_t>(pages.size()));
  for (const UndoPage& p : pages) {
    Append32(out, p.number);
    for (std::size_t s = 0; s < kSectors; ++s) Append64(out, Checksum(p.after + s * kSector, kSector));
    out.append(p.before, kPageSize);
  }
  Append64(out, Checksum(out.data(), out.size()));
  return out;
}

uint64_t LargestUndoRecord(uint64_t databaseSize) {
  return kHeadSize + databaseSize / kPageSize * kEntrySize + kCheckSize;
}

UndoOutcome ReadUndoRecord(const Bytes& record, const Bytes& file, UndoPlan& plan) {
  if (record.size() < kHeadSize + kCheckSize || std::memcmp(record.data(), kMagic, sizeof kMagic) != 0)
    return UndoOutcome::kNotWhole;
  const auto* r = reinterpret_cast<const unsigned char*>(record.data());
  const uint64_t before = U64(r + sizeof kMagic), after = U64(r + sizeof kMagic + 8);
  const uint64_t headerPrint = U64(r + sizeof kMagic + 16);
  const uint32_t count = U32(r + sizeof kMagic + 24);
  if (count > kMaxPages || record.size() != kHeadSize + uint64_t{count} * kEntrySize + kCheckSize)
    return UndoOutcome::kNotWhole;
  if (U64(r + record.size() - kCheckSize) != Checksum(record.data(), record.size() - kCheckSize))
    return UndoOutcome::kNotWhole;

  // Whole from here on: every field is checked against the file before a byte changes.
  // A commit only grows the file, so a crash leaves it between the two sizes.
  if (before % kPageSize != 0 || before < 3 * kPageSize || before > after || before > file.size() ||
      file.size() > after) {
    return UndoOutcome::kStale;
  }
  std::vector<std::pair<uint32_t, const char*>> pages;
  const char* header = file.data();
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = r + kHeadSize + i * kEntrySize;
    const uint32_t n = U32(entry);
    const char* old = reinterpret_cast<const char*>(entry + 4 + 8 * kSectors);
    const bool ascending = pages.empty() || n > pages.back().first;
    if (!ascending || (static_cast<uint64_t>(n) + 1) * kPageSize > before) return UndoOutcome::kStale;
    if (!HoldsOldOrNew(file.data() + static_cast<std::size_t>(n) * kPageSize, old, entry + 4))
      return UndoOutcome::kStale;
    if (n == 0) header = old;
    pages.emplace_back(n, old);
  }
  if (Checksum(header, kPageSize) != headerPrint ||
      !IsJet4Header(reinterpret_cast<const unsigned char*>(header)))
    return UndoOutcome::kStale;
  plan.oldSize = before;
  plan.pages = std::move(pages);
  return UndoOutcome::kApplied;
}

}  // namespace vexo::jet

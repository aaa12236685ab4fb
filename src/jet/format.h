// Offsets and constants of the Jet 4.0 page formats.
#pragma once

#include <cstdint>

namespace vexo::jet::fmt {

inline constexpr uint8_t kPageHeader = 0, kPageData = 1, kPageTableDef = 2, kPageIndexNode = 3,
                         kPageIndexLeaf = 4, kPageUsageMap = 5;

inline constexpr uint32_t kCatalogPage = 2;     // MSysObjects' definition
inline constexpr uint32_t kGlobalMap = 0x100;   // row 0 of page 1

// Our own mark in the header page, in bytes that Access leaves zero and other
// readers do not look at: set on disk while a commit writes pages in place.
inline constexpr unsigned kCommitMark = 0x700;
inline constexpr char kCommitMarkValue[4] = {'V', 'x', 'C', 'm'};

// Data page.
inline constexpr unsigned kDataFree = 2, kDataOwner = 4, kDataRows = 12, kDataSlots = 14;
inline constexpr unsigned kMaxRowsPerPage = 255;
inline constexpr uint16_t kSlotOffsetMask = 0x1FFF;
inline constexpr uint16_t kSlotMoved = 0x4000;    // slot holds a pointer to the moved row
inline constexpr uint16_t kSlotTarget = 0x8000;   // the moved row itself
inline constexpr uint16_t kSlotDeleted = 0xC000;

// Table definition.
inline constexpr unsigned kDefFree = 2, kDefNext = 4, kDefLength = 8, kDefMagic = 12, kDefRows = 16,
                          kDefAutoNumber = 20, kDefType = 40, kDefMaxColumns = 41, kDefVarColumns = 43,
                          kDefColumns = 45, kDefLogicalIndexes = 47, kDefRealIndexes = 51,
                          kDefOwnedMap = 55, kDefFreeMap = 59, kDefBody = 63;
inline constexpr uint16_t kDefMagicValue = 1625;
inline constexpr unsigned kMaxColumns = 255;
inline constexpr unsigned kRealIndexHead = 12, kColumnSize = 25, kRealIndexSize = 52, kLogicalIndexSize = 28;

// Index pages.
inline constexpr unsigned kIndexFree = 2, kIndexOwner = 4, kIndexPrev = 12, kIndexNext = 16, kIndexTail = 20,
                          kIndexPrefix = 24, kIndexBitmap = 27, kIndexEntries = 0x1E0;
inline constexpr unsigned kIndexSpace = 4096 - kIndexEntries;

// Usage map rows: type byte, then a start page and a bitmap, or map-page references.
inline constexpr unsigned kMapRowSize = 69;
inline constexpr unsigned kInlineMapPages = (kMapRowSize - 5) * 8;
inline constexpr unsigned kMapPageBits = (4096 - 4) * 8;

// Long values.
inline constexpr uint32_t kLvalInline = 0x80000000u, kLvalSinglePage = 0x40000000u;

}  // namespace vexo::jet::fmt

// Builds a new database page by page: the header, the global usage map, the
// catalog and tables from their descriptions. The catalog rows go in through
// the engine's own insert, so they and their indexes are written as any row is.
#pragma once

#include <memory>
#include <optional>

#include "jet/database.h"
#include "jet/schema.h"

namespace vexo::jet {

struct Database::Builder {
  // An empty database of header, map page and the catalog's definition page.
  static std::unique_ptr<Database> Start(double createdOleDate);
  // Creates the table on the next page; MSysObjects must come first, on page 2.
  static std::optional<TableDef> CreateTable(Database& db, const TableSpec& desc);
  // Adds free pages until the file has `pages` pages.
  static bool PadTo(Database& db, uint32_t pages);
};

}  // namespace vexo::jet

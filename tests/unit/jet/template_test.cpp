// The empty favourites database as the engine builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "jet/favorites_template.h"
#include "jet/text.h"
#include "test_util.h"

namespace vexo::jet {
namespace {

// Checks the bytes that FavoritesTemplate() returns, first raw and then through a Database opened
// on them with FromBytes. Each test builds what it needs from a new template, so the tests can run
// in any order. They move inward from the size and header to the catalog, the definition of sc,
// and the index entries held against a table scan. Names turns catalog entries into a set, so
// comparisons of table names do not depend on the order of the catalog rows.
std::set<std::u16string> Names(const std::vector<CatalogEntry>& entries) {
  std::set<std::u16string> names;
  for (const auto& e : entries) names.insert(e.name);
  return names;
}

TEST(FavoritesTemplate, Is34PagesAndTheSameEveryTime) {
  const Bytes a = FavoritesTemplate();
  // 34 pages of 4096 bytes are 139264 bytes. A wrong size ends the test here, before the fixed
  // offsets below are read.
  ASSERT_EQ(a.size(), 139264u);
  EXPECT_EQ(a, FavoritesTemplate());
  EXPECT_EQ(a.substr(4, 15), "Standard Jet DB");
  EXPECT_EQ(a[0x14], 1) << "Jet 4.0 version byte";
}

TEST(FavoritesTemplate, HoldsTheSystemTablesAndOnlyTheUserTableSc) {
  std::string error;
  auto db = Database::FromBytes(FavoritesTemplate(), &error);
  ASSERT_TRUE(db) << error;
  auto user = db->Tables(false);
  ASSERT_TRUE(user);
  // The sets must be equal, so an extra table fails the test just as a missing one does.
  EXPECT_EQ(Names(*user), (std::set<std::u16string>{u"sc"}));
  auto all = db->Tables(true);
  ASSERT_TRUE(all);
  EXPECT_EQ(Names(*all), (std::set<std::u16string>{u"MSysObjects", u"MSysACEs", u"MSysQueries", u"MSysRelationships",
                                                  u"MSysAccessObjects", u"sc"}));
  auto catalog = db->Catalog();
  ASSERT_TRUE(catalog);
  const auto names = Names(*catalog);
  // These names are only looked for: other catalog rows may stand beside them.
  for (const char16_t* object : {u"Tables", u"Databases", u"Relationships", u"Forms", u"Reports", u"Modules",
                                 u"Scripts", u"DataAccessPages", u"SysRel", u"MSysDb", u"AccessLayout",
                                 u"SummaryInfo", u"UserDefined"}) {
    EXPECT_TRUE(names.count(object)) << ToUtf8(object);
  }
  // Every table's catalog id is its definition page, under the Tables container.
  for (const auto& t : *all) {
    EXPECT_EQ(t.parentId, 0x0F000001);
    auto def = db->ReadTableDef(static_cast<uint32_t>(t.id));
    EXPECT_TRUE(def) << ToUtf8(t.name);
  }
}

TEST(FavoritesTemplate, TableScHasTheFavouritesColumnsAndIndexes) {
  auto db = Database::FromBytes(FavoritesTemplate(), nullptr);
  ASSERT_TRUE(db);
  auto sc = db->FindTable(u"sc");
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->rowCount, 0u);
  EXPECT_EQ(sc->lastAutoNumber, 0u) << "the first ID is 1";
  ASSERT_EQ(sc->columns.size(), 4u);
  struct Expected {
    const char16_t* name;
    ColumnType type;
    uint16_t bytes;
    bool autoNumber;
    bool compressed;
  };
  // Lengths count bytes, two to a UTF-16 unit: 510 holds 255 characters and 100 holds 50.
  const Expected expected[] = {{u"ID", ColumnType::kLong, 4, true, false},
                               {u"Name", ColumnType::kText, 510, false, true},
                               {u"Size", ColumnType::kText, 100, false, true},
                               {u"Hash", ColumnType::kText, 100, false, true}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Column& c = sc->columns[i];
    EXPECT_EQ(c.name, expected[i].name);
    EXPECT_EQ(c.type, expected[i].type);
    EXPECT_EQ(c.length, expected[i].bytes);
    EXPECT_EQ(c.IsAutoNumber(), expected[i].autoNumber);
    EXPECT_EQ(c.compressed, expected[i].compressed);
  }
  ASSERT_EQ(sc->logicalIndexes.size(), 2u);
  ASSERT_EQ(sc->realIndexes.size(), 2u) << "ID and PrimaryKey are separate indexes";
  for (const auto& li : sc->logicalIndexes) {
    // A logical index names its real index by position; at() throws on a position out of range.
    const RealIndex& ri = sc->realIndexes.at(li.realIndex);
    ASSERT_EQ(ri.columns.size(), 1u);
    // The key column is matched by its column number, and both indexes must have ID as their one
    // column.
    EXPECT_EQ(ri.columns[0].number, sc->columns[0].number);
    EXPECT_TRUE(ri.columns[0].ascending);
    if (li.name == u"PrimaryKey") {
      EXPECT_EQ(li.type, kIndexPrimaryKey);
      EXPECT_TRUE(ri.flags & kIndexUnique);
    } else {
      EXPECT_EQ(li.name, u"ID");
      EXPECT_NE(li.type, kIndexPrimaryKey);
    }
    auto order = db->IndexOrder(*sc, li.realIndex);
    // An index without entries still gives a result, an empty list; no result means the read
    // failed.
    ASSERT_TRUE(order);
    EXPECT_TRUE(order->empty());
  }
}

TEST(FavoritesTemplate, CatalogIndexesListEveryCatalogRow) {
  auto db = Database::FromBytes(FavoritesTemplate(), nullptr);
  ASSERT_TRUE(db);
  // The catalog's own definition is read straight from page 2, not looked up by name.
  auto catalog = db->ReadTableDef(2, u"MSysObjects");
  ASSERT_TRUE(catalog);
  const auto rows = testing::ScanAll(*db, *catalog);
  for (std::size_t i = 0; i < catalog->realIndexes.size(); ++i) {
    auto order = db->IndexOrder(*catalog, i);
    ASSERT_TRUE(order) << db->Error();
    // Equal counts catch missing entries, and the search below catches an entry that points at no
    // scanned row. The order is not compared, as each index sorts by its own key.
    EXPECT_EQ(order->size(), rows.size());
    std::vector<RowId> scanned;
    for (const auto& r : rows) scanned.push_back(r.id);
    for (const RowId& id : *order) EXPECT_NE(std::find(scanned.begin(), scanned.end(), id), scanned.end());
  }
}

}  // namespace
}  // namespace vexo::jet

/*
 * Builds an empty database in memory and puts it on disk through DbFile. Build creates the tables
 * first, because the catalog rows and access entries it adds next use a table's page number as its
 * object id. FavoritesTemplate turns the finished database into bytes, and an empty result stands
 * for failure. CreateFavoritesDatabase writes those bytes under a temporary name, flushes them,
 * removes a leftover undo file and then renames, in that order, so that a crash between two steps
 * leaves no half-made database under the real name.
 */
#include "jet/favorites_template.h"

#include <string_view>
#include <vector>

#include "jet/creator.h"
#include "jet/file.h"
#include "jet/undo_record.h"

namespace vexo::jet {

namespace {

using T = ColumnType;

// Fixed, so that every build writes the same template: 2026-01-01 00:00:00.
constexpr double kTemplateCreated = 46023.0;

constexpr int32_t kRootId = 0x0F000000;  // parent of the containers
// Build uses these ids twice, as catalog rows and as targets of access entries, so both lists must
// keep to the same constants.
constexpr int32_t kTablesId = 0x0F000001, kDatabasesId = 0x0F000002, kRelationshipsId = 0x0F000003;
constexpr int32_t kSystemFlag = INT32_MIN;  // 0x80000000 marks engine-owned objects
constexpr int32_t kAccessFlag = 2;          // objects Access keeps for itself
constexpr int32_t kTypeTable = 1, kTypeDatabase = 2, kTypeContainer = 3, kTypeAccessProperties = -32757;

// Built-in security identifiers of the engine: the user Admin, the group Users,
// the creator-owner, and the engine itself as owner of its objects.
constexpr std::string_view kSidAdmin = "\xA6\x33";
constexpr std::string_view kSidUsers = "\xA7\x33";
constexpr std::string_view kSidCreator = "\xA7\x36";
constexpr std::string_view kSidEngine = "\xA7\x31";

// Access rights masks as a new Access 2000 database grants them.
constexpr int32_t kAllRights = 1048575, kContainerRights = 1048319, kCreatorRights = 983294, kReadDesign = 393216,
                  kTableReadRights = 20;

// AddObject finds its columns by these names, so a renamed column needs the same change there.
TableSpec CatalogSpec() {
  return {u"MSysObjects",
          true,
          {{u"Id", T::kLong},
           {u"ParentId", T::kLong},
           {u"Name", T::kText, 255},
           {u"Type", T::kInteger},
           {u"DateCreate", T::kDateTime},
           {u"DateUpdate", T::kDateTime},
           {u"Owner", T::kBinary, 510},
           {u"Flags", T::kLong},
           {u"Database", T::kMemo},
           {u"Connect", T::kMemo},
           {u"ForeignName", T::kText, 255},
           {u"RmtInfoShort", T::kBinary, 510},
           {u"RmtInfoLong", T::kOle},
           {u"Lv", T::kOle},
           {u"LvProp", T::kOle},
           {u"LvModule", T::kOle},
           {u"LvExtra", T::kOle}},
          {{u"ParentIdName", {u"ParentId", u"Name"}, false, true}, {u"Id", {u"Id"}, true, true}}};
}

// The order counts: Build takes the tables by index, 0 for MSysACEs, 1 for MSysQueries and 2 for
// MSysRelationships. The columns of MSysACEs must also stay in this order, since AddAce fills them
// by position.
std::vector<TableSpec> SystemTables() {
  return {
      {u"MSysACEs",
       true,
       {{u"ObjectId", T::kLong}, {u"SID", T::kBinary, 510}, {u"ACM", T::kLong}, {u"FInheritable", T::kBoolean}},
       {{u"ObjectId", {u"ObjectId"}}}},
      {u"MSysQueries",
       true,
       {{u"ObjectId", T::kLong},
        {u"Attribute", T::kByte},
        {u"Order", T::kBinary, 510},
        {u"Name1", T::kText, 255},
        {u"Name2", T::kText, 255},
        {u"Expression", T::kMemo},
        {u"Flag", T::kInteger},
        {u"LvExtra", T::kLong}},
       {{u"ObjectIdAttribute", {u"ObjectId", u"Attribute", u"Order"}, true, true}}},
      {u"MSysRelationships",
       true,
       {{u"szRelationship", T::kText, 255},
        {u"grbit", T::kLong},
        {u"ccolumn", T::kLong},
        {u"icolumn", T::kLong},
        {u"szObject", T::kText, 255},
        {u"szColumn", T::kText, 255},
        {u"szReferencedObject", T::kText, 255},
        {u"szReferencedColumn", T::kText, 255}},
       {{u"szObject", {u"szObject"}},
        {u"szReferencedObject", {u"szReferencedObject"}},
        {u"szRelationship", {u"szRelationship"}}}},
  };
}

// Build lists this table in the catalog and gives it access entries, but puts no row in it.
TableSpec AccessObjectsSpec() {
  return {u"MSysAccessObjects",
          false,
          {{u"Data", T::kBinary, 255}, {u"ID", T::kLong}},
          {{u"AOIndex", {u"ID"}, true, true}}};
}

// The favourites: ID AutoNumber, Name, Size and Hash with Unicode compression.
TableSpec FavoritesSpec() {
  // ID has two indexes, a plain one and PrimaryKey with both of its flags set.
  return {u"sc",
          false,
          {{u"ID", T::kLong, 0, true},
           {u"Name", T::kText, 255, false, true},
           {u"Size", T::kText, 50, false, true},
           {u"Hash", T::kText, 50, false, true}},
          {{u"ID", {u"ID"}}, {u"PrimaryKey", {u"ID"}, true, true}}};
}

// One catalog row in short form. The name points to a literal and the owner to one of the
// constants above, both of which live as long as the program, so copying an Object copies no text.
struct Object {
  int32_t id;
  int32_t parent;
  const char16_t* name;
  int32_t type;
  int32_t flags;
  const std::string_view* owner;
};

Value Blob(std::string_view b) {
  Value v;
  v.kind = ValueKind::kBinary;
  v.bytes = b;
  return v;
}

// Adds one object to the catalog; false when the insert is refused, which makes Build give up.
bool AddObject(Database& db, TableDef& catalog, const Object& o) {
  // The row is as wide as the catalog, 17 columns. Eight are set below by name; the other nine,
  // such as Connect and LvProp, keep a default Value.
  Row row(catalog.columns.size());
  Value date;
  date.kind = ValueKind::kDate;
  date.d = kTemplateCreated;
  row[catalog.ColumnIndex(u"Id")] = Value::Int(o.id);
  row[catalog.ColumnIndex(u"ParentId")] = Value::Int(o.parent);
  row[catalog.ColumnIndex(u"Name")] = Value::Text(o.name);
  row[catalog.ColumnIndex(u"Type")] = Value::Int(o.type);
  row[catalog.ColumnIndex(u"DateCreate")] = date;
  row[catalog.ColumnIndex(u"DateUpdate")] = date;
  row[catalog.ColumnIndex(u"Owner")] = Blob(*o.owner);
  row[catalog.ColumnIndex(u"Flags")] = Value::Int(o.flags);
  return db.Insert(catalog, std::move(row)).has_value();
}

bool AddAce(Database& db, TableDef& aces, int32_t object, std::string_view sid, int32_t rights,
            bool inheritable) {
  // The values go in by position: ObjectId, SID, ACM, FInheritable.
  Row row{Value::Int(object), Blob(sid), Value::Int(rights), Value::Bool(inheritable)};
  return db.Insert(aces, std::move(row)).has_value();
}

// Gives nullptr as soon as one step fails, and the half-built database is dropped with its
// pointer.
std::unique_ptr<Database> Build() {
  auto db = Database::Builder::Start(kTemplateCreated);
  // The catalog is made before the other tables; the format fixes the place of its definition at
  // page 2, fmt::kCatalogPage.
  auto catalog = Database::Builder::CreateTable(*db, CatalogSpec());
  if (!catalog) return nullptr;
  std::vector<TableDef> system;
  for (const TableSpec& desc : SystemTables()) {
    auto t = Database::Builder::CreateTable(*db, desc);
    if (!t) return nullptr;
    system.push_back(*t);
  }
  auto accessObjects = Database::Builder::CreateTable(*db, AccessObjectsSpec());
  auto favorites = Database::Builder::CreateTable(*db, FavoritesSpec());
  if (!accessObjects || !favorites) return nullptr;
  // The reference stays valid because nothing is added to the vector after this point.
  TableDef& aces = system[0];

  // A table's id in the catalog is its page number, so this list can be made only once the tables
  // exist. The cast fits it to the signed 32-bit Id column.
  const auto page = [](const TableDef& t) { return static_cast<int32_t>(t.page); };
  // The ids that count up from INT32_MIN are referred to again below by the same offsets: 0 to 5
  // are containers, 6 to 8 are entries under Databases. Moving a row here means moving its access
  // entries too.
  const std::vector<Object> objects = {
      {kTablesId, kRootId, u"Tables", kTypeContainer, kSystemFlag, &kSidEngine},
      {kDatabasesId, kRootId, u"Databases", kTypeContainer, kSystemFlag, &kSidEngine},
      {kRelationshipsId, kRootId, u"Relationships", kTypeContainer, kSystemFlag, &kSidEngine},
      {0x10000000, kDatabasesId, u"MSysDb", kTypeDatabase, kSystemFlag, &kSidAdmin},
      {page(*catalog), kTablesId, u"MSysObjects", kTypeTable, kSystemFlag, &kSidEngine},
      {page(system[0]), kTablesId, u"MSysACEs", kTypeTable, kSystemFlag, &kSidEngine},
      {page(system[1]), kTablesId, u"MSysQueries", kTypeTable, kSystemFlag, &kSidEngine},
      {page(system[2]), kTablesId, u"MSysRelationships", kTypeTable, kSystemFlag, &kSidEngine},
      {INT32_MIN + 0, kRootId, u"DataAccessPages", kTypeContainer, 0, &kSidAdmin},
      {INT32_MIN + 1, kRootId, u"Forms", kTypeContainer, 0, &kSidAdmin},
      {INT32_MIN + 2, kRootId, u"Modules", kTypeContainer, 0, &kSidAdmin},
      {INT32_MIN + 3, kRootId, u"Reports", kTypeContainer, 0, &kSidAdmin},
      {INT32_MIN + 4, kRootId, u"Scripts", kTypeContainer, 0, &kSidAdmin},
      {INT32_MIN + 5, kRootId, u"SysRel", kTypeContainer, 0, &kSidAdmin},
      {INT32_MIN + 6, kDatabasesId, u"AccessLayout", kTypeAccessProperties, 0, &kSidAdmin},
      {INT32_MIN + 7, kDatabasesId, u"SummaryInfo", kTypeAccessProperties, 0, &kSidAdmin},
      {INT32_MIN + 8, kDatabasesId, u"UserDefined", kTypeAccessProperties, 0, &kSidAdmin},
      {page(*accessObjects), kTablesId, u"MSysAccessObjects", kTypeTable, kAccessFlag, &kSidAdmin},
      {page(*favorites), kTablesId, u"sc", kTypeTable, 0, &kSidAdmin},
  };
  for (const Object& o : objects) {
    if (!AddObject(*db, *catalog, o)) return nullptr;
  }
  struct Ace {
    int32_t object;
    const std::string_view* sid;
    int32_t rights;
    bool inheritable;
  };
  // These 18 entries are written out because their rights differ from object to object. Some masks
  // build on others: 393230 is kReadDesign plus the 14 that Users gets on the same object.
  // MSysACEs has an entry for Admin and none for Users.
  std::vector<Ace> acl = {
      {kTablesId, &kSidAdmin, kContainerRights, true},       {kTablesId, &kSidUsers, kContainerRights, true},
      {kTablesId, &kSidCreator, kCreatorRights, true},       {kDatabasesId, &kSidAdmin, kReadDesign, false},
      {kRelationshipsId, &kSidAdmin, 393217, false},         {kRelationshipsId, &kSidUsers, kAllRights, true},
      {kRelationshipsId, &kSidCreator, kCreatorRights, true}, {0x10000000, &kSidAdmin, 393230, false},
      {0x10000000, &kSidUsers, 14, false},                   {page(*catalog), &kSidAdmin, kReadDesign, false},
      {page(*catalog), &kSidUsers, kTableReadRights, false}, {page(system[0]), &kSidAdmin, kReadDesign, false},
      {page(system[1]), &kSidAdmin, kReadDesign, false},     {page(system[1]), &kSidUsers, kTableReadRights, false},
      {page(system[2]), &kSidAdmin, 917504, false},          {page(system[2]), &kSidUsers, kTableReadRights, false},
      {page(*accessObjects), &kSidAdmin, kAllRights, false}, {page(*accessObjects), &kSidUsers, kAllRights, false},
  };
  // Covers the six containers from DataAccessPages (+0) to SysRel (+5), three entries each, 18 in
  // all. The upper bound must follow the object list.
  for (int32_t c = 0; c <= 5; ++c) {
    for (const std::string_view* sid : {&kSidAdmin, &kSidUsers, &kSidCreator}) {
      acl.push_back({INT32_MIN + c, sid, kAllRights, true});
    }
  }
  // These are SummaryInfo and UserDefined; AccessLayout, at +6, gets no entry.
  acl.push_back({INT32_MIN + 7, &kSidUsers, 65536, false});
  acl.push_back({INT32_MIN + 8, &kSidUsers, 65536, false});
  // A new table gets one entry per security identifier of the Tables container.
  for (const std::string_view* sid : {&kSidAdmin, &kSidUsers, &kSidCreator}) {
    // The rights are not copied from the container: it grants kContainerRights and kCreatorRights,
    // while the table grants kAllRights to each of the three and passes nothing on.
    acl.push_back({page(*favorites), sid, kAllRights, false});
  }
  for (const Ace& a : acl) {
    if (!AddAce(*db, aces, a.object, *a.sid, a.rights, a.inheritable)) return nullptr;
  }
  // Comes after the last insert, when the rows already have their pages.
  if (!Database::Builder::PadTo(*db, kFavoritesTemplatePages)) return nullptr;
  return db;
}

}  // namespace

// Builds the database anew on each call. The fixed creation date keeps the bytes the same.
Bytes FavoritesTemplate() {
  auto db = Build();
  // The size must be exactly 34 pages of 4096 bytes, 139264. Tables or rows that need a 35th page
  // make this return nothing until kFavoritesTemplatePages is raised.
  if (!db || db->FileBytes().size() != kFavoritesTemplateSize) return {};
  return db->FileBytes();
}

bool CreateFavoritesDatabase(const std::filesystem::path& path, std::string* error) {
  // Returns false so that a caller can report and leave in one statement; a null error pointer is
  // allowed.
  auto fail = [&](const char* why) {
    if (error) error->assign(why);
    return false;
  };
  if (DbFile::Exists(path)) {
    // Shorter than a page, it holds nothing to lose: a create cut short left it.
    auto existing = DbFile::Open(path, DbFile::Mode::kRead, error);
    uint64_t size = 0;
    if (!existing || !existing->Size(size)) return false;
    // A file of 4096 bytes is refused, one of 4095 is replaced. The read handle closes at the end
    // of this block, which matters on Windows, where an open handle would block the rename below.
    if (size >= kPageSize) return fail("the file exists");
  }
  const Bytes bytes = FavoritesTemplate();
  if (bytes.empty()) return fail("cannot build the template");
  // The template is made whole under another name, so that no half-made file
  // ever has the real one.
  std::filesystem::path made = path;
  // Appends to the file name itself, so a.mdb becomes a.mdb.new in the same folder and the rename
  // never has to cross file systems.
  made += kNewFileSuffix;
  {
    // kReplace empties a .new file that an earlier, interrupted call left behind.
    auto file = DbFile::Open(made, DbFile::Mode::kReplace, error);
    if (!file) return false;
    // The flush has to succeed before the rename, or the real name could lead to data that is not
    // yet on disk.
    if (!file->WriteAt(0, bytes.data(), bytes.size()) || !file->Flush()) {
      // Closed first, because Windows does not delete a file while this handle is open.
      file.reset();
      DbFile::Remove(made);
      return fail("cannot write the file");
    }
  }
  // An undo file left by a database that is gone would be put back onto the new one.
  if (!DbFile::Remove(UndoPath(path))) return fail("cannot remove an old undo file");
  // The undo file is already gone here. In the other order, a crash between the two steps would
  // leave the new database beside an old undo file. The block above has also closed the new file,
  // as Windows needs for renaming it.
  if (!DbFile::Rename(made, path)) {
    DbFile::Remove(made);
    return fail("cannot put the file in place");
  }
  return true;
}

}  // namespace vexo::jet

#include "app/favorites_template.h"

#include "jet/favorites_template.h"
#include "platform/files.h"

namespace vexo {

void WriteFavoritesTemplateWhenMissing(std::string_view favoritesPath) {
  // An empty path would name files in the process's current folder.
  if (favoritesPath.empty()) return;
  // The engine writes the file under another name and renames it into place,
  // and removes an undo file left by a database that is gone.
  jet::CreateFavoritesDatabase(platform::ToFsPath(favoritesPath), nullptr);
}

}  // namespace vexo

#include "app/favorites_template.h"

#include "jet/favorites_template.h"
#include "jet/undo_record.h"

namespace vexo {

std::optional<std::string> FavoritesTemplateBytes() {
  jet::Bytes bytes = jet::FavoritesTemplate();
  if (bytes.size() != jet::kFavoritesTemplateSize) return std::nullopt;
  return bytes;
}

std::string FavoritesUndoPath(std::string_view dbPath) {
  return std::string(dbPath) + jet::kUndoSuffix;
}

}  // namespace vexo

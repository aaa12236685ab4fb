#include "app/favorites_template.h"

#include "jet/favorites_template.h"

namespace vexo {

std::optional<std::string> FavoritesTemplateBytes() {
  jet::Bytes bytes = jet::FavoritesTemplate();
  if (bytes.size() != jet::kFavoritesTemplateSize) return std::nullopt;
  return bytes;
}

}  // namespace vexo

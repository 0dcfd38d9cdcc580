#include "res/images.h"

namespace res {

std::span<const std::uint8_t> FindImage(ImageKind kind, int id) {
  for (const EmbeddedImage& image : EmbeddedImages()) {
    if (image.kind == kind && image.id == id) return {image.data, image.size};
  }
  return {};
}

}  // namespace res

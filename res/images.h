#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The program's bitmaps and icons (PNG files of res/images/, built into the program).
namespace res {

enum class ImageKind { Bitmap, Icon };

struct EmbeddedImage {
  ImageKind kind;
  int id;
  const std::uint8_t* data;
  std::size_t size;
};

// Every image, as generated from res/images/.
const std::vector<EmbeddedImage>& EmbeddedImages();

// The PNG bytes of a bitmap or icon resource; empty when there is none with this id.
std::span<const std::uint8_t> FindImage(ImageKind kind, int id);

}  // namespace res

// velmora_install_network: checks a network image and puts it where the
// build embeds it (data/750-s_eval-65.nn in the source tree).
//
//   velmora_install_network IMAGE DESTINATION [--name TEXT] [--author TEXT]
//
// The image must be exactly one image long, load with the engine's loader,
// carry zero-terminated texts and a zero spare byte, and have its first
// layer inside -128..127 (so its text form is exact). --name and --author
// rewrite the texts first. The installed image has its hidden units in the
// order of how often they are active, most often first (unit_order.h):
// every evaluation stays the same, and the engine's SSE4.1 and AVX2
// forward passes pass over the rarely active last units faster. Installing
// an installed image again writes the same bytes. The next build embeds
// the installed file.
#include <cstdio>
#include <cstring>

#include "nn/network.h"
#include "tools/trainer/float_network.h"
#include "tools/trainer/unit_order.h"

namespace {

int file_length(const char* path, long* length) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const int ok = std::fseek(f, 0, SEEK_END) == 0;
  *length = ok ? std::ftell(f) : -1;
  std::fclose(f);
  return ok ? 0 : -1;
}

void set_text(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: velmora_install_network IMAGE DESTINATION [--name TEXT] [--author TEXT]\n"
                 "Checks IMAGE and writes it to DESTINATION with its hidden units reordered,\n"
                 "most often active first (the same evaluations).\n");
    return 2;
  }
  const char* source = argv[1];
  const char* destination = argv[2];
  const char* name = nullptr;
  const char* author = nullptr;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--name")) name = argv[i + 1];
    else if (!std::strcmp(argv[i], "--author")) author = argv[i + 1];
    else {
      std::fprintf(stderr, "velmora_install_network: unknown option '%s'\n", argv[i]);
      return 2;
    }
  }
  if ((argc - 3) % 2 != 0) {
    std::fprintf(stderr, "velmora_install_network: option '%s' needs a value\n", argv[argc - 1]);
    return 2;
  }
  long length = 0;
  if (file_length(source, &length) != 0 || length != (long)nn_image_size) {
    std::fprintf(stderr, "velmora_install_network: %s must be %zu bytes\n", source, nn_image_size);
    return 1;
  }
  static nn_image image;
  if (read_image_file(&image, source) != 0 || nn_load(source) != 0) {
    std::fprintf(stderr, "velmora_install_network: cannot load %s\n", source);
    return 1;
  }
  if (name) set_text(image.name, sizeof image.name, name);
  if (author) set_text(image.author, sizeof image.author, author);
  if (!std::memchr(image.name, 0, sizeof image.name) || !std::memchr(image.author, 0, sizeof image.author) ||
      image.name[0] == 0) {
    std::fprintf(stderr, "velmora_install_network: the name and author texts must be zero-terminated\n");
    return 1;
  }
  int outside = 0;
  for (const auto& row : image.W0)
    for (int16_t w : row) outside += (w < -128 || w > 127);
  for (int16_t b : image.B0) outside += (b < -128 || b > 127);
  if (outside) {
    std::fprintf(stderr, "velmora_install_network: %d first-layer values lie outside -128..127\n", outside);
    return 1;
  }
  // Zero padding after the texts and a zero spare byte, as the converter writes.
  const size_t name_length = std::strlen(image.name), author_length = std::strlen(image.author);
  std::memset(image.name + name_length, 0, sizeof image.name - name_length);
  std::memset(image.author + author_length, 0, sizeof image.author - author_length);
  image.spare = 0;
  put_active_units_first(&image);
  if (write_image_file(&image, destination) != 0) {
    std::fprintf(stderr, "velmora_install_network: cannot write %s\n", destination);
    return 1;
  }
  std::printf("installed %s by %s as %s\n", image.name, image.author, destination);
  return 0;
}

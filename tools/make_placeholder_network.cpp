// Writes the placeholder network image compiled into the engine until a
// real network is available: the image layout of "velmora.nn" filled with
// small pseudo-random weights from a fixed seed, so every build embeds the
// same bytes. The weights are untrained; the engine plays by them, but
// badly.
//
// Usage: make_placeholder_network <output path>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Image layout (little-endian), as read by the engine.
constexpr int inputs = 768;
constexpr int hidden = 1024;
constexpr int layer2 = 32;
constexpr size_t name_offset = 0;
constexpr size_t author_offset = 256;
constexpr size_t w0_offset = 512;
constexpr size_t b0_offset = w0_offset + 2 * inputs * hidden;
constexpr size_t w1_offset = b0_offset + 2 * hidden;
constexpr size_t b1_offset = w1_offset + layer2 * 2 * hidden;
constexpr size_t w2_offset = b1_offset + layer2;
constexpr size_t b2_offset = w2_offset + layer2;
constexpr size_t spare_offset = b2_offset + 1;
constexpr size_t image_size = spare_offset + 1;
static_assert(image_size == 1641026, "image size");

const char network_name[] = "750-s_eval-65";
const char network_author[] = "untrained placeholder image";

unsigned char image[image_size];

// xorshift64* with a fixed seed.
uint64_t generator_state = 0x5eed5eed12345679ULL;
uint64_t next_random() {
  generator_state ^= generator_state >> 12;
  generator_state ^= generator_state << 25;
  generator_state ^= generator_state >> 27;
  return generator_state * 0x2545F4914F6CDD1DULL;
}

// A value in [-limit, limit].
int small_value(int limit) { return (int)((next_random() >> 33) % (uint64_t)(2 * limit + 1)) - limit; }

void put_int16(size_t offset, int value) {
  uint16_t bits = (uint16_t)(int16_t)value;
  image[offset] = (unsigned char)(bits & 0xFF);
  image[offset + 1] = (unsigned char)(bits >> 8);
}

void put_int8(size_t offset, int value) { image[offset] = (unsigned char)(int8_t)value; }

void fill_image() {
  memset(image, 0, sizeof(image));
  memcpy(image + name_offset, network_name, sizeof(network_name));
  memcpy(image + author_offset, network_author, sizeof(network_author));
  // All values stay within -128..127, the range of the text form.
  for (size_t i = 0; i < (size_t)inputs * hidden; ++i) put_int16(w0_offset + 2 * i, small_value(12));
  for (size_t i = 0; i < (size_t)hidden; ++i) put_int16(b0_offset + 2 * i, 16 + small_value(16));
  for (size_t i = 0; i < (size_t)layer2 * 2 * hidden; ++i) put_int8(w1_offset + i, small_value(4));
  for (size_t i = 0; i < (size_t)layer2; ++i) put_int8(b1_offset + i, small_value(16));
  for (size_t i = 0; i < (size_t)layer2; ++i) put_int8(w2_offset + i, small_value(8));
  put_int8(b2_offset, 0);
  image[spare_offset] = 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <output path>\n", argc > 0 ? argv[0] : "make_placeholder_network");
    return 2;
  }
  fill_image();
  FILE* file = fopen(argv[1], "wb");
  if (file == nullptr) {
    perror(argv[1]);
    return 1;
  }
  int ok = fwrite(image, 1, sizeof(image), file) == sizeof(image);
  if (fflush(file) != 0) ok = 0;
  if (fclose(file) != 0) ok = 0;
  if (!ok) {
    fprintf(stderr, "%s: write failed\n", argv[1]);
    remove(argv[1]);
    return 1;
  }
  return 0;
}

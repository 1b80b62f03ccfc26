// The converter from the text form: the input is "network.txt" (in a
// directory of its own); a conversion either fails with its message and
// leaves no network file, or writes a file of the image's size.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "nn/network.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/velmora-fuzz-text-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen("network.txt", "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int result = nn_convert();
  struct stat st;
  const bool written = stat("velmora.nn", &st) == 0;
  if (result == 0 && (!written || (size_t)st.st_size != nn_image_size)) std::abort();
  if (result != 0 && written) std::abort();
  std::remove("velmora.nn");
  return 0;
}

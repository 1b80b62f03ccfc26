/* A host program of the network interface, written in C as a program of
 * another author would be: it loads libvelmora_nn.so (on Windows
 * velmora.exe itself, with LoadLibrary and GetProcAddress) at run time,
 * loads a network file and scores positions read from standard input.
 *
 * Usage: api_host LIBRARY NETWORK < positions
 * Input, one position per line: the side to move (0 white, 1 black), then
 * the six white and the six black bitboards (pawn .. king, bit 0 = a1,
 * bit 63 = h8) in hexadecimal.
 * Output: "unloaded S N" (the score and the number of non-zero lanes of an
 * accumulator built before any network is loaded), "load R" (what nn_load
 * answered), then per position "A B": the score of the accumulator built
 * with nn_update_all_pieces and of the one built with nn_init_accumulator
 * and one nn_add_piece per piece. Exits 1 when a name is missing, the two
 * accumulators differ, or a line does not parse. */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "nn/nn_api.h"

#if defined(_WIN32)
#include <windows.h>
/* Windows binds the imports of a program loaded as a library; wine leaves
 * them unbound (each slot still holds its name's address). Here they are
 * bound the way the loader does it when the first slot is found unbound. */
static int bind_imports(HMODULE module) {
  unsigned char* base = (unsigned char*)module;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY* dir = &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir->Size == 0) return 1;
  for (const IMAGE_IMPORT_DESCRIPTOR* d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + dir->VirtualAddress); d->Name; ++d) {
    HMODULE dll = LoadLibraryA((const char*)(base + d->Name));
    if (dll == NULL) return 0;
    const IMAGE_THUNK_DATA* names =
        (const IMAGE_THUNK_DATA*)(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (slots->u1.Function != names->u1.AddressOfData) return 1; /* bound by the loader */
      FARPROC f =
          IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)
              ? GetProcAddress(dll, (LPCSTR)IMAGE_ORDINAL(names->u1.Ordinal))
              : GetProcAddress(dll, (const char*)((const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData))->Name);
      if (f == NULL) return 0;
      DWORD old;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
      slots->u1.Function = (ULONGLONG)f;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
    }
  }
  return 1;
}
static void* open_library(const char* path) {
  HMODULE module = LoadLibraryA(path);
  return module && bind_imports(module) ? (void*)module : NULL;
}
static void* entry(void* library, const char* name) { return (void*)GetProcAddress((HMODULE)library, name); }
static void close_library(void* library) { FreeLibrary((HMODULE)library); }
static const char* load_error(void) { return "LoadLibraryA failed"; }
#else
#include <dlfcn.h>
static void* open_library(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* entry(void* library, const char* name) { return dlsym(library, name); }
static void close_library(void* library) { dlclose(library); }
static const char* load_error(void) { return dlerror(); }
#endif

typedef int (*load_fn)(const char*);
typedef void (*init_fn)(struct nn_accumulator*);
typedef void (*add_fn)(struct nn_accumulator*, int, int, int);
typedef int (*update_all_fn)(struct nn_accumulator*, const uint64_t*, const uint64_t*);
typedef int (*evaluate_fn)(const struct nn_accumulator*, int);

/* Any 4,096-byte buffer serves as an accumulator. */
static int16_t by_bitboards[2][1024];
static int16_t by_pieces[2][1024];

static void* find(void* library, const char* name) {
  void* address = entry(library, name);
  if (address == NULL) fprintf(stderr, "missing export %s\n", name);
  return address;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s LIBRARY NETWORK < positions\n", argv[0]);
    return 2;
  }
  void* library = open_library(argv[1]);
  if (library == NULL) {
    fprintf(stderr, "%s\n", load_error());
    return 1;
  }
  load_fn load = (load_fn)find(library, "nn_load");
  init_fn init = (init_fn)find(library, "nn_init_accumulator");
  add_fn add = (add_fn)find(library, "nn_add_piece");
  update_all_fn update_all = (update_all_fn)find(library, "nn_update_all_pieces");
  evaluate_fn evaluate = (evaluate_fn)find(library, "nn_evaluate");
  if (!load || !init || !add || !update_all || !evaluate) return 1;

  /* Before a load the image is all zero: so is every accumulator and score. */
  const uint64_t start_white[6] = {0xFF00, 0x42, 0x24, 0x81, 0x08, 0x10};
  const uint64_t start_black[6] = {0x00FF000000000000, 0x4200000000000000, 0x2400000000000000,
                                   0x8100000000000000, 0x0800000000000000, 0x1000000000000000};
  update_all((struct nn_accumulator*)by_bitboards, start_white, start_black);
  int nonzero = 0;
  for (int half = 0; half < 2; ++half)
    for (int lane = 0; lane < 1024; ++lane) nonzero += by_bitboards[half][lane] != 0;
  printf("unloaded %d %d\n", evaluate((struct nn_accumulator*)by_bitboards, 0), nonzero);

  printf("load %d\n", load(argv[2]));

  char line[512];
  while (fgets(line, sizeof line, stdin) != NULL) {
    int side;
    uint64_t bitboards[12];
    if (sscanf(line,
               "%d %" SCNx64 " %" SCNx64 " %" SCNx64 " %" SCNx64 " %" SCNx64 " %" SCNx64 " %" SCNx64 " %" SCNx64
               " %" SCNx64 " %" SCNx64 " %" SCNx64 " %" SCNx64,
               &side, &bitboards[0], &bitboards[1], &bitboards[2], &bitboards[3], &bitboards[4], &bitboards[5],
               &bitboards[6], &bitboards[7], &bitboards[8], &bitboards[9], &bitboards[10], &bitboards[11]) != 13) {
      fprintf(stderr, "bad line: %s", line);
      return 1;
    }
    update_all((struct nn_accumulator*)by_bitboards, bitboards, bitboards + 6);

    init((struct nn_accumulator*)by_pieces);
    for (int colour = 0; colour < 2; ++colour)
      for (int type = 0; type < 6; ++type)
        for (int square = 0; square < 64; ++square)
          if ((bitboards[colour * 6 + type] >> square) & 1)
            add((struct nn_accumulator*)by_pieces, type, colour, square);

    if (memcmp(by_bitboards, by_pieces, sizeof by_pieces) != 0) {
      fprintf(stderr, "accumulators differ: %s", line);
      return 1;
    }
    printf("%d %d\n", evaluate((struct nn_accumulator*)by_bitboards, side),
           evaluate((struct nn_accumulator*)by_pieces, side));
  }
  close_library(library);
  return 0;
}

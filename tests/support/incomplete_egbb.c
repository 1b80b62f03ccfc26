/* A bitbase library that lacks its probe entry. */
void load_egbb_xmen(char* path, int cache_bytes, int load_mode) {
  (void)path;
  (void)cache_bytes;
  (void)load_mode;
}

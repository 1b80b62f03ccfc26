#include "book/book.h"

#include "runtime/output.h"

uint8_t book_available = 0;
int book_miss_count = 0;

// No book file can be opened yet (book_available stays 0), so there is
// never a book move to give.
packed_move probe_book() { return no_book_move; }

// Reading Polyglot books is not built yet: no book can be opened, and the
// engine says so in the dialect's form.
void open_book() {
  book_available = 0;
  print_message("Opening book missing!\n");
}

void close_book() { book_available = 0; }

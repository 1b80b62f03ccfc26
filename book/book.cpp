#include "book/book.h"

uint8_t book_available = 0;
int book_miss_count = 0;

// No book file can be opened yet (book_available stays 0), so there is
// never a book move to give.
packed_move probe_book() { return no_book_move; }

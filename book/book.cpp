#include "book/book.h"

uint8_t book_available = 0;
int book_miss_count = 0;

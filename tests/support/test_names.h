// Names for the cases of a parameterised test, made from their
// descriptions: GoogleTest accepts only letters, digits and underscores.
#pragma once

#include <cctype>
#include <string>

// "queen against rook, endgame" -> "queen_against_rook_endgame": each run of
// other characters becomes one underscore, none at either end.
inline std::string test_case_name(const char* text) {
  std::string name;
  for (const char* c = text; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    else if (!name.empty() && name.back() != '_') name += '_';
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

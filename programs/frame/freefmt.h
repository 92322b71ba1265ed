// Free-format (list-directed) items of one text record.
//
// Items are separated by blanks (or tabs) and/or one comma; an item in double
// quotes or apostrophes yields the text between them, a doubled quote standing
// for one; an item without quotes ends at the first blank, comma or slash.  Two
// commas with nothing between give a null item (the target keeps its value).  A
// slash ends the reading: the remaining targets keep their values.  "r*c" stands
// for r copies of c and "r*" for r null items.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

struct FreeItem {
  bool null = false;    // nothing given for this item
  bool quoted = false;  // the text came in quotes
  std::string text;     // item text, quotes removed
  bool unclosed = false;  // a quoted item whose closing quote the record does not hold
};

struct FreeItems {
  std::vector<FreeItem> items;
  bool slash = false;  // a slash ended the reading before the record's end
};

// Splits RECORD into at most MAXITEMS items (the reading stops there).
FreeItems splitFree(std::string_view record, std::size_t maxItems = static_cast<std::size_t>(-1));

// Integer value of an item: an unquoted whole number with an optional sign.
bool freeInteger(const FreeItem& item, long long& value);

// Real value of a text in free format: optional sign, digits with an optional
// decimal point, optional exponent with E, D or Q (sign and digits).  A number
// beyond the range of doubles (1e400) is refused; VALUE is then left unchanged.
bool freeReal(const std::string& text, double& value);
// The same for an unquoted item.
bool freeReal(const FreeItem& item, double& value);

}  // namespace tl

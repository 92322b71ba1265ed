// Fixed-width fields of the models' message lines (internal helper).
#pragma once
#include <string>

namespace tl::models {

// VALUE right-justified in WIDTH columns (the Iw edit descriptor); a number too
// wide for its field gives WIDTH asterisks.
inline std::string intField(long long value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > width) return std::string(width, '*');
  return std::string(width - s.size(), ' ') + s;
}

// TEXT cut or blank-padded to WIDTH characters (the Aw edit descriptor on output).
inline std::string textField(const std::string& text, std::size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

}  // namespace tl::models

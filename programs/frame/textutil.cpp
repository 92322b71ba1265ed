#include "textutil.h"

namespace tl {

void UPPERC(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

void LFTADJ(std::string& text) {
  std::size_t n = text.find_first_not_of(' ');
  if (n == std::string::npos) {
    text.assign(text.size(), ' ');
    return;
  }
  std::size_t len = text.size();
  text = text.substr(n);
  text.append(len - text.size(), ' ');
}

int LSTNB0(const std::string& text) {
  int n = static_cast<int>(text.size());
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return n;
}

int LSTNB1(const std::string& text) {
  int n = LSTNB0(text);
  return n > 0 ? n : 1;
}

int CNTCHR(const std::string& character, const std::string& text, int& first) {
  first = 0;
  if (character.empty()) return 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == character[0]) {
      if (count == 0) first = static_cast<int>(i) + 1;
      ++count;
    }
  }
  return count;
}

std::string trimRight(const std::string& text) {
  std::size_t n = text.find_last_not_of(' ');
  return n == std::string::npos ? std::string() : text.substr(0, n + 1);
}

std::string padTo(const std::string& text, std::size_t length) {
  std::string out = text.substr(0, length);
  out.append(length - out.size(), ' ');
  return out;
}

}  // namespace tl

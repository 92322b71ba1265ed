// Text utilities of the computation programs (fixed-length texts as std::string).
#pragma once
#include <string>

namespace tl {

void UPPERC(std::string& text);                // a-z to upper case, in place
void LFTADJ(std::string& text);                // remove leading blanks
int LSTNB1(const std::string& text);           // length without trailing blanks/NULs, at least 1
int LSTNB0(const std::string& text);           // the same, 0 for a blank text
int CNTCHR(const std::string& character, const std::string& text, int& first);

// Text without trailing blanks (the blank-padded comparison of the library).
std::string trimRight(const std::string& text);
// TEXT cut or blank-padded to LENGTH characters.
std::string padTo(const std::string& text, std::size_t length);

}  // namespace tl

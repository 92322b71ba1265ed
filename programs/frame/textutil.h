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
// LINE with each tab replaced by the blanks up to the next tab stop (columns 9, 17,
// 25, ...: the stops of 8 columns every editor shows), so that a record of fixed
// columns written with tabs keeps the columns its writer saw.
std::string expandTabs(const std::string& line);

}  // namespace tl

namespace tl {

// Integer V in a field of W characters, at least M digits (leading zeros), right-aligned;
// W asterisks when it does not fit (the fixed-column rule of the programs' records).
std::string formatI(long long v, int w, int m = 0);

// Shortest form of V behind one blank: " 12", "-3" (the number texts of the messages).
std::string numberText(long long v);

// Left-pads the shorter of two texts with blanks to the length of the longer one.
void equalLength(std::string& a, std::string& b, std::size_t atLeast = 0);

// Reads an integer field (Iw): blanks are ignored, an all-blank field is 0, an
// optional sign then digits.  False when the field holds anything else.
bool readIntField(const std::string& field, long long& v);

// A number of a fixed-column field read as its writer wrote it.  The field without its
// leading and trailing blanks must be one number with no blank inside: an optional
// sign, digits with at most one decimal point, an optional exponent (E or D, an
// optional sign, digits).  A number without a decimal point is the number written
// (1080 in an F10.1 field is 1080.0: no implied decimals).
//   FIELD_NUMBER: V holds the number;  FIELD_BLANK: the field is blank (V unchanged);
//   FIELD_BAD: anything else (a blank inside, two numbers, letters, not finite).
enum FieldRead { FIELD_NUMBER, FIELD_BLANK, FIELD_BAD };
FieldRead readRealAsWritten(const std::string& field, double& v);

}  // namespace tl

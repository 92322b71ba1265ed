// Record formatter: fixed-column records from Fortran edit-descriptor layouts.
//
// Layouts are written as the file descriptions print them, e.g.
//   tl::fmt::write("(F20.8,6(I2,4D12.4))", {t, 1, a, b, c, d, ...});
// Supported: Iw, Iw.m, Fw.d, Ew.d, Ew.dEe, Dw.d, Aw, A, nX, quoted literals
// ('...' and "..."), '/', ':', repeat counts, parenthesised groups and format
// reversion (items left at the closing parenthesis continue on a new record
// from the last top-level group, with its repeat count).  Output stops at the
// first data descriptor (or ':') with no item left; literals before it are
// written.  Numbers are written as gfortran writes them: a number too wide for
// its field is w asterisks, an exponent beyond 99 drops its letter (0.1+100),
// the sign of negative zero is kept.  Texts come in two kinds: a std::string is
// held without its trailing blanks (a value at least as long as its field), so Aw
// pads a shorter one on the right and cuts a longer one; a text of a declared
// length (a literal, passed as const char*, or a fmt::Text) is edited as Fortran
// edits a character value: blank-padded to its length, then Aw right-justifies it
// in a wider field ("RMS = " under A7 is " RMS = ") and keeps its leftmost w
// characters in a narrower one; A without width writes the whole declared length.
// Integers are accepted by F, E and D; a real item for I is an error.
// Records of any length are written whole.
//
// Reading: numeric fields ignore blanks (an all-blank field reads as 0); F, E
// and D fields without a decimal point get d implied decimals; the exponent is
// written with E, D or Q, or as a bare signed number (1.0+05).  Aw takes the
// columns as they stand, without trailing blanks (a short record reads as if
// padded with blanks); A without width takes the rest of the record.  nX and
// literals skip their columns, '/' goes to the next record.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tl::fmt {

// A character value of declared length LENGTH (the text blank-padded or cut to it).
struct Text {
  std::string text;
  std::size_t length = 0;
};

// One output item: integers, reals, texts held without trailing blanks, and texts of
// a declared length.
using Value = std::variant<long long, double, std::string, Text>;
// One input target.
using Target = std::variant<int*, long long*, double*, float*, std::string*>;

// Builds the value list from any mix of integers, reals, texts and vectors/arrays of them.
class Values {
 public:
  Values() = default;
  template <class... A>
  Values(const A&... a) { (add(a), ...); }
  const std::vector<Value>& items() const { return v_; }

  void add(int x) { v_.emplace_back(static_cast<long long>(x)); }
  void add(long x) { v_.emplace_back(static_cast<long long>(x)); }
  void add(long long x) { v_.emplace_back(x); }
  void add(unsigned x) { v_.emplace_back(static_cast<long long>(x)); }
  void add(unsigned long x) { v_.emplace_back(static_cast<long long>(x)); }
  void add(unsigned long long x) { v_.emplace_back(static_cast<long long>(x)); }
  void add(std::string_view s) { v_.emplace_back(std::string(s)); }
  void add(double x) { v_.emplace_back(x); }
  void add(float x) { v_.emplace_back(static_cast<double>(x)); }
  void add(const std::string& s) { v_.emplace_back(s); }
  // A literal: a text of its own length.
  void add(const char* s) { v_.emplace_back(Text{s, std::char_traits<char>::length(s)}); }
  void add(const Text& t) { v_.emplace_back(t); }
  // One character: a text of length 1.
  void add(char c) { v_.emplace_back(Text{std::string(1, c), 1}); }
  template <class T>
  void add(const std::vector<T>& xs) { for (const auto& x : xs) add(x); }
  template <class T, std::size_t N>
  void add(const T (&xs)[N]) { for (const auto& x : xs) add(x); }

 private:
  std::vector<Value> v_;
};

// Writes VALUES through LAYOUT; returns one text per record ('/' and format
// reversion start a new record).  Throws std::invalid_argument for a layout it
// cannot parse or an item that does not match its descriptor.
std::vector<std::string> writeRecords(std::string_view layout, const Values& values);

// The same, records joined with '\n' (convenient for single-record layouts).
std::string write(std::string_view layout, const Values& values);

// Reads TARGETS from RECORDS through LAYOUT ('/' moves to the next record).
// Returns 0 on success, -1 when the records run out, >0 when a field holds no
// valid number (the position of that target in TARGETS, counted from 1; the
// targets before it are set, it and the ones after are left unchanged).
// Throws std::invalid_argument for a bad layout or a target that does not
// match its descriptor (I: int or long long; F, E, D: double or float; A: string).
int readRecords(std::string_view layout, const std::vector<std::string>& records,
                const std::vector<Target>& targets);

// Reads one record.
int read(std::string_view layout, const std::string& record, const std::vector<Target>& targets);

// Fetches the next record into its argument; false when there is none.
using RecordSource = std::function<bool(std::string&)>;

// Reads TARGETS through LAYOUT from records fetched from NEXT, as many as a
// Fortran READ consumes: the first one, then one at every '/' and at every
// reversion, e.g.
//   tl::fmt::readFrom("(A80/I5)", [&](std::string& r) { return readLine(unit, r); }, {&title, &n});
// Returns as readRecords (-1: a record was missing).
int readFrom(std::string_view layout, const RecordSource& next, const std::vector<Target>& targets);

}  // namespace tl::fmt

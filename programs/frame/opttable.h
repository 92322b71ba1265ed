// Option tables of the computation programs: one row per keyword a program reads,
// with the range of its value (or the words of a choice) and the reason the range
// ends where it does, and one message layout for every refused value.
//
// A program refuses a value only where it cannot compute with it.  Each bound of a
// row is of one of the kinds of `OptionBound`; a panel may offer a narrower range,
// the program does not hold to it.  The range texts of the messages are made from
// the numbers of the row.
//
// Messages (on LUERR), all in the layout of the framework's option checks (CKOPTI):
//
//  *** SR <ROUTINE>: The value for keyword "<KEY>" exceeds the range.
//                 Input file:  <input file>
//                 Called by:   <ROUTINE>
//                 Option:      <description>
//                 Bad value:    <number read>
//                 Valid range: ( <lo> <= value <= <hi> ) <unit>
//
// ("Expected:    ( value >= <lo> )" for a range open above); a value that holds no
// number, or a fraction for a whole number, has the headline "An integer string is
// expected for keyword ..." ("A number string ..." for a real), the line
// "Bad value:   " <value> "" and the closing line "The string could not be converted
// to an integer!" ("... to a number!"), or for an empty value "Bad value:   " ""
// and "An empty string is not allowed here!".  Further headlines: "... is not one
// of its choices." (line "Choices:") and "The value for keyword ... does not fit the
// other options." (line "Expected:" with the rule and the largest value that fits,
// after the lines "Reason:" where the count that does not fit is given), both with
// the line "Bad value:   " <value> "".  A text outside the listed words of a choice
// that has a mode for "any other text" is no error: the warning " ### SR <ROUTINE>:
// The value for keyword ... is none of its words." names the keyword, the value and
// the mode taken ("Mode taken:").
//
// A keyword that READKEYS has reported missing is named first: every message above
// starts with CKKEYS (keys.h), which ends the run naming the missing keywords when
// there are any, so that no value message blames a keyword that is merely absent or
// one checked against it.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tl {

// Why an option's range ends where it ends.
enum class OptionBound {
  Meaning,    // the option's own values: a switch 0 or 1, a choice of words, a count not below 0
  Array,      // the size of an array the value indexes or fills
  Field,      // the width of a record field or of the program's integers
  Format,     // a file format (columns, digits of a record)
  Physics,    // physics: an ellipse has 0 <= e < 1, a mass is never negative, ...
  DataFile,   // the range of a data file, checked where the data are read
  Computing,  // more than about a day of computing
  Output,     // more than a few GB of output
};

// The name of a bound kind ("ARRAY", "FIELD", ...).
const char* boundName(OptionBound b);

struct OptionRow {
  std::string keyword;
  std::string description;  // the "Option:" line of the messages
  double lo = 0, hi = 0;    // numeric range
  bool loOpen = false;      // lo itself is not allowed
  bool hiOpen = false;      // hi itself is not allowed
  bool integer = false;     // whole numbers only
  std::string unit;         // written after the range
  OptionBound lower = OptionBound::Meaning, upper = OptionBound::Meaning;  // kinds of the two bounds
  std::vector<std::string> words;  // a choice: the listed words (case matters)
  std::string other;               // a choice: the mode of any other text; empty: other text is refused
  // A number: the value a blank stands for; none: a blank value is refused ("An empty
  // string is not allowed here!").
  std::optional<double> blank;
  bool isChoice() const { return !words.empty(); }
};

// Row builders.
// A number LO..HI (OPEN: which ends are excluded).
OptionRow realRow(const std::string& keyword, const std::string& description, double lo, OptionBound lower,
                  double hi, OptionBound upper, const std::string& unit = "", bool loOpen = false,
                  bool hiOpen = false);
// A whole number LO..HI.
OptionRow intRow(const std::string& keyword, const std::string& description, double lo, OptionBound lower,
                 double hi, OptionBound upper, const std::string& unit = "");
// A switch: 0 or 1.
OptionRow switchRow(const std::string& keyword, const std::string& description);
// A choice of WORDS; OTHER names the mode any other text selects (empty: refused).
OptionRow choiceRow(const std::string& keyword, const std::string& description, std::vector<std::string> words,
                    const std::string& other = "");
// A keyword read as text only (a name, a title): no range.
OptionRow textRow(const std::string& keyword, const std::string& description);
// ROW, whose blank value stands for VALUE.
OptionRow blankMeans(OptionRow row, double value);

class OptionTable {
 public:
  OptionTable(std::string routine, std::vector<OptionRow> rows);

  const std::string& routine() const { return routine_; }
  const std::vector<OptionRow>& rows() const { return rows_; }

  // The row of KEYWORD; nullptr when there is none.
  const OptionRow* find(const std::string& keyword) const;
  // The row of KEYWORD; a keyword without a row is a fault of the program: reported,
  // and the run ends with return code 2.
  const OptionRow& row(const std::string& keyword) const;

  // True when X lies in the range of the row of KEYWORD.
  bool inRange(const std::string& keyword, double x) const;
  // The range as the messages write it, e.g. "(    0 < value <= 2880 ) MINUTES" (the two
  // bounds of equal length), "( value >= 1 )" for a range open above; for a choice
  // the words.
  static std::string rangeText(const OptionRow& r);
  // A number as the range texts write it: whole numbers without a fraction.
  static std::string numberText(double x);

  // Index (0-based) of VALUE among the words of the choice KEYWORD; -1 for any other
  // text (then the catch-all warning is written when the row has a mode for other
  // text, and the refusal otherwise; the caller ends the run after a refusal).
  int choiceIndex(const std::string& keyword, const std::string& value, bool& refused) const;

  // The messages; each writes one report on LUERR and returns.  REPORTRANGE takes the
  // value text as read and reports a text that holds no number as REPORTNOTNUMBER does.
  void reportRange(const std::string& keyword, const std::string& value) const;
  void reportChoice(const std::string& keyword, const std::string& value) const;
  void reportNotNumber(const std::string& keyword, const std::string& value, bool integer) const;
  void reportRule(const std::string& keyword, const std::string& value, const std::string& expected) const;
  // The same with the lines of the reason (a count and its limit, ...) before the
  // "Expected:" line: the first after "Reason:", the others below it.
  void reportRule(const std::string& keyword, const std::string& value, const std::string& expected,
                  const std::vector<std::string>& reasons) const;
  void warnOther(const std::string& keyword, const std::string& value) const;

 private:
  void header(bool error, const std::string& headline, const std::string& keyword) const;
  void report(bool error, const std::string& headline, const std::string& keyword, const std::string& value,
              const std::string& label, const std::string& last,
              const std::vector<std::string>& reasons = {}) const;
  std::string routine_;
  std::vector<OptionRow> rows_;
};

}  // namespace tl

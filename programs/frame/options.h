// Option checks: radio-button sets and check boxes (CKOPTB), integer values
// (CKOPTI) and the number of values (CKOPTN) of a keyword.
//
// Mode 0 reports problems as warnings, mode 1 as errors that add to the caller's
// error counter.  A missing keyword and too many values count as errors in both
// modes.  The run is never stopped for a bad value: the caller checks all its
// options and then decides.  A mode other than 0 or 1 is a programming error that
// ends the run with return code 2.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tl {

// Optional parameters of CKOPTB (absent inputs switch their feature off; absent
// outputs are not set).
struct CkoptbArgs {
  std::optional<std::string> column;    // shown after "Column:"
  std::optional<int> lineNumber;        // shown after "Line number:"
  std::optional<std::string> entry;     // shown after "Entry for:"
  std::optional<int> defaultIndex;      // start value of *index
  std::optional<int> errorIndex;        // *index after an error
  int* index = nullptr;                 // out: 1-based selected button, 0 for an unticked check box
  bool* selected = nullptr;             // out: a button is selected / the box is ticked
};

// CKOPTB: the keywords of one radio-button set (one keyword: a check box) must
// each hold one value 0 or 1, and exactly one of a set of two or more must be 1.
void CKOPTB(int mode, const std::vector<std::string>& keywords, const std::string& caller,
            const std::string& description, int& errorCount, const CkoptbArgs& args = {});

// Shorthand for a check box: SELECTED tells whether it is ticked.
void CKOPTB(int mode, const std::vector<std::string>& keywords, const std::string& caller,
            const std::string& description, int& errorCount, bool& selected);

// Optional parameters of CKOPTI.
struct CkoptiArgs {
  std::optional<int> emptyValue;        // number of an empty text (else an empty text is a problem)
  std::optional<int> lowerBound, upperBound;
  std::optional<std::string> column;
  std::optional<int> lineNumber;        // shown when the keyword has one value
  std::optional<std::string> entry;     // shown when the keyword has one value
  std::optional<int> maxVal;            // largest number of values accepted
  std::optional<int> defaultValue;      // start value of the results
  std::optional<int> errorValue;        // results after an error
  int* badCount = nullptr;
  int* goodCount = nullptr;
  int* singleResult = nullptr;          // the number of the first valid value
  int* valueCount = nullptr;
  std::vector<int>* result = nullptr;   // one number per value; its size is the caller's maximum
};

// CKOPTI: tests the integer values of KEYWORD (VALUES and KEYSTATUS as READKEYS gave them).
void CKOPTI(int mode, const std::string& keyword, const std::vector<std::string>& values,
            const std::string& caller, const std::string& description, int keyStatus, int& errorCount,
            const CkoptiArgs& args = {});

// CKOPTN: the number of VALUES (returned in VALUECOUNT) must not exceed MAXITEMS.
void CKOPTN(int mode, const std::string& keyword, const std::vector<std::string>& values, int& valueCount,
            const std::string& caller, const std::string& description, int& errorCount, int maxItems);

}  // namespace tl

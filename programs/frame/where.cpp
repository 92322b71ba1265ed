#include "where.h"

#include "files.h"
#include "textutil.h"
#include "units.h"
#include "unitnr.h"

namespace tl {

namespace {
const std::string kIndent(16, ' ');
}

FilePlace placeOnUnit(int unit) {
  FilePlace p;
  p.file = FileUnits::instance().fileName(unit);
  p.line = FileUnits::instance().lineNumber(unit);
  return p;
}

std::vector<std::string> whereLines(const FilePlace& place) {
  std::vector<std::string> l;
  const std::string keyword = place.keyword.empty() ? keywordOfFile(place.file) : trimRight(place.keyword);
  if (!keyword.empty()) l.push_back(kIndent + "KEYWORD   : " + keyword);
  if (!trimRight(place.file).empty()) l.push_back(kIndent + "FILE NAME : " + trimRight(place.file));
  if (place.line > 0) l.push_back(kIndent + "LINE      : " + std::to_string(place.line));
  if (!place.epoch.empty()) l.push_back(kIndent + "EPOCH     : " + place.epoch);
  if (!place.field.empty()) l.push_back(kIndent + "FIELD     : " + place.field);
  if (place.withText || !trimRight(place.text).empty()) l.push_back(kIndent + "LINE TEXT : " + trimRight(place.text));
  return l;
}

std::vector<std::string> faultLines(const std::string& headline, const FilePlace& place,
                                    const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::vector<std::string> text = {"", headline};
  for (const std::string& b : before) text.push_back(kIndent + b);
  for (const std::string& w : whereLines(place)) text.push_back(w);
  for (const std::string& a : after) text.push_back(kIndent + a);
  text.push_back("");
  return text;
}

void fileFault(const std::string& headline, const FilePlace& place, const std::vector<std::string>& before,
               const std::vector<std::string>& after) {
  const int lu = UNITNR.LUERR;
  for (const std::string& t : faultLines(headline, place, before, after)) writeLine(lu, t);
}

}  // namespace tl

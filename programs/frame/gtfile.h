// File lists from keyword tables.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tl {

// gtfile: file-name table of the list keyword KEYWORD with COLUMNCOUNT (1..5)
// columns.  Column 1 holds the selected files (one value each); column n >= 2 the
// companion file with the extension of KEYWORD_EXT_COL_n (blank when that is ".")
// and, when KEYWORD_PTH_COL_n is set, in that directory.  FILENAMES holds row
// after row: the columns of file f at (f-1)*COLUMNCOUNT ... f*COLUMNCOUNT-1; it is
// enlarged to MAXFILES*COLUMNCOUNT entries when smaller.  No name is cut: one that
// does not fit (checkFileNameFits) ends the run with a message naming the keyword.
// Too many columns or files end the run (return code 2).
void gtfile(const std::string& keyword, int columnCount, int maxFiles, int& fileCount,
            std::vector<std::string>& fileNames);

// gtfileRows: the names gtfile gives for the list KEYWORD with COLUMNCOUNT columns
// (cut to 1..5), one row per value line, without gtfile's limits and without a
// message for an absent keyword (the list or a column keyword).  The check of a
// run's files takes the companion names from here, so that it names exactly the
// files that the readers open.
std::vector<std::vector<std::string>> gtfileRows(const std::string& keyword, int columnCount);

}  // namespace tl

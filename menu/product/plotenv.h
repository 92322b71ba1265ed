// What the result plots take from the menu framework: the message function, the menu
// setting PLOT_MAXPOINTS (read once per program run) and the file a keyword names.
#pragma once
#include <QString>

class t_keyword;

// Shows TEXT through the menu's message function.
void plotMessage(const QString& text);

// The file a program reads or writes under KEY of its input file: the first value of its value
// line (the line the program reads, as the input file on disk holds it), with named
// references expanded. Empty when the keyword names no file.
QString fileNamedBy(const t_keyword* key);

// The maximum number of points a graph window draws, and of rows it holds while reading
// (menu keyword PLOT_MAXPOINTS, default 10000). The setting is looked up on the first call of a
// program run, with the message function in silent mode so that a missing keyword is not
// reported; a value that is no whole number from 2 to the largest array is reported once
// and the default taken. Later calls return the remembered number even when the menu files
// change.
class t_plotMaxPoints {
public:
  static int value();
  // Forgets the remembered number (tests): the next call looks the setting up again.
  static void reset();

private:
  static bool read_;
  static int value_;
};

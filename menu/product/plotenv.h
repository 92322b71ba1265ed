// What the result plots take from the menu framework: the message function and the menu
// setting PLOT_MAXPOINTS, read once per program run.
#pragma once
#include <QString>

// Shows TEXT through the menu's message function.
void plotMessage(const QString& text);

// The maximum number of points a graph window draws before thinning (menu keyword
// PLOT_MAXPOINTS, default 10000). The setting is looked up on the first call of a program run,
// with the message function in silent mode so that a missing keyword is not reported; later
// calls return the remembered number even when the menu files change.
class t_plotMaxPoints {
public:
  static int value();
  // Forgets the remembered number (tests): the next call looks the setting up again.
  static void reset();

private:
  static bool read_;
  static int value_;
};

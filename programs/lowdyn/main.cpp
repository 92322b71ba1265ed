// LOWDYN: the input file's name is the command line.
#include "exitrc.h"
#include "keys.h"
#include "lowdyn.h"

int main(int argc, char** argv) {
  tl::setCommandLine(argc, argv);
  return tl::runProgram(tl::LOWDYN);
}

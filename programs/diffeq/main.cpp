// DIFFEQ: the input file's name is the command line.
#include "diffeq.h"
#include "exitrc.h"
#include "keys.h"

int main(int argc, char** argv) {
  tl::setCommandLine(argc, argv);
  return tl::runProgram(tl::DIFFEQ);
}

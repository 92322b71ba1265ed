// FITKEP: the input file's name is the command line.
#include "exitrc.h"
#include "fitkep.h"
#include "keys.h"

int main(int argc, char** argv) {
  tl::setCommandLine(argc, argv);
  return tl::runProgram([] { tl::FITKEP(); });
}

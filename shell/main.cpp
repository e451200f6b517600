// The desktop program.
#include "shell/shell.h"
#include "tools/common/program_info.h"

int main(int argc, char** argv) {
  // --help and --version answer before any window opens.
  const int answered =
      program_info::answerStandardOption(argc, argv, "zandrel", program_info::zandrelHelp);
  if (answered >= 0) return answered;
  return shell::programMain();
}

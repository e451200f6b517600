// What every program of the project says about itself: its version, one for all of them (CMake's
// project version), and its answers to --help and --version.
#pragma once

#include <cstdio>

namespace program_info {

// The project's version, e.g. "1.0".
extern const char* const version;

// The --help text of the desktop program `zandrel`.
extern const char* const zandrelHelp;

// Writes the standard --version text for `program`: name and version, copyright, licence.
void printVersion(std::FILE* out, const char* program);

// When argv[1] is --help or --version, answers it on stdout and returns the exit status: 0, 2 when
// anything follows the option, 1 when stdout cannot be written. Otherwise returns -1 and the
// program goes on with its arguments.
int answerStandardOption(int argc, char** argv, const char* program, const char* help);

}  // namespace program_info

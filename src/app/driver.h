// The automation driver: scripted or piped commands against the running game.
#pragma once

#include <iosfwd>
#include <string>

#include "app/runtime.h"

// Runs a script file. 0: all ran; 1: a command failed; 2: a malformed line or a missing file.
int RunScript(Runtime& rt, const std::string& file);
// Reads commands from `in`, answers one JSON line each on `out`. Answers the process exit code.
int RunDrive(Runtime& rt, std::istream& in, std::ostream& out);

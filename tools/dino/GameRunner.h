#pragma once
// Runs the game as the command line asks: builds the engine on the window or headless
// backend, prepares the data folder and the log file, registers the scenes, starts the
// first scene, plays the script, and reports what happened.
#include <iosfwd>

#include "tools/dino/DinoOptions.h"

// Returns the process exit code: 0 on success, 1 when a script expectation failed or
// the run could not start, 2 for a bad script line.
int RunGame(const DinoOptions& options, std::ostream& out, std::ostream& err);

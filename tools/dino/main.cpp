// The game executable: a window where there is a display, else a headless run.
#include <iostream>

#include "tools/dino/GameRunner.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = ParseDinoOptions(argc, argv, &error);
  if (!options) {
    std::cerr << "dino: " << error << "\n" << DinoUsage();
    return 2;
  }
  return RunGame(*options, std::cout, std::cerr);
}

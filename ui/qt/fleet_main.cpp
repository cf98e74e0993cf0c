// tessaro-fleet [FLEET.csv]: the fleet window.

#include <iostream>

#include "ui/qt/fleet_app.h"
#include "ui/qt/startup.h"

// A status from PrepareDisplay ends the program at once; otherwise the fleet application's exit
// code is returned.
int main(int argc, char** argv) {
  if (auto status = tessaro::ui::PrepareDisplay(argc, argv, std::cerr)) return *status;
  return tessaro::ui::RunFleetApplication(argc, argv);
}

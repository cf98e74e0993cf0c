// tessaro-fleet [FLEET.csv]: the fleet window.

#include "ui/qt/fleet_app.h"

int main(int argc, char** argv) { return tessaro::ui::RunFleetApplication(argc, argv); }

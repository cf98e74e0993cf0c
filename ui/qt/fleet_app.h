#pragma once

#include <QCoreApplication>

namespace tessaro::ui {

// Qt's own texts and the fleet window's, in the desktop's language when a translation exists.
void InstallFleetTranslations(QCoreApplication& application);

// The whole fleet program: the window, the batch file named on the command line opened in it,
// and the event loop until the window has closed.
int RunFleetApplication(int argc, char** argv);

}  // namespace tessaro::ui

/*
 * Prints help or version text, or refuses to start without a display, before creating the
 * application that runs the upload dialog.
 */
#include <iostream>

#include "ui/qt/startup.h"
#include "ui/qt/upload_app.h"

int main(int argc, char** argv) {
  if (auto status = tessaro::ui::AnswerDialogTextRequest(argc, argv, std::cout)) return *status;
  if (auto status = tessaro::ui::PrepareDisplay(argc, argv, std::cerr)) return *status;
  tessaro::ui::CUploadApp app(argc, argv);
  app.InitInstance();
  return 0;
}

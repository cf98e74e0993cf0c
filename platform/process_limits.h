#pragma once

namespace tessaro::platform {

// A fleet opens a connection per camera at once and a file per distinct firmware: raises the soft
// limit of open files to the hard one, so that a large --jobs does not run out of descriptors
// where the system would allow more (Linux starts most shells at 1024 of 524288).
void RaiseOpenFileLimit();

}  // namespace tessaro::platform

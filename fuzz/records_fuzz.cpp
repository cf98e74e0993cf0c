// A batch file or a report comes from anywhere (a spreadsheet, an older run, a careless edit): any
// bytes must be read without fault, and every camera list that comes back must have passed the one
// check (addresses a camera's, no control character in a file, no address twice).

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "fleet/camera_list.h"
#include "fleet/report.h"

namespace {

void CheckList(const tessaro::fleet::CameraList& list) {
  if (!list) return;
  const std::vector<tessaro::fleet::CameraJob>* jobs = &*list;
  std::set<std::string> seen;
  for (const auto& job : *jobs) {
    if (!tessaro::fleet::CheckAddress(job.address)) std::abort();
    if (!tessaro::fleet::CheckFileField(job.path)) std::abort();
    if (!seen.insert(job.ip).second) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckList(tessaro::fleet::ParseBatch(text, "site"));
  CheckList(tessaro::fleet::FailedFromRecord(text));
  return 0;
}

#pragma once

#include <string>

#include "fleet/camera_list.h"
#include "platform/ipv4_address.h"

namespace tessaro::testing {

// A camera as a list names it: its address (a dotted quad), firmware file and channel, on the
// run's port.
inline fleet::CameraJob Job(const std::string& ip, const std::string& path = "/fw/R7Z42P_a.bin",
                            const std::string& channel = "1") {
  fleet::CameraJob job;
  job.ip = ip;
  job.address = *platform::ParseDottedQuad(ip);
  job.channelText = channel;
  job.path = path;
  return job;
}

}  // namespace tessaro::testing

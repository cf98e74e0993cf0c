#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::testing {

// Waits until `condition` holds, looking again every few milliseconds, for at most `limit`: true
// when it held. For what another process does (a line in its journal), which no latch can tell.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// True once no signal waits to be taken by the process: the last one sent has reached its handler
// (two of one kind sent before the first is taken would arrive as one).
inline bool NoSignalPending(int processId) {
  std::ifstream status("/proc/" + std::to_string(processId) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("ShdPnd:")) return line.find_first_not_of("0\t ", 7) == std::string::npos;
  return true;  // gone, or no such file: nothing can be pending
}

// What the system's table of TCP sockets says of this machine's connections to a loopback
// `port` in `state` ("01" established, "02" still connecting): for each, the bytes it has sent
// that the other end has not acknowledged. What a program under test does to its camera, seen
// from outside, with nothing of its own to say so (a single upload keeps no journal).
inline std::vector<unsigned long> ConnectionsTo(unsigned port, const std::string& state) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the header
  std::vector<unsigned long> queued;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, status, queues;
    fields >> slot >> local >> remote >> status >> queues;
    const auto colon = remote.find(':');
    if (status == state && colon != std::string::npos &&
        std::stoul(remote.substr(colon + 1), nullptr, 16) == port)
      queued.push_back(std::stoul(queues.substr(0, queues.find(':')), nullptr, 16));
  }
  return queued;
}

// True once a connection to `port` is established.
inline bool ConnectedTo(unsigned port) { return !ConnectionsTo(port, "01").empty(); }
// True while a connect to `port` waits for its answer.
inline bool ConnectingTo(unsigned port) { return !ConnectionsTo(port, "02").empty(); }
// True once a connection to `port` has bytes out that the camera has not taken: the writing began.
inline bool SendingTo(unsigned port) {
  for (unsigned long queued : ConnectionsTo(port, "01"))
    if (queued > 0) return true;
  return false;
}

// How many lines of a run's journal record `event` ("frame-started", "acknowledged", "ended"),
// for one camera or, without one, for any.
inline int JournalEvents(const std::string& path, const std::string& event,
                         std::optional<std::size_t> camera = std::nullopt) {
  std::ifstream in(path);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    const auto entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_object() && entry.value("event", "") == event &&
        (!camera || entry.value("camera", std::size_t{0}) == *camera))
      ++count;
  }
  return count;
}

}  // namespace tessaro::testing

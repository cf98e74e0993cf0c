#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::fleet {

// Where a run stands, from its cameras' events: how many are done, how many bytes of how many
// have gone out, the rate so far and the time left at that rate. Toolkit-free, for every front end
// that shows a run; the caller serializes the calls (front ends hold their own lock).
class RunProgress {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RunProgress(std::size_t cameras) : m_cameras(cameras) {}

  void Sending(std::size_t camera, std::uint64_t frameBytes, Clock::time_point now);
  void Position(std::size_t camera, int percent);
  void Finished(std::size_t camera);

  struct Snapshot {
    std::size_t done = 0, total = 0;
    std::uint64_t bytesSent = 0;
    // The frames known so far, and for the cameras not begun yet as many bytes as the frames
    // known take on average: an estimate until every camera has begun.
    std::uint64_t bytesTotal = 0;
    std::optional<double> bytesPerSecond;  // since the first frame began
    std::optional<std::chrono::seconds> left;
  };
  Snapshot At(Clock::time_point now) const;

 private:
  struct Camera {
    std::uint64_t frameBytes = 0;
    int percent = 0;
    bool begun = false, done = false;
  };
  std::vector<Camera> m_cameras;
  std::optional<Clock::time_point> m_firstFrame;
};

// "3/12 cameras done, 45.2 of 120.0 MB, 8.1 MB/s, about 0:09 left"
std::string ProgressLine(const RunProgress::Snapshot& snapshot);

}  // namespace tessaro::fleet

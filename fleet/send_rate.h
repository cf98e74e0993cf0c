#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "fleet/camera_upload.h"
#include "platform/stream_socket.h"

namespace tessaro::fleet {

// A cap on the bytes a whole run sends per second, shared by all its cameras (a token bucket):
// each write takes its bytes from the bucket, and a writer that finds it short waits its turn, so
// the running cameras share the rate in the order they asked. The waits come between writes,
// never inside one: a paced camera's stall time-out and acknowledged count stay true.
class SendRate {
 public:
  using Clock = std::chrono::steady_clock;
  // `now` and `wait` are seams for tests; the run uses the clock and the thread's own sleep.
  explicit SendRate(std::uint64_t bytesPerSecond,
                    std::function<Clock::time_point()> now = Clock::now,
                    std::function<void(Clock::duration)> wait = nullptr);

  // Takes `bytes` from the bucket, waiting first when the run is ahead of the cap.
  void Take(std::size_t bytes);
  // The most one write may carry: a tenth of a second of the cap, so that no writer holds the
  // bucket for long and the others' turns come often.
  std::size_t Quantum() const { return m_quantum; }

 private:
  const double m_bytesPerSecond;
  const std::size_t m_quantum;
  std::function<Clock::time_point()> m_now;
  std::function<void(Clock::duration)> m_wait;
  std::mutex m_mutex;
  double m_tokens;  // negative: bytes already promised to writers that wait
  Clock::time_point m_last;
};

// A socket whose writes go through the run's SendRate.
std::unique_ptr<platform::StreamSocket> PacedSocket(std::unique_ptr<platform::StreamSocket> inner,
                                                    std::shared_ptr<SendRate> rate);

// The settings with their sockets paced by one new SendRate when they ask for a cap (maxRate),
// as they are otherwise: call once per run, so that the run's cameras share the cap.
UploadSettings WithSendRate(UploadSettings settings);

// "RATE" in bytes per second: a number, optionally followed by k, M or G (powers of 1024, as
// curl --limit-rate reads them); empty when the text is none, or zero.
std::optional<std::uint64_t> ParseRate(const std::string& text);

}  // namespace tessaro::fleet

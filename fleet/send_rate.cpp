/*
 * Caps the bytes sent per second with one token bucket, SendRate, shared by every socket made from
 * the same settings. WithSendRate wraps each socket its factory makes in a Paced socket. Paced's
 * Send pays the bucket before passing at most one quantum to the wrapped socket, and its other
 * calls pass straight through. ParseRate reads the rate the user gives.
 */
#include "fleet/send_rate.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tessaro::fleet {

namespace {

class Paced final : public platform::StreamSocket {
 public:
  Paced(std::unique_ptr<platform::StreamSocket> inner, std::shared_ptr<SendRate> rate)
      : m_inner(std::move(inner)), m_rate(std::move(rate)) {}

  bool Create() override { return m_inner->Create(); }
  bool SetSendBufferSize(int bytes) override { return m_inner->SetSendBufferSize(bytes); }
  bool SetSendTimeout(std::chrono::milliseconds timeout) override {
    return m_inner->SetSendTimeout(timeout);
  }
  bool SetReceiveTimeout(std::chrono::milliseconds timeout) override {
    return m_inner->SetReceiveTimeout(timeout);
  }
  bool Connect(const platform::Ipv4Address& address, std::uint16_t port,
               std::chrono::milliseconds limit) override {
    return m_inner->Connect(address, port, limit);
  }
  // A buffer larger than one quantum is only partly offered, so sending all of it takes several
  // calls, each paced.
  long long Send(const std::uint8_t* data, std::size_t count) override {
    // Paid before the write, for what is offered: the bucket never lets a burst through, and a
    // write the system takes only in part costs at most one quantum too much.
    const std::size_t offered = std::min(count, m_rate->Quantum());
    m_rate->Take(offered);
    return m_inner->Send(data, offered);
  }
  std::optional<std::uint64_t> AcknowledgedBytes() const override {
    return m_inner->AcknowledgedBytes();
  }
  bool HasFailed() const override { return m_inner->HasFailed(); }
  void Interrupt() override { m_inner->Interrupt(); }
  void Close() override { m_inner->Close(); }
  bool IsOpen() const override { return m_inner->IsOpen(); }
  std::string LastError() const override { return m_inner->LastError(); }

 private:
  std::unique_ptr<platform::StreamSocket> m_inner;
  std::shared_ptr<SendRate> m_rate;
};

}  // namespace

// The rate is at least 1 byte per second and the quantum a tenth of it, at least 1 byte, and the
// bucket starts full. At 1 000 000 bytes/s the quantum is 100 000.
SendRate::SendRate(std::uint64_t bytesPerSecond, std::function<Clock::time_point()> now,
                   std::function<void(Clock::duration)> wait)
    : m_bytesPerSecond(static_cast<double>(std::max<std::uint64_t>(bytesPerSecond, 1))),
      m_quantum(static_cast<std::size_t>(std::max<std::uint64_t>(bytesPerSecond / 10, 1))),
      m_now(std::move(now)),
      m_wait(wait ? std::move(wait) : [](Clock::duration d) { std::this_thread::sleep_for(d); }),
      m_tokens(static_cast<double>(m_quantum)),
      m_last(m_now()) {}

void SendRate::Take(std::size_t bytes) {
  Clock::duration wait{0};
  {
    std::lock_guard lock(m_mutex);
    const Clock::time_point now = m_now();
    const double elapsed = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    // The bucket holds at most one quantum: an idle moment does not buy a burst later.
    m_tokens = std::min(m_tokens + elapsed * m_bytesPerSecond, static_cast<double>(m_quantum));
    // Tokens may go below zero and the debt stays, so the next taker waits for it too. At 1 000
    // 000 bytes/s, taking 100 000 from an empty bucket leaves -100 000 and a wait of 0.1 s.
    m_tokens -= static_cast<double>(bytes);
    if (m_tokens < 0)
      wait = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(-m_tokens / m_bytesPerSecond));
  }
  // The sleep happens outside the lock, so other sockets can book their sends meanwhile, each
  // finding the bucket deeper in debt and waiting longer.
  if (wait.count() > 0) m_wait(wait);
}

std::unique_ptr<platform::StreamSocket> PacedSocket(std::unique_ptr<platform::StreamSocket> inner,
                                                    std::shared_ptr<SendRate> rate) {
  return std::make_unique<Paced>(std::move(inner), std::move(rate));
}

UploadSettings WithSendRate(UploadSettings settings) {
  if (!settings.maxRate) return settings;
  // One bucket serves every socket these settings make, so the cap holds for all of them together.
  auto rate = std::make_shared<SendRate>(*settings.maxRate);
  settings.makeSocket = [make = std::move(settings.makeSocket), rate] {
    return PacedSocket(make(), rate);
  };
  return settings;
}

std::optional<std::uint64_t> ParseRate(const std::string& text) {
  std::size_t used = 0;
  double number = 0;
  try {
    number = std::stod(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const std::string unit = text.substr(used);
  double scale = 1;
  // Suffixes are powers of 1024 and the number may have a fraction: "2.5M" gives 2 621 440 bytes
  // per second. Any other trailing text, a space included, is refused.
  if (unit == "k" || unit == "K")
    scale = 1024.0;
  else if (unit == "m" || unit == "M")
    scale = 1024.0 * 1024;
  else if (unit == "g" || unit == "G")
    scale = 1024.0 * 1024 * 1024;
  else if (!unit.empty())
    return std::nullopt;
  const double bytes = number * scale;
  // Rates below 1 byte/s, above 1e15 or not finite are refused, and the cast truncates, so "1.9"
  // gives 1.
  if (!std::isfinite(bytes) || bytes < 1 || bytes > 1e15) return std::nullopt;
  return static_cast<std::uint64_t>(bytes);
}

}  // namespace tessaro::fleet

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/stepped_wait.h"
#include "platform/stream_socket.h"

// What both socket implementations share: the connect's prologue and outcome, the send loop, the
// acknowledged count's baseline and the failure texts. socket_posix.cpp and socket_winsock.cpp
// keep only the system calls: the wait, the non-blocking send, the acknowledged count and the
// system's error texts.

namespace tessaro::platform {

// Once per process where the system needs it; a failed start is tried again at the next use.
bool StartSocketLibrary();

class SocketCore : public StreamSocket {
 public:
  bool SetSendTimeout(std::chrono::milliseconds timeout) final;
  bool SetReceiveTimeout(std::chrono::milliseconds timeout) final;
  bool Connect(const Ipv4Address& address, std::uint16_t port,
               std::chrono::milliseconds limit) final;
  long long Send(const std::uint8_t* data, std::size_t count) final;
  std::optional<std::uint64_t> AcknowledgedBytes() const final;
  void Interrupt() final { m_interrupted = true; }
  std::string LastError() const final { return m_lastError; }

 protected:
  using Clock = std::chrono::steady_clock;
  using Deadline = std::optional<Clock::time_point>;

  // What one non-blocking send did: bytes taken, nothing taken yet, or a failure.
  struct SendAttempt {
    long long taken = 0;
    bool wouldBlock = false;
  };

  // ---- Per system ----
  // Starts a non-blocking connect to the IPv4 address in network order.
  virtual bool StartConnect(const Ipv4Address& address, std::uint16_t port) = 0;
  // After the wait: whether the handshake succeeded (`failed`: the wait saw the socket fail).
  virtual bool FinishConnect(bool failed) = 0;
  // Until the socket is writable or has failed (`failed` tells which), or the deadline passes.
  virtual Wait WaitWritable(Deadline deadline, bool* failed) const = 0;
  // One send that never blocks; a failure leaves its reason for SystemError().
  virtual SendAttempt TrySend(const std::uint8_t* data, std::size_t count) = 0;
  // All bytes of this socket the camera acknowledged, of `written` since the connect.
  virtual std::optional<std::uint64_t> TotalAcknowledged(std::uint64_t written) const = 0;
  virtual bool SetTimeoutOption(bool send, std::chrono::milliseconds timeout) = 0;
  // The last system call's failure, in the system's words.
  virtual std::string SystemError() const = 0;

  // ---- For the implementations ----
  // A new socket: nothing written, nothing acknowledged.
  void ResetCounts();
  bool Fail(std::string reason);
  bool Check(bool succeeded) { return succeeded ? true : Fail(SystemError()); }
  const std::atomic<bool>& Interrupted() const { return m_interrupted; }

 private:
  long long FailSend(std::string reason);

  std::chrono::milliseconds m_sendTimeout{0};
  std::uint64_t m_written = 0;
  std::uint64_t m_acknowledgedAtConnect = 0;
  std::atomic<bool> m_interrupted{false};
  std::string m_lastError;
};

}  // namespace tessaro::platform

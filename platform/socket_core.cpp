#include "platform/socket_core.h"

// The lookup's declarations; the only lines here that differ between the systems.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>

namespace tessaro::platform {

std::optional<Ipv4Address> LookupHostName(const std::string& host) {
  if (!StartSocketLibrary()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return std::nullopt;
  Ipv4Address address{};
  std::memcpy(address.data(), &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr,
              address.size());
  ::freeaddrinfo(found);
  return address;
}

bool SocketCore::SetSendTimeout(std::chrono::milliseconds timeout) {
  m_sendTimeout = timeout;
  return Check(SetTimeoutOption(true, timeout));
}

bool SocketCore::SetReceiveTimeout(std::chrono::milliseconds timeout) {
  return Check(SetTimeoutOption(false, timeout));
}

bool SocketCore::Connect(const Ipv4Address& address, std::uint16_t port,
                         std::chrono::milliseconds limit) {
  // 0.0.0.0 would reach this machine on Linux; a blank address must fail as it does elsewhere.
  if (address == Ipv4Address{0, 0, 0, 0}) return Fail("0.0.0.0 is not a destination address");
  if (!StartConnect(address, port)) return false;
  bool failed = false;
  const Wait wait =
      WaitWritable(limit.count() > 0 ? Deadline(Clock::now() + limit) : std::nullopt, &failed);
  if (wait == Wait::Failed) return Fail(SystemError());
  if (wait == Wait::Interrupted) return Fail("interrupted");
  if (wait == Wait::TimedOut)
    return Fail("no answer within the connect time-out of " + std::to_string(limit.count()) +
                " ms");
  if (!FinishConnect(failed)) return false;
  // Counted from here, so the handshake never passes for payload.
  m_written = 0;
  m_acknowledgedAtConnect = TotalAcknowledged(0).value_or(0);
  return true;
}

long long SocketCore::Send(const std::uint8_t* data, std::size_t count) {
  if (!IsOpen()) return FailSend("the socket is not open");
  // The wait is ours, not the system's: a send time-out that expires after some bytes were taken
  // returns a short count, and a fresh blocking send would start its time-out over.
  const Deadline deadline =
      m_sendTimeout.count() > 0 ? Deadline(Clock::now() + m_sendTimeout) : std::nullopt;
  const std::size_t length = std::min<std::size_t>(count, INT_MAX);
  for (;;) {
    const Wait wait = WaitWritable(deadline, nullptr);
    if (wait == Wait::Failed) return FailSend(SystemError());
    if (wait == Wait::Interrupted) return FailSend("interrupted");
    if (wait == Wait::TimedOut)
      return FailSend("the camera took no byte for " + std::to_string(m_sendTimeout.count()) +
                      " ms");
    const SendAttempt attempt = TrySend(data, length);
    if (attempt.taken >= 0 && !attempt.wouldBlock) {
      m_written += static_cast<std::uint64_t>(attempt.taken);
      return attempt.taken;
    }
    if (!attempt.wouldBlock) return FailSend(SystemError());
  }
}

std::optional<std::uint64_t> SocketCore::AcknowledgedBytes() const {
  auto total = TotalAcknowledged(m_written);
  if (!total) return std::nullopt;
  return *total - std::min(*total, m_acknowledgedAtConnect);
}

void SocketCore::ResetCounts() {
  m_written = 0;
  m_acknowledgedAtConnect = 0;
}

bool SocketCore::Fail(std::string reason) {
  m_lastError = std::move(reason);
  return false;
}

long long SocketCore::FailSend(std::string reason) {
  Fail(std::move(reason));
  return -1;
}

}  // namespace tessaro::platform

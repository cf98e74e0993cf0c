/*
 * Accepts one TCP connection at a time on a loopback address and reads it until the tool closes
 * it, a read fails, the idle wait runs out, or a test behaviour ends it, feeding every byte
 * received to a FrameWatcher. Listen must succeed before ServeOne can return a report. ServeOne
 * accepts the connection, stamps its times and hands the descriptor to ReadConnection, which fills
 * the ConnectionReport. The behaviour given at construction applies to every connection served.
 * PrintReport turns a finished report into indented text, naming the first end flag that is set.
 */
#include "tools/camsim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <thread>

#include "platform/errno_text.h"
#include "platform/unique_fd.h"

namespace tessaro::tools {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

CamSim::CamSim(CamSimBehaviour behaviour) : m_behaviour(behaviour) {}

bool CamSim::Listen(std::uint16_t port, std::string& error, const platform::Ipv4Address& bindTo) {
  if (bindTo[0] != 127) {
    error = "the stand-in camera listens on loopback addresses (127.x.x.x) only";
    return false;
  }
  // Listening again replaces the old listener.
  m_listener.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!m_listener) {
    error = platform::ErrnoText(errno);
    return false;
  }
  // SO_REUSEADDR lets a fixed port be bound again while earlier connections on it linger in
  // TIME_WAIT; this setsockopt result is not checked.
  int on = 1;
  ::setsockopt(m_listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Accepted connections inherit a small receive buffer, so a stalled camera fills up quickly.
  if (m_behaviour.receiveBuffer > 0)
    ::setsockopt(m_listener.Get(), SOL_SOCKET, SO_RCVBUF, &m_behaviour.receiveBuffer,
                 sizeof m_behaviour.receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // The octets are copied byte for byte into sin_addr, which is already network order, so {127, 0,
  // 0, 1} needs no swapping.
  std::memcpy(&address.sin_addr, bindTo.data(), bindTo.size());
  socklen_t size = sizeof address;
  // The three calls short-circuit, so errno names the first one that failed; getsockname reads
  // back the port the system picked when 0 was asked for.
  if (::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener.Get(), SOMAXCONN) != 0 ||
      ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    error = platform::ErrnoText(errno);
    // The listener is emptied on failure, so a later ServeOne returns nothing instead of using a
    // half-set-up socket.
    m_listener.Reset();
    return false;
  }
  // On any failure above, m_port keeps its earlier value.
  m_port = ntohs(address.sin_port);
  return true;
}

namespace {

// Waits until fd is readable; false on time-out.
bool WaitReadable(int fd, std::optional<milliseconds> timeout) {
  pollfd entry{fd, POLLIN, 0};
  // No time-out becomes -1, which poll takes as waiting for ever; a poll error also gives false,
  // since only a positive count means readable.
  int waitMs = timeout ? static_cast<int>(timeout->count()) : -1;
  return platform::RetryOnEintr([&] { return ::poll(&entry, 1, waitMs); }) > 0;
}

std::string PeerText(const sockaddr_in& peer) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

// Only arms the reset: the RST goes out when the owner of the descriptor closes it.
void ResetConnection(int connection) {
  // Closing with a zero linger time sends a reset instead of the orderly end of stream.
  linger hard{1, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

}  // namespace

// Nothing comes back when there is no listener, the accept wait ends without a connection, or
// accept fails; an accepted connection always yields a report, however it ended.
std::optional<ConnectionReport> CamSim::ServeOne(std::optional<milliseconds> acceptTimeout) {
  if (!m_listener || !WaitReadable(m_listener.Get(), acceptTimeout)) return std::nullopt;
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  // The descriptor is owned here and closed when ServeOne returns, after ReadConnection; that
  // close is what sends a reset armed by ResetConnection.
  const platform::UniqueFd connection(platform::RetryOnEintr([&] {
    return ::accept4(m_listener.Get(), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  }));
  if (!connection) return std::nullopt;

  ConnectionReport report;
  // accepted is stamped before reading and ended after it, so the reports can measure from either
  // this or the last byte.
  report.accepted = Clock::now();
  report.peer = PeerText(peer);
  ReadConnection(connection.Get(), report);
  report.ended = Clock::now();
  return report;
}

void CamSim::ReadConnection(int connection, ConnectionReport& report) {
  // Half-closing and stalling happen before the first read, so a stall lets the sender fill the
  // receive buffer, small when receiveBuffer is set.
  if (m_behaviour.halfClose) ::shutdown(connection, SHUT_WR);
  if (m_behaviour.stall.count() > 0) std::this_thread::sleep_for(m_behaviour.stall);

  // A readSize of 0 is raised to one byte, so recv is never asked for zero bytes.
  std::vector<std::uint8_t> buffer(std::max<std::size_t>(m_behaviour.readSize, 1));
  for (;;) {
    std::size_t wanted = buffer.size();
    if (m_behaviour.resetAfter) {
      const std::uint64_t received = report.frame.ByteCount();
      if (received >= *m_behaviour.resetAfter) {
        ResetConnection(connection);
        report.resetByCamera = true;
        return;
      }
      // The read is cut at the threshold so the count lands on it exactly: with resetAfter 100000
      // and 98304 received, only 1696 more are asked for, and the next pass resets at 100000.
      wanted = static_cast<std::size_t>(
          std::min<std::uint64_t>(wanted, *m_behaviour.resetAfter - received));
    }
    // With both thresholds set, each one limits wanted and the first reached ends the connection;
    // when they are equal the reset check runs first.
    if (m_behaviour.stopReadingAfter) {
      const std::uint64_t received = report.frame.ByteCount();
      if (received >= *m_behaviour.stopReadingAfter) {
        // The tool's bytes pile up unread; a reset from the tool ends the hold early.
        pollfd entry{connection, 0, 0};
        ::poll(&entry, 1, static_cast<int>(m_behaviour.hold.count()));
        report.stoppedReading = true;
        return;
      }
      wanted = static_cast<std::size_t>(
          std::min<std::uint64_t>(wanted, *m_behaviour.stopReadingAfter - received));
    }
    // The wait restarts after every read, so idleTimeout measures silence between bytes, not the
    // length of the connection.
    if (!WaitReadable(connection, m_behaviour.idleTimeout)) {
      report.timedOut = true;
      return;
    }
    const ssize_t got =
        platform::RetryOnEintr([&] { return ::recv(connection, buffer.data(), wanted, 0); });
    if (got < 0) {
      report.readError = platform::ErrnoText(errno);
      return;
    }
    // Zero bytes from recv is the tool's orderly end of stream.
    if (got == 0) {
      report.peerClosed = true;
      return;
    }
    report.frame.Feed(buffer.data(), static_cast<std::size_t>(got));
    if (m_behaviour.keepBytes)
      report.bytes.insert(report.bytes.end(), buffer.data(), buffer.data() + got);
    // lastByte stays unset on a connection that sent nothing, so the reports then measure from
    // accepted.
    report.lastByte = Clock::now();
    if (m_behaviour.readDelay.count() > 0) std::this_thread::sleep_for(m_behaviour.readDelay);
  }
}

namespace {

template <typename T>
std::string Hex(std::optional<T> value) {
  // A missing value prints "(none)"; a present one prints at least two lowercase hex digits, so 5
  // becomes "0x05".
  if (!value) return "(none)";
  std::ostringstream text;
  // The cast to unsigned makes an 8-bit value print as a number rather than as a character.
  text << "0x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<unsigned>(*value);
  return text.str();
}

long long MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<milliseconds>(to - from).count();
}

}  // namespace

void PrintReport(std::ostream& out, const ConnectionReport& report) {
  const FrameWatcher& frame = report.frame;
  out << "connection from " << report.peer << "\n";
  out << "  bytes received: " << frame.ByteCount() << "\n";
  out << "  start byte:     " << Hex(frame.StartByte()) << "\n";
  out << "  length field:   "
      << (frame.LengthField() ? std::to_string(*frame.LengthField()) : std::string("(none)"))
      << "\n";
  out << "  channel byte:   " << Hex(frame.ChannelByte()) << "\n";
  out << "  model code:     "
      << (frame.ModelCode() ? std::to_string(*frame.ModelCode()) : std::string("(none)")) << "\n";
  out << "  file bytes:     " << frame.FileByteCount() << "\n";
  out << "  file sha256:    " << frame.FileSha256() << "\n";
  out << "  frame:          " << (frame.Complete() ? "complete" : "incomplete");
  if (frame.ExtraByteCount() > 0) out << ", " << frame.ExtraByteCount() << " bytes after it";
  out << "\n";
  const Clock::time_point since = report.lastByte.value_or(report.accepted);
  const char* reference = report.lastByte ? "after the last byte" : "after the connection opened";
  out << "  end:            ";
  // The flags are tested in a fixed order and the first set one is printed; with none set, the
  // read-error text is printed.
  if (report.peerClosed)
    out << "tool closed the connection " << MillisecondsBetween(since, report.ended) << " ms "
        << reference;
  else if (report.resetByCamera)
    out << "camera reset the connection (test option)";
  else if (report.stoppedReading)
    out << "camera stopped reading and closed after holding the connection (test option)";
  else if (report.timedOut)
    out << "gave up: nothing received for " << MillisecondsBetween(since, report.ended) << " ms";
  else
    out << "read failed: " << report.readError;
  out << "\n";
  out.flush();
}

}  // namespace tessaro::tools

// The stream socket on POSIX systems: the system calls under socket_core.cpp.

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errno_text.h"
#include "platform/socket_core.h"

namespace tessaro::platform {

bool StartSocketLibrary() { return true; }

namespace {

constexpr int kNoSocket = -1;

class PosixSocket final : public SocketCore {
 public:
  ~PosixSocket() override { Close(); }

  bool Create() override {
    Close();
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_socket == kNoSocket) return Fail(ErrnoText(errno));
    ResetCounts();
    return true;
  }

  bool SetSendBufferSize(int bytes) override {
    return Check(::setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0);
  }

  bool HasFailed() const override {
    if (m_socket == kNoSocket) return true;
    // Asking for no event still reports an error or hang-up: a reset, never the camera's own
    // orderly close or data it sent.
    pollfd entry{m_socket, 0, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLERR | POLLHUP)) != 0;
  }

  void Close() override {
    if (m_socket != kNoSocket) ::close(m_socket);
    m_socket = kNoSocket;
  }

  bool IsOpen() const override { return m_socket != kNoSocket; }

 protected:
  bool StartConnect(const Ipv4Address& address, std::uint16_t port) override {
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    std::memcpy(&destination.sin_addr, address.data(), address.size());
    m_blockingFlags = ::fcntl(m_socket, F_GETFL);
    if (m_blockingFlags < 0 || ::fcntl(m_socket, F_SETFL, m_blockingFlags | O_NONBLOCK) != 0)
      return Fail(ErrnoText(errno));
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&destination), sizeof destination) !=
            0 &&
        errno != EINPROGRESS)
      return Fail(ErrnoText(errno));
    return true;
  }

  bool FinishConnect(bool) override {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    // A reset can only follow a completed handshake: the camera took the connection and dropped
    // it before this wait ended. That is a lost connection, which the first write reports, not a
    // camera that could not be reached.
    if (error != 0 && error != ECONNRESET && error != EPIPE) return Fail(ErrnoText(error));
    return Check(::fcntl(m_socket, F_SETFL, m_blockingFlags) == 0);
  }

  Wait WaitWritable(Deadline deadline, bool*) const override {
    return WaitInSteps(Interrupted(), deadline,
                       [&](std::chrono::milliseconds step) -> std::optional<bool> {
                         pollfd entry{m_socket, POLLOUT, 0};
                         const int ready = ::poll(&entry, 1, static_cast<int>(step.count()));
                         if (ready < 0 && errno != EINTR) return std::nullopt;
                         return ready > 0;
                       });
  }

  SendAttempt TrySend(const std::uint8_t* data, std::size_t count) override {
    // A write to a connection the camera has reset must fail, not raise SIGPIPE.
    const ssize_t sent = ::send(m_socket, data, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return {static_cast<long long>(sent), false};
    return {-1, errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR};
  }

  // The kernel keeps this count after a reset, unlike the send queue, which it empties.
  std::optional<std::uint64_t> TotalAcknowledged(std::uint64_t) const override {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (m_socket == kNoSocket || ::getsockopt(m_socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
      return std::nullopt;
    return info.tcpi_bytes_acked;
  }

  bool SetTimeoutOption(bool send, std::chrono::milliseconds timeout) override {
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return ::setsockopt(m_socket, SOL_SOCKET, send ? SO_SNDTIMEO : SO_RCVTIMEO, &value,
                        sizeof value) == 0;
  }

  std::string SystemError() const override { return ErrnoText(errno); }

 private:
  int m_socket = kNoSocket;
  int m_blockingFlags = 0;
};

}  // namespace

std::unique_ptr<StreamSocket> MakeSystemSocket() { return std::make_unique<PosixSocket>(); }

}  // namespace tessaro::platform

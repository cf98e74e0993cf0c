// The stream socket on Windows Sockets: the system calls under socket_core.cpp.

// TCP_INFO_v0 is declared for Windows 10 1703 and later; older systems refuse the query at run
// time and the acknowledged count is then unknown.
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003
#include <winsock2.h>
// After winsock2.h, which declares what they use.
#include <mstcpip.h>
#include <ws2tcpip.h>

#include <cstring>
#include <mutex>

#include "platform/socket_core.h"
#include "platform/tcp_acknowledgement.h"
#include "platform/utf16.h"

namespace tessaro::platform {

bool StartSocketLibrary() {
  static std::mutex guard;
  static bool started = false;
  std::lock_guard lock(guard);
  if (!started) {
    WSADATA data{};
    started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  return started;
}

namespace {

std::string ErrorText(int code) {
  wchar_t text[256] = {};
  if (::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(code), 0, text, 256, nullptr) == 0)
    return "socket error " + std::to_string(code);
  std::string message = NarrowToUtf8(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

// Every state in which the connection is still synchronized; a reset leaves it closed.
bool IsSynchronized(TCPSTATE state) {
  return state == TCPSTATE_ESTABLISHED || state == TCPSTATE_FIN_WAIT_1 ||
         state == TCPSTATE_FIN_WAIT_2 || state == TCPSTATE_CLOSE_WAIT ||
         state == TCPSTATE_CLOSING || state == TCPSTATE_LAST_ACK || state == TCPSTATE_TIME_WAIT;
}

class WinsockSocket final : public SocketCore {
 public:
  ~WinsockSocket() override { Close(); }

  bool Create() override {
    Close();
    if (!StartSocketLibrary()) return Fail("the socket library could not be started");
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET) return Fail(SystemError());
    ResetCounts();
    m_acknowledged = {};
    return true;
  }

  bool SetSendBufferSize(int bytes) override {
    return Check(::setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF,
                              reinterpret_cast<const char*>(&bytes), sizeof bytes) == 0);
  }

  bool HasFailed() const override {
    if (m_socket == INVALID_SOCKET) return true;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    timeval now{};
    if (::select(0, &readable, nullptr, nullptr, &now) <= 0) return false;
    // Readable: data or the camera's orderly close (both fine), or a reset.
    char probe = 0;
    if (::recv(m_socket, &probe, 1, MSG_PEEK) != SOCKET_ERROR) return false;
    const int error = ::WSAGetLastError();
    return error != WSAEWOULDBLOCK && error != WSAEMSGSIZE;
  }

  void Close() override {
    if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
    m_socket = INVALID_SOCKET;
  }

  bool IsOpen() const override { return m_socket != INVALID_SOCKET; }

 protected:
  bool StartConnect(const Ipv4Address& address, std::uint16_t port) override {
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    std::memcpy(&destination.sin_addr, address.data(), address.size());
    // Nothing blocks in the system from here on: the connect is waited for, and Send does its own
    // waiting, so that the send time-out counts from the last byte taken.
    u_long nonBlocking = 1;
    if (::ioctlsocket(m_socket, FIONBIO, &nonBlocking) != 0) return Fail(SystemError());
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&destination), sizeof destination) !=
            0 &&
        ::WSAGetLastError() != WSAEWOULDBLOCK)
      return Fail(SystemError());
    return true;
  }

  bool FinishConnect(bool failed) override {
    int error = 0;
    int size = sizeof error;
    ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    // A reset can only follow a completed handshake: the camera took the connection and dropped
    // it before this wait ended. That is a lost connection, which the first write reports, not a
    // camera that could not be reached.
    if (failed || (error != 0 && error != WSAECONNRESET))
      return Fail(ErrorText(error != 0 ? error : WSAECONNREFUSED));
    m_acknowledged.Start(Reading().value_or(TcpReading{}));
    return true;
  }

  Wait WaitWritable(Deadline deadline, bool* failed) const override {
    return WaitInSteps(Interrupted(), deadline,
                       [&](std::chrono::milliseconds step) -> std::optional<bool> {
                         fd_set writable, failing;
                         FD_ZERO(&writable);
                         FD_SET(m_socket, &writable);
                         FD_ZERO(&failing);
                         FD_SET(m_socket, &failing);
                         timeval wait{0, static_cast<long>(step.count() * 1000)};
                         const int ready = ::select(0, nullptr, &writable, &failing, &wait);
                         if (ready == SOCKET_ERROR) return std::nullopt;
                         if (ready > 0 && failed) *failed = FD_ISSET(m_socket, &failing) != 0;
                         return ready > 0;
                       });
  }

  SendAttempt TrySend(const std::uint8_t* data, std::size_t count) override {
    const int sent =
        ::send(m_socket, reinterpret_cast<const char*>(data), static_cast<int>(count), 0);
    if (sent != SOCKET_ERROR) return {sent, false};
    const int error = ::WSAGetLastError();
    return {-1, error == WSAEWOULDBLOCK || error == WSAEINTR};
  }

  std::optional<std::uint64_t> TotalAcknowledged(std::uint64_t written) const override {
    return m_acknowledged.Update(Reading(), written);
  }

  // Winsock takes the time-outs as a DWORD of milliseconds.
  bool SetTimeoutOption(bool send, std::chrono::milliseconds timeout) override {
    const auto value = static_cast<DWORD>(timeout.count());
    return ::setsockopt(m_socket, SOL_SOCKET, send ? SO_SNDTIMEO : SO_RCVTIMEO,
                        reinterpret_cast<const char*>(&value), sizeof value) == 0;
  }

  std::string SystemError() const override { return ErrorText(::WSAGetLastError()); }

 private:
  // Windows 10 1703 and later answer; others cannot tell.
  std::optional<TcpReading> Reading() const {
    if (m_socket == INVALID_SOCKET) return std::nullopt;
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD returned = 0;
    if (::WSAIoctl(m_socket, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &returned,
                   nullptr, nullptr) != 0 ||
        returned < sizeof info)
      return std::nullopt;
    return TcpReading{.bytesOut = info.BytesOut,
                      .bytesRetransmitted = info.BytesRetrans,
                      .bytesInFlight = info.BytesInFlight,
                      .sendWindow = info.SndWnd,
                      .synchronized = IsSynchronized(info.State)};
  }

  SOCKET m_socket = INVALID_SOCKET;
  // Updated by each reading, which the const queries make.
  mutable TcpAcknowledgement m_acknowledged;
};

}  // namespace

std::unique_ptr<StreamSocket> MakeSystemSocket() { return std::make_unique<WinsockSocket>(); }

}  // namespace tessaro::platform

#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/unique_fd.h"

namespace tessaro::testing {

// A camera on 127.0.0.1 that never answers a connect: its accept queue (backlog 0) is held full
// by one connection nobody accepts, so the system drops every further handshake.
class SilentListener {
 public:
  SilentListener() : m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener.Get(), 0) != 0 ||
        ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("the silent camera cannot listen");
    m_port = ntohs(address.sin_port);
    m_filler.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(m_filler.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot fill the silent camera's queue");
  }
  unsigned Port() const { return m_port; }

 private:
  // Owned, so that a constructor that throws leaves nothing open.
  platform::UniqueFd m_listener, m_filler;
  unsigned m_port = 0;
};

}  // namespace tessaro::testing

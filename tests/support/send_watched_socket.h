#pragma once

// The system's socket, which says once its first Send has begun: what a test waits on before it
// interrupts a write, instead of sleeping and hoping the write has begun by then.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/stream_socket.h"

namespace tessaro::testing {

// Set once, waited on by another thread.
class Signal {
 public:
  void Set() {
    {
      std::lock_guard lock(m_mutex);
      m_set = true;
    }
    m_changed.notify_all();
  }
  // True once set; false when `limit` passed first.
  bool Wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return m_set; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_set = false;
};

class SendWatchedSocket final : public platform::StreamSocket {
 public:
  SendWatchedSocket(std::unique_ptr<platform::StreamSocket> socket, std::shared_ptr<Signal> sending)
      : m_socket(std::move(socket)), m_sending(std::move(sending)) {}

  bool Create() override { return m_socket->Create(); }
  bool SetSendBufferSize(int bytes) override { return m_socket->SetSendBufferSize(bytes); }
  bool SetSendTimeout(std::chrono::milliseconds timeout) override {
    return m_socket->SetSendTimeout(timeout);
  }
  bool SetReceiveTimeout(std::chrono::milliseconds timeout) override {
    return m_socket->SetReceiveTimeout(timeout);
  }
  bool Connect(const platform::Ipv4Address& address, std::uint16_t port,
               std::chrono::milliseconds limit) override {
    return m_socket->Connect(address, port, limit);
  }
  long long Send(const std::uint8_t* data, std::size_t count) override {
    m_sending->Set();
    return m_socket->Send(data, count);
  }
  std::optional<std::uint64_t> AcknowledgedBytes() const override {
    return m_socket->AcknowledgedBytes();
  }
  bool HasFailed() const override { return m_socket->HasFailed(); }
  void Interrupt() override { m_socket->Interrupt(); }
  void Close() override { m_socket->Close(); }
  bool IsOpen() const override { return m_socket->IsOpen(); }
  std::string LastError() const override { return m_socket->LastError(); }

 private:
  std::unique_ptr<platform::StreamSocket> m_socket;
  std::shared_ptr<Signal> m_sending;
};

}  // namespace tessaro::testing

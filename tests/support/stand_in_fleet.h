#pragma once

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "camera_thread.h"
#include "tools/camsim.h"

namespace tessaro::testing {

// What one camera of a test fleet does: serve one connection, listen and expect none, or be
// absent (nothing listens at its address).
struct Camera {
  enum Role { Serves, ExpectsNothing, Absent } role = Serves;
  tools::CamSimBehaviour behaviour;
};
inline Camera Serving(tools::CamSimBehaviour behaviour = {}) { return {Camera::Serves, behaviour}; }
inline Camera ExpectingNothing() { return {Camera::ExpectsNothing, {}}; }
inline Camera Absent() { return {Camera::Absent, {}}; }

// Stand-in cameras on 127.0.0.2, 127.0.0.3, ... (every 127.x.y.z reaches this machine), all on
// one port, as real cameras share theirs: the port belongs to the run, not to a camera.
class Fleet {
 public:
  // Port 0: a port that is free on every one of the addresses.
  explicit Fleet(const std::vector<Camera>& cameras, unsigned port = 0) : m_cameras(cameras) {
    // Another program may hold the free port of the first address on a later one: then the
    // whole fleet takes another port.
    for (int attempt = 0; attempt < 20 && m_port == 0; ++attempt) m_port = ListenAll(port);
    if (m_port == 0) throw std::runtime_error("no port free on every stand-in's address");
    for (std::size_t i = 0; i < cameras.size(); ++i)
      if (cameras[i].role == Camera::Serves)
        m_served.emplace(i, std::async(std::launch::async, [this, i] {
                           return m_sims[i]->ServeOne(std::chrono::seconds(20));
                         }));
  }
  ~Fleet() {
    for (auto& [camera, served] : m_served)
      if (served.valid()) served.wait();
  }

  static std::string Ip(std::size_t camera) { return "127.0.0." + std::to_string(camera + 2); }
  unsigned PortNumber() const { return m_port; }
  std::string Port() const { return std::to_string(m_port); }  // as a command line takes it

  // The connection a serving camera had; for one that expects nothing, a connection that came
  // after all (none within a moment: nothing was sent to it).
  std::optional<tools::ConnectionReport> Report(std::size_t camera) {
    if (m_cameras[camera].role == Camera::ExpectsNothing)
      return m_sims[camera]->ServeOne(std::chrono::milliseconds(200));
    return m_served.at(camera).get();
  }

 private:
  unsigned ListenAll(unsigned port) {
    m_sims.clear();
    unsigned shared = port;
    for (std::size_t i = 0; i < m_cameras.size(); ++i) {
      tools::CamSimBehaviour behaviour = m_cameras[i].behaviour;
      behaviour.keepBytes = true;
      behaviour.idleTimeout = std::chrono::seconds(20);
      m_sims.push_back(std::make_unique<tools::CamSim>(behaviour));
      if (m_cameras[i].role == Camera::Absent) continue;
      std::string error;
      const auto last = static_cast<std::uint8_t>(i + 2);
      if (!m_sims[i]->Listen(static_cast<std::uint16_t>(shared), error, {127, 0, 0, last})) {
        if (port != 0) throw std::runtime_error("stand-in " + Ip(i) + ": " + error);
        return 0;
      }
      shared = m_sims[i]->Port();
    }
    return shared != 0 ? shared : UnusedLoopbackPort();
  }

  std::vector<Camera> m_cameras;
  unsigned m_port = 0;
  std::vector<std::unique_ptr<tools::CamSim>> m_sims;
  std::map<std::size_t, std::future<std::optional<tools::ConnectionReport>>> m_served;
};

}  // namespace tessaro::testing

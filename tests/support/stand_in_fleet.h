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

// What a camera of the fleet does: serve one connection, listen and expect none, or be absent.
struct Camera {
  enum Role { Serves, ExpectsNothing, Absent } role = Serves;
  tools::CamSimBehaviour behaviour;
};
inline Camera Serving(tools::CamSimBehaviour behaviour = {}) { return {Camera::Serves, behaviour}; }
inline Camera ExpectingNothing() { return {Camera::ExpectsNothing, {}}; }
inline Camera Absent() { return {Camera::Absent, {}}; }

// Stand-in cameras on 127.0.0.2, 127.0.0.3, ... all on one port, as real cameras share 8399.
class Fleet {
 public:
  // Port 0 takes a free one.
  explicit Fleet(const std::vector<Camera>& cameras, unsigned port = 0)
      : m_cameras(cameras), m_port(port) {
    for (std::size_t i = 0; i < cameras.size(); ++i) {
      tools::CamSimBehaviour behaviour = cameras[i].behaviour;
      behaviour.keepBytes = true;
      behaviour.idleTimeout = std::chrono::seconds(20);
      m_sims.push_back(std::make_unique<tools::CamSim>(behaviour));
      if (cameras[i].role == Camera::Absent) continue;
      std::string error;
      const std::uint8_t last = static_cast<std::uint8_t>(i + 2);
      if (!m_sims[i]->Listen(static_cast<std::uint16_t>(m_port), error, {127, 0, 0, last}))
        throw std::runtime_error("stand-in " + Ip(i) + " cannot listen: " + error);
      m_port = m_sims[i]->Port();
    }
    if (m_port == 0) m_port = testing::UnusedLoopbackPort();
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
  std::string Port() const { return std::to_string(m_port); }

  // The connection the camera served; for one that expects nothing, a connection that came.
  std::optional<tools::ConnectionReport> Report(std::size_t camera) {
    if (m_cameras[camera].role == Camera::ExpectsNothing)
      return m_sims[camera]->ServeOne(std::chrono::milliseconds(200));
    return m_served.at(camera).get();
  }

 private:
  std::vector<Camera> m_cameras;
  std::vector<std::unique_ptr<tools::CamSim>> m_sims;
  std::map<std::size_t, std::future<std::optional<tools::ConnectionReport>>> m_served;
  unsigned m_port = 0;
};

}  // namespace tessaro::testing

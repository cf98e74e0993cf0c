/*
 * Turns each camera's events into a Snapshot of where the run stands, and ProgressLine renders
 * that Snapshot as one line. Sending marks a camera begun, Position raises its percent, and
 * Finished marks it done. At sums every camera's figures into cameras done, bytes sent and an
 * estimated total, then derives the rate and the time left. The clock for the rate starts when the
 * first frame begins.
 */
#include "fleet/run_progress.h"

#include <cmath>
#include <cstdio>

namespace tessaro::fleet {

void RunProgress::Sending(std::size_t camera, std::uint64_t frameBytes, Clock::time_point now) {
  Camera& entry = m_cameras[camera];
  entry.frameBytes = frameBytes;
  entry.percent = 0;
  // Only a begun camera counts its percent toward bytesSent and its frame toward the known total.
  entry.begun = true;
  if (!m_firstFrame) m_firstFrame = now;
}

void RunProgress::Position(std::size_t camera, int percent) {
  Camera& entry = m_cameras[camera];
  // The 0 after the closing pause only ends the bar.
  if (entry.begun && percent > entry.percent) entry.percent = percent;
}

void RunProgress::Finished(std::size_t camera) { m_cameras[camera].done = true; }

RunProgress::Snapshot RunProgress::At(Clock::time_point now) const {
  Snapshot snapshot;
  snapshot.total = m_cameras.size();
  std::uint64_t known = 0;
  std::size_t begun = 0, ahead = 0;
  for (const Camera& camera : m_cameras) {
    snapshot.done += camera.done;
    if (camera.begun) {
      ++begun;
      known += camera.frameBytes;
      snapshot.bytesSent += camera.frameBytes * static_cast<std::uint64_t>(camera.percent) / 100;
    } else if (!camera.done) {
      ++ahead;  // still to come; a camera that ended without a frame sends nothing
    }
  }
  // Cameras not yet begun are guessed at the average known frame: two begun with 10 MB and 20 MB
  // and three ahead give 30 + 15 × 3 = 75 MB.
  snapshot.bytesTotal = known + (begun > 0 ? known / begun * ahead : 0);
  if (m_firstFrame) {
    const double seconds = std::chrono::duration<double>(now - *m_firstFrame).count();
    // The rate and time left wait for half a second and some bytes sent, so an early reading
    // neither divides by zero nor swings wildly.
    if (seconds > 0.5 && snapshot.bytesSent > 0) {
      snapshot.bytesPerSecond = static_cast<double>(snapshot.bytesSent) / seconds;
      const double left =
          static_cast<double>(snapshot.bytesTotal - snapshot.bytesSent) / *snapshot.bytesPerSecond;
      snapshot.left = std::chrono::seconds(std::llround(left));
    }
  }
  return snapshot;
}

std::string ProgressLine(const RunProgress::Snapshot& snapshot) {
  char text[160];
  int used =
      std::snprintf(text, sizeof text, "%zu/%zu cameras done, %.1f of %.1f MB", snapshot.done,
                    snapshot.total, static_cast<double>(snapshot.bytesSent) / 1e6,
                    static_cast<double>(snapshot.bytesTotal) / 1e6);
  // Each append runs only while the text so far fitted, so a truncated line gets nothing more. The
  // time left is shown only while cameras remain, and 75 seconds prints as 1:15.
  if (snapshot.bytesPerSecond && used > 0 && static_cast<std::size_t>(used) < sizeof text)
    used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), ", %.1f MB/s",
                          *snapshot.bytesPerSecond / 1e6);
  if (snapshot.left && snapshot.done < snapshot.total && used > 0 &&
      static_cast<std::size_t>(used) < sizeof text) {
    const long long seconds = snapshot.left->count();
    std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used),
                  ", about %lld:%02lld left", seconds / 60, seconds % 60);
  }
  return text;
}

}  // namespace tessaro::fleet

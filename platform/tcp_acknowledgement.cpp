#include "platform/tcp_acknowledgement.h"

#include <algorithm>

namespace tessaro::platform {

namespace {

std::uint64_t Since(std::uint64_t now, std::uint64_t atConnect) {
  return now - std::min(now, atConnect);
}

std::uint64_t Less(std::uint64_t from, std::uint64_t amount) {
  return from - std::min(from, amount);
}

}  // namespace

bool IsWhollyAcknowledged(const TcpReading& now, const TcpReading& atConnect,
                          std::uint64_t written) {
  if (!now.synchronized || now.bytesInFlight != 0) return false;
  const std::uint64_t out = Since(now.bytesOut, atConnect.bytesOut);
  const std::uint64_t retransmitted = Since(now.bytesRetransmitted, atConnect.bytesRetransmitted);
  // When BytesOut holds new data only, less than `written` means bytes still wait to be sent.
  if (out < written) return false;
  // When it holds retransmissions too, as many as these might still wait; with nothing in flight
  // and a window that takes them all, TCP sends them at once, so none can be waiting.
  const std::uint64_t mightWait = Less(written, Less(out, retransmitted));
  return now.sendWindow >= mightWait;
}

std::uint64_t AcknowledgedLowerBound(const TcpReading& now, const TcpReading& atConnect,
                                     std::uint64_t written) {
  if (IsWhollyAcknowledged(now, atConnect, written)) return written;
  const std::uint64_t out = Since(now.bytesOut, atConnect.bytesOut);
  const std::uint64_t retransmitted = Since(now.bytesRetransmitted, atConnect.bytesRetransmitted);
  return std::min(written, Less(Less(out, retransmitted), now.bytesInFlight));
}

void TcpAcknowledgement::Start(const TcpReading& atConnect) {
  m_atConnect = atConnect;
  m_known.reset();
  m_reset = false;
}

std::optional<std::uint64_t> TcpAcknowledgement::Update(const std::optional<TcpReading>& now,
                                                        std::uint64_t written) {
  if (!now || m_reset) return m_known;
  // What a reset connection reports of its flight is not documented: keep the last count.
  if (!now->synchronized) {
    m_reset = true;
    return m_known;
  }
  m_known = std::max(m_known.value_or(0), AcknowledgedLowerBound(*now, m_atConnect, written));
  return m_known;
}

}  // namespace tessaro::platform

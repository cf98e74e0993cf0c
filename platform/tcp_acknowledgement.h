#pragma once

#include <cstdint>
#include <optional>

// How many bytes the camera's TCP acknowledged, from what Winsock's SIO_TCP_INFO reports. No
// system header here: the arithmetic is tested on every system with readings made up in a table.

namespace tessaro::platform {

// One TCP_INFO_v0 reading, as far as the count needs it.
struct TcpReading {
  std::uint64_t bytesOut = 0;            // BytesOut: new data only, or retransmissions too
  std::uint64_t bytesRetransmitted = 0;  // BytesRetrans
  std::uint64_t bytesInFlight = 0;       // BytesInFlight: sent, not yet acknowledged
  std::uint64_t sendWindow = 0;          // SndWnd: what the camera's window still takes
  bool synchronized = false;             // established or closing in order; false after a reset
};

// Keeps, for one connection, the number of its written bytes that were surely acknowledged.
//
// Windows documents BytesOut as the bytes sent; the statistics it mirrors count retransmitted
// data in it as well. Under that reading BytesOut - BytesInFlight overstates the acknowledged
// bytes by the retransmissions, so the count here subtracts BytesRetrans too: a lower bound under
// both readings. A clean upload whose lower bound stays short because of retransmissions still
// counts whole once nothing is in flight and nothing can be left unsent (see IsWhollyAcknowledged).
// After a reset the readings are not trusted; the count stays at the last one made before.
class TcpAcknowledgement {
 public:
  // The connection is made: counts start from `atConnect`.
  void Start(const TcpReading& atConnect);
  // The bytes of the `written` ones (handed to the socket since the connect) acknowledged at
  // least, given the reading made now; empty when nothing is known. Never decreases.
  std::optional<std::uint64_t> Update(const std::optional<TcpReading>& now, std::uint64_t written);

 private:
  TcpReading m_atConnect;
  std::optional<std::uint64_t> m_known;
  bool m_reset = false;
};

// True when `written` bytes (since `atConnect`) are all acknowledged under either reading of
// BytesOut: nothing is in flight, the connection is still up, every byte has left under the
// reading that counts retransmissions in BytesOut, and the camera's window would take every byte
// that might still be waiting, so TCP cannot be holding any back.
bool IsWhollyAcknowledged(const TcpReading& now, const TcpReading& atConnect,
                          std::uint64_t written);

// Written bytes acknowledged at least under either reading, never more than `written`.
std::uint64_t AcknowledgedLowerBound(const TcpReading& now, const TcpReading& atConnect,
                                     std::uint64_t written);

}  // namespace tessaro::platform

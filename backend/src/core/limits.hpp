// Named limits of the stand-in, in one place.
#pragma once

#include <chrono>
#include <cstdint>

namespace zunta::backend::limits {

inline constexpr std::uint32_t kHeaderBytes = 64 * 1024;  // long in.(…) filters live in the URL
inline constexpr std::uint64_t kAuthBodyBytes = 1024 * 1024;
inline constexpr std::uint64_t kFileServiceBodyBytes = 64 * 1024;
// A product image of the library, as the page prepares it (3 MiB).
inline constexpr std::uint64_t kLibraryImageBytes = 3ull * 1024 * 1024;
// Room for a 50 MiB project bundle (the page's own cap) inside a procedure call with patch operations.
inline constexpr std::uint64_t kRestBodyBytes = 80ull * 1024 * 1024;
// After answering 413 we read and drop this much before closing, so the client sees the answer
// instead of a reset (a client still writing its body may not read the answer before a reset).
inline constexpr std::uint64_t kDrainBytes = 128ull * 1024 * 1024;
inline constexpr auto kDrainTime = std::chrono::seconds(10);

inline constexpr auto kHeaderTimeout = std::chrono::seconds(30);
inline constexpr auto kBodyTimeout = std::chrono::seconds(300);
inline constexpr auto kIdleTimeout = std::chrono::seconds(60);

inline constexpr std::size_t kMaxInListItems = 1000;
// PostgreSQL's own bound on a select list (MaxTupleAttributeNumber).
inline constexpr std::size_t kMaxSelectColumns = 1664;
inline constexpr std::size_t kMaxFilterDepth = 8;
inline constexpr std::size_t kPasswordMinLength = 6;
inline constexpr std::size_t kPasswordMaxBytes = 1024;
inline constexpr std::size_t kEmailMaxLength = 254;
inline constexpr std::size_t kMetadataMaxBytes = 16 * 1024;

// Realtime, per connection. A frame past the first bound closes the socket (1009); sending faster
// than the second closes it too (1008). Joins past the channel bound and bindings past theirs are
// refused with an error reply.
inline constexpr std::size_t kRealtimeFrameBytes = 1024 * 1024;
inline constexpr unsigned kRealtimeMessagesPerSecond = 100;
inline constexpr std::size_t kRealtimeChannelsPerConnection = 100;
inline constexpr std::size_t kRealtimeBindingsPerJoin = 16;
inline constexpr std::size_t kRealtimePresenceBytes = 8 * 1024;
// What a socket may have waiting to be written before it is closed: above the largest event (whose
// patch came in one REST body), so only a reader that stopped reading reaches it.
inline constexpr std::uint64_t kRealtimeQueueBytes = kRestBodyBytes + 16ull * 1024 * 1024;
// The REST fallback of broadcasts (POST /realtime/v1/api/broadcast).
inline constexpr std::uint64_t kRealtimeBroadcastBodyBytes = 1024 * 1024;
inline constexpr std::size_t kRealtimeBroadcastMessages = 100;

}  // namespace zunta::backend::limits

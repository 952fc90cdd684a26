#pragma once
// Every fixed limit and time-out of the agent relay, in one place.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zunta::relay::limits {

using namespace std::chrono_literals;

// Caps of the page's StartLimits: larger values are lowered to these, never refused.
inline constexpr std::uint64_t kMaxBodyBytesCap = 1'048'576;
inline constexpr std::uint64_t kMaxResponseBytesCap = 8'388'608;
inline constexpr std::uint64_t kRequestTimeoutMsCap = 120'000;
inline constexpr std::uint64_t kMaxInflightCap = 16;

// Ports below this are refused: the relay never asks for a privileged port.
inline constexpr std::uint16_t kMinPort = 1024;

// Port probe before binding: a connection that completes within this means someone listens.
inline constexpr std::chrono::milliseconds kProbeTimeout = 500ms;
inline constexpr int kListenBacklog = 64;
// After an accept error (out of descriptors, say) the loop waits this long before accepting again.
inline constexpr std::chrono::milliseconds kAcceptErrorPause = 50ms;

// Open connections, counted from accept to close, including those still waiting for their head.
inline constexpr std::size_t kMaxConnections = 32;
// A request head must fit in the read buffer; a larger one is refused before the handler.
inline constexpr std::size_t kReadBufferBytes = 32'768;
inline constexpr std::chrono::milliseconds kHeaderReadTimeout = 10s;
inline constexpr std::chrono::milliseconds kBodyReadTimeout = 15s;

// After an answer that left request bytes unread, the connection reads and discards this much for
// at most this long before closing, so that the client sees the answer instead of a reset.
inline constexpr std::chrono::milliseconds kDrainTimeout = 1s;
inline constexpr std::uint64_t kDrainMaxBytes = 1'048'576;

// Bearer tokens and their digests.
inline constexpr std::size_t kMinTokenLength = 8;
inline constexpr std::size_t kMaxTokenLength = 200;
inline constexpr std::size_t kMaxTokenDigests = 256;

// Headers carried to the page and back.
inline constexpr std::size_t kMaxForwardedHeaders = 64;
inline constexpr std::size_t kMaxReplyHeaders = 32;
inline constexpr std::uint16_t kMinReplyStatus = 200;
inline constexpr std::uint16_t kMaxReplyStatus = 999;

}  // namespace zunta::relay::limits

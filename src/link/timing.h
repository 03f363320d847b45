#pragma once

#include <chrono>

namespace tavik {

using namespace std::chrono_literals;

// How long the reply wait gives the module to answer one step.
inline constexpr std::chrono::milliseconds ReplyTimeout = 5s;

// The same while the main window is hidden, that is during the start-up search: a hundredth of
// the normal wait. Covers a probe frame at 9600 baud (10 bytes, about 10 ms each way) plus the
// 16 ms latency timer of common USB serial adapters.
inline constexpr std::chrono::milliseconds SearchReplyTimeout = 50ms;

} // namespace tavik

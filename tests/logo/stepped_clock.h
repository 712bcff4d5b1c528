#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "logo/gif_animation.h"

namespace qrlogo::test {

// An animation clock that moves only when the test moves it, so which image shows does not
// depend on how the threads are scheduled. The animation's waits sleep a real millisecond, so
// that it notices a stop at once without spinning.
struct SteppedClock {
    std::atomic<std::int64_t> now{0};
    AnimationClock Clock() {
        return {[this] { return now.load(); },
                [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }};
    }
};

}  // namespace qrlogo::test

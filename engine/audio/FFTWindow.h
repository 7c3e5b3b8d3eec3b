#pragma once

namespace engine {

/// Window applied before the listener's spectrum transform.
enum class FFTWindow { Rectangular, Hanning };

}  // namespace engine

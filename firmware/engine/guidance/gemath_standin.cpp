// Temporary: the speed conversions of the fixed-point maths until that module lands. Weak,
// so the real ones replace them without a link conflict. Signed scaling with the product
// shifted right arithmetically.
#include <cstdint>

__attribute__((weak)) int32_t imath_knotsToKmh(int32_t value) { return value * 237 >> 7; }
__attribute__((weak)) int32_t imath_knotsToMph(int32_t value) { return value * 295 >> 8; }
__attribute__((weak)) int32_t imath_knotsToMps(int32_t value) { return value * 33 >> 6; }
__attribute__((weak)) int32_t imath_knotsToFeetPerSec(int32_t value) { return value * 27 >> 4; }

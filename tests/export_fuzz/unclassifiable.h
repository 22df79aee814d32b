/* A header the export fuzzer's generator must refuse: a buffer whose size nothing tells. */
#include <stdint.h>
#define VEL_API
/** Copies something somewhere. */
VEL_API void VEL_Mystery(uint8_t* thing, int32_t n);

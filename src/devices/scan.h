// Scanner acquisition into the new RGBA buffer.
#pragma once

namespace vel::devices {

// Whether a scanner device can be reached.
bool scanner_available();
// Selects the device named with set_scan_device, or the first; false when none is there.
bool select_scanner();
void set_scan_device(const char* name);
// Scans one picture into the new RGBA buffer (alpha 255). False, with the buffer as it
// was, when no device is there or the scan is cancelled or fails.
bool acquire_into_new_rgba();

void reset_scanner();

}  // namespace vel::devices

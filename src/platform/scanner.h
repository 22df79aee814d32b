// Scanner acquisition through the system's scanner access library. There is no source
// selection dialog: a device is chosen by name (set_scan_device) or the first one listed
// is taken. Every call starts the library and shuts it down again, so nothing stays open
// between calls; only the chosen name and the selection persist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vel::platform {

// The device name later selections and acquisitions use; null or "" means the first
// device listed.
void set_scan_device(const char* name);

// Whether the scanner library starts and lists at least one device.
bool scanner_available();

// Selects the named device (or the first listed): true when it is present. The selection
// is what acquisitions use until the name changes.
bool scanner_select();

// Scans one picture from the selected device (selecting first when nothing is selected)
// into packed RGBA rows with alpha 255. False, with `rgba` untouched, when no device is
// there, the scan is cancelled or fails, or the frames do not make a whole picture.
bool scanner_acquire(std::vector<uint8_t>& rgba, int* width, int* height);

// Forgets the name and the selection.
void reset_scanner();

}  // namespace vel::platform

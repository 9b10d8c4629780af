// Input signal detection on the HDMI receiver sub-device, and the
// sub-device itself.
#pragma once

// The signal-detection thread: publishes the input it reads into the
// stream's configuration and reports it to the device manager.
void *run_detect_format(void *arg);

// Opens the receiver sub-device unless it is open; 0 or the errno value.
int sub_dev_open(void);
// The receiver sub-device kept open by the video subsystem. A call on it
// holds it for its duration; a close requested meanwhile (sub_dev_close) is
// carried out by the last holder, so the descriptor is closed exactly once
// and never used after its close. sub_dev_hold returns the descriptor or -1.
int sub_dev_hold(void);
void sub_dev_release(void);
// Closes the sub-device unless it is already closed; true if this call
// closed it (or handed the close to a holder).
bool sub_dev_close(void);

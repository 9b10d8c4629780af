// HDMI receiver control: EDID access and the receiver's status log.
#pragma once

#define EDID_BLOCK_SIZE 128
#define EDID_MAX_SIZE 256

// The HDMI receiver sub-device.
extern const char SUB_DEVICE_PATH[];

int get_edid(unsigned char *buf, int size);
int set_edid(unsigned char *buf, int size);
void fix_edid_checksum(unsigned char *buf, int size);
char *videoc_log_status(void);

// Cuts the receiver's last status report out of a kernel log text. Returns a
// newly allocated copy (release with free) or nullptr.
char *extract_status_report(const char *log);

// Still pictures on request: the next captured frame coded to JPEG on a
// second encoder channel and written to SNAPSHOT_PATH, beside the H.264
// stream and without disturbing it.
#pragma once

#include <cstdint>

#include <rk_comm_video.h>

inline constexpr const char SNAPSHOT_PATH[] = "/var/run/tavrin_snapshot.jpg";
inline constexpr int SNAPSHOT_QUALITY_MIN = 1;
inline constexpr int SNAPSHOT_QUALITY_MAX = 99;
inline constexpr int SNAPSHOT_QUALITY_DEFAULT = 80;

// Takes a request (control thread): answers it at once when it cannot be
// served ("not streaming", "no input", "snapshot busy", "snapshot failed"),
// else later from the snapshot thread, with the picture's path, size, bytes
// and the captured frame's sequence number, or an error.
void video_snapshot(int seq, int quality);

// The streaming thread's side. Every frame handed to the encoder is offered
// (its block still holding the picture, `sequence` the capture's number);
// one is taken only while a request waits for it. At the end of each
// capture cycle the JPEG channel goes with it.
void snapshot_offer_frame(const VIDEO_FRAME_INFO_S *frame, uint32_t sequence);
void snapshot_cycle_end(void);

// Ends the snapshot thread (process shutdown); a request in hand gets no
// reply.
void snapshot_shutdown(void);

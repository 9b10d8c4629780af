// Handlers of the control channel's actions. Each scans the request again for
// its own members and sends at most one reply.
#pragma once

void handle_start_video(int seq);
void handle_stop_video(int seq);
void handle_request_keyframe(int seq);
void handle_set_video_quality_factor(int seq, const char *buf, int len);
void handle_set_video_refresh(int seq, const char *buf, int len);
void handle_get_video_stats(int seq);
void handle_snapshot(int seq, const char *buf, int len);
void handle_ui_set_text(int seq, const char *buf, int len);
void handle_set_edid(int seq, const char *buf, int len);
void handle_get_edid(int seq);
void handle_lvgl_call(int seq, const char *method, const char *buf, int len);

int hex_to_bytes(const char *hex, unsigned char *out, int capacity);
char *bytes_to_hex(const unsigned char *bytes, int len);

// Keyframes asked of the encoder: by the device manager (request_keyframe)
// and by the packet path, after packets were dropped or lost. Who may ask,
// when, and what the asking has cost so far live in video_keyframe.cpp
// under one lock, together with whether the channel takes requests at all.
#pragma once

#include <cstdint>

// The running channel takes frames (after its StartRecvFrame), and is about
// to stop taking them (before its StopRecvFrame): only in between is a
// keyframe asked of it. On the streaming thread.
void keyframe_channel_started(void);
void keyframe_channel_stopping(void);

// The encoder read thread, for every packet the encoder gave once its fate
// is known: its size, whether it holds an IDR picture, whether it went out
// on the video socket, and the time stamp of its picture. What the stream
// costs on its own pays for the keyframes sent in answer to an ask; a
// keyframe sent answers the requests made before its picture was taken.
void keyframe_packet_out(uint32_t len, bool idr, bool sent, uint64_t pts_us);

// The packet path drops packets up to a keyframe: one is wanted as soon as
// the pacing allows (the socket has room again), or, after a packet lost
// for good, once a pause has passed that doubles from 100 ms to 2 s while
// such losses go on (a keyframe asked at once would likely be lost too).
void keyframe_resume(void);
void keyframe_resume_after_loss(void);

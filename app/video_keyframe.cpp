// Keyframes asked of the encoder.
//
// A keyframe costs many times a predicted picture, and the device manager
// may ask for them at any rate. So:
// - At most one is asked of the encoder in 250 ms. A request within that
//   time is carried out when it has passed, unless a keyframe of a picture
//   taken after the request went out meanwhile (the group's own, say).
// - The keyframes asked for are paid for by the stream itself: every packet
//   the encoder makes on its own (not in answer to an ask) puts a quarter of
//   its size into a budget; every keyframe sent in answer takes out its
//   size and what the stream spent above its usual rate in the second after
//   it. While the budget is in debt a request waits. Requests that keep
//   coming so add at most a quarter to what the stream costs without them,
//   whatever the picture and the mode, and each of their keyframes waits
//   for four times its cost in the stream's own packets: any stretch of the
//   stream that long costs at most half again its own. (A budget measured
//   against the channel's maximum let a still picture, which costs a
//   fraction of it, take several times its own rate in keyframes, and left
//   nothing for a picture that already filled it.) The budget holds at most
//   one keyframe's size (the latest one made) in hand, and two in debt: a
//   stream quiet for a while has one keyframe ready for a second viewer, and
//   no request waits longer than the stream takes to make eight keyframes'
//   worth of its own packets.
// - A request with none in the 2 s before it (a first viewer) is carried out
//   at once, unless the budget is a keyframe or more in debt: a device
//   manager that asks every two seconds is a flood as well, and pays as one
//   once its first keyframes have taken what the stream saved. A new channel starts with neither
//   debt nor a keyframe asked: its own first keyframe went out before a viewer that joins after a
//   source change or a restart could take it, so the first request on it is carried out at once
//   too.
// - The packet path, which drops packets up to a keyframe after a drop or a
//   loss, asks through the same rules.
//
// The control thread, the encoder read thread and the streaming thread all
// come here; everything below is under keyframe_mutex, and so is every
// RequestIDR, so none reaches a channel that is stopping or gone: the
// streaming thread says so under the same lock before it stops the channel.
#include "video_keyframe.h"

#include <algorithm>
#include <mutex>

#include <rk_mpi_venc.h>

#include "clock.h"
#include "media_log.h"
#include "retry_pacer.h"
#include "video_internal.h"
#include "video_stats.h"

static const uint64_t MIN_INTERVAL_US = 250000;
static const uint64_t QUIET_US = 2000000;
// An ask the encoder has not answered within this (its picture dropped, say)
// no longer holds back the next one.
static const uint64_t ANSWER_TIMEOUT_US = 1000000;
// A packet the encoder makes on its own pays this fraction of its size.
static const int64_t BUDGET_SHARE_DIVISOR = 4;
static const uint64_t SECOND_US = 1000000;

static std::mutex keyframe_mutex;

// The running channel takes frames and keyframe asks.
static bool channel_receiving = false;

// The device manager's requests: the latest that came, and one not yet
// carried out (since when; `free`: whatever the budget).
static bool request_seen = false;
static uint64_t last_request_us = 0;
static bool request_owed = false;
static uint64_t request_owed_since_us = 0;
static bool request_owed_free = false;

// The packet path waits for a keyframe, to be asked from resume_due_us on;
// losses space those asks.
static bool resume_owed = false;
static uint64_t resume_due_us = 0;
static RetryPacer loss_pacer;

// Asks of the running channel: the latest (valid once `asked`), and whether
// the encoder has yet to answer it with a keyframe.
static bool asked = false;
static uint64_t last_ask_us = 0;
static bool answer_due = false;

// The budget in bytes, within [-2 * keyframe_bytes, keyframe_bytes]; the
// size of the channel's latest keyframe (0: none yet).
static int64_t budget = 0;
static int64_t keyframe_bytes = 0;

// What the encoder made on its own in each of the last whole seconds (counted in
// seconds that begin with a packet; a second without one ends the count):
// its usual second is their mean, as a picture whose content changes once a
// second (a clock) costs unevenly within one.
enum { USUAL_SECONDS = 4 };
static uint64_t second_from_us = 0;
static int64_t second_bytes = 0;
static int64_t past_seconds[USUAL_SECONDS];
static unsigned past_count = 0;
static unsigned past_next = 0;

static int64_t usual_second_bytes_locked(void) {
    int64_t sum = 0;
    for (unsigned i = 0; i < past_count; i++) {
        sum += past_seconds[i];
    }
    return past_count > 0 ? sum / past_count : 0;
}

// The second after a keyframe sent in answer: an encoder that gave the
// keyframe less than the stream's usual quality spends more than usual on
// the pictures after it (x264 spends as much again on a still desktop), and
// that belongs to the keyframe's cost. Until refine_until_us the packets are
// added up instead of paid in; then what they took above the usual second
// is taken out, and the usual part paid in.
static bool refining = false;
static uint64_t refine_from_us = 0;
static int64_t refine_bytes = 0;
static int64_t refine_usual_bytes = 0;

// Asks the channel for a keyframe, carrying out whatever is owed.
static void ask_locked(uint64_t now) {
    request_owed = false;
    request_owed_free = false;
    resume_owed = false;
    asked = true;
    last_ask_us = now;
    answer_due = true;
    int ret = RK_MPI_VENC_RequestIDR(VENC_CHANNEL, RK_TRUE);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_RequestIDR, %d", ret);
        video_stats_failure();
        answer_due = false;
    }
}

// Asks for a keyframe if one is owed and the rules above let it go at
// `now` (read under the lock, so that later minus earlier never wraps).
static void ask_if_due_locked(uint64_t now) {
    bool resume = resume_owed && now >= resume_due_us;
    if (!channel_receiving || (!request_owed && !resume)) {
        return;
    }
    if (asked && now - last_ask_us < MIN_INTERVAL_US) {
        return;
    }
    bool free = request_owed && request_owed_free;
    if (!free) {
        if (answer_due && now - last_ask_us < ANSWER_TIMEOUT_US) {
            return;  // its cost is not known yet
        }
        if (budget < 0) {
            return;
        }
    }
    ask_locked(now);
}

void keyframe_channel_started(void) {
    std::lock_guard<std::mutex> lock(keyframe_mutex);
    channel_receiving = true;
    asked = false;
    answer_due = false;
    budget = 0;
    keyframe_bytes = 0;
    refining = false;
    past_count = 0;
    request_owed = false;
    resume_owed = false;
}

void keyframe_channel_stopping(void) {
    // A new channel starts on a keyframe anyway.
    std::lock_guard<std::mutex> lock(keyframe_mutex);
    channel_receiving = false;
    answer_due = false;
    request_owed = false;
    resume_owed = false;
}

int venc_request_idr(void) {
    std::lock_guard<std::mutex> lock(keyframe_mutex);
    uint64_t now = monotonic_us();
    bool quiet = !request_seen || now - last_request_us >= QUIET_US;
    request_seen = true;
    last_request_us = now;
    if (!channel_receiving) {
        return 0;
    }
    if (!request_owed) {
        request_owed = true;
        request_owed_since_us = now;
    }
    const bool deep_in_debt = keyframe_bytes > 0 && budget <= -keyframe_bytes;
    request_owed_free = request_owed_free || (quiet && !deep_in_debt);
    ask_if_due_locked(now);
    return 0;
}

void venc_send_pending_idr(void) {
    std::lock_guard<std::mutex> lock(keyframe_mutex);
    ask_if_due_locked(monotonic_us());
}

// Ends the second after a keyframe sent in answer, at `now` (early when
// another comes: the usual part in proportion).
static void end_refining_locked(uint64_t now) {
    uint64_t spent = std::min<uint64_t>(now - refine_from_us, SECOND_US);
    int64_t usual = refine_usual_bytes * (int64_t)spent / (int64_t)SECOND_US;
    budget -= std::max<int64_t>(refine_bytes - usual, 0);
    budget += std::min(refine_bytes, usual) / BUDGET_SHARE_DIVISOR;
    refining = false;
}

void keyframe_packet_out(uint32_t len, bool idr, bool sent, uint64_t pts_us) {
    std::lock_guard<std::mutex> lock(keyframe_mutex);
    uint64_t now = monotonic_us();
    int64_t size = len;
    if (now - second_from_us >= SECOND_US) {
        if (now - second_from_us < 2 * SECOND_US) {
            past_seconds[past_next] = second_bytes;
            past_next = (past_next + 1) % USUAL_SECONDS;
            past_count = std::min<unsigned>(past_count + 1, USUAL_SECONDS);
        } else {
            past_count = 0;
        }
        second_from_us = now;
        second_bytes = 0;
    }
    if (refining && now - refine_from_us >= SECOND_US) {
        end_refining_locked(now);
    }
    bool answer = false;
    if (idr) {
        keyframe_bytes = size;
        answer = answer_due;
        answer_due = false;
    }
    if (!answer) {
        second_bytes += size;
    }
    // A keyframe asked for and lost costs nothing on the socket; every
    // packet made on its own counts, sent or not, so that a stream that
    // drops everything up to a keyframe still pays for it.
    if (answer && sent) {
        if (refining) {
            end_refining_locked(now);
        }
        budget -= size;
        refining = true;
        refine_from_us = now;
        refine_bytes = 0;
        refine_usual_bytes = usual_second_bytes_locked();
    } else if (refining) {
        refine_bytes += size;
    } else if (!answer) {
        budget += size / BUDGET_SHARE_DIVISOR;
    }
    budget = std::clamp(budget, -2 * keyframe_bytes, keyframe_bytes);
    if (idr && sent) {
        resume_owed = false;
        if (request_owed && pts_us >= request_owed_since_us) {
            request_owed = false;
            request_owed_free = false;
        }
    }
}

void keyframe_resume(void) {
    std::lock_guard<std::mutex> lock(keyframe_mutex);
    uint64_t now = monotonic_us();
    if (!channel_receiving) {
        return;
    }
    // A keyframe already due later, after a loss, keeps its time.
    if (!resume_owed) {
        resume_owed = true;
        resume_due_us = now;
    }
    ask_if_due_locked(now);
}

void keyframe_resume_after_loss(void) {
    std::lock_guard<std::mutex> lock(keyframe_mutex);
    uint64_t now = monotonic_us();
    unsigned long long untold = 0;
    pacer_failed_at(&loss_pacer, now, &untold);  // the loss has its own line
    if (!channel_receiving) {
        return;
    }
    resume_owed = true;
    resume_due_us = now + loss_pacer.pause_us;
}

// Entry point: command line, start-up, idle loop and the stop sequence.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <rk_mpi_sys.h>

#include "ctrl.h"
#include "edid.h"
#include "lifecycle.h"
#include "media_log.h"
#include "screen.h"
#include "threads.h"
#include "video.h"

static const char CTRL_SOCKET_PATH[] = "/var/run/tavrin_ctrl.sock";

static void run_stop_sequence(void) {
    printf("Caught signal %d, stopping\n", stop_signal_number());
    stop_ctrl_loop();
    puts("Stopped control loop");
    video_shutdown();
    puts("Video system shut down");
}

static void print_usage(const char *program) {
    fprintf(stderr, "Usage: %s [--log-status]\n", program);
    fprintf(stderr, "  --log-status    Log video status\n");
}

static int log_status_mode(void) {
    char *status = videoc_log_status();
    if (status != nullptr) {
        printf("Video status:\n%s\n", status);
        free(status);
    } else {
        fprintf(stderr, "Failed to get video status\n");
    }
    return 0;
}

static int ioctl_listing_mode(void) {
    printf("NEGOTIATION_IOCTL_SET_SOCK: %d\n", 0xab00);
    printf("NEGOTIATION_IOCTL_SET_BLOCKSIZE: %d\n", 0xab01);
    printf("NEGOTIATION_IOCTL_SET_SIZE_BLOCKS: %d\n", 0xab07);
    printf("NEGOTIATION_IOCTL_DO_IT: %d\n", 0xab03);
    printf("NEGOTIATION_IOCTL_SET_TIMEOUT: %d\n", 0xab09);
    printf("TRANSMISSION_IOCTL_DISCONNECT: %d\n", 0xab08);
    printf("TRANSMISSION_IOCTL_CLEAR_SOCK: %d\n", 0xab04);
    printf("TRANSMISSION_IOCTL_CLEAR_QUE: %d\n", 0xab05);
    return 0;
}

// Descriptor 0 stands for "no connection" in the control channel, so none of
// the standard descriptors may be left free for a socket to take.
static void occupy_standard_descriptors(void) {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) < 0) {
            int null_fd = open("/dev/null", O_RDWR);
            if (null_fd >= 0 && null_fd != fd) {
                dup2(null_fd, fd);
                close(null_fd);
            }
        }
    }
}

// A stop signal from the very start runs the stop sequence: the waits of
// start-up (the connects to the device manager's sockets) give up when a
// stop is requested, and start-up goes no further.
static int service_mode(void) {
    install_stop_handlers();
    init_lvgl();

    if (connect_ctrl_client(CTRL_SOCKET_PATH) != 0) {
        if (stop_requested()) {
            run_stop_sequence();
            return 0;
        }
        puts("can not connect to ctrl server");
        return -1;
    }
    // Without its control thread the process would take no request and
    // never notice the device manager going: it would hold the devices as
    // an orphan. Start-up fails instead.
    if (start_ctrl_loop() != 0) {
        return -1;
    }

    puts("creating screen_thread");
    pthread_t screen_thread;
    int rc = create_worker_thread(&screen_thread, run_lvgl_loop, nullptr);
    if (rc != 0) {
        // The local screen is a convenience: the stream and the device
        // manager's requests do not need it, so the process serves them
        // with a screen that stays as it is (requests still change its
        // objects, nothing redraws them).
        errno = rc;
        perror("Failed to create screen_thread");
        puts("going on without the local screen");
    }

    if (RK_MPI_SYS_Init() != 0) {
        LOG_MPI_ERR("RK_MPI_SYS_Init fail!");
        exit(-1);
    }

    if (video_init() != 0) {
        if (!stop_requested()) {
            puts("Error initializing video");
            return -1;
        }
    } else {
        puts("video system inited");
        video_start_streaming();
        video_serve_until_stop();
    }
    run_stop_sequence();

    puts("RK_MPI_SYS_Exit()");
    RK_MPI_SYS_Exit();
    puts("video system exited");
    return 0;
}

int main(int argc, char **argv) {
    occupy_standard_descriptors();
    // Progress lines are read by supervisors and tests through pipes: write
    // each line out as it is printed.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    int log_status = 0;
    int ioctl_list = 0;
    static const struct option options[] = {
        {"log-status", no_argument, &log_status, 1},
        {"ioctl", no_argument, &ioctl_list, 1},
        {nullptr, 0, nullptr, 0},
    };
    int c;
    while ((c = getopt_long(argc, argv, "", options, nullptr)) != -1) {
        if (c == '?') {
            print_usage(argv[0]);
            exit(1);
        }
    }

    if (log_status) {
        return log_status_mode();
    }
    if (ioctl_list) {
        return ioctl_listing_mode();
    }
    return service_mode();
}

// The local screen's costs, each against a reference measured in the same run:
//   1. redraw of each whole screen, and of one label change (time and pixels
//      flushed), with the product's display settings rendered into memory;
//   2. CPU used by the idle UI loop of tavrin-media over 10 s, next to a bare
//      loop that only sleeps 5 ms a pass;
//   3. peak memory of tavrin-media, idle and while streaming 1080p60.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "lvgl.h"
#include "lvgl_host.h"
#include "peer.h"
#include "process.h"
#include "screen.h"
#include "ui.h"

namespace {

using Clock = std::chrono::steady_clock;

// The panel's size in pixels; the pixel ratio printed at the end divides by kPanelW * kPanelH, so
// it is measured against one full panel of 240 * 300 = 72000 pixels.
constexpr int kPanelW = 240, kPanelH = 300;
// Shared by start_display, flushed_pixels and time_refresh; it stays null until start_display
// runs, so the other two may only be called after it.
lvgl_test::TestDisplay *display = nullptr;

// The product's display settings (the whole panel twice over, turned in
// software), flushed into memory.
void start_display() {
    // lv_init must come before the display is made, and init_screens then builds the screen
    // objects that redraw_costs loads.
    lv_init();
    display = new lvgl_test::TestDisplay(kPanelW, kPanelH, LV_DISP_ROT_270, kPanelW * kPanelH * 2);
    init_screens();
}

// Sums the areas of the flushes recorded since the list was last cleared; LVGL area corners are
// inclusive, so x1=0..x2=9 by y1=0..y2=1 counts 10 * 2 = 20 pixels.
long flushed_pixels() {
    long n = 0;
    for (const lvgl_test::Flush &f : display->flushes()) {
        n += (long)(f.area.x2 - f.area.x1 + 1) * (f.area.y2 - f.area.y1 + 1);
    }
    return n;
}

// Takes the vector by value so sorting leaves the caller's list alone; for an even count it
// returns the upper middle value, e.g. 4 of {1, 2, 4, 8}; the callers here always pass 50 values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times `rounds` refreshes after `change` and returns the median in ms.
template <class F>
double time_refresh(F change, int rounds, long *pixels) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; i++) {
        // The change is applied first and the flush list cleared after it, so only the flushes of
        // the timed lv_refr_now are counted; lv_refr_now draws synchronously, so the timer covers
        // the whole redraw.
        change(i);
        display->flushes().clear();
        auto t0 = Clock::now();
        lv_refr_now(nullptr);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        *pixels = flushed_pixels();
    }
    // The pixels reported are those of the last round, while the time is the median over all
    // rounds.
    return median(ms);
}

void redraw_costs() {
    start_display();
    struct Screen {
        const char *name;
        lv_obj_t **obj;
    } screens[] = {
        {"Boot", &ui_Boot_Screen},
        {"Home", &ui_Home_Screen},
        {"Settings Overview", &ui_Settings_Overview_Screen},
        {"Status", &ui_Status_Screen},
        {"About", &ui_About_Screen},
        {"Reset Device", &ui_Reset_Device_Screen},
        {"Network", &ui_Network_Screen},
        {"Manual DHCP wizard", &ui_Manual_Dhcp_Wizard_Screen},
        {"Network Setup Failed", &ui_Network_Setup_Failed_Screen},
        {"No Network", &ui_No_Network_Screen},
    };
    printf("1. redraw, median of 50 (product display: 240 x 300 panel, turned 270 in software)\n");
    printf("   %-22s %10s %14s\n", "screen", "us", "pixels flushed");
    double home_full = 0;
    for (const Screen &s : screens) {
        // Each screen is loaded and drawn once untimed, so the work of the first load stays out of
        // the figures; each timed round then invalidates the whole screen to force a full redraw.
        lv_scr_load(*s.obj);
        lv_refr_now(nullptr);
        long pixels = 0;
        double ms = time_refresh([&](int) { lv_obj_invalidate(*s.obj); }, 50, &pixels);
        printf("   %-22s %10.1f %14ld\n", s.name, ms * 1000, pixels);
        // The Home figure is kept as the time denominator of the label ratio printed below.
        if (*s.obj == ui_Home_Screen) {
            home_full = ms;
        }
    }
    // Home is loaded and drawn again so the label timing starts from a fully drawn Home screen
    // instead of the last screen of the loop.
    lv_scr_load(ui_Home_Screen);
    lv_refr_now(nullptr);
    long pixels = 0;
    // The text alternates between two addresses so each round really changes the label and LVGL
    // has something to redraw.
    double label_ms = time_refresh(
        [](int i) { lv_label_set_text(ui_Home_Content_Ip, i % 2 ? "192.168.1.23" : "10.0.0.7"); },
        50, &pixels);
    lv_area_t a;
    lv_obj_get_coords(ui_Home_Content_Ip, &a);
    // The label's own area, with inclusive corners, printed next to the flushed pixels to show how
    // far the refresh reached beyond the label.
    long label_area = (long)(a.x2 - a.x1 + 1) * (a.y2 - a.y1 + 1);
    printf("   one label (Home address) %6.1f us, %ld pixels flushed; the label is %ld pixels\n",
           label_ms * 1000, pixels, label_area);
    // Time is compared with the median full Home redraw and pixels with the whole panel, e.g. 3600
    // flushed pixels give 3600 / 72000 = 0.050.
    printf("   ratio to the full Home redraw: time %.3f, pixels %.3f\n\n", label_ms / home_full,
           (double)pixels / (kPanelW * kPanelH));
}

// Splits /proc/PID/stat after the last ')', because the command name inside the parentheses may
// contain spaces; close + 2 skips ") " so the state field becomes fields[0].
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    std::vector<std::string> fields;
    size_t pos = close + 2;
    while (pos < s.size()) {
        size_t next = s.find(' ', pos);
        fields.push_back(s.substr(pos, next - pos));
        if (next == std::string::npos) {
            break;
        }
        pos = next + 1;
    }
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after ')'.
    return (std::stod(fields[11]) + std::stod(fields[12])) / (double)sysconf(_SC_CLK_TCK);
}

// Returns the whole first line that starts with key, such as "VmHWM:  12345 kB", or an empty
// string when no line matches.
std::string status_line(pid_t pid, const char *key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // rfind from position 0 can only match at the start of the line, so this is a prefix test.
        if (line.rfind(key, 0) == 0) {
            return line;
        }
    }
    return "";
}

void process_costs(const std::string &bin) {
    std::string root = make_temp_dir("tavrin-uibench-");
    {
        Peer peer(root);
        Process media({bin + "/tavrin-sim", "run", "--root", root, "--signal", "none", "--",
                       bin + "/tavrin-media"},
                      root);
        if (!peer.accept_ctrl(20000) || !peer.accept_video(20000) || !peer.wait_event(10000)) {
            fprintf(stderr, "tavrin-media did not come up\n");
            return;
        }
        // The floor: a process that does nothing but sleep 5 ms a pass.
        pid_t floor_pid = fork();
        // The child only sleeps in a loop forever; the parent ends it with SIGKILL after the
        // window and reaps it with waitpid.
        if (floor_pid == 0) {
            for (;;) {
                usleep(5000);
            }
        }
        // One second of settling before the first CPU readings of both processes.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double media0 = cpu_seconds(media.pid()), floor0 = cpu_seconds(floor_pid);
        auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        // CPU seconds over wall seconds times 100 is percent of one core, e.g. 0.05 s of CPU in 10
        // s gives 0.5 %.
        double media_cpu = (cpu_seconds(media.pid()) - media0) / wall * 100;
        double floor_cpu = (cpu_seconds(floor_pid) - floor0) / wall * 100;
        kill(floor_pid, SIGKILL);
        waitpid(floor_pid, nullptr, 0);
        printf("2. idle CPU over %.1f s (no input, no requests)\n", wall);
        printf("   tavrin-media            %6.2f %% of a core (target < 1 %%)\n", media_cpu);
        printf("   bare 5 ms sleep loop    %6.2f %% of a core\n", floor_cpu);
        printf("   ratio                   %6.2f\n\n", floor_cpu > 0 ? media_cpu / floor_cpu : 0);

        printf("3. memory of tavrin-media\n");
        printf("   idle:       %s, %s\n", status_line(media.pid(), "VmHWM").c_str(),
               status_line(media.pid(), "VmRSS").c_str());
        // Starts the 1080p60 input through the simulator; after five seconds VmHWM gives the peak
        // and VmRSS the current resident size.
        run_command({bin + "/tavrin-sim", "signal", "--root", root, "1920x1080p60"});
        std::this_thread::sleep_for(std::chrono::seconds(5));
        printf("   streaming:  %s, %s (after 5 s of 1920x1080p60)\n",
               status_line(media.pid(), "VmHWM").c_str(),
               status_line(media.pid(), "VmRSS").c_str());
        // The product is stopped inside the block so Peer and Process go out of scope before
        // remove_tree deletes the root directory.
        media.signal(SIGTERM);
        media.wait(30000);
    }
    remove_tree(root);
}

}  // namespace

// `--redraw` measures the redraws only (for side-by-side runs of two builds).
int main(int argc, char **argv) {
    // The redraw part needs no product process, which is why it runs first and can run alone under
    // --redraw.
    redraw_costs();
    if (argc > 1 && strcmp(argv[1], "--redraw") == 0) {
        return 0;
    }
    process_costs(TAVRIN_BIN_DIR);
    return 0;
}

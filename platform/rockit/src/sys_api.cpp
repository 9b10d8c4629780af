// RK_MPI_SYS_*: library set-up and tear-down.
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "faults.h"
#include "internal_log.h"
#include "mb_registry.h"
#include "rk_mpi_sys.h"
#include "status.h"
#include "sys_state.h"
#include "venc_registry.h"

namespace rockit {
namespace {

// Atomic because entry points on any thread read it without a lock.
std::atomic<bool> g_ready{false};

}  // namespace

bool sys_ready() {
    return g_ready.load();
}

void set_sys_ready(bool ready) {
    g_ready.store(ready);
}

}  // namespace rockit

extern "C" RK_S32 RK_MPI_SYS_Init(void) {
    using namespace rockit;
    // A second Init returns success without reloading fault rules or resetting the frame and
    // packet counters.
    if (sys_ready()) {
        return RK_SUCCESS;
    }
    std::vector<FaultRule> rules;
    const char *spec = getenv("ROCKIT_FAULTS");
    if (spec != nullptr) {
        std::string error;
        if (!parse_fault_rules(spec, rules, error)) {
            // A test whose faults silently did not apply would pass for
            // the wrong reason: refuse to start instead.
            ROCKIT_LOG_ERR("ROCKIT_FAULTS: %s", error.c_str());
            return static_cast<RK_S32>(RK_ERR_SYS_ILLEGAL_PARAM);
        }
    }
    // Loaded even when ROCKIT_FAULTS is unset, so an empty set replaces any rules left from
    // earlier.
    fault_injector().load(std::move(rules));
    const char *file = getenv("ROCKIT_FAULTS_FILE");
    fault_injector().watch_file(file != nullptr ? file : "");
    // Comes after the rules are loaded, so the rules just read apply to this very call.
    ROCKIT_FAULT_POINT_CODE();
    status_configure_from_env();
    venc_reset_counters();
    // Ready is set before publishing so the first file written shows "sys":1.
    set_sys_ready(true);
    status_publish();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_SYS_Exit(void) {
    using namespace rockit;
    if (!sys_ready()) {
        return static_cast<RK_S32>(RK_ERR_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    // Channels are shut down before the memory pools are destroyed.
    venc_destroy_all();
    MbRegistry::instance().destroy_all();
    // The publish follows the tear-down and the cleared ready flag, so the file shows sys 0 and
    // the emptied counts.
    set_sys_ready(false);
    status_publish();
    // Rules are cleared last so they still applied to Exit's own fault point.
    fault_injector().clear();
    return RK_SUCCESS;
}

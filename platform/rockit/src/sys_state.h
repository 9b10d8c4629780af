// Whether RK_MPI_SYS_Init has run (and RK_MPI_SYS_Exit has not).
#pragma once

namespace rockit {

bool sys_ready();
void set_sys_ready(bool ready);

}  // namespace rockit

/* Every public header must build as C as well: the board's toolchain and
 * other users of the library may include them from C. */
#include "rk_comm_mb.h"
#include "rk_comm_venc.h"
#include "rk_comm_video.h"
#include "rk_common.h"
#include "rk_debug.h"
#include "rk_mpi_mb.h"
#include "rk_mpi_mmz.h"
#include "rk_mpi_sys.h"
#include "rk_mpi_venc.h"
#include "rk_type.h"

/* Status codes are negative ints in C too. */
_Static_assert(RK_ERR_VENC_BUF_EMPTY == -1610317810, "buffer-empty code");
_Static_assert(RK_ERR_VENC_BUF_EMPTY < 0, "codes are signed");
_Static_assert(sizeof(RK_UL) == 4 && sizeof(RK_SL) == 4, "32-bit RK_UL and RK_SL");
_Static_assert(RK_FMT_YUV422_YUYV == 9, "YUYV format value");
_Static_assert(RK_VIDEO_ID_AVC == 8, "H.264 codec value");
_Static_assert(H264E_PROFILE_HIGH == 100, "High profile value");

unsigned rockit_c_sizeof_chn_attr(void) {
    VENC_CHN_ATTR_S attr = {0};
    attr.stRcAttr.stH264Vbr.u32Gop = 60;
    return (unsigned)sizeof attr;
}

unsigned rockit_c_sizeof_frame(void) {
    VIDEO_FRAME_INFO_S frame = {0};
    frame.stVFrame.u32Width = 1920;
    return (unsigned)sizeof frame;
}

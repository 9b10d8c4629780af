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

_Static_assert(RK_ERR_VENC_BUF_EMPTY == 0xA004800Eu, "buffer-empty code");
_Static_assert(RK_FMT_YUV422_YUYV == 9, "YUYV format value");
_Static_assert(RK_VIDEO_ID_AVC == 8, "H.264 codec value");

unsigned rockit_c_sizeof_chn_attr(void) {
    VENC_CHN_ATTR_S attr = {0};
    attr.stRcAttr.stH264Vbr.u32Gop = 60;
    return (unsigned)sizeof attr;
}

// The moving test picture the simulated capture device produces, so that the
// encoder has real work: shifted colour bars with fine texture and a
// bouncing box. The stripe (stripe.h) is drawn on top by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin_sim {

class TestPicture {
   public:
    // Fills a packed YUYV picture of this size with frame number `frame`.
    void fill(std::uint8_t *yuyv, int width, int height, std::size_t stride, std::uint32_t frame);

   private:
    void prepare(int width);
    int width_ = 0;
    std::vector<std::uint8_t> pattern_;  // two copies of one row, YUYV
};

}  // namespace tavrin_sim

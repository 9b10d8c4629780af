// The counters of a board as one line of JSON, for `tavrin-sim stats`.
#pragma once

#include <string>

namespace tavrin_sim {

class Board;

std::string stats_json(Board &board);

}  // namespace tavrin_sim

#pragma once
// Marks whose trash pile an object is; the board with the same playerName piles wrong cubes on it.
#include "flow/DataBehaviour.h"
#include "platform/content/Fields.h"

#include <string>

namespace Code {

class Trash : public Orvix::DataBehaviour<> {
  public:
    /// The runner whose pile this is.
    std::string playerName;

    static void describe(lx::Fields<Trash>& f) { f("playerName", &Trash::playerName); }
};

} // namespace Code

// A small sample drawing built with the core API: components of every kind linked into a
// drainage network, and one shape of every graphic kind. Shown by "lomira21 --demo".
#pragma once

#include <memory>

namespace lomira {
class TCadModel;
}

namespace lomira::gui {

// Fills an empty drawing: the project node first, then the network and the graphics.
void BuildDemoDrawing(TCadModel& model);

}  // namespace lomira::gui

// Which page of the user manual (docs/hilfe) explains a component or a tool window.
#pragma once

#include <string>
#include <string_view>

namespace lomira {

// The manual's page for a component's type code ("RUB", "KEM", "NET", older codes included);
// "index.md" for a code it does not know.
std::string HelpPageFor(std::string_view typeCode);

// The pages of the windows that are no component form.
inline constexpr const char* kHelpPageTools = "werkzeuge.md";     // rain table, hydrographs, calculators
inline constexpr const char* kHelpPagePrinting = "drucken.md";    // print selection, sheets, export
inline constexpr const char* kHelpPageSimulation = "simulation.md";

}  // namespace lomira

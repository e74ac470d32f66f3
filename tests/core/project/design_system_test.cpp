// The design of the whole system: its two passes settle every value, so that the proof command
// (which designs once more after opening) and every other caller give the same bits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/design_rain.h"
#include "cad/shapes.h"
#include "model/element.h"
#include "model/k7model.h"
#include "project/app_paths.h"
#include "project/project_file.h"

namespace lomira {
namespace {

// The design results of every element as raw bytes: the sums (doubles only) and the nine
// values of each load case.
std::vector<std::string> DesignBits(const TK7Model& model) {
  static_assert(sizeof(TSUM) % sizeof(double) == 0);
  std::vector<std::string> bits;
  for (int i = 0; i < model.Count(); ++i) {
    const TElement* e = ElementOf(model.Items(i));
    if (!e) continue;
    std::string b(reinterpret_cast<const char*>(&e->Sum), sizeof(TSUM));
    for (const TParameter& p : e->Parameters.Items) {
      for (double v : {p.Q, p.BSB, p.NH4, p.AFS, p.CSB, p.ALK, p.PHQ, p.TIC, p.DO2}) {
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
      }
    }
    bits.push_back(model.Items(i)->Name + ":" + b);
  }
  return bits;
}

TEST(DesignSystem, AThirdPassChangesNoBitOfTheExampleProject) {
  static const TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model("leer", kostra);
  std::vector<std::string> protocol;
  // Opening ends with the design of the whole system.
  ASSERT_TRUE(
      ReadProjectFile(model, LOMIRA_SOURCE_DIR "/examples/Kleinstadt/Kleinstadt", TAppPaths{}, protocol));
  const std::vector<std::string> opened = DesignBits(model);
  ASSERT_GT(opened.size(), 10u);
  model.DesignSystem();
  EXPECT_EQ(DesignBits(model), opened);
}

}  // namespace
}  // namespace lomira

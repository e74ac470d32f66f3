// The example project examples/Kleinstadt: built here in code, compared with the committed
// files and simulated over one year with the command-line tool. With LOMIRA_WRITE_EXAMPLE=1
// the test writes the example afresh (the way to change it).
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../cli_test_util.h"

#include "cad/model.h"
#include "cad/shapes.h"
#include "project/app_paths.h"
#include "project/project_file.h"
#include "model/design_rain.h"
#include "model/discharge_point.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/structures.h"

namespace {

namespace fs = std::filesystem;
using namespace lomira;

const fs::path kExampleDir = fs::path(LOMIRA_SOURCE_DIR) / "examples" / "Kleinstadt";
constexpr const char* kExampleName = "Kleinstadt";
constexpr const char* kAttribution = "Datenbasis: Deutscher Wetterdienst, eigene Bearbeitung";

using lomira::cli_test::Slurp;

template <class T>
T& Add(TK7Model& model, const char* code, const char* name, double x, double y,
       TCadShape** shape = nullptr) {
  TCadShape* s = model.AddComponent(code, name, x, y);
  if (shape) *shape = s;
  return *static_cast<T*>(ElementOf(s));
}

TCadShape* ShapeOf(const TK7Model& model, const std::string& name) {
  for (int i = 0; i < model.Count(); ++i) {
    if (model.Items(i)->Name == name) return model.Items(i);
  }
  return nullptr;
}

void SetDomestic(TKEZ& net, double density, double commercial, double infiltration, double tf) {
  net.ED = density;
  net.WS = 120;
  net.QG = commercial;
  net.QF = infiltration;
  net.TF = tf;
  net.NGM = 2;
}

// A small town of about 8 000 inhabitants east of Görlitz: the combined old town, the north
// quarter behind an overflow, an industrial estate, and a new quarter in separate system;
// a storage tank with a retention soil filter behind it, a settling tank for the new quarter's
// storm water, the main sewer to the treatment plant and one discharge point at the river.
void BuildKleinstadt(TK7Model& model) {
  TCadShape* nodeShape = model.AddComponent("NET", kProjectNodeName, 0, 0);
  TNET& node = *static_cast<TNET*>(ElementOf(nodeShape));
  // A fixed project date: a new project's date is today's (in the local time zone), which
  // would make the generated file differ from the committed one on any other day.
  node.DATUM = TDatum{2026, 12, 13};
  node.HNA = 650;  // the Görlitz series has 651 mm a year
  node.mNN = 205;
  node.crT = 15;
  node.Derive();
  node.Memo = {"Beispielprojekt Kleinstadt: rund 8 000 Einwohner, Misch- und Trennsystem, "
               "Kläranlage und Einleitung in den Schwarzbach (erfundene Werte).",
               "Regenreihe: DWD-Station 01684 Görlitz, 5-Minuten-Werte 1993–2020.",
               kAttribution};

  TCadShape* gauge = nullptr;
  Add<TREG>(model, "REG", "Regenschreiber Görlitz", 200, 1600, &gauge)
      .SetFileName("../Regen/Goerlitz_01684_1993-2020.REG");

  TCadShape* river = nullptr;
  TEST& est = Add<TEST>(model, "EST", "Einleitung Schwarzbach", 1800, 0, &river);
  est.AE0 = 62;         // km²
  est.SpendeMNQ = 3.2;  // l/(s·km²): MNQ about 200 l/s
  est.SpendeHQ1 = 95;   // l/(s·km²): HQ1 about 5.9 m³/s
  est.KST = 30;
  est.BSO = 3.5;
  est.BWSP = 8;
  est.HB = 1.6;
  est.HMNQ = 0.19;
  est.VMNQ = 0.34;
  est.SOLO = 184.6;
  est.SOLU = 182.9;
  est.LEN = 1500;
  est.LQUELL = 21000;
  est.LAGE = 0;
  est.BSB = 3;
  est.NH4 = 0.2;
  est.AFS = 12;
  est.CSB = 12;
  est.PH = 7.6;
  est.ALK = 2.2;
  est.T = 16;
  est.GUETE = "II";    // moderately polluted
  est.STRUKTUR = "4";  // clearly changed structure

  TCadShape* plant = nullptr;
  TKLG& klg = Add<TKLG>(model, "KLG", "Kläranlage Kleinstadt", 1500, 200, &plant);
  klg.Effluent.BSB = 6;
  klg.Effluent.NH4 = 1.5;
  plant->SetParent(river);

  TCadShape* sewer = nullptr;
  Add<TCON>(model, "CON", "Hauptsammler Talstraße", 1200, 400, &sewer).TF = 20;
  sewer->SetParent(plant);

  TCadShape* filter = nullptr;
  TOMA& rbf = Add<TOMA>(model, "OMA", "RBF Schwarzbachaue", 1400, 700, &filter);
  rbf.ART = "Retentionsbodenfilter";
  rbf.V = 4200;
  rbf.QM = 36;  // 1 800 m² filter surface at 0.02 l/(s·m²)
  rbf.Treatment.BSB = 0.85;
  rbf.Treatment.NH4 = 0.8;
  rbf.Treatment.AFS = 0.9;
  rbf.Treatment.CSB = 0.75;
  filter->SetParent(river);
  filter->SetKUE(river);
  filter->SetGEW(river);

  // Catch tank: no clarified overflow, the basin overflow goes onto the soil filter.
  TCadShape* tank = nullptr;
  TRUB& rub = Add<TRUB>(model, "RUB", "RÜB Marktplatz", 900, 700, &tank);
  rub.V = 1250;
  rub.QM = 55;
  tank->SetParent(sewer);
  tank->SetKUE(river);
  tank->SetGEW(filter);

  TCadShape* overflow = nullptr;
  TRU& ru = Add<TRU>(model, "RU", "RÜ Mühlweg", 600, 1100, &overflow);
  ru.QM = 95;
  overflow->SetParent(tank);
  overflow->SetKUE(river);

  TCadShape* settling = nullptr;
  TRKB& rkb = Add<TRKB>(model, "RKB", "RKB Sonnenhang", 1300, 1300, &settling);
  rkb.V = 240;
  rkb.QM = 12;
  rkb.MaxQKUE = 140;  // 15 l/(s·ha) on 9.4 ha
  rkb.Ased = 110;
  settling->SetParent(river);
  settling->SetKUE(river);
  settling->SetGEW(river);

  struct TNetRow {
    const char* code;
    const char* name;
    double x, y;
    TCadShape* parent;
    std::vector<TAE> areas;
    double density, commercial, infiltration, tf;
  };
  const TNetRow nets[] = {
      {"KEM", "Altstadt", 500, 600, tank,
       {{"Altstadt Kern", 18, 70, 0.9, 2}, {"Altstadt Rand", 14, 45, 0.85, 2}},
       90, 0.1, 0.06, 18},
      {"KEM", "Nordstadt", 300, 1200, overflow,
       {{"Nordstadt Wohnen", 30, 40, 0.85, 1}, {"Schulzentrum", 6, 55, 0.9, 2}},
       75, 0.05, 0.05, 20},
      {"KEM", "Gewerbegebiet Ost", 900, 200, tank,
       {{"Gewerbe Am Bahnhof", 16, 75, 0.9, 3}, {"Bahnhofsviertel", 8, 50, 0.85, 2}},
       25, 0.4, 0.08, 17},
      {"KES", "Sonnenhang Schmutzwasser", 900, 1400, sewer, {}, 1800, 0.5, 0.9, 18},
      {"KER", "Sonnenhang Regenwasser", 1000, 1600, settling,
       {{"Sonnenhang Wohnen", 20, 35, 0.85, 1}, {"Sammelstraße", 3, 80, 0.9, 2}},
       0, 0, 0, 17},
  };
  // Flow times of 17 min and more let the run take 5-minute steps (cascade constant >= 5 min).
  for (const TNetRow& row : nets) {
    TCadShape* shape = nullptr;
    TKEZ& net = Add<TKEZ>(model, row.code, row.name, row.x, row.y, &shape);
    net.Areas = row.areas;
    SetDomestic(net, row.density, row.commercial, row.infiltration, row.tf);
    shape->SetParent(row.parent);
    shape->SetKUE(gauge);
    if (std::string(row.code) != "KES") shape->SetGEW(river);
  }
  model.Recalculate();
  // The project opens showing the whole network in a drawing area of a common window size.
  const TWorldBounds bounds = model.GetBounds(false);
  model.Settings.ControlWidth = 1030;
  model.Settings.ControlHeight = 500;
  model.Settings.ZoomToBounds(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY);
}

// The files WriteProjectFile writes for a project, by name.
std::vector<std::string> ProjectFileNames() {
  const std::string base = kExampleName;
  return {base + ".L21", base + ".DEF", base + ".PRL", base + "_TWGanglinien.XML",
          base + "_FWGanglinien.XML"};
}

class KleinstadtExample : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("lomira_example_kleinstadt_" + std::to_string(::getpid())));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data" / "lomira21");
  }
  void TearDown() override { fs::remove_all(dir_); }
  TAppPaths Paths() const { return {(dir_ / "data" / "lomira21").string(), ""}; }

  fs::path dir_;
};

TEST_F(KleinstadtExample, CommittedProjectEqualsTheGeneratedOne) {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model built(kExampleName, kostra);
  BuildKleinstadt(built);

  if (const char* write = std::getenv("LOMIRA_WRITE_EXAMPLE"); write && std::string(write) == "1") {
    fs::create_directories(kExampleDir);
    ASSERT_TRUE(WriteProjectFile(built, (kExampleDir / kExampleName).string(), Paths()));
  }

  // Written afresh, every project file equals the committed one byte for byte.
  const fs::path fresh = dir_ / "neu";
  fs::create_directories(fresh);
  ASSERT_TRUE(WriteProjectFile(built, (fresh / kExampleName).string(), Paths()));
  for (const std::string& name : ProjectFileNames()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(kExampleDir / name)) << "LOMIRA_WRITE_EXAMPLE=1 writes the example";
    EXPECT_EQ(Slurp(kExampleDir / name), Slurp(fresh / name))
        << "the example is out of date: LOMIRA_WRITE_EXAMPLE=1 writes it again";
  }

  // The committed project opens without remarks and gives the same system.
  TK7Model read("Gelesen", kostra);
  std::vector<std::string> protocol;
  const auto opened = ReadProjectFile(read, (kExampleDir / kExampleName).string(), Paths(),
                                      protocol);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_TRUE(protocol.empty()) << protocol.front();
  EXPECT_EQ(read.ExportSummary(), built.ExportSummary());

  // The rain gauge names the Görlitz series relative to the project folder, and it is there.
  const auto* gauge = dynamic_cast<const TREG*>(ElementOf(ShapeOf(read, "Regenschreiber Görlitz")));
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->FileName, "../Regen/Goerlitz_01684_1993-2020.REG");
  EXPECT_TRUE(fs::is_regular_file(kExampleDir / gauge->FileName));
  // The rain data's source travels with the project.
  const std::vector<std::string>& memo = ElementOf(read.Items(0))->Memo;
  EXPECT_NE(std::find(memo.begin(), memo.end(), kAttribution), memo.end());
}

TEST_F(KleinstadtExample, SimulatesOneYearWithTheCommandLineTool) {
  const cli_test::TRun run =
      cli_test::RunCli(dir_, "simulate " + cli_test::Quote((kExampleDir / kExampleName).string() + ".L21") +
                                 " --from 2010-01-01 --to 2011-01-01 --quiet"
                                 " --print CDSSumA128 --print CDSSumOMA");
  const std::string& text = run.out;
  ASSERT_EQ(run.exitCode, 0) << run.err << text;

  // The balance report.
  for (const char* line : {"Bilanzierungsdauer\t365 Tage\t", "\nBrutto-Niederschlag\t",
                           "\nVolumenfehler/Systeminhalt\t", "\ngesamte CSB-Entlastungsfracht\t"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
  // The overflow tables with a year row for each structure.
  for (const char* row : {"\n2010\tRÜB Marktplatz\tRUB\t", "\n2010\tRÜ Mühlweg\tRU\t",
                          "\n2010\tRKB Sonnenhang\tRKB\t", "\n2010\tRBF Schwarzbachaue\t",
                          "\nSimulation\tGesamtsystem\t***\t"}) {
    SCOPED_TRACE(row);
    EXPECT_NE(text.find(row), std::string::npos) << text;
  }
  EXPECT_LT(text.find("# CDSSumA128\n"), text.find("# CDSSumOMA\n"));
}

}  // namespace

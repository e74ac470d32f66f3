// Component data in the project file: a project with every component type survives saving and
// opening, and files in the documented form read as that form says.
#include <gtest/gtest.h>

#include <filesystem>

#include "project/project_elements.h"
#include "project/project_file.h"
#include "model/project_tables.h"
#include "model/infiltration.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/discharge_point.h"
#include "model/structures.h"
#include "element_compare.h"
#include "project_test_util.h"

namespace lomira {
namespace {

using testing::ExpectSameElement;
using testing::MainFile;
using testing::ReadText;
using testing::TTempDir;
using testing::WriteText;
namespace fs = std::filesystem;

// The built-in KOSTRA list is built once, on first use, and then shared by every model in these
// tests.
const TKostraList& Kostra() {
  static const TKostraList list = TKostraList::BuiltIn();
  return list;
}

// Adds a component at (x, 10·x) and returns its element as T; when the shape or the cast is null,
// the EXPECTs record a failure but do not stop the test.
template <class T>
T& Add(TK7Model& m, const char* code, const std::string& name, double x) {
  TCadShape* s = m.AddComponent(code, name, x, 10 * x);
  EXPECT_NE(s, nullptr) << name;
  auto* e = dynamic_cast<T*>(ElementOf(s));
  EXPECT_NE(e, nullptr) << name;
  return *e;
}

// Input fields every element has; k makes the values of each component differ.
void FillCommon(TElement& e, double k) {
  // Each field is offset by k, so no two components carry the same values and a mix-up between
  // components shows up in the comparison.
  e.Sum.RW = 3500000 + k;
  e.Sum.HW = 5400000 + k;
  e.Sum.GELAENDE = 120.5 + k;
  e.Sum.STRASSE = "Hauptstraße " + std::to_string(static_cast<int>(k));
  // The memo and script texts hold quotes, apostrophes, ampersands, angle brackets and tabs, so
  // the file's escaping has to carry every one of them back unchanged.
  e.Memo = {"Bemerkung zu \"Ä & Ö\" <wichtig>", "", "zweite\tZeile 'ß'"};
  e.ScriptActive = true;
  e.Script = {"// Steuerung", "IF QZU > 10 * " + std::to_string(static_cast<int>(k)) + " THEN",
              "  QD := QD & 2; \"Text\" <> 'x'", "END"};
}

// Net fields are set away from their defaults; `swgl` and `fwgl` are indices into the model's
// hydrograph lists and must point at entries that already exist.
void FillNet(TKEZ& n, double k, int swgl, int fwgl) {
  n.NGM = 2.5;
  n.Q1 = 33 + k;
  n.WS = 140 + k;
  n.ED = 55 + k;
  n.X = 14;
  n.QG = 0.4;
  n.AG = 9;
  n.BG = 230;
  n.QF = 0.08;
  n.PQRT24 = 12;
  n.CH.BSB = 450 + k;
  n.CH.NH4 = 80;
  n.CH.AFS = 140;
  n.CH.CSB = 900;
  n.CH.PHQ = 7.2;
  // Alkalinity is derived from the pH with TKEZ::AlkalinityFromPH, so the stored pair stays
  // consistent with what reading derives from the pH alone.
  n.CH.ALK = TKEZ::AlkalinityFromPH(7.2);
  n.CG.BSB = 400;
  n.CG.NH4 = 70 + k;
  n.CG.AFS = 130;
  n.CG.CSB = 650;
  n.CG.PHQ = 7.6;
  n.CG.ALK = TKEZ::AlkalinityFromPH(7.6);
  n.TF = 17 + k;
  n.PSIa = 0.25;
  n.PSIb = 0.85;
  n.MV = 1.5;
  n.BV = 0.4;
  n.K = 22;
  n.N = 4;
  n.SWGL = swgl;
  n.FWGL = fwgl;
  n.O2Defizit = 15;
  n.chT = 16;
  n.cgT = 17;
  // The two sub-area names contain "&" and quotes so that the AES rows have to escape them.
  n.Areas = {TAE{"Fläche A & B", 12.5 + k, 60, 0.9, 1}, TAE{"Gewerbe \"Nord\"", 4.25, 85, 0.7, 3}};
}

void FillStructure(TBauwerk& s, double k) {
  s.QM = 55.5 + k;
  s.MaxQKUE = 800 + k;
  s.V = 1200 + static_cast<int>(k);
  s.Nebenschluss = true;
  s.rkrit = 12 + k;
  s.Ased = 30 + k;
  s.O2DefizitBUE = 11;
  s.O2DefizitKUE = 13;
  s.xDI = 0.35;
}

void FillDischargePoint(TEST& e) {
  // The discharge point is a structure as well: its structure fields are filled with k = 7, and
  // its assessment fields are then set through the TESTInput base.
  FillStructure(e, 7);
  TESTInput& in = e;
  in.KST = 30;
  in.BSO = 2.5;
  in.BWSP = 6;
  in.HB = 1.5;
  in.HMNQ = 0.3;
  in.VMNQ = 0.4;
  in.SOLO = 250;
  in.SOLU = 248.5;
  in.LEN = 1500;
  in.AE0 = 12.5;
  in.SpendeMNQ = 4;
  in.SpendeHQ1 = 180;
  in.LQUELL = 4200;
  in.X = 0.15;
  in.LAGE = 1;
  in.Abflussdrosselung = true;
  in.QUELLE = in.QUELLLAUF = in.TEMPORAER = in.ORGANISCH = in.STAU = in.Salmoniden = true;
  in.GUETE = "II-III";
  in.STRUKTUR = "4";
  in.EUTROPH = "2";
  in.BSB = 4;
  in.NH4 = 0.2;
  in.AFS = 12;
  in.CSB = 9;
  in.PH = 7.4;
  in.ALK = 2.5;
  in.T = 18;
  in.SO = 400;
  in.SU = 500;
  in.LO = 800;
  in.SOEH = 10;
  in.SUEH = 20;
  in.SUEH2 = 30;
  in.DIVERSITAETO = "1";
  in.DIVERSITAETU = "2";
  in.STRUKTURENO = "3";
  in.STRUKTURENU = "1";
  in.MAKROPHYTENO = "2";
  in.MAKROPHYTENU = "3";
  in.AUFUNDABO = "1";
  in.AUFUNDABU = "2";
  in.AUFWANDER = "3";
  in.ZUSAMMENFLUESSEO = "1";
  in.ZUSAMMENFLUESSEU = "2";
  in.SUBSTRATO = "12";
  in.SUBSTRATU = "21";
  in.WBP_ERHOBEN = "1";
  in.N = 0.7;
  in.WBP1StrukturO = "?";  // no digit: only the text field can carry it
  in.WBP1StrukturU = "3";
  in.WBP1AufUndAb = "1";
  in.WBP1Aufwander = "2";
  in.WBP1ZuflussO = true;
  in.WBP1ZuflussU = true;
}

// A project with every component type, every input field away from its default.
std::unique_ptr<TK7Model> FullProject() {
  auto m = std::make_unique<TK7Model>("x", Kostra());
  TNET& node = Add<TNET>(*m, "NET", kProjectNodeName, 0);
  FillCommon(node, 0);
  node.NUMMER = "P-17 & <Süd>";
  node.PROJEKTNAME = "Entwässerung \"Süd\"";
  node.AUFTRAGGEBER = "Gemeinde Ötisheim";
  node.VARIANTE = "Variante 2\r\nmit Becken";
  node.DATUM = TDatum{2004, 7, 15};
  node.HNA = 743.5;
  node.PSIA = 0.65;
  node.ZEBEV = 1;
  node.NAM = true;
  node.cS = 0.5;
  node.cI = 0.07;
  node.cM = 3.1;
  node.CrBSB = 18;
  node.CRNH4 = 4.5;
  node.CRPH = 7.1;
  node.CRALK = 2.5;
  node.dnBSB = 9;
  node.dnNH4 = 1.5;
  node.crDO2 = 12;
  node.crT = 18.5;
  node.mNN = 312;
  node.crCSB = 1;
  node.ckCSB = 2;
  node.ctAFS63 = 3;
  node.ckAFS63 = 4;
  TSpenden rain;
  rain.Name = "KOSTRA Süd";
  rain.n = 0.5;
  // The design rain values fall as 200/(i+1), giving 200, 100, 66.67 and so on; the
  // documented-rows test looks for the first two as R5m="200" and R10m="100".
  for (std::size_t i = 0; i < rain.R.size(); ++i) rain.R[i] = 200.0 / static_cast<double>(i + 1);
  node.SetDesignRain(rain);
  node.Derive();
  TSWGanglinie sw{"Dorf \"Süd\" & Gewerbe", {}};
  sw.H.fill(1);
  sw.H[7] = 1.5;
  sw.H[3] = 0.5;
  m->SWGanglinien.Append(sw);
  TFWGanglinie fw{"Frühjahr <hoch>", {}};
  fw.H.fill(1);
  fw.H[2] = 1.25;
  fw.H[8] = 0.75;
  m->FWGanglinien.Append(fw);

  TREG& gauge = Add<TREG>(*m, "REG", "Regenschreiber Süd", 1);
  FillCommon(gauge, 1);
  gauge.FileName = "/daten/Regen & Schnee/Süd \"2004\".txt";
  // These indices refer to the hydrographs appended just above, the last entry of each list.
  const int swgl = m->SWGanglinien.Count() - 1;
  const int fwgl = m->FWGanglinien.Count() - 1;
  const char* nets[] = {"KEM", "KES", "KER"};
  for (int i = 0; i < 3; ++i) {
    TKEZ& n = Add<TKEZ>(*m, nets[i], std::string("Netz Übach ") + nets[i], 2 + i);
    FillCommon(n, 2 + i);
    FillNet(n, i, swgl, fwgl);
  }
  const char* structures[] = {"RUB", "RU", "RKB"};
  for (int i = 0; i < 3; ++i) {
    TBauwerk& s = Add<TBauwerk>(*m, structures[i], std::string("Becken ") + structures[i], 5 + i);
    FillCommon(s, 5 + i);
    FillStructure(s, i);
  }
  // An RU read from the documented form always gets MaxQKUE 999999, so the RU is given that value
  // here and reading it back leaves it equal.
  dynamic_cast<TBauwerk*>(ElementOf(m->FindByName("Becken RU")))->MaxQKUE = 999999;
  TOMA& oma = Add<TOMA>(*m, "OMA", "Bodenfilter 1", 8);
  FillCommon(oma, 8);
  FillStructure(oma, 8);
  oma.N = 0.8;
  oma.ART = "Bodenfilter <Typ 2> & \"Retention\"";
  // Treatment is reset to its defaults before its fields are set, and its Q is tied to the
  // structure's QM.
  oma.Treatment = TParameter{};
  oma.Treatment.Q = oma.QM;
  oma.Treatment.BSB = 0.8;
  oma.Treatment.NH4 = 0.6;
  oma.Treatment.AFS = 0.9;
  oma.Treatment.CSB = 0.75;
  oma.Treatment.PHQ = 7.1;
  oma.Treatment.ALK = 2.2;
  oma.Treatment.DO2 = 55;
  TKLG& klg = Add<TKLG>(*m, "KLG", "Kläranlage", 9);
  FillCommon(klg, 9);
  klg.Effluent.BSB = 6;
  klg.Effluent.NH4 = 8;
  klg.Effluent.PHQ = 7.3;
  klg.Effluent.ALK = 2.6;
  klg.Effluent.DO2 = 70;
  TEST& est = Add<TEST>(*m, "EST", "Einleitung <Bach> & \"Süd\"", 10);
  FillCommon(est, 10);
  FillDischargePoint(est);
  TCON& con = Add<TCON>(*m, "CON", "Verbinder", 11);
  FillCommon(con, 11);
  con.TF = 12.5;
  TAEO& aeo = Add<TAEO>(*m, "AEO", "Außengebiet", 12);
  FillCommon(aeo, 12);
  aeo.kB = 3.5;
  aeo.kD = 0.8;
  aeo.HRUs.resize(2);
  aeo.HRUs[0].Bezeichnung = "Wald";
  aeo.HRUs[0].AE = 40;
  aeo.HRUs[0].CN = 55;
  aeo.HRUs[1].Bezeichnung = "Acker & Wiese";
  aeo.HRUs[1].AE = 25.5;
  aeo.HRUs[1].CN = 72;
  TAEK& aek = Add<TAEK>(*m, "AEK", "Einzelfläche", 13);
  FillCommon(aek, 13);
  aek.Areas = {TAE{"Dach", 0.5, 100, 0.95, 1}, TAE{"Hof <gepflastert>", 0.25, 70, 0.6, 2}};
  TVFL& vfl = Add<TVFL>(*m, "VFL", "Versickerung Fläche", 14);
  FillCommon(vfl, 14);
  vfl.Regen = "Reinhold (n=0,2)";
  vfl.FZ = 1.15;
  vfl.KF = 0.0003;
  vfl.N = 0.3;
  vfl.R = 150;
  vfl.D = 15;
  TVBE& vbe = Add<TVBE>(*m, "VBE", "Versickerung Becken", 15);
  FillCommon(vbe, 15);
  vbe.Regen = "Reinhold (n=0,5)";
  vbe.FZ = 1.1;
  vbe.FA = 0.8;
  vbe.LS = 12;
  vbe.BS = 6;
  vbe.M = 2;
  vbe.Z = 1.5;
  vbe.KFS = 0.0002;
  vbe.KFB = 0.0003;
  vbe.Vorreinigung = true;
  TVMU& vmu = Add<TVMU>(*m, "VMU", "Mulde", 16);
  FillCommon(vmu, 16);
  vmu.Regen = "Reinhold (n=0,2)";
  vmu.FZ = 1.15;
  vmu.KF = 0.00004;
  vmu.L = 30;
  vmu.B = 3;
  vmu.Z = 0.2;
  vmu.M = 4;
  TVRI& vri = Add<TVRI>(*m, "VRI", "Rigole", 17);
  FillCommon(vri, 17);
  vri.Regen = "Reinhold (n=0,2)";
  vri.FZ = 1.15;
  vri.KF = 0.00006;
  vri.LR = 20;
  vri.BR = 1.5;
  vri.HR = 0.8;
  vri.SR = 0.3;
  vri.DI = 0.2;
  vri.DA = 0.3;
  vri.AAUS = 0.5;
  vri.A = 2;
  TVSC& vsc = Add<TVSC>(*m, "VSC", "Schacht", 18);
  FillCommon(vsc, 18);
  vsc.Regen = "Reinhold (n=0,2)";
  vsc.FZ = 1.15;
  vsc.KF = 0.00006;
  vsc.KFF = 0.0004;
  vsc.HR = 2.5;
  vsc.DI = 1.1;
  vsc.DA = 1.3;
  vsc.HF = 0.5;
  vsc.HS = 0.4;

  // Links: net -> tank -> plant -> node, overflows to the discharge point, rain from the gauge.
  TCadShape* kem = m->FindByName("Netz Übach KEM");
  TCadShape* rub = m->FindByName("Becken RUB");
  TCadShape* plant = m->FindByName("Kläranlage");
  TCadShape* point = m->FindByName("Einleitung <Bach> & \"Süd\"");
  // Links the KEM net to the RUB tank (parent), the rain gauge (KUE) and the discharge point
  // (GEW), then links the tank on to the plant and to the discharge point.
  kem->SetParent(rub);
  kem->SetKUE(m->FindByName("Regenschreiber Süd"));
  kem->SetGEW(point);
  rub->SetParent(plant);
  rub->SetKUE(point);
  m->Recalculate();
  m->Recalculate();
  return m;
}

TEST(ProjectElements, EveryComponentSurvivesSaveAndOpen) {
  TTempDir dir;
  auto original = FullProject();
  // The project is written without a program folder (an empty TAppPaths), and reading uses the
  // same empty paths.
  const std::string base = dir / "projekte/Alles";
  // Without program folder; the project's hydrograph files are removed, so the lists come
  // from the main file's rows.
  ASSERT_TRUE(WriteProjectFile(*original, base, TAppPaths{}));
  fs::remove(base + "_TWGanglinien.XML");
  fs::remove(base + "_FWGanglinien.XML");

  TK7Model read("leer", Kostra());
  std::vector<std::string> protocol;
  ASSERT_TRUE(ReadProjectFile(read, base, TAppPaths{}, protocol));
  EXPECT_TRUE(protocol.empty());
  // Components are matched by name rather than by position, so the order of shapes in the read
  // model may differ from the original.
  ASSERT_EQ(read.Count(), original->Count());
  for (int i = 0; i < original->Count(); ++i) {
    const TCadShape* s = original->Items(i);
    SCOPED_TRACE(s->Name);
    const TCadShape* r = read.FindByName(s->Name);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(ElementOf(r), nullptr);
    ExpectSameElement(*ElementOf(s), *ElementOf(r));
  }
  ASSERT_EQ(read.SWGanglinien.Count(), original->SWGanglinien.Count());
  EXPECT_EQ(read.SWGanglinien.Items().back().Name, "Dorf \"Süd\" & Gewerbe");
  EXPECT_EQ(read.SWGanglinien.Items().back().H, original->SWGanglinien.Items().back().H);
  ASSERT_EQ(read.FWGanglinien.Count(), original->FWGanglinien.Count());
  EXPECT_EQ(read.FWGanglinien.Items().back().H, original->FWGanglinien.Items().back().H);
  // The summary export compares values the model derives, not only the input fields.
  EXPECT_EQ(read.ExportSummary(), original->ExportSummary());

  // Saved again, the file is the same to the byte.
  ASSERT_TRUE(WriteProjectFile(read, dir / "projekte/Nochmal", TAppPaths{}));
  // The same file content after a second save shows that reading loses nothing the writer emits
  // and that the writer's output depends only on the model.
  EXPECT_EQ(ReadText(dir / "projekte/Nochmal.L21"), ReadText(base + ".L21"));
}

TEST(ProjectElements, DocumentedRowsCarryTheElementValues) {
  TTempDir dir;
  auto m = FullProject();
  ASSERT_TRUE(WriteProjectFile(*m, dir / "projekte/p", TAppPaths{}));
  const std::string file = ReadText(dir / "projekte/p.L21");
  // Each piece is in the file's Windows-1252 bytes with XML escaping; the literals are split after
  // a hex escape because a following letter such as c or d would otherwise be read as further hex
  // digits.
  for (const char* piece : {
           // The net: sub-areas, B always 0, PSIe, concentrations in the PAR rows.
           "<AES><ROW Name=\"Fl\xE4" "che A &amp; B\" AE=\"12.5\" B=\"60\" fD=\"0.9\" Kategorie=\"1\"/>",
           " B=\"0\" NGM=\"2.5\"",
           " PSIe=\"0.85\"",
           "<ROW Art=\"CH\" BSB=\"450\" NH4=\"80\" AFS=\"140\" CSB=\"900\" PH=\"7.2\"",
           // The discharge point: background pH 7.4 with EUTROPH "2" is stored lowered by 0.5.
           "<ROW Art=\"VB\" BSB=\"4\" NH4=\"0.2\" AFS=\"12\" CSB=\"9\" PH=\"6.9\" ALK=\"2.5\"",
           " StrukturU=\"3\" ZuflussO=\"TRUE\"",
           // The project node's rows.
           " DATUM=\"20040715\"",
           " crCSB=\"1\" ckCSB=\"2\" ctAFS63=\"3\" ckAFS63=\"4\" Temperatur=\"18.5\"",
           "<KOS><ROW Name=\"KOSTRA S\xFC" "d\" R5m=\"200\" R10m=\"100\"",
           "<ROW Art=\"CR\" BSB=\"18\" NH4=\"4.5\"",
           "<ROW Art=\"CDN\" BSB=\"9\" NH4=\"1.5\"",
           "<REG><ROW FileName=\"/daten/Regen &amp; Schnee/S\xFC" "d &quot;2004&quot;.txt\"/></REG>",
           "<CON><ROW TF=\"12.5\"/></CON>",
           "<OMA><ROW N=\"0.8\" ART=\"Bodenfilter &lt;Typ 2&gt; &amp; &quot;Retention&quot;\"/></OMA>",
           "<BAU><ROW QD=\"55.5\" V=\"1200\" Nebenschluss=\"TRUE\" MaxQKUE=\"800\"",
           "<ROW Art=\"ETA\" BSB=\"6\" NH4=\"8\" AFS=\"15\" CSB=\"70\" PH=\"7.3\" ALK=\"2.6\" DO2=\"70\"/>",
       }) {
    // Each piece is found by a plain substring search, so attribute order and spacing in the file
    // must match exactly.
    EXPECT_NE(file.find(piece), std::string::npos) << piece;
  }
  // "?" is no integer: the documented field is left out.
  EXPECT_EQ(file.find(" StrukturO="), std::string::npos);
  EXPECT_NE(file.find(" WBP1StrukturO=\"?\""), std::string::npos);
}

// A component row in the documented form below the project node.
std::string Component(const std::string& typ, const std::string& hyd) {
  // Builds a project node row and, below it, component "A" of type `typ` whose HYD row carries the
  // given inner XML.
  return R"(<ROW Name="geschlossenes Siedlungsgebiet" Typ="NET"/><ROW Name="A" Typ=")" + typ +
         R"(" Parent="geschlossenes Siedlungsgebiet"><HYD><ROW>)" + hyd + "</ROW></HYD></ROW>";
}

// Writes `content` as the main file and opens it; a failed read is recorded as a test failure, but
// the model is returned anyway and the protocol is dropped.
std::unique_ptr<TK7Model> Open(const TTempDir& dir, const std::string& content) {
  WriteText(dir / "projekte/p.L21", content);
  auto m = std::make_unique<TK7Model>("x", Kostra());
  std::vector<std::string> protocol;
  auto read = ReadProjectFile(*m, dir / "projekte/p", TAppPaths{}, protocol);
  EXPECT_TRUE(read) << (read ? std::string() : read.error().message);
  return m;
}

TEST(ProjectElements, DocumentedFormReadsWithItsCorrectionsAndOptionalFields) {
  struct TCase {
    const char* label;
    std::string typ;
    std::string hyd;
    std::function<void(const TElement&)> check;
  };
  // PSIm is declared by files of some versions only.
  const auto withPSIm = [](std::string file) {
    const std::string fD = R"(<FIELD attrname="fD" fieldtype="r8"/>)";
    return file.replace(file.find(fD), fD.size(), fD + R"(<FIELD attrname="PSIm" fieldtype="r8"/>)");
  };
  // RU replaces the file's MaxQKUE of 50 with 999999, while RUB keeps 50; xDI is not given in the
  // RUB row and reads as 0.
  const TCase cases[] = {
      {"RU reads MaxQKUE 999999", "RU", R"(<BAU><ROW QD="20" MaxQKUE="50"/></BAU>)",
       [](const TElement& e) {
         EXPECT_EQ(dynamic_cast<const TBauwerk&>(e).MaxQKUE, 999999);
         EXPECT_EQ(dynamic_cast<const TBauwerk&>(e).QM, 20);
       }},
      {"RUB keeps MaxQKUE", "RUB", R"(<BAU><ROW MaxQKUE="50" Ased="4"/></BAU>)",
       [](const TElement& e) {
         EXPECT_EQ(dynamic_cast<const TBauwerk&>(e).MaxQKUE, 50);
         EXPECT_EQ(dynamic_cast<const TBauwerk&>(e).Ased, 4);
         EXPECT_EQ(dynamic_cast<const TBauwerk&>(e).xDI, 0);
       }},
      {"EUTROPH 3 raises pH 6.0 to 7.0", "EST",
       R"(<BAU><ROW><EST><ROW EUTROPH="3"/></EST></ROW></BAU><PAR><ROW Art="VB" PH="6"/></PAR>)",
       [](const TElement& e) { EXPECT_DOUBLE_EQ(dynamic_cast<const TEST&>(e).PH, 7.0); }},
      {"EUTROPH 1 raises by 0.5", "EST",
       R"(<BAU><ROW><EST><ROW EUTROPH="1"/></EST></ROW></BAU><PAR><ROW Art="VB" PH="6.5"/></PAR>)",
       [](const TElement& e) { EXPECT_DOUBLE_EQ(dynamic_cast<const TEST&>(e).PH, 7.0); }},
      {"EUTROPH 0 keeps the pH", "EST",
       R"(<BAU><ROW><EST><ROW EUTROPH="0" Lage="1"/></EST></ROW></BAU><PAR><ROW Art="VB" PH="6.5"/></PAR>)",
       [](const TElement& e) {
         EXPECT_DOUBLE_EQ(dynamic_cast<const TEST&>(e).PH, 6.5);
         EXPECT_EQ(dynamic_cast<const TEST&>(e).LAGE, 1);
         // Not in the file: the assessment distances keep their values.
         EXPECT_EQ(dynamic_cast<const TEST&>(e).SO, 300);
       }},
      {"net: fD, CH and any other Art", "KEM",
       R"(<KEZ><ROW AEK="3" B="0" N="2"><AES><ROW Name="F" AE="3" B="50" fD="0.5" Kategorie="3"/></AES></ROW></KEZ>)"
       R"(<PAR><ROW Art="CH" BSB="400" PH="8"/><ROW Art="XY" BSB="300"/></PAR>)",
       [](const TElement& e) {
         const auto& n = dynamic_cast<const TKEZ&>(e);
         ASSERT_EQ(n.Areas.size(), 1u);
         EXPECT_EQ(n.Areas[0], (TAE{"F", 3, 50, 0.5, 3}));
         EXPECT_EQ(n.CH.BSB, 400);
         EXPECT_EQ(n.CH.ALK, 4);  // from the pH
         EXPECT_EQ(n.CG.BSB, 300);
         EXPECT_EQ(n.O2Defizit, 10);  // not in the documented form: unchanged
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own temporary folder, so no file from an earlier case can be read.
    TTempDir dir;
    auto m = Open(dir, MainFile(Component(c.typ, c.hyd)));
    const TElement* e = ElementOf(m->FindByName("A"));
    ASSERT_NE(e, nullptr);
    c.check(*e);
  }
  {
    SCOPED_TRACE("PSIm in place of fD");
    TTempDir dir;
    // The file declares PSIm, so the sub-area's PSIm comes from the row's own PSIm="0.8".
    auto m = Open(dir, withPSIm(MainFile(Component(
                           "KER", R"(<KEZ><ROW><AES><ROW AE="1" fD="0.5" PSIm="0.8"/></AES></ROW></KEZ>)"))));
    const auto* n = dynamic_cast<const TKEZ*>(ElementOf(m->FindByName("A")));
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->Areas.size(), 1u);
    EXPECT_EQ(n->Areas[0].PSIm, 0.8);
  }
}

TEST(ProjectElements, ProjectNodeWithoutOptionalFieldsKeepsItsValues) {
  TTempDir dir;
  // A default-constructed TNET supplies the values that fields absent from the file must keep.
  const TNET fresh;
  auto m = Open(dir, MainFile(
                         R"(<ROW Name="geschlossenes Siedlungsgebiet" Typ="NET"><HYD><ROW>)"
                         R"(<NET><ROW NUMMER="7" HNA="650" ckCSB="2"><KOS><ROW Name="eigen" R15m="120"/></KOS></ROW></NET>)"
                         R"(<PAR><ROW Art="CR" BSB="25" DO2="15"/><ROW Art="CDN" NH4="3"/></PAR>)"
                         R"(</ROW></HYD></ROW>)"));
  const TNET* node = m->CurrentNet();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->NUMMER, "7");
  EXPECT_EQ(node->HNA, 650);
  EXPECT_EQ(node->ckCSB, 2);
  // Temperatur, crCSB and mNN are missing: the node's values stay.
  EXPECT_EQ(node->crT, fresh.crT);
  EXPECT_EQ(node->crCSB, fresh.crCSB);
  EXPECT_EQ(node->mNN, fresh.mNN);
  // Documented fields that are missing read as empty.
  EXPECT_EQ(node->PROJEKTNAME, "");
  EXPECT_EQ(node->PSIA, 0);
  EXPECT_EQ(node->CrBSB, 25);
  EXPECT_EQ(node->crDO2, 15);
  EXPECT_EQ(node->dnNH4, 3);
  // The design rain comes from the node's table.
  EXPECT_EQ(node->DesignRain.Name, "eigen");
  EXPECT_EQ(node->DesignRain.R15(), 120);
  EXPECT_EQ(node->DesignRain.n, fresh.DesignRain.n);
}

// A file that declares a field with another type than this program writes.
TEST(ProjectElements, WrongKindOfValueNamesElementAndField) {
  TTempDir dir;
  std::string file = MainFile(Component("CON", R"(<CON><ROW TF="zwoelf"/></CON>)"));
  // The replacement needs this exact declaration in MainFile; it turns TF into a string field, so
  // "zwoelf" passes the row reader and is refused only when it is turned into the element's
  // number, and the message names the element and the field.
  const std::string tf = R"(<FIELD attrname="CON" fieldtype="nested"><FIELDS><FIELD attrname="TF" fieldtype="r8"/>)";
  file.replace(file.find(tf), tf.size(),
               R"(<FIELD attrname="CON" fieldtype="nested"><FIELDS><FIELD attrname="TF" fieldtype="string" WIDTH="20"/>)");
  WriteText(dir / "projekte/p.L21", file);
  TK7Model m("x", Kostra());
  std::vector<std::string> protocol;
  auto read = ReadProjectFile(m, dir / "projekte/p", TAppPaths{}, protocol);
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message.find("Element \"A\""), std::string::npos) << read.error().message;
  EXPECT_NE(read.error().message.find("\"zwoelf\" des Feldes \"TF\" ist keine Zahl"), std::string::npos)
      << read.error().message;
}

}  // namespace
}  // namespace lomira

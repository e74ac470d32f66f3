// The columns of every project table (name, type, text width, default, range, label, formats,
// name in the defaults file), in order. The reference lists below are the table definitions as
// they were written out by hand before the component kinds' columns moved into their binding
// rows; forms' range hints, the defaults file, integrity repair and the packets all read these
// definitions, so any difference is a change of behaviour.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "model/project_tables.h"

namespace lomira {
namespace {

using fld::Bool;
using fld::Date;
using fld::Flt;
using fld::Int;
using fld::Memo;
using fld::Str;

// Reference columns for dm.CDSHyd, in the order the table must list them. Each builder call sets
// only the attributes chained onto it, and Describe compares all the others at whatever the fld
// helper leaves them, so a table column that gains any attribute the reference lacks fails as
// well.
TFieldList HydFields() {
  // The braced list converts to TFieldList, so element order here is the expected column order; ID
  // comes first, as in most lists below but not in StrassenFields, AdresseFields or the Reference*
  // lists.
  return {
      Int("ID"),
      Str("VON", 32).Label("NAME"),
      Str("BIS", 32).Label("FolgeElement"),
      Str("TYP", 3).Label("Typ"),
      Flt("RW").Def("0").Range(0, 9999999).Label("RechtsWert").EditFmt("######0"),
      Flt("HW").Def("0").Range(0, 9999999).Label("HochWert").EditFmt("######0"),
      Flt("GELAENDE").Def("0").Range(0, 3000).Label("GeländeHöhe").Display("###0.00"),
      Str("MEMO", 512).Label("Memo"),
      Str("STRASSE", 32).Label("Strasse"),
      Memo("Script"),
      Bool("ScriptAktiv").Def("FALSE"),
  };
}

// Reference columns for dm.CDSNet. Defaults are kept as expression text: string defaults carry
// their own single quotes ("'1'") and decimals use a comma ("0,7"). Since Describe compares that
// text, writing "0.7" on either side would fail even though the number is equal.
TFieldList NetFields() {
  // DATUM is declared without a default, so the table's default expression for it must be empty
  // too.
  return {
      Int("ID"),
      Str("NUMMER", 20).Def("'1'").Label("ProjektNummer"),
      Str("PROJEKTNAME", 40).Def("'Projekt 1'").Label("PRrojektName"),
      Str("AUFTRAGGEBER", 40).Def("'Stadt A'").Label("Auftraggeber"),
      Str("VARIANTE", 40).Def("'Variante 1'").Label("Variante"),
      Date("DATUM").Label("Datum"),
      Flt("R15").Def("100").Range(0, 300).Label("r15,1"),
      Int("HNA").Def("800").Range(0, 2000).Label("JahresNiederschlagsHöhe"),
      Flt("PSIA").Def("0,7").Range(0, 1).Label("JahresAbflussbeiwert"),
      Str("ZEBEV", 1).Def("'0'").Label("ZeitbeiwertVerfahren anwenden?"),
      Bool("NAM").Def("FALSE"),
      Flt("cS").Def("0,7").Range(0, 1),
      Flt("cI").Def("0,05").Range(0, 1),
      Flt("cM").Def("2,47").Range(0, 10),
      Str("Regenreihe", 32).Def("'Reinhold (n=1,0)'"),
      Flt("CrBSB").Def("20").Range(0, 1000).Obj("CDSNetCRBSB"),
      Flt("CRNH4").Def("5").Range(0, 30),
      Flt("CRPH").Def("7,4").Range(0, 12),
      Flt("CRALK").Def("2,8").Range(0, 5),
      Flt("dnBSB").Def("10").Range(0, 1000),
      Flt("dnNH4").Def("2").Range(0, 30),
      Flt("crDO2").Def("10").Range(0, 100),
      Flt("crT").Def("20").Range(0, 100),
      Flt("mNN").Def("0").Range(0, 4000),
  };
}

// Reference columns for dm.CDSKEZ. MV shows that both a default ("-1") and a range (-1..10) may
// lie below zero. From CGCSB on the columns carry a range but no label, so the table must leave
// those labels empty.
TFieldList KezFields() {
  return {
      Int("ID"),
      Flt("AEK").Def("0").Range(0, 10000).Label("Aek"),
      Int("B").Def("0").Range(0, 100).Label("Befestigungsgrad"),
      Flt("NGM").Def("2").Range(1, 4).Label("MittlereGeländeneigungsGruppe"),
      Flt("Q1").Def("0").Range(0, 1000000).Label("EinleitungsAbfluss"),
      Flt("WS").Def("120").Range(0, 1000).Label("Wasserverbrauch"),
      Flt("ED").Def("0").Range(0, 1000000).Label("EinwohnerDichte"),
      Flt("X").Def("12").Range(0, 24).Label("TagesmittelX"),
      Flt("QG").Def("0").Range(0, 1000).Label("GewerblicheAbflussSpende"),
      Flt("AG").Def("8").Range(0, 24).Label("ArbeitsstundenProTag"),
      Flt("BG").Def("220").Range(0, 365).Label("ArbeitsTageProJahr"),
      Flt("QF").Def("0").Range(0, 1000).Label("FremdwasserSpende"),
      Flt("PQRT24").Def("0").Range(0, 10000).Label("ProzentsatzQRT24"),
      Flt("CHBSB").Def("500").Range(0, 3000).Label("CH.BSB"),
      Flt("CHNH4").Def("90").Range(0, 3000).Label("CH.NH4"),
      Flt("CHCSB").Def("1000").Range(0, 6000).Label("CH.CSB"),
      Flt("CHALK").Def("3").Range(0, 5).Label("CH.Alkalinität"),
      Flt("CHPH").Def("7,4").Range(0, 12).Label("CH.PH-Wert"),
      Flt("CHAFS").Def("150").Range(0, 10000).Label("CH.AFS"),
      Flt("CGBSB").Def("500").Range(0, 3000).Label("CG.BSB"),
      Flt("CGNH4").Def("90").Range(0, 3000).Label("CG.NH4"),
      Flt("CGPH").Def("7,4").Range(0, 12).Label("CG.PH-Wert"),
      Flt("CGAFS").Def("150").Range(0, 10000).Label("CG.AFS"),
      Flt("CGALK").Def("3").Range(0, 5).Label("CG.Alkalinität"),
      Flt("CGCSB").Def("600").Range(0, 6000),
      Flt("CRBSB").Def("20").Range(0, 1000),
      Flt("CRNH4").Def("5").Range(0, 30),
      Flt("CRAFS").Def("160").Range(0, 3000),
      Flt("CRPH").Def("7,4").Range(0, 12),
      Flt("CRCSB").Def("107").Range(0, 3000),
      Flt("CRALK").Def("3").Range(0, 5),
      Flt("PSI").Def("0").Range(0, 1),
      Flt("TF").Def("0").Range(0, 1000),
      Flt("PSIb").Def("0,9").Range(0, 1).Label("End-Abflussbeiwert PSIe"),
      Flt("PSInb").Def("0").Range(0, 1),
      Int("SWGL").Def("0"),
      Int("FWGL").Def("0"),
      Flt("K").Def("0").Range(0, 10000),
      Int("N").Def("3").Range(1, 8),
      Flt("PSIa").Def("0,3").Range(0, 1),
      Flt("MV").Def("-1").Range(-1, 10),
      Flt("BV").Def("0,3").Range(0, 2),
      Flt("dNBSB").Def("10").Range(0, 1000),
      Flt("dNNH4").Def("2").Range(0, 30),
      Flt("dNAFS").Def("80").Range(0, 3000),
      Flt("PSIm").Def("0").Range(0, 1),
      Flt("O2Defizit").Def("10").Range(0, 100),
      Flt("chT").Def("15").Range(0, 100),
      Flt("cgT").Def("15").Range(0, 100),
  };
}

// Reference columns for dm.CDSEbw. MaxQKUE's default 999999 lies inside its range 0..1000000,
// while rkrit has a default and no Range call, so its hasRange must be false in the table.
TFieldList EbwFields() {
  return {
      Int("ID"),
      Flt("QM").Def("0").Range(0, 100000000).Label("Drosselabfluss"),
      Flt("V").Def("0").Range(0, 1000000).Label("Volumen"),
      Bool("Nebenschluss").Def("FALSE"),
      Flt("MaxQKUE").Def("999999").Range(0, 1000000),
      Flt("Ased").Def("0").Range(0, 10000),
      Flt("O2DefizitBUE").Def("10").Range(0, 100),
      Flt("O2DefizitKUE").Def("10").Range(0, 100),
      Flt("rkrit").Def("15"),
      Flt("xDI").Def("0").Range(0, 1.1).Display("#0.0000"),
  };
}

// Reference columns for dm.CDSOma. Its MaxQKUE has the same default as in EbwFields but no range.
// Each table is compared only with its own list, so same-named columns of different tables are not
// expected to match each other.
TFieldList OmaFields() {
  return {
      Int("ID"),
      Flt("N").Def("0,5").Range(0, 100).Label("n"),
      Str("ART", 60).Def("'Regenrückhaltebecken'").Label("BauwerksArt"),
      Flt("BSB").Def("80").Range(0, 100).Label("AbbauLeistungBSB"),
      Flt("NH4").Def("60").Range(0, 100).Label("AbbauLeistungNH4"),
      Flt("AFS").Def("90").Range(0, 100).Label("AbbauLeistungAFS"),
      Flt("CSB").Def("80").Range(0, 100).Label("AbbauLeistungCSB"),
      Flt("PH").Def("0").Range(0, 12).Label("AblaufKonzentrationPH-Wert"),
      Flt("ALK").Def("0").Range(0, 5).Label("AblaufKonzentrationAlkalinität"),
      Flt("QD").Def("0").Range(0, 100000000).Label("DrosselAbfluss"),
      Int("Volumen").Def("0").Range(0, 999999),
      Flt("MaxQKUE").Def("999999"),
      Bool("Nebenschluss").Def("FALSE"),
      Flt("DO2").Def("60").Range(0, 100),
      Flt("DO2BUE").Def("10").Range(0, 100),
      Flt("DO2KUE").Def("30").Range(0, 100),
  };
}

// Reference columns for dm.CDSEst, the longest list here. N has a default and a label but no
// range. QD's upper bound 999999.99 is not a whole number; both sides pass through the same
// formatting, so only an exactly equal bound passes.
TFieldList EstFields() {
  return {
      Int("ID"),
      Flt("KST").Def("25").Range(0, 200).Label("kst"),
      Flt("BSO").Def("0").Range(0, 300).Label("SohlBreite"),
      Flt("BWSP").Def("0").Range(0, 500).Label("WasserspiegelBreite"),
      Flt("HB").Def("0").Range(0, 20).Label("BösschungsHöhe"),
      Flt("HMNQ").Def("0").Range(0, 10).Label("FliesstiefeMNQ"),
      Flt("VMNQ").Def("0").Range(0, 20).Label("FliessgeschwindigkeitMNQ"),
      Flt("AE0").Def("0").Range(0, 10000).Label("Aeo"),
      Flt("_MNQ").Def("0").Range(0, 10).Label("SpendeMNQ"),
      Flt("_HQ1").Def("0").Range(0, 2000).Label("SpendeHQ1"),
      Flt("LQUELL").Def("0").Range(0, 100000).Label("QuellAbstand"),
      Bool("QUELLE").Def("FALSE").Label("Quelle"),
      Bool("QUELLLAUF").Def("FALSE").Label("QuellLauf"),
      Bool("TEMPORAER").Def("FALSE").Label("TemporärGewässer"),
      Bool("ORGANISCH").Def("FALSE").Label("OrganischesGewässer"),
      Bool("STAU").Def("FALSE").Label("StauReguliertAU"),
      Flt("T").Def("20").Range(0, 30).Label("Temperatur"),
      Str("GUETE", 6).Def("'?'").Label("GewässerGüte"),
      Str("STRUKTUR", 1).Def("'?'").Label("StrukturGüte"),
      Str("EUTROPH", 1).Def("'0'").Label("Eutroph"),
      Flt("SOLO").Def("0").Range(0, 3000).Label("SohleOben"),
      Flt("SOLU").Def("0").Range(0, 3000).Label("SohleUnten"),
      Flt("LEN").Def("0").Range(0, 100000).Label("Länge"),
      Flt("BSB").Def("5").Range(0, 30).Label("VorbelastungBSB"),
      Flt("NH4").Def("0,3").Range(0, 30).Label("VorbelastungNH4"),
      Flt("AFS").Def("15").Range(0, 20000).Label("VorbelastungAFS"),
      Flt("CSB").Def("10").Range(0, 300).Label("VorbelastungCSB"),
      Flt("PH").Def("7").Range(0, 9.5).Label("VorbelastungPH-Wert"),
      Flt("ALK").Def("2").Range(0, 7).Label("VorbelastungAlkalinität"),
      Int("SO").Def("300").Range(0, 10000),
      Int("SU").Def("300").Range(0, 10000),
      Int("LO").Def("0").Range(0, 20000),
      Str("DIVERSITAETO", 1).Def("'0'").Label("DiversitätOben"),
      Str("DIVERSITAETU", 1).Def("'0'").Label("DiversitätUnten"),
      Str("STRUKTURENO", 1).Def("'0'").Label("StrukturenOben"),
      Str("STRUKTURENU", 1).Def("'0'").Label("StrukturenUnten"),
      Str("MAKROPHYTENO", 1).Def("'0'").Label("MakrophytenOben"),
      Str("MAKROPHYTENU", 1).Def("'0'").Label("MakrophytenUnten"),
      Str("AUFUNDABO", 1).Def("'0'").Label("AufUndAbwanderHindernisseOben"),
      Str("AUFUNDABU", 1).Def("'0'").Label("AufUndAbwanderHindernisseUnten"),
      Str("AUFWANDER", 1).Def("'0'").Label("AufwanderHindernisse"),
      Int("SOEH").Def("0").Range(0, 10000),
      Int("SUEH").Def("0").Range(0, 10000),
      Int("SUEH2").Def("0").Range(0, 20000),
      Str("ZUSAMMENFLUESSEO", 1).Def("'0'").Label("ZusammenflüsseOben"),
      Str("ZUSAMMENFLUESSEU", 1).Def("'0'").Label("ZusammenflüsseUnten"),
      Flt("N").Def("0,5").Label("n"),
      Str("SUBSTRATO", 2).Def("'0'").Label("SubstratOben"),
      Str("SUBSTRATU", 2).Def("'0'").Label("SubstratUnten"),
      Str("WBP_ERHOBEN", 1).Def("'0'").Label("VerfahrenWiederbesiedlungsPotential"),
      Str("LAGE", 1).Def("'0'").Label("Lage"),
      Str("WBP1StrukturO", 1).Def("'?'").Label("WBP1.StrukturenOben"),
      Str("WBP1StrukturU", 1).Def("'?'").Label("WBP1.StrukturenUnten"),
      Bool("WBP1ZuflussO").Def("FALSE").Label("WBP1.ZuflussOben"),
      Bool("WBP1ZuflussU").Def("FALSE").Label("WBP1.ZuflussUnten"),
      Str("WBP1AufUndAb", 1).Def("'0'").Label("WBP1.AufUndAbwanderHindernisse"),
      Str("WBP1Aufwander", 1).Def("'0'").Label("WBP1.AufwanderHindernisse"),
      Flt("X").Def("0,1").Range(0, 1).Label("x"),
      Bool("Abflussdrosselung").Def("FALSE"),
      Flt("QD").Def("0").Range(0, 999999.99),
      Int("Volumen").Def("0").Range(0, 999999),
      Bool("Salmoniden").Def("FALSE"),
  };
}

// Reference columns for dm.CDSKlg. The six labelled columns come first, and O2Defizit and T carry
// only a default and a range.
TFieldList KlgFields() {
  return {
      Int("ID"),
      Flt("BSB").Def("5").Range(0, 3000).Label("AblaufKonzentrationBSB"),
      Flt("NH4").Def("10").Range(0, 300).Label("AblaufKonzentrationNH4"),
      Flt("AFS").Def("15").Range(0, 3000).Label("AblaufKonzentrationAFS"),
      Flt("PH").Def("7,4").Range(0, 12).Label("AblaufKonzentrationPH"),
      Flt("ALK").Def("2,8").Range(0, 5).Label("AblaufKonzentrationALK"),
      Flt("CSB").Def("70").Range(0, 6000).Label("AblaufKonzentrationCSB"),
      Flt("O2Defizit").Def("80").Range(0, 100),
      Flt("T").Def("20").Range(0, 100),
  };
}

// Reference columns for dm.CDSCON: only ID and TF, with TF's default 0 and range 0..1000 as in
// KezFields.
TFieldList ConFields() {
  return {Int("ID"), Flt("TF").Def("0").Range(0, 1000)};
}

// Reference columns for dm.CDSREG: an ID and a 256-wide string column with no default or label.
TFieldList RegFields() {
  return {Int("ID"), Str("FileName", 256)};
}

// Reference columns for dm.CDSAEO: two numeric columns, each with default 1 and range 0..100.
TFieldList AeoFields() {
  return {Int("ID"), Flt("kB").Def("1").Range(0, 100), Flt("kD").Def("1").Range(0, 100)};
}

// Reference columns for dm.CDSHRU. AE has neither default nor range, and CN has a range without a
// default, so the table must leave exactly those attributes unset.
TFieldList HruFields() {
  return {Int("ID"), Str("Bezeichnung", 32), Flt("AE"), Flt("CN").Range(0, 99)};
}

// Reference columns for dm.CDSAEK. Kategorie is an integer column whose range starts at 1, with
// its default 2 inside it.
TFieldList AekFields() {
  return {
      Int("ID"),
      Str("Bezeichnung", 32),
      Flt("AE").Def("0").Range(0, 1000),
      Flt("PSI").Def("1").Range(0, 1),
      Int("B").Def("0").Range(0, 100),
      Int("Kategorie").Def("2").Range(1, 3),
  };
}

// Reference columns for dm.CDSKOS: three fixed columns followed by one generated column per listed
// number, 21 columns in all.
TFieldList KosFields() {
  // The fixed columns come first because the loop below appends after them.
  TFieldList fields = {Int("ID"), Str("Name", 32), Flt("T").Def("0").Range(0, 1)};
  // The loop walks the numbers in written order, so the generated columns run from R5 up to R4320
  // in exactly this sequence. Reordering the list changes the expected column order.
  for (const char* d : {"5", "10", "15", "20", "30", "45", "60", "90", "120", "180", "240", "360",
                        "540", "720", "1080", "1440", "2880", "4320"}) {
    // Each generated name is "R" followed by the number's text, and each column gets the same
    // default 0 and range 0..1000.
    fields.push_back(Flt(std::string("R") + d).Def("0").Range(0, 1000));
  }
  return fields;
}

// Reference columns for dm.CDSPAR: four numeric columns with display format "0.00" and no default
// or range, between two string columns.
TFieldList ParFields() {
  return {
      Int("ID"),
      Str("Stoff", 16),
      Flt("CH").Display("0.00"),
      Flt("CG").Display("0.00"),
      Flt("CF").Display("0.00"),
      Flt("CR").Display("0.00"),
      Str("Dimension", 20),
  };
}

// Reference columns for dm.CDSETA. Stoff and Wert carry object names, which Describe also
// compares, so a column with the right name and format but another object name fails.
TFieldList EtaFields() {
  return {
      Int("ID"),
      Str("Stoff", 16).Obj("CDSETASTOFF"),
      Flt("Wert").Display("0.00").Obj("CDSETAWERT"),
      Str("Dimension", 16),
  };
}

// Reference columns for dm.CDSVFL. KF's range bound 1e-08 and its default "0,00001" are compared
// in different forms: the range as formatted doubles, the default as text.
TFieldList VflFields() {
  return {
      Int("ID"),
      Flt("KF").Def("0,00001").Range(1e-08, 0.01),
      Flt("N").Def("0,1").Range(0.1, 1),
      Flt("R").Def("100").Range(0, 600),
      Int("D").Def("10").Range(5, 4320),
  };
}

// Reference columns for dm.CDSVBE. The Regen default keeps its enclosing single quotes, with the
// comma inside them as part of the text.
TFieldList VbeFields() {
  return {
      Int("ID"),
      Str("Regen", 32).Def("'Reinhold (n=0,1)'"),
      Flt("FZ").Def("1,2").Range(1.1, 1.2),
      Flt("FA").Def("1").Range(0.2, 1),
      Flt("LS").Def("0").Range(0, 100),
      Flt("BS").Def("0").Range(0, 100),
      Flt("M").Def("0").Range(0, 100),
      Flt("Z").Def("1").Range(0, 10),
      Flt("KFS").Def("0,0001").Range(1e-07, 0.01),
      Flt("KFB").Def("0,0001").Range(1e-07, 0.01),
      Bool("Vorreinigung").Def("FALSE"),
  };
}

// Reference columns for dm.CDSVMU. FZ repeats VBE's default and range, written once with a comma
// as default text ("1,2") and once with points as range numbers (1.1, 1.2).
TFieldList VmuFields() {
  return {
      Int("ID"),
      Str("Reihe", 32).Def("'Reinhold (n=0,1)'"),
      Flt("FZ").Def("1,2").Range(1.1, 1.2),
      Flt("KF").Def("0,01").Range(1e-07, 0.01),
      Flt("L").Def("0").Range(0, 100),
      Flt("B").Def("0").Range(0, 10),
      Flt("Z").Def("0").Range(0, 0.3),
      Flt("M").Def("0").Range(0, 10),
  };
}

// Reference columns for dm.CDSVRI: twelve columns, where A is the only integer column after ID.
TFieldList VriFields() {
  return {
      Int("ID"),
      Str("Regen", 32).Def("'Reinhold (n=0,1)'"),
      Flt("FZ").Def("1,2").Range(1.1, 1.2),
      Flt("KF").Def("0").Range(1e-07, 0.01),
      Flt("LR").Def("0").Range(0, 100),
      Flt("BR").Def("0").Range(0, 10),
      Flt("HR").Def("0").Range(0, 3),
      Flt("SR").Def("0,35").Range(0, 1),
      Flt("DI").Def("0").Range(0, 0.5),
      Flt("DA").Def("0").Range(0, 0.5),
      Flt("AAUS").Def("0").Range(0, 1),
      Int("A").Def("0").Range(0, 10),
  };
}

// Reference columns for dm.CDSVSC. Unlike VBE, VMU and VRI, Regen has no default here. DI, HF and
// HS have ranges without defaults, so their default expressions must stay empty.
TFieldList VscFields() {
  return {
      Int("ID"),
      Str("Regen", 32),
      Flt("FZ").Def("1,2").Range(1.1, 1.2),
      Flt("KF").Def("0").Range(1e-07, 0.01),
      Flt("KFF").Def("0").Range(1e-07, 0.01),
      Flt("HR").Def("0").Range(0, 10),
      Flt("DI").Range(0, 10),
      Flt("DA").Def("0").Range(0, 10),
      Flt("HF").Range(0, 10),
      Flt("HS").Range(0, 10),
  };
}

// Reference for dm.CDSStrassen: a single 32-wide string column and no ID.
TFieldList StrassenFields() { return {Str("STRASSE", 32)}; }

// Reference for dm.CDSAdresse: seven string columns with no ID, whose widths are part of the
// comparison.
TFieldList AdresseFields() {
  // The user's name heads the title block and the project sheet, so the project's copy of the
  // address keeps it with the six fields of the address proper.
  return {Str("NAME", 60),    Str("STRASSE", 60), Str("PLZ", 7),  Str("ORT", 60),
          Str("TELEFON", 20), Str("FAX", 20),     Str("EMAIL", 60)};
}

// Reference for dm.CDSMOD: 23 columns with no default, range, label or format, so each must match
// only by name, type and width.
TFieldList ReferenceModFields() {
  return {
      Str("Name", 255),       Flt("OrgX"),          Flt("OrgY"),          Flt("Zoom"),
      Flt("GridMinor"),       Flt("GridMajor"),     Int("GridColor"),     Bool("ShowParent"),
      Bool("ShowKUE"),        Bool("ShowGEW"),      Int("FontCharSet"),   Int("FontColor"),
      Int("FontSize"),        Str("FontName", 32),  Str("FontStyle", 4),  Int("SelPenColor"),
      Int("SelPenMode"),      Int("SelPenWidth"),   Bool("AutoOeffnen"),  Bool("AmRaster"),
      Bool("ShowBUE"),        Bool("ShowREG"),      Bool("ShowGrid"),
  };
}

// Reference for dm.CDSSHP: 27 plain columns with no ID; Val is the widest string at 512.
TFieldList ReferenceShpFields() {
  return {
      Str("Name", 32),      Str("Typ", 3),         Str("Parent", 32),     Str("KUE", 32),
      Str("GEW", 32),       Flt("X1"),             Flt("Y1"),             Flt("X2"),
      Flt("Y2"),            Int("FontCharSet"),    Int("FontColor"),      Int("FontSize"),
      Str("FontName", 32),  Str("FontStyle", 4),   Int("PenColor"),       Int("PenMode"),
      Int("PenWidth"),      Int("BrushColor"),     Int("BrushStyle"),     Bool("HGespiegelt"),
      Bool("VGespiegelt"),  Bool("Solid"),         Bool("Selected"),      Bool("Visible"),
      Int("Ausrichtung"),   Str("Val", 512),       Int("TextPos"),
  };
}

// Reference for dm.CDSTWGanglinie: NR and NAME, then 24 generated columns H0 to H23, 26 in all.
TFieldList ReferenceTWGanglinieFields() {
  TFieldList fields = {Int("NR"), Str("NAME", 32)};
  // The loop starts at 0 and its bound is inclusive, so H0 is the first generated name and H23 the
  // last. Each column gets display format "0.0" and nothing else.
  for (int h = 0; h <= 23; ++h) fields.push_back(Flt(fmt::format("H{}", h)).Display("0.0"));
  return fields;
}

// Reference for dm.CDSFWGanglinie: the same two leading columns, then twelve columns H1 to H12, 14
// in all.
TFieldList ReferenceFWGanglinieFields() {
  TFieldList fields = {Int("NR"), Str("NAME", 32)};
  // This loop starts at 1, unlike the one above, so this table has no H0 column.
  for (int m = 1; m <= 12; ++m) fields.push_back(Flt(fmt::format("H{}", m)).Display("0.0"));
  return fields;
}


// Flattens every compared attribute of a column into one line. A mismatch then shows both full
// descriptions side by side, and a difference in any single attribute makes the strings unequal.
std::string Describe(const TFieldDef& f) {
  // type is printed as its integer value. min and max are printed even when hasRange is false, so
  // they are compared for range-less columns too. nestedFields is reduced to its size, 0 for a
  // null pointer, so nested columns are compared only by count.
  return fmt::format("{} type={} width={} default=[{}] range={}:{}..{} label=[{}] display=[{}] "
                     "edit=[{}] object=[{}] nested={}",
                     f.name, static_cast<int>(f.type), f.width, f.defaultExpression, f.hasRange,
                     f.minValue, f.maxValue, f.displayLabel, f.displayFormat, f.editFormat,
                     f.objectName, f.nestedFields ? f.nestedFields->size() : 0);
}

// Compares each table of a freshly constructed TDataModule1, column by column, with its reference
// list.
TEST(TableSchemas, EveryTableHasTheColumnsOfItsReferenceDefinitionInOrder) {
  // The tables are read right after construction with no load step, so their column definitions
  // must already exist by then.
  TDataModule1 dm;
  // Each pair holds a pointer to a table owned by dm, which lives until the test ends, together
  // with a reference list built once here.
  const std::pair<const TTable*, TFieldList> cases[] = {
      {&dm.CDSHyd, HydFields()},
      {&dm.CDSNet, NetFields()},
      {&dm.CDSKEZ, KezFields()},
      {&dm.CDSEbw, EbwFields()},
      {&dm.CDSKlg, KlgFields()},
      {&dm.CDSOma, OmaFields()},
      {&dm.CDSEst, EstFields()},
      {&dm.CDSCON, ConFields()},
      {&dm.CDSREG, RegFields()},
      {&dm.CDSPAR, ParFields()},
      {&dm.CDSETA, EtaFields()},
      {&dm.CDSAEK, AekFields()},
      {&dm.CDSKOS, KosFields()},
      {&dm.CDSAEO, AeoFields()},
      {&dm.CDSHRU, HruFields()},
      {&dm.CDSVFL, VflFields()},
      {&dm.CDSVBE, VbeFields()},
      {&dm.CDSVMU, VmuFields()},
      {&dm.CDSVRI, VriFields()},
      {&dm.CDSVSC, VscFields()},
      {&dm.CDSTWGanglinie, ReferenceTWGanglinieFields()},
      {&dm.CDSFWGanglinie, ReferenceFWGanglinieFields()},
      {&dm.CDSMOD, ReferenceModFields()},
      {&dm.CDSSHP, ReferenceShpFields()},
      {&dm.CDSStrassen, StrassenFields()},
      {&dm.CDSAdresse, AdresseFields()},
  };
  for (const auto& [table, reference] : cases) {
    // Adds the table's name to every failure message raised in this iteration.
    SCOPED_TRACE(table->Name());
    // A fatal assertion: a count mismatch returns from the whole test, so tables later in the
    // array go unchecked. Checking the count first also keeps the reference[i] index below in
    // range.
    ASSERT_EQ(table->FieldCount(), static_cast<int>(reference.size()));
    // Columns are compared by position, so the same columns in a different order fail.
    for (int i = 0; i < table->FieldCount(); ++i) {
      // The message gives the zero-based position of the column. Because EXPECT does not stop the
      // test, every differing column of the table is reported, not only the first.
      EXPECT_EQ(Describe(table->Field(i)), Describe(reference[static_cast<std::size_t>(i)]))
          << "column " << i;
    }
  }
}

}  // namespace
}  // namespace lomira

// The run report of a simulation: one band-report section per result table, in the order and
// with the group and title texts of the report selection ("Report-Erstellung").
#pragma once

#include <set>
#include <string>
#include <vector>

#include "report/band_report.h"

namespace lomira {

class TDataModule2;

// One entry of the report selection: its position (the section index), text and, for a
// section, the group, the title and the result table it prints.
struct TReportEntry {
  int Index = 0;
  const char* Text = "";
  const char* Group = "";  // empty for a group heading
  const char* Title = "";
  const char* Table = "";  // empty for a group heading
};
// The 40 entries of the report selection, positions 0..39.
const std::vector<TReportEntry>& ReportEntries();

// What the page header of each page shows.
struct TReportHeader {
  std::string Organisation;
  std::string ProjectName;
  std::string ProjectNumber;
  std::string Variant;
  std::string Client;
  std::string DateTimeText;  // the report's date and time, "dd.mm.yy hh:nn:ss"
};

// The run report for the sections whose index is in `sections` (empty: every section), each
// section's rows as the result views' filters of the store select them; under each row of the
// sections 36 and 37 the assessment charts of its discharge point. Top and left margin 20 mm,
// A4 landscape. The report's detail bands read the store: it must outlive the report's Run.
TBandReport BuildSimulationReport(const TDataModule2& store, const TReportHeader& header,
                                  const std::set<int>& sections = {});

}  // namespace lomira

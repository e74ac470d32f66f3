// The band report engine.
#include "report/band_report.h"

#include <algorithm>
#include <limits>

namespace lomira {

double ItemBottom(const TPageItem& item) {
  if (item.Kind == TPageItem::TKind::Text) return item.Y1 + LineHeightMm(item.Font);
  return std::max(item.Y1, item.Y2);
}

namespace {

double ItemTop(const TPageItem& item) {
  return item.Kind == TPageItem::TKind::Text ? item.Y1 : std::min(item.Y1, item.Y2);
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
    s.replace(pos, from.size(), to);
  }
}

class TFlow {
 public:
  TFlow(const TBandReport& report, TPageDocument& doc) : r_(report), doc_(doc) {}

  void Section(const TReportSection& s) {
    s_ = &s;
    footer_ = s.PageFooter ? s.PageFooter->HeightMm : 0;
    bottom_ = r_.BodyBottom(footer_);
    firstPage_ = true;
    open_ = false;
    StartPage(s.Detail != nullptr);
    for (int i = 0; s.Detail && i < s.RecordCount; ++i) Print(s.Detail(i), true);
    if (s.Summary) Print(*s.Summary, false);
    FinishPage();
  }

 private:
  void StartPage(bool withColumnHeader) {
    doc_.Pages.emplace_back();
    TPage& page = doc_.Pages.back();
    page.WidthMm = r_.PageWidthMm;
    page.HeightMm = r_.PageHeightMm;
    open_ = true;
    y_ = r_.TopMm;
    if (s_->PageHeader) Draw(*s_->PageHeader, 0, s_->PageHeader->HeightMm);
    if (firstPage_ && s_->TitleBand) Draw(*s_->TitleBand, 0, s_->TitleBand->HeightMm);
    firstPage_ = false;
    if (withColumnHeader && s_->ColumnHeader) Draw(*s_->ColumnHeader, 0, s_->ColumnHeader->HeightMm);
    bodyTop_ = y_;
  }

  void FinishPage() {
    if (!open_) return;
    TPage& page = doc_.Pages.back();
    if (s_->PageFooter) {
      y_ = bottom_;
      footerNow_ = true;
      Draw(*s_->PageFooter, 0, s_->PageFooter->HeightMm);
      footerNow_ = false;
    }
    page.AddRect(r_.LeftMm, r_.TopMm, r_.PageWidthMm - r_.RightMm, r_.PageHeightMm - r_.BottomMm,
                 0.2);
    open_ = false;
  }

  // Draws the items of band whose tops lie in [from, to) at the current line, shifted up by
  // from, side by side per the band's columns; items reaching below the body bottom are
  // clipped away. Advances the line by to - from.
  void Draw(const TBand& band, double from, double to) {
    TPage& page = doc_.Pages.back();
    const int columns = std::max(1, band.Columns);
    const double width = (r_.PageWidthMm - r_.LeftMm - r_.RightMm) / columns;
    for (int c = 0; c < columns; ++c) {
      const double x0 = r_.LeftMm + c * width;
      for (const TPageItem& item : band.Items) {
        const double top = ItemTop(item);
        if (top < from || top >= to) continue;
        const double dy = y_ - from;
        if (!footerNow_ && ItemBottom(item) + dy > bottom_ + 1e-9) continue;
        TPageItem placed = item;
        placed.X1 += x0;
        placed.X2 += x0;
        placed.Y1 += dy;
        placed.Y2 += dy;
        if (placed.Kind == TPageItem::TKind::Text) {
          ReplaceAll(placed.Text, "{Seite}", std::to_string(doc_.Pages.size()));
          ReplaceAll(placed.Text, "{Datum}", r_.DateTimeText);
          ReplaceAll(placed.Text, "{Gruppe}", s_->Group);
          ReplaceAll(placed.Text, "{Titel}", s_->Title);
        }
        page.Items.push_back(std::move(placed));
      }
    }
    y_ += to - from;
  }

  void Print(const TBand& band, bool detail) {
    if (y_ + band.HeightMm <= bottom_ + 1e-9) {
      Draw(band, 0, band.HeightMm);
      return;
    }
    // A band that does not fit moves to a new page unless its page has nothing else yet.
    if (y_ > bodyTop_ + 1e-9) {
      FinishPage();
      StartPage(detail);
    }
    double from = 0;
    while (from < band.HeightMm - 1e-9) {
      double room = bottom_ - y_;
      if (band.HeightMm - from <= room + 1e-9) {
        Draw(band, from, band.HeightMm);
        return;
      }
      // Cut before the first item that would reach below the body; at least one item moves on.
      double cut = from + room;
      for (const TPageItem& item : band.Items) {
        const double top = ItemTop(item);
        if (top >= from && top < cut && ItemBottom(item) > from + room) cut = top;
      }
      if (cut <= from + 1e-9) cut = from + room;  // an item taller than the body: clipped
      Draw(band, from, cut);
      from = cut;
      FinishPage();
      StartPage(detail);
    }
  }

  const TBandReport& r_;
  TPageDocument& doc_;
  const TReportSection* s_ = nullptr;
  double footer_ = 0, bottom_ = 0, y_ = 0, bodyTop_ = 0;
  bool firstPage_ = true, open_ = false, footerNow_ = false;
};

}  // namespace

TPageDocument TBandReport::Run() const {
  TPageDocument doc;
  doc.Title = Title;
  TFlow flow(*this, doc);
  for (const TReportSection& s : Sections) {
    if (s.Print) flow.Section(s);
  }
  return doc;
}

}  // namespace lomira

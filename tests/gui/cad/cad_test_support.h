// Shared pieces of the drawing view tests: a drawing with a fixed mapping, and the comparison of
// rendered pictures with the reference images.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <memory>

#include "cad/drawing_fonts.h"
#include "cad/model.h"
#include "cad/view.h"
#include "../gui_test_app.h"

namespace lomira::gui::test {

// A drawing that maps through its own view: zoom, lower-left corner and pixel size given.
struct Drawing {
  Drawing(int width, int height, double zoom = 1, double orgX = 0, double orgY = 0)
      : model(std::make_unique<TCadModel>("Test")) {
    view.ControlWidth = width;
    view.ControlHeight = height;
    view.Zoom = zoom;
    view.OrgX = orgX;
    view.OrgY = orgY;
    view.ShowGrid = false;
    model->View = &view;
    // The project node heads every drawing; it is invisible and never selected.
    model->AddShapeAt("NET", "geschlossenes Siedlungsgebiet", 0, 0);
  }
  ~Drawing() { model->View = nullptr; }
  TCadShape* add(const char* code, const char* name, double x, double y) {
    return model->AddShapeAt(code, name, x, y);
  }
  TCadView view;
  std::unique_ptr<TCadModel> model;
};

// The drawing painted into an image of the view's size.
QImage Render(Drawing& d);

// Compares with tests/data/render/<name>.png: at most `maxFraction` of the pixels may differ
// by more than `maxChannel` in some colour channel. With LOMIRA_UPDATE_REFERENCE=1 the
// reference is written instead.
::testing::AssertionResult MatchesReference(const QImage& image, const QString& name,
                                            double maxFraction = 0.01, int maxChannel = 64);

}  // namespace lomira::gui::test

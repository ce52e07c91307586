#pragma once
// The hooks through which the book asks its view (the grid of the desktop
// program) to repaint and to close its in-place editor. The book calls them
// only when the view is concerned: never a repaint while the book is locked.
// Without a view the book uses TcxSSNoView.

#include "model/model_types.h"

#include <cstdint>

namespace tabulora {

class TcxSSBookSheet;

class IcxSSBookView {
public:
  virtual ~IcxSSBookView() = default;
  // Repaint everything shown (after recalculation, structural and size changes,
  // a new active page or selection).
  virtual void Refresh() = 0;
  // The sheet tabs changed: pages, captions, visibility or the active page.
  virtual void RefreshTabs() = 0;
  // Cells of a sheet changed (inclusive rectangle); repaint them if shown.
  virtual void InvalidateCells(TcxSSBookSheet& sheet, const TRect& rect) = 0;
  // Close the in-place editor if it is open, ending the edit.
  virtual void DeactivateEditor() = 0;
};

class TcxSSNoView : public IcxSSBookView {
public:
  void Refresh() override {}
  void RefreshTabs() override {}
  void InvalidateCells(TcxSSBookSheet&, const TRect&) override {}
  void DeactivateEditor() override {}
};

} // namespace tabulora
